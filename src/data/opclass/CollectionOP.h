#pragma once

// The operation objects every database-backed list reads its rows with. The
// list (the controller) gives the statements and turns each result row into
// an element; the operation object runs the statements on the account
// book's connection, keeps the items read and reports its load state:
//   0 not read (new, or deactivated), 4 reading, 1 read, 2 the last read
//   failed, 5 the first rows read and the rest following in steps.
// A failed read is never "read": the shared loader routines read again on
// 0 and 2. While a read runs, a progress callback may pump events, so a
// second Synchronize can arrive; it is turned away with 1.
//
// TSqlCollectionOP serves the editable lists (ISqlCollection) and lets the
// user enter new items; TSqlReadAbleCollectionOP serves the read-only lists
// (ISqlReadAbleCollection), feeds charts and HTML fragments and tells
// whether the list's data changed since it was read.

#include <memory>

#include <QElapsedTimer>

#include "core/UniqueElement.h"
#include "interfaces/ElementInterfaces.h"
#include "interfaces/DataInterfaces.h"
#include "interfaces/ReadFailure.h"
#include "interfaces/StepwiseRead.h"

class QSocketNotifier;
class QTimer;

// The load states of a database list (ISynchronizationAble::IsSynchronized).
enum TSqlListState : int {
    kListNotRead = 0,
    kListRead = 1,
    kListReadFailed = 2,
    kListReading = 4,
    kListReadingOn = 5,
};

// A statement text shorter than this counts as no statement.
inline constexpr int kMinStatementLength = 16;
bool IsStatement(const QString& sql);

// A list that makes its rows from the engine's fields themselves (typed
// reads, no general values on the way), as a list of a million rows must;
// the reading operation asks the list for it. ItemFromRow still serves
// whoever hands the list a row of values.
class TFieldsItemSource {
public:
    virtual ComPtr<IInterface> ItemFromFields(const TFields& fields) = 0;
    // Whether the item ItemFromFields made last is a light row of the list,
    // never an inner element: the list then adds it without asking it for
    // the parent link it does not have.
    virtual bool LastItemIsLightRow() const { return false; }
    // The items from `from` on were just read (a read step, or the whole
    // read): what their painting will ask of the book is asked now, for
    // all of them at once.
    virtual void ItemsRead(IInterfaceList* items, int from)
    {
        (void)items;
        (void)from;
    }

protected:
    ~TFieldsItemSource() = default;
};

