#pragma once

// A folder's contents as one list: first its sub-folders, then the elements
// filed in it. The folder aggregates this operation and hands out its
// loader, its search over the whole sub-tree and the list itself.

#include <functional>
#include <memory>

#include "core/UniqueElement.h"
#include "framework/opclass/ColumnsAbleOp.h"
#include "interfaces/ListInterfaces.h"
#include "interfaces/ReadFailure.h"
#include "interfaces/StepwiseRead.h"

// Aggregated by a folder, which must answer IFolder. The child collections
// are reached through the folder at every call; each answers its loader as
// ISynchronizationAble, its search as IFilterAble and its columns as
// IColumnsAble.
class TFolderOp
    : public Implements<TAggregatedUniqueElement, ISynchronizationAble, IStepwiseRead, IFilterAble, ICellsetFunc, ICellSet,
                        IReadFailure> {
public:
    explicit TFolderOp(IInterface* controller);
    ~TFolderOp() override;
    ZELVO_CLASS(TFolderOp)

    TGUID GetID() override { return TAggregatedUniqueElement::GetID(); }

    // ISynchronizationAble: direction 0 refreshes the folder and both child
    // collections and rebuilds the rows when the worst of the three results
    // is 0 (a failure is worse than 1, nothing read); any other direction
    // answers 1. A failure leaves the state 2 (the last read failed), the
    // rows as they were, and why it failed to ReadFailure.
    int Synchronize(int direction, IProgressTaskCallback* progress) override;
    int IsSynchronized() override { return m_loadState; }
    void SetSynchronized(int value) override { m_loadState = value; }
    bool NeedsRefresh() override { return false; }

    // IStepwiseRead: the documents read as their list reads in steps (when
    // it does), the sub-folders whole; the rows grow by the documents each
    // step reads, and the views learn of them as the documents' own would.
    // While the documents are read the state is 5.
    int SynchronizeFirstRows(IProgressTaskCallback* progress) override;
    bool ReadingOn() override { return m_reading && m_reading->ReadingOn(); }
    int FinishReading(IProgressTaskCallback* progress) override;
    void StopReading() override;
    void SetStepObserver(TStepObserver observer) override { m_observer = std::move(observer); }
    // The folder's view painted the documents the folder shows.
    void ScreenPainted() override
    {
        if (m_reading) m_reading->ScreenPainted();
    }

    // IReadFailure: the words of the part that failed (the folder's row or
    // one of its child lists, or a list a search read); empty after a read
    // that worked.
    QString ReadFailure() override { return m_readFailure; }

    // IFilterAble: the documents of this folder, then those of every
    // sub-folder, depth first. Sub-folders themselves never match. A list
    // that could not be read fails the search with its code.
    int FilterByText(const QString& text, ComPtr<IInterface>& result, IProgressTaskCallback* progress) override;
    int FilterByState(const TGUID& state, ComPtr<IInterface>& result, IProgressTaskCallback* progress) override;
    // 0 found, 1 not. FindByID refreshes the lists it asks; GetItemByID does not.
    int FindByID(const TGUID& id, ComPtr<IInterface>& result) override;
    int GetItemByID(const TGUID& id, ComPtr<IInterface>& result) override;

    // ICellsetFunc over display columns (SortByColumns: source columns).
    int CalcColumnWidth(const QFont& font, int col) override;
    int CalcColumnWidthMultiLine(const QFont& font, int col) override { return CalcColumnWidth(font, col); }
    bool SumColumn(int unused, int col, Variant& sum, IProgressTaskCallback* progress) override;
    bool SumCurrentColumn(int unused, IProgressTaskCallback* progress, Variant& sum) override;
    void SumSelection(const QRect& range, Variant& sum) override;
    quint32 GetCellInteger(const QPoint& cell) override;
    int SortByColumns(const QList<int>& columns, bool descending, IProgressTaskCallback* progress) override;
    int Resort(IProgressTaskCallback* progress) override;
    int Filter(const TCellsetFilterData& filter, IProgressTaskCallback* progress, ComPtr<IInterface>& rows) override;

    // ICellSet
    QString GetCaption() override;
    ComPtr<IInterfaceList> GetItems() override { return m_rows; }
    void GetCellValue(int displayCol, int row, Variant& value) override;
    void GetRichCellValue(int displayCol, int row, Variant& value) override;
    quint32 GetCellFlags(int displayCol, int row) override;
    QString GetRangeSumText(int, int) override { return QString(); }
    QString GetTotalSumText() override { return QString(); }
    bool CanSum() override { return false; }
    ComPtr<ICellsetFunc> GetCellsetFunc() override { return ComPtr<ICellsetFunc>(this); }
    // The column set in the mode the contents call for: 0 the documents'
    // columns when there are documents, else 1 the sub-folders' columns when
    // there are sub-folders, else -1 (no columns).
    ComPtr<IColumnsAble> GetColumnsAble() override;
    ComPtr<ISynchronizationAble> GetSynchronization() override { return ComPtr<ISynchronizationAble>(this); }

    // The column set with its mode brought up to date.
    TMutiColumnsAbleOp* ColumnsOp();
    // The value and flags of a source column, as the current mode reads them.
    Variant SourceCellValue(int col, int row, bool rich);
    quint32 SourceCellFlags(int col, int row);
    // The kind the documents declare for a display column (the folder's
    // sub-folders, listed first, declare none); 0 when no document tells.
    quint32 DisplayColumnKind(int displayCol);

private:
    ComPtr<IFolder> folder();
    int read(IProgressTaskCallback* progress, bool firstRows);
    // The documents read since the rows last took them join the rows.
    void takeDocuments();
    void documentsRead(bool ended);
    // Somebody still shows the folder: its reading goes on.
    bool watched();
    void leaveDocuments();
    int sourceColumn(int displayCol);
    // Asks the folder's own search, then each sub-folder's, for hits. A
    // list among them that could not be read fails the search (its code,
    // why to ReadFailure): hits without that list's are not all there are.
    using TSearch = std::function<int(IFilterAble* search, ComPtr<IInterface>& found)>;
    int collectHits(const TSearch& search, ComPtr<IInterface>& result, IProgressTaskCallback* progress);
    int findByID(const TGUID& id, ComPtr<IInterface>& result, bool refresh);

    std::unique_ptr<TMutiColumnsAbleOp> m_columns;
    // The child collections' column sets behind the two modes. Not counted:
    // the child collections live as long as their folder, and a database
    // folder's child lists count on the folder itself, so a counted
    // reference here would keep the folder alive for good.
    IColumnsAble* m_documentColumns = nullptr;
    IColumnsAble* m_folderColumns = nullptr;
    int m_loadState = 0;
    QString m_readFailure;
    // The folder's own list of its contents (m_rows is it).
    ComPtr<TInterfaceList> m_list;
    ComPtr<IInterfaceList> m_rows;
    // The documents' reading while they are read in steps (not counted: it
    // is the folder's own), and how many of them the rows hold.
    IStepwiseRead* m_reading = nullptr;
    int m_documentsTaken = 0;
    TStepObserver m_observer;
};
