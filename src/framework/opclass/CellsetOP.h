#pragma once

// The list operation: what a user can do with the rows of a list. Column
// widths, sums, sorting and filtering over display columns, the context
// menu, the text, CSV and HTML outputs, the clipboard and drag source, and
// the commands that hand a list to a spreadsheet or a word processor.

#include <memory>

#include "core/UniqueElement.h"
#include "interfaces/ListInterfaces.h"
#include "interfaces/PrintInterfaces.h"

class TCellsetPrint;

// Aggregated by the list owner, which must answer ICellSet.
class TCellsetOP : public Implements<TAggregatedUniqueElement, ICellsetFunc, IContextMenuAble, ITextAble, ICSVAble,
                                     IHtmlAble, IExcelHtmlAble, ICopyToClipboardAAble, IDropSource, IDataObject,
                                     IPrintAble2> {
public:
    explicit TCellsetOP(IInterface* controller);
    ~TCellsetOP() override;
    ZELVO_CLASS(TCellsetOP)

    // ICellsetFunc
    int CalcColumnWidth(const QFont& font, int col) override;
    int CalcColumnWidthMultiLine(const QFont& font, int col) override;
    bool SumColumn(int unused, int col, Variant& sum, IProgressTaskCallback* progress) override;
    bool SumCurrentColumn(int unused, IProgressTaskCallback* progress, Variant& sum) override;
    void SumSelection(const QRect& range, Variant& sum) override;
    quint32 GetCellInteger(const QPoint& cell) override;
    int SortByColumns(const QList<int>& columns, bool descending, IProgressTaskCallback* progress) override;
    int Resort(IProgressTaskCallback* progress) override;
    int Filter(const TCellsetFilterData& filter, IProgressTaskCallback* progress, ComPtr<IInterface>& rows) override;

    // IContextMenuAble: the copy, column and spreadsheet commands.
    int GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange) override;

    // Outputs of the visible columns.
    int GetText(IProgressTaskCallback* progress, QString& text) override;
    int GetCSV(IProgressTaskCallback* progress, QString& text) override;
    int GetHtml(IProgressTaskCallback* progress, QString& html) override;
    int GetExcelHtml(IProgressTaskCallback* progress, QString& html) override;

    bool PrepareCopy(IProgressTaskCallback* progress) override;
    HRESULT CopyToClipboard() override;

    HRESULT QueryContinueDrag(bool escapePressed, int keyState) override;
    HRESULT GiveFeedback(int effect) override;
    QMimeData* CreateMimeData() override;

    // The list's caption (the pages carry the user's title when one is set).
    QString GetPrintTitle() override;
    bool CanPrint() override { return true; }
    int PrintTo(IPrinter* dest) override;
    bool GetPrintLayer(ComPtr<ISynchronizationAble>& layer) override;
    QWidget* GetPrintLayerFrame() override;
    int SavePrintLayer() override { return E_NOTIMPL; }
    int PageSetup() override;
    int AssignPageSettings(IPrinter* target) override;
    TCellsetPrint& Printing();

    // Menu commands.
    HRESULT AnalyseInExcel();
    HRESULT CopyToWord();
    HRESULT SaveAsExcelXml();

    ICellSet* CellSet();

private:
    ComPtr<IColumnsAble> columns();

    TNotifyEvent m_onChange;
    int m_lastEffect = 0;
    std::unique_ptr<TCellsetPrint> m_print;
    // The owner's own interface, not counted: the owner outlives this object.
    ICellSet* m_cellset = nullptr;
};

// Writes the list as a spreadsheet file named after the sheet and opens it
// with the desktop's spreadsheet program; a failure is told to the user.
HRESULT OpenInSpreadsheet(ICellSet* cellset, const QString& sheetName, IProgressTaskCallback* progress);

// The element list a drag or the clipboard carries, when the data comes from
// a list of this very program; null for anything else (another program's
// data, or data that only claims the format).
ComPtr<IInterfaceList> InterfaceListFromMimeData(const QMimeData* data);

// Drags the data of an object answering IDataObject (a list's selected
// range), offering copy and move. The effect done: DROPEFFECT_COPY,
// DROPEFFECT_MOVE or DROPEFFECT_NONE; after a move the caller clears its
// selection.
int DragListData(IInterface* source, QObject* dragSource);
