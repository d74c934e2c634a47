#include "data/opclass/CollectionOP.h"

#include "core/Errors.h"
#include "core/Format.h"
#include "framework/opclass/ListSupport.h"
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

// --- shared read cycle ---------------------------------------------------------------------

TSqlListOPBase::TSqlListOPBase(IInterface* controller)
    : Implements(controller), m_items(std::make_unique<TContainedinterfacedList>(controller))
{
}

TSqlListOPBase::~TSqlListOPBase()
{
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
    m_items->Clear();
    m_itemCount = -1;
    m_state = kListNotRead;
}

int TSqlListOPBase::Synchronize(int direction, IProgressTaskCallback* progress)
{
    if (direction != 0 || m_busy) return 1;
    // The list stays alive while events pumped by the progress run: a view
    // closed meanwhile may drop the last other reference.
    ComPtr<IInterface> keep(Controller());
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
        m_state = code == 0 ? kListRead : kListReadFailed;
    }
    return code;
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
        if (conn && IsStatement(countSQL)) {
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
            task.Factory = [&itemFromRow](const TFields& fields) { return itemFromRow(fields.values()); };
        const int code = conn->ReadRows(task, progress);
        // A row that could not be made mid-way ends the read without the
        // engine's words (the reader keeps them to itself).
        if (code == E_FAIL) return readFailed(QStringLiteral("读取中途出错，已读 %1 行").arg(m_items->Count()));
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
    return ReadRows(l->GetListSQL(), l->GetListCountSQL(),
                    [&l](const QList<Variant>& row) { return l->ItemFromRow(row); }, progress);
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
                    [&l](const QList<Variant>& row) { return l->ItemFromRow(row); }, progress);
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
