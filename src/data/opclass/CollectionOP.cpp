#include "data/opclass/CollectionOP.h"

#include <cerrno>

#include <poll.h>

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include "core/Errors.h"
#include "core/Format.h"
#include "framework/opclass/ListSupport.h"
#include "framework/opclass/CellsetFunctions.h"
#include "data/opclass/SqlOp.h"
#include "data/DBCollection.h"
#include "framework/opclass/LIstItemCollection.h"

namespace {

template <class I>
void assertSupports(IInterface* controller, const char* interfaceName, int line)
{
    if (!Supports<I>(controller))
        throw EAssertionFailed(Format(QStringLiteral("%s不支持%s"), {ClassNameOf(controller), QString::fromLatin1(interfaceName)}) +
                               Format(QStringLiteral(" (CollectionOP.cpp, %d)"), {line}));
}

// Clears the busy flag however the read ends.
struct BusyGuard {
    bool& flag;
    explicit BusyGuard(bool& f) : flag(f) { flag = true; }
    ~BusyGuard() { flag = false; }
};

}  // namespace

bool IsStatement(const QString& sql) { return sql.length() >= kMinStatementLength; }

namespace {

// Waits up to `ms` for the rows' next one to be there; false when it is not.
bool awaitWithin(TADORecordset& rows, qint64 ms)
{
    const int handle = rows.readyHandle();
    if (handle < 0) return false;
    QElapsedTimer clock;
    clock.start();
    for (qint64 left = ms; left > 0; left = ms - clock.elapsed()) {
        pollfd fd{handle, POLLIN, 0};
        if (::poll(&fd, 1, int(left)) < 0 && errno != EINTR) return false;
        if (rows.nextReady()) return true;
    }
    return false;
}

}  // namespace

// The rows still to read of a list shown before it was read to its end.
struct TSqlListOPBase::PendingRows {
    std::unique_ptr<TADORecordset> rows;
    TFdsToElementFunc factory;
    // The controller when it makes the rows from the fields itself.
    TFieldsItemSource* source = nullptr;
    int expected = -1;
    // The last step stopped before a row whose next one was not sent yet.
    bool awaited = false;
};

// Short: the first screen is due within a tenth of a second of the click,
// and the rows past the first screen come in the steps anyway, the first of
// them just after its paint; a list of a few hundred rows is still read
// whole in this first step. Rows read here beyond the screen's are only a
// longer wait for it (ten milliseconds read a thousand rows or more, a
// fifth of a long list's first screen where its paint needs forty).
int TSqlListOPBase::FirstRowsBudgetMs = 2;
// A tenth of a second of the window's own work (the rows shown, their
// paint) takes three times that on a core it shares with two others.
int TSqlListOPBase::FirstPaintAwaitedMs = 300;

// --- shared read cycle ---------------------------------------------------------------------

TSqlListOPBase::TSqlListOPBase(IInterface* controller)
    : Implements(controller), m_items(std::make_unique<TContainedinterfacedList>(controller))
{
}

TSqlListOPBase::~TSqlListOPBase()
{
    m_stepTimer.reset();
    m_rowsWatch.reset();
    m_pending.reset();
    // The items leave with their parent links to the controller removed.
    if (m_items) m_items->Clear();
}

QString TSqlListOPBase::GetCaption()
{
    ComPtr<IElement> e = query<IElement>(Controller());
    return e ? e->GetCaption() : QString();
}

QString TSqlListOPBase::GetDescription()
{
    ComPtr<IElement> e = query<IElement>(Controller());
    return e ? e->GetDescription() : QString();
}

QString TSqlListOPBase::GetTypeCaption()
{
    ComPtr<IElement> e = query<IElement>(Controller());
    return e ? e->GetTypeCaption() : QString();
}

ComPtr<IInterfaceList> TSqlListOPBase::GetItems() { return ComPtr<IInterfaceList>(m_items.get()); }

int TSqlListOPBase::GetCount() { return m_items->Count(); }

void TSqlListOPBase::DropItems()
{
    if (m_busy) return;
    StopReading();
    m_items->Clear();
    m_itemCount = -1;
    m_state = kListNotRead;
}

void TSqlListOPBase::Deactivate()
{
    StopReading();
    m_state = kListNotRead;
}