// What both list operations share: the item list (bound to the controller,
// so items learn which lists hold them), the state, the re-entrancy guard
// and the read cycle. The kinds of list differ in ReadFromDB only.
class TSqlListOPBase
    : public Implements<TAggregatedUniqueElement, ISynchronizationAble, IStepwiseRead, ICollection, IDisActiveAble,
                        IReadFailure> {
public:
    explicit TSqlListOPBase(IInterface* controller);
    ~TSqlListOPBase() override;

    TGUID GetID() override { return TAggregatedUniqueElement::GetID(); }

    // IElement: the controller's texts.
    QString GetCaption() override;
    QString GetDescription() override;
    QString GetTypeCaption() override;

    // ISynchronizationAble. Direction other than 0, or a read already
    // running: 1 and nothing happens. Otherwise the items are read anew and
    // the code of the reading is returned (0, 1 without a list statement or
    // when the user stopped, E_FAIL on a database error); the state becomes
    // 1 on 0 and 2 on anything else.
    int Synchronize(int direction, IProgressTaskCallback* progress) override;
    // The state value itself (0, 1, 2 or 4).
    int IsSynchronized() override { return m_state; }
    void SetSynchronized(int value) override { m_state = value; }
    bool NeedsRefresh() override { return false; }

    // IStepwiseRead. The first step reads for up to FirstRowsBudgetMs, and at
    // least the first kFirstScreenRows rows unless the list ends; each later
    // step reads for about kTurnMs and gives the event loop back. A list read
    // within the first step is read as by Synchronize.
    int SynchronizeFirstRows(IProgressTaskCallback* progress) override;
    bool ReadingOn() override { return m_pending != nullptr; }
    int FinishReading(IProgressTaskCallback* progress) override;
    void StopReading() override;
    void SetStepObserver(TStepObserver observer) override { m_observer = std::move(observer); }
    void ScreenPainted() override;
    static constexpr int kFirstScreenRows = 200;
    // A step and what follows it in the same turn of the event loop (the
    // views learning of the new rows, and their paint) take about kTurnMs,
    // so that a key or click is answered at once, on a loaded machine too:
    // there the thread gets a share of its core, and the part of a turn the
    // clock does not bound (the views' sync and paint) lasts several times
    // as long.
    // The views learn of the rows every kSyncEveryMs of reading (and at the
    // end): each sync repaints the visible rows, though they have not
    // changed, and that would take a fifth of a long read; the step before a
    // sync reads for kTurnMs less the longest sync and paint of the read.
    static constexpr int kTurnMs = 10;
    static constexpr int kSyncEveryMs = 200;
    static constexpr int kLeastStepMs = 4;
    // A step that finds the next rows still on their way from the server
    // waits for them while its time lasts, then ends its turn; the next one
    // comes when the connection has news for the rows, and at the latest
    // after this (for a connection whose news may wait in the client's own
    // buffers).
    static constexpr int kRowsAwaitedMs = 25;
    // Tests set 0 to see the first screen apart from the rest of a small list.
    static int FirstRowsBudgetMs;
    // The first step comes after this at the latest when no view paints the
    // first rows (a list hidden, or shown where nothing paints): long enough
    // for a window on a core shared with others to show the rows and paint
    // them. Tests set it beyond their wait, to see the paint let it go.
    static int FirstPaintAwaitedMs;

    // ICollection: the item list itself.
    ComPtr<IInterfaceList> GetItems() override;
    // IDisActiveAble: state 0 (a read going on stops); the items stay until the next read.
    void Deactivate() override;
    // The items go and the state is 0, unless a read is running.
    void DropItems();

    int GetCount();
    int ItemCount() const { return m_itemCount; }
    bool IsBusy() const { return m_busy; }
    // IReadFailure. The window shows it, so that a user (or whoever they
    // call) learns more than "the read failed".
    QString ReadFailure() override { return m_readFailure; }

protected:
    // Empties the items, reads them and lets the controller's column set
    // follow (IColumnsAble.EnsureColumns). 0, or the reading's code.
    int Refresh(IProgressTaskCallback* progress);
    virtual int ReadFromDB(IProgressTaskCallback* progress) = 0;
    // The rows of sql through the connection's row reader, each made an
    // element by the controller's ItemFromFields when it has one, else by
    // itemFromRow from the row's values, and appended to the items.
    // countSQL (when a statement) gives the expected count for the progress.
    int ReadRows(const QString& sql, const QString& countSQL,
                 const std::function<ComPtr<IInterface>(const QList<Variant>&)>& itemFromRow,
                 IProgressTaskCallback* progress);
    ComPtr<ISqlAdoConn> Connection();
    // Records why the read fails and answers E_FAIL.
    int readFailed(const QString& why);
    int readFailed(const std::exception& e);

    int m_itemCount = -1;

private:
    struct PendingRows;
    // Reads rows into the items until the rows end (0), the time is up and
    // at least leastRows were read (0, rows left), or a row fails (E_FAIL).
    // With untilAwaited it also stops (0, pending.awaited) before a row
    // whose next one the server has not sent by the end of the budget.
    int readOn(PendingRows& pending, qint64 budgetMs, int leastRows, bool untilAwaited = false);
    // Tells a list that makes its rows from fields that the items from
    // `from` on were read.
    void itemsRead(int from);
    // One step from the event loop; the last one settles the state.
    void readStep();
    // The step after one that found the rows not yet sent comes when they may be.
    void awaitRows();
    void readingEnded(int code);
    // The views learn of the rows read, as rows appended after the last or
    // as a list to show anew; the observer learns whether the read ended.
    void tellViews(bool appended, bool ended);

    std::unique_ptr<TContainedinterfacedList> m_items;
    std::unique_ptr<PendingRows> m_pending;
    // Declared after the pending rows: it goes first, and no step follows.
    std::unique_ptr<QTimer> m_stepTimer;
    // Watches the connection of rows awaited; goes with the rows (or before).
    std::unique_ptr<QSocketNotifier> m_rowsWatch;
    // The read's pacing: since when the views have not learnt of the rows,
    // when the last step ended and whether it synced them, and the longest
    // the event loop took from a syncing step's end to the next step.
    QElapsedTimer m_sinceSync, m_sinceStep;
    bool m_synced = false;
    bool m_awaited = false;  // the last step ended waiting for rows, not for a paint
    qint64 m_paintMs = 0;
    // The first step waits for the first rows' paint; once painted, it is
    // started a turn later.
    enum class TFirstPaint { None, Awaited, Painted };
    TFirstPaint m_firstPaint = TFirstPaint::None;
    bool m_firstRowsOnly = false;
    bool m_stopAsked = false;
    int m_state = kListNotRead;
    bool m_busy = false;
    QString m_readFailure;
    TStepObserver m_observer;
};

class TSqlCollectionOP : public Implements<TSqlListOPBase, INewable> {
public:
    // The controller must answer ISqlCollection and IUniqueObject
    // (EAssertionFailed naming the controller's class).
    explicit TSqlCollectionOP(IInterface* controller);
    ZELVO_CLASS(TSqlCollectionOP)

    // INewable: the controller's new element edited and saved in its entry
    // form, again and again while the user asks for another one. The one
    // element entered, a TRecentElementList when several were, or null;
    // 0 when something was entered, 1 when nothing was. Every list shown
    // before is read again when shown (the book window's history).
    int New(ComPtr<IInterface>& newElement) override;
    QString GetItemKindCaption() override;

protected:
    int ReadFromDB(IProgressTaskCallback* progress) override;

private:
    ComPtr<ISqlCollection> list();
};

class TSqlReadAbleCollectionOP : public Implements<TSqlListOPBase, IInnerHtmlElement, IChartSeriesElement> {
public:
    // The controller must answer ISqlReadAbleCollection and IUniqueObject.
    explicit TSqlReadAbleCollectionOP(IInterface* controller);
    ZELVO_CLASS(TSqlReadAbleCollectionOP)

    // True when the last-change statement now reads another value than at
    // the last read (null reads as 0); false without such a statement.
    bool NeedsRefresh() override;

    // The items' fragments, each later one in front of those before it.
    QString GetInnerHtml() override;

    QString GetSeriesTitle() override { return GetCaption(); }
    int GetSeriesKind() override { return 0; }
    ComPtr<IInterfaceList> GetSeriesItems() override { return GetItems(); }

    double LastChangeStamp() const { return m_lastChange; }

protected:
    int ReadFromDB(IProgressTaskCallback* progress) override;

private:
    ComPtr<ISqlReadAbleCollection> list();
    // The last-change statement's value, null as 0; false without a statement.
    bool readLastChange(double& value);

    double m_lastChange = 0;
};