int TSqlListOPBase::Synchronize(int direction, IProgressTaskCallback* progress)
{
    if (direction != 0 || m_busy) return 1;
    // The list stays alive while events pumped by the progress run: a view
    // closed meanwhile may drop the last other reference.
    ComPtr<IInterface> keep(Controller());
    // A new read replaces one going on.
    StopReading();
    int code = E_FAIL;
    {
        BusyGuard busy(m_busy);
        m_state = kListReading;
        m_readFailure.clear();
        try {
            code = Refresh(progress);
        } catch (const std::exception& e) {
            code = readFailed(e);
        }
        if (code == S_FALSE && m_readFailure.isEmpty()) m_readFailure = QStringLiteral("读取被中止");
        m_state = code != 0 ? kListReadFailed : m_pending ? kListReadingOn : kListRead;
    }
    if (m_pending) {
        if (!m_stepTimer) {
            m_stepTimer = std::make_unique<QTimer>();
            QObject::connect(m_stepTimer.get(), &QTimer::timeout, [this] { readStep(); });
        }
        // The window paints the first rows before the first step (ScreenPainted):
        // a step due at once would come before the paint the rows asked for.
        m_firstPaint = TFirstPaint::Awaited;
        m_stepTimer->start(FirstPaintAwaitedMs);
    }
    return code;
}

void TSqlListOPBase::ScreenPainted()
{
    if (m_firstPaint != TFirstPaint::Awaited || !m_pending || !m_stepTimer) return;
    m_firstPaint = TFirstPaint::Painted;
    // Posted from the paint, the call comes in the event loop's next turn
    // (events posted while the posted ones are handed out wait for the
    // next), after the timers and input due meanwhile; the step follows it.
    QMetaObject::invokeMethod(
        m_stepTimer.get(),
        [this] {
            // A read begun anew since awaits its own paint; one stopped or
            // finished has no step.
            if (m_firstPaint != TFirstPaint::Painted || !m_pending || !m_stepTimer->isActive()) return;
            m_firstPaint = TFirstPaint::None;
            m_stepTimer->start(0);
        },
        Qt::QueuedConnection);
}

int TSqlListOPBase::SynchronizeFirstRows(IProgressTaskCallback* progress)
{
    if (m_busy) return 1;
    m_firstRowsOnly = true;
    const int code = Synchronize(0, progress);
    m_firstRowsOnly = false;
    return code;
}

void TSqlListOPBase::StopReading()
{
    if (m_busy) {
        // A read finishing under a progress that pumps events stops there.
        if (m_pending) m_stopAsked = true;
        return;
    }
    if (m_stepTimer) m_stepTimer->stop();
    // The watched connection goes back to the engine with the rows.
    m_rowsWatch.reset();
    if (!m_pending) return;
    m_pending.reset();
    m_state = kListNotRead;
    if (std::function<void(bool)> rowsRead = m_observer.rowsRead) rowsRead(true);
}

int TSqlListOPBase::readOn(PendingRows& pending, qint64 budgetMs, int leastRows, bool untilAwaited)
{
    QElapsedTimer clock;
    clock.start();
    int read = 0;
    const int from = m_items->Count();
    pending.awaited = false;
    try {
        TADORecordset& rows = *pending.rows;
        while (!rows.eof()) {
            // Asked before the row is made, so that the row is made once:
            // the next step starts with it. Rows on their way are waited
            // for within the step's time: a portion comes in many pieces,
            // and a turn of the event loop for each piece would cost more
            // than the rows (the wait itself takes no processor).
            if (untilAwaited && !rows.nextReady() && !awaitWithin(rows, budgetMs - clock.elapsed())) {
                pending.awaited = true;
                break;
            }
            if (ComPtr<IInterface> element = pending.factory(rows.fields())) {
                if (pending.source && pending.source->LastItemIsLightRow()) m_items->AddLightRow(std::move(element));
                else m_items->Add(element.get());
            }
            rows.moveNext();
            // The clock is asked now and then: a row takes a microsecond or two.
            if ((++read & 31) == 0 && read >= leastRows && clock.elapsed() >= budgetMs) break;
        }
    } catch (const std::exception& e) {
        return readFailed(e);
    }
    itemsRead(from);
    return 0;
}

void TSqlListOPBase::itemsRead(int from)
{
    if (auto* source = dynamic_cast<TFieldsItemSource*>(Controller()); source && m_items->Count() > from)
        source->ItemsRead(m_items.get(), from);
}

void TSqlListOPBase::readingEnded(int code)
{
    if (m_stepTimer) m_stepTimer->stop();
    m_rowsWatch.reset();
    m_pending.reset();
    m_stopAsked = false;
    m_state = code == 0 ? kListRead : kListReadFailed;
    if (code == S_FALSE && m_readFailure.isEmpty()) m_readFailure = QStringLiteral("读取被中止");
    if (code == 0)
        if (ComPtr<IColumnsAble> columns = query<IColumnsAble>(Controller())) columns->EnsureColumns();
}

void TSqlListOPBase::readStep()
{
    // Watched again only when this step finds the rows still awaited.
    if (m_rowsWatch) m_rowsWatch->setEnabled(false);
    if (!m_pending || m_busy) return;
    m_firstPaint = TFirstPaint::None;
    if (m_stepTimer && m_stepTimer->interval() != 0) m_stepTimer->setInterval(0);
    ComPtr<IInterface> keep(Controller());
    // A list no view shows any more is not read on: its reading stops when
    // it is closed.
    if (ComPtr<IUIConnectionPoint> point = query<IUIConnectionPoint>(Controller()))
        if (ComPtr<IInterfaceList> sinks = point->GetSinks(); sinks && sinks->Count() == 0) {
            StopReading();
            return;
        }
    if (std::function<bool()> watched = m_observer.watched; watched && !watched()) {
        StopReading();
        return;
    }
    // What the views took after the last syncing step read its rows: the
    // sync and the paint (a turn spent waiting for the server's rows is not
    // theirs).
    if (m_synced && !m_awaited && m_sinceStep.isValid()) m_paintMs = qMax(m_paintMs, m_sinceStep.elapsed());
    if (!m_sinceSync.isValid()) m_sinceSync.start();
    const bool sync = m_sinceSync.elapsed() + kTurnMs >= kSyncEveryMs;
    const qint64 budget = sync ? qMax<qint64>(kLeastStepMs, kTurnMs - m_paintMs) : kTurnMs;
    const int from = m_items->Count();
    const int code = readOn(*m_pending, budget, 1, true);
    const bool ended = code != 0 || m_pending->rows->eof();
    m_awaited = !ended && m_pending->awaited;
    if (ended) readingEnded(code);
    else if (m_awaited) awaitRows();
    // A step that read nothing new has nothing to tell the views.
    m_synced = (sync && m_items->Count() > from) || ended;
    m_sinceStep.start();
    if (m_synced) {
        // A step only adds rows after the last, the one that reads the last
        // rows too: a full resync at the end repainted a screen the new rows
        // below it had not changed. A read that fails or stops is shown anew.
        tellViews(code == 0, ended);
        m_sinceSync.start();
    }
}

void TSqlListOPBase::awaitRows()
{
    // The step timer stays as the latest the next step comes.
    if (m_stepTimer) m_stepTimer->setInterval(kRowsAwaitedMs);
    const int handle = m_pending->rows->readyHandle();
    if (handle < 0) return;
    if (!m_rowsWatch || m_rowsWatch->socket() != handle) {
        m_rowsWatch = std::make_unique<QSocketNotifier>(handle, QSocketNotifier::Read);
        QObject::connect(m_rowsWatch.get(), &QSocketNotifier::activated, [this] { readStep(); });
    }
    m_rowsWatch->setEnabled(true);
}

int TSqlListOPBase::FinishReading(IProgressTaskCallback* progress)
{
    if (m_busy) return 1;
    if (!m_pending) return m_state == kListRead ? 0 : 1;
    ComPtr<IInterface> keep(Controller());
    if (m_stepTimer) m_stepTimer->stop();
    m_rowsWatch.reset();
    int code = 0;
    {
        BusyGuard busy(m_busy);
        if (progress) progress->BeginTask(GetCaption());
        while (!m_pending->rows->eof()) {
            // Two steps' time between reports: each report lets the window
            // take its events, so a sort or a total waiting for the rest of
            // a long list keeps it answering, and the read is not spent on
            // the reports.
            code = readOn(*m_pending, 2 * kTurnMs, 1);
            if (code != 0) break;
            if (progress) {
                const int count = m_items->Count();
                if (m_pending->expected > 0) progress->SetProgress(count, m_pending->expected, QStringLiteral("读取中"));
                else progress->StepText(count, QStringLiteral("读取中"));
                if (progress->IsStopped()) code = S_FALSE;
            }
            if (m_stopAsked) code = S_FALSE;
            if (code != 0) break;
        }
        if (progress) progress->EndTask();
    }
    const bool closed = m_stopAsked;
    readingEnded(code);
    // Closed while it finished: as a list whose reading stopped.
    if (closed) m_state = kListNotRead;
    tellViews(false, true);
    return code;
}

void TSqlListOPBase::tellViews(bool appended, bool ended)
{
    SyncCellViews(Controller(), appended);
    // A copy: the observer may remove itself.
    if (std::function<void(bool)> rowsRead = m_observer.rowsRead) rowsRead(ended);
}

int TSqlListOPBase::Refresh(IProgressTaskCallback* progress)
{
    m_items->Clear();
    const int code = ReadFromDB(progress);
    if (code != 0) return code;
    if (ComPtr<IColumnsAble> columns = query<IColumnsAble>(Controller())) columns->EnsureColumns();
    return 0;
}

ComPtr<ISqlAdoConn> TSqlListOPBase::Connection() { return query<ISqlAdoConn>(sqlop::DataConnOf(Controller())); }

int TSqlListOPBase::readFailed(const QString& why)
{
    m_readFailure = why;
    return E_FAIL;
}

int TSqlListOPBase::readFailed(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const Exception*>(&e)) return readFailed(own->message());
    return readFailed(QString::fromUtf8(e.what()));
}

int TSqlListOPBase::ReadRows(const QString& sql, const QString& countSQL,
                             const std::function<ComPtr<IInterface>(const QList<Variant>&)>& itemFromRow,
                             IProgressTaskCallback* progress)
{
    try {
        ComPtr<ISqlAdoConn> conn = Connection();
        m_itemCount = -1;
        // A list shown from its first rows is counted as it is read: a count
        // of a million rows first would cost what the first screen may take.
        if (conn && IsStatement(countSQL) && !m_firstRowsOnly) {
            const Variant count = conn->QueryValue(countSQL);
            if (count.isNumeric()) m_itemCount = count.toInt();
        }
        if (!IsStatement(sql)) {
            m_readFailure = QStringLiteral("列表没有读取语句");
            return 1;
        }
        if (!conn) return readFailed(QStringLiteral("没有数据库连接"));
        if (m_itemCount > 0) m_items->SetCapacity(m_itemCount);
        TSqlAdoTaskRec task;
        ComPtr<IElement> element = query<IElement>(Controller());
        task.Caption = element ? element->GetCaption() : QString();
        task.SQL = sql;
        task.ExpectedCount = m_itemCount;
        task.List = m_items.get();
        if (auto* source = dynamic_cast<TFieldsItemSource*>(Controller()))
            task.Factory = [source](const TFields& fields) { return source->ItemFromFields(fields); };
        else
            task.Factory = [itemFromRow](const TFields& fields) { return itemFromRow(fields.values()); };
        if (m_firstRowsOnly) {
            auto pending = std::make_unique<PendingRows>();
            pending->rows = conn->OpenRecordsetApart(sql);
            pending->factory = task.Factory;
            pending->source = dynamic_cast<TFieldsItemSource*>(Controller());
            pending->expected = m_itemCount;
            const int code = readOn(*pending, FirstRowsBudgetMs, kFirstScreenRows);
            if (code == 0 && !pending->rows->eof()) {
                m_pending = std::move(pending);
                // The steps' pacing starts anew (the first paint is not a step's).
                m_sinceSync.invalidate();
                m_sinceStep.invalidate();
                m_synced = false;
                m_paintMs = 0;
            }
            return code;
        }
        // The reader ends the read at a row that could not be made and keeps
        // why to itself: the words are caught on their way, so the user
        // learns what the row held that the program could not take.
        QString rowFault;
        task.Factory = [make = task.Factory, &rowFault](const TFields& fields) {
            try {
                return make(fields);
            } catch (const Exception& e) {
                rowFault = e.message();
                throw;
            }
        };
        const int code = conn->ReadRows(task, progress);
        if (code == 0) itemsRead(0);
        if (code == E_FAIL) {
            const QString where = QStringLiteral("读取中途出错，已读 %1 行").arg(m_items->Count());
            return readFailed(rowFault.isEmpty() ? where : where + QStringLiteral("：") + rowFault);
        }
        return code;
    } catch (const std::exception& e) {
        return readFailed(e);
    }
}

// --- editable lists ------------------------------------------------------------------------

TSqlCollectionOP::TSqlCollectionOP(IInterface* controller) : Implements(controller)
{
    assertSupports<ISqlCollection>(controller, "ISqlCollection", __LINE__);
    assertSupports<IUniqueObject>(controller, "IUniqueObject", __LINE__);
}

ComPtr<ISqlCollection> TSqlCollectionOP::list() { return query<ISqlCollection>(Controller()); }

QString TSqlCollectionOP::GetItemKindCaption()
{
    ComPtr<ISqlCollection> l = list();
    return l ? l->GetItemKindCaption() : QString();
}

int TSqlCollectionOP::ReadFromDB(IProgressTaskCallback* progress)
{
    ComPtr<ISqlCollection> l = list();
    if (!l) return E_FAIL;
    // The rows may be read on after this returns: the list, not this
    // reference, keeps the controller.
    return ReadRows(l->GetListSQL(), l->GetListCountSQL(),
                    [list = l.get()](const QList<Variant>& row) { return list->ItemFromRow(row); }, progress);
}

int TSqlCollectionOP::New(ComPtr<IInterface>& newElement)
{
    newElement = nullptr;
    ComPtr<IInterface> keep(Controller());
    int result = 1;
    try {
        ComPtr<TRecentElementList> recent = TRecentElementList::Create();
        ComPtr<ISqlCollection> l = list();
        ComPtr<IInterface> e = l ? l->NewItem() : nullptr;
        if (ComPtr<IADvEdit> edit = query<IADvEdit>(e)) {
            edit->Clear();
            ComPtr<IInterface> form = edit->CreateEditForm();
            ComPtr<IInterfaceList> entered = recent->GetItems();
            bool again = false;
            do {
                again = false;
                // Each pass stores a new record.
                edit->SetID(TGUID());
                if (edit->Save(again, form.get()) == 0) {
                    ComPtr<IUniqueObject> saved = query<IUniqueObject>(e);
                    if (ComPtr<IInterface> found = saved ? l->FindItem(saved->GetID()) : nullptr)
                        entered->Add(found.get());
                }
            } while (again);
            form = nullptr;
            if (entered->Count() == 1) newElement = entered->Get(0);
            else if (entered->Count() > 1) newElement = ComPtr<IInterface>(recent->Identity());
        }
        result = newElement ? 0 : 1;
    } catch (...) {
        result = E_FAIL;
    }
    // Every list shown before is read again when shown next.
    if (ComPtr<ISqlAccountBookElement> book = sqlop::AccountBookOf(Controller())) StaleBookLists(book.get());
    return result;
}

// --- read-only lists -----------------------------------------------------------------------

TSqlReadAbleCollectionOP::TSqlReadAbleCollectionOP(IInterface* controller) : Implements(controller)
{
    assertSupports<ISqlReadAbleCollection>(controller, "ISqlReadAbleCollection", __LINE__);
    assertSupports<IUniqueObject>(controller, "IUniqueObject", __LINE__);
}

ComPtr<ISqlReadAbleCollection> TSqlReadAbleCollectionOP::list() { return query<ISqlReadAbleCollection>(Controller()); }

bool TSqlReadAbleCollectionOP::readLastChange(double& value)
{
    value = 0;
    ComPtr<ISqlReadAbleCollection> l = list();
    const QString sql = l ? l->GetLastChangeSQL() : QString();
    if (!IsStatement(sql)) return false;
    ComPtr<ISqlAdoConn> conn = Connection();
    if (!conn) return true;
    const Variant v = conn->QueryValue(sql);
    if (v.isNull() || v.isEmpty()) return true;
    // A stamp read as text (a date-time on an engine that keeps dates as
    // text) is compared by its date value.
    try {
        value = v.isNumeric() ? v.toDouble() : v.toDateTime().value;
    } catch (const Exception&) {
        value = 0;
    }
    return true;
}

int TSqlReadAbleCollectionOP::ReadFromDB(IProgressTaskCallback* progress)
{
    ComPtr<ISqlReadAbleCollection> l = list();
    if (!l) return E_FAIL;
    try {
        readLastChange(m_lastChange);
    } catch (const std::exception& e) {
        return readFailed(e);
    }
    return ReadRows(l->GetListSQL(), l->GetListCountSQL(),
                    [list = l.get()](const QList<Variant>& row) { return list->ItemFromRow(row); }, progress);
}

bool TSqlReadAbleCollectionOP::NeedsRefresh()
{
    try {
        double now = 0;
        if (!readLastChange(now)) return false;
        return now != m_lastChange;
    } catch (...) {
        return false;
    }
}

QString TSqlReadAbleCollectionOP::GetInnerHtml()
{
    QString text;
    ComPtr<IInterfaceList> items = GetItems();
    for (int i = 0; i < items->Count(); ++i)
        if (ComPtr<IInnerHtmlElement> item = query<IInnerHtmlElement>(items->Get(i))) text = item->GetInnerHtml() + text;
    return text;
}
