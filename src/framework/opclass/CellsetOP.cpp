/*
 * Carries out what a user does with a list: measuring, summing, sorting and filtering columns, the
 * context menu, printing, and handing the list to other programs. For column work each call builds
 * a short-lived reader over the owner's ICellSet and passes it to the shared list functions, so
 * columns here are display columns. Printing goes through one print object. The handover commands
 * write a newly named file and open it, while the wizard route writes where the user chose.
 */
#include "framework/opclass/CellsetOP.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QRect>

#include "core/ExportText.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "framework/opclass/CellsetFunctions.h"
#include "framework/opclass/CellsetPrint.h"
#include "framework/opclass/DesignAbleCellsetOP.h"
#include "framework/opclass/ExcelXML.h"
#include "framework/opclass/FmExportToExcel.h"
#include "framework/opclass/LIstItemCollection.h"
#include "framework/opclass/ListSupport.h"
#include "interfaces/AppInterfaces.h"
#include "interfaces/Program.h"
#include "platform/MsgBox.h"

namespace {

// Display columns of the owner's ICellSet.
class TDisplayReader : public TCellReader {
public:
    // The cast gives null when the cell set is of another class; ReadRow and ColumnKind then take
    // their general way. Neither pointer is counted, so a reader must not outlive the cell set.
    explicit TDisplayReader(ICellSet* cellset) : m_cellset(cellset), m_cells(dynamic_cast<TDesignAbleCellsetOP*>(cellset)) {}
    ComPtr<IInterfaceList> Items() override { return m_cellset->GetItems(); }
    void Read(int col, int row, Variant& value, quint32& flags) override
    {
        m_cellset->GetCellValue(col, row, value);
        flags = m_cellset->GetCellFlags(col, row);
        // The mask needs this cell's own flags, so it comes after both reads; until then the value
        // may be one the user must not see.
        MaskConcealed(value, flags);
    }
    void ReadRow(int row, const QList<int>& cols, Variant* values) override
    {
        if (m_cells) return m_cells->ReadRowValues(row, cols, values);
        TCellReader::ReadRow(row, cols, values);
    }
    quint32 ColumnKind(int col) override { return m_cells ? m_cells->DisplayColumnKind(col) : 0; }

private:
    ICellSet* m_cellset;
    TDesignAbleCellsetOP* m_cells;  // the cell set's row reading, when it has one
};

}  // namespace

TCellsetOP::TCellsetOP(IInterface* controller) : Implements(controller)
{
    if (!Supports<ICellSet>(controller))
        throw EAssertionFailed(Format(QStringLiteral("%s类不支持ICellset接口"), {ClassNameOf(controller)}) +
                               QStringLiteral(" (uCellsetOp)"));
}

TCellsetOP::~TCellsetOP() = default;

ICellSet* TCellsetOP::CellSet()
{
    // The reference that query returns is given back at the end of the statement. Only the bare
    // pointer stays, so the owner is not kept alive by a part of itself.
    if (!m_cellset) m_cellset = query<ICellSet>(Controller()).get();
    return m_cellset;
}

ComPtr<IColumnsAble> TCellsetOP::columns() { return CellSet()->GetColumnsAble(); }

// --- list functions -------------------------------------------------------------------

int TCellsetOP::CalcColumnWidth(const QFont& font, int col)
{
    TDisplayReader reader(CellSet());
    return CalcCellsetColumnWidth(reader, col, columns()->GetColumnCaption(col), font, TWidthStyle{});
}

int TCellsetOP::CalcColumnWidthMultiLine(const QFont& font, int col)
{
    TDisplayReader reader(CellSet());
    return CalcCellsetColumnWidth(reader, col, columns()->GetColumnCaption(col), font, TWidthStyle{true});
}

bool TCellsetOP::SumColumn(int, int col, Variant& sum, IProgressTaskCallback* progress)
{
    TDisplayReader reader(CellSet());
    return SumCellsetColumn(reader, col, sum, progress, TSumStyle{QStringLiteral("合计"), QStringLiteral("计算中"), true});
}

bool TCellsetOP::SumCurrentColumn(int unused, IProgressTaskCallback* progress, Variant& sum)
{
    return SumColumn(unused, columns()->GetSortDisplayIndex(), sum, progress);
}

void TCellsetOP::SumSelection(const QRect& range, Variant& sum)
{
    // Only the left column of the range is summed. QRect::bottom() is the last row inside it: top
    // 2 with height 3 gives rows 2 to 4.
    TDisplayReader reader(CellSet());
    SumCellsetSelection(reader, range.left(), range.top(), range.bottom(), sum);
}

quint32 TCellsetOP::GetCellInteger(const QPoint& cell) { return CellSet()->GetCellFlags(cell.x(), cell.y()); }

int TCellsetOP::SortByColumns(const QList<int>& columnList, bool descending, IProgressTaskCallback* progress)
{
    TDisplayReader reader(CellSet());
    // The views follow whatever the result, since a sort stopped halfway may already have moved
    // rows.
    const int r = SortCellsetRows(reader, columnList, descending, progress, TSortStyle{});
    SyncCellViews(Controller());
    return r;
}

int TCellsetOP::Resort(IProgressTaskCallback* progress)
{
    ComPtr<IColumnsAble> c = columns();
    // A negative index means no sort column, so there is nothing to do and 0 is returned as for a
    // finished sort. Direction 2 sorts descending and any other value ascending: display column 3
    // with direction 2 becomes SortByColumns({3}, true).
    const int display = c->GetSortDisplayIndex();
    if (display < 0) return 0;
    return SortByColumns({display}, c->GetSortDirection() == 2, progress);
}

int TCellsetOP::Filter(const TCellsetFilterData& filter, IProgressTaskCallback* progress, ComPtr<IInterface>& rows)
{
    ComPtr<IColumnsAble> c = columns();
    c->EnsureColumns();
    TDisplayReader reader(CellSet());
    // A scan the user stopped is not told apart: the rows found until then become the result and 0
    // is returned.
    ComPtr<IInterfaceList> found = FilterCellsetRows(reader, filter.Column, filter, progress);
    rows = CreateFilterResult(Controller(), found.get(), c.get());
    return 0;
}

// --- context menu -----------------------------------------------------------------------

int TCellsetOP::GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange)
{
    // notify reads this member at the click, so a menu built earlier calls the handler given last.
    m_onChange = onChange;
    // Each item keeps the list alive for as long as the menu exists.
    ComPtr<ICellsetFunc> keep(this);
    auto item = [&](const QString& caption, std::function<void()> run) {
        TMenuItem m;
        m.Caption = caption;
        // keep and run are copied into the handler because it runs after this function has
        // returned. The run lambdas hold a bare this, which stays valid through keep.
        m.OnClick = [keep, run](TMenuItem&) { run(); };
        return m;
    };
    auto notify = [this] {
        if (m_onChange) m_onChange();
    };
    if (kind == IPrintAble::IID)
        items << item(QStringLiteral("复制(&C)"), [this] { CopyToClipboard(); }) << TMenuItem::separator();
    items << item(QStringLiteral("显示所有列(&A)"),
                  [this, notify] {
                      columns()->ShowAllColumns();
                      notify();
                  })
          << item(QStringLiteral("重置显示列(&D)"),
                  [this, notify] {
                      ComPtr<IColumnsAble> c = columns();
                      c->LoadColumns();
                      c->ResetColumns();
                      notify();
                  })
          << TMenuItem::separator()
          << item(kAnalyseInSpreadsheetCaption,
                  [this] {
                      // Counted at the click, not when the menu is built: 10000 rows still go to
                      // AnalyseInExcel; 10001 rows, or no row list at all, go to the wizard.
                      ComPtr<IInterfaceList> rows = CellSet()->GetItems();
                      // Large lists go to a file; the clipboard would not carry them.
                      if (rows && rows->Count() < 10001)
                          AnalyseInExcel();
                      else
                          SaveAsExcelXml();
                  })
          << item(QStringLiteral("保存为Excel Xml电子表格(&S)"), [this] { SaveAsExcelXml(); });
    return 0;
}

QString TCellsetOP::GetPrintTitle() { return CellSet()->GetCaption(); }

TCellsetPrint& TCellsetOP::Printing()
{
    // Made on first use and kept, so that printing, page setup and the print layer all go through
    // the same object.
    if (!m_print) m_print = std::make_unique<TCellsetPrint>(this);
    return *m_print;
}

int TCellsetOP::PrintTo(IPrinter* dest)
{
    try {
        // Printing() stands inside the try as well, so an Exception while the print object is
        // created also comes back as E_FAIL.
        return Printing().PrintTo(dest);
    } catch (const Exception&) {
        return E_FAIL;
    }
}

bool TCellsetOP::GetPrintLayer(ComPtr<ISynchronizationAble>& layer)
{
    layer = ComPtr<ISynchronizationAble>(static_cast<ISynchronizationAble*>(Printing().Frame()));
    return true;
}

QWidget* TCellsetOP::GetPrintLayerFrame() { return Printing().Frame(); }
int TCellsetOP::PageSetup() { return Printing().PageSetup(); }
int TCellsetOP::AssignPageSettings(IPrinter* target) { return Printing().AssignPageSettings(target); }

// --- spreadsheet and word processor ----------------------------------------------------------

namespace {

// A file named after the list in the user's export folder (the one the
// export wizard offers, the documents folder unless the user chose
// another), for the desktop's program to open: the user's own folder, not
// the shared temporary one. A file of that name already there is kept and
// the new one numbered.
QString handoverFile(const QString& caption, const QString& suffix)
{
    QString name = caption;
    // The characters a sheet name or a file name cannot hold.
    static const QString invalid = QStringLiteral("[]:\\/?*\"<>|");
    // Each forbidden or control character becomes one underscore: "A/B:1" turns into "A_B_1".
    for (QChar& c : name)
        if (invalid.contains(c) || c < QChar(32)) c = QLatin1Char('_');
    if (name.trimmed().isEmpty()) name = QStringLiteral("list");
    QString folder = QDir::fromNativeSeparators(TExcelXML::GetExportFolder());
    // mkpath also succeeds when the folder is already there. With no folder set, or one that
    // cannot be created, the home folder is used.
    if (folder.isEmpty() || !QDir().mkpath(folder)) folder = QDir::homePath();
    const QDir dir(folder);
    QString path = dir.filePath(name + suffix);
    // With list.xml and list (2).xml present the result is list (3).xml. The file is not created
    // here; the caller does that.
    for (int n = 2; QFileInfo::exists(path); ++n) path = dir.filePath(QStringLiteral("%1 (%2)%3").arg(name).arg(n).arg(suffix));
    return path;
}

// Opens the file handed over. The clerk is always told where the file is
// (in the status bar, where it stays); when no program opens it, its folder
// is offered.
HRESULT openHandedOver(const QString& file)
{
    const QString shown = QDir::toNativeSeparators(file);
    if (IProgram* program = Program())
        if (ComPtr<IViewWindow> window = query<IViewWindow>(program->GetMainWindow()))
            window->SetStatusText(Format(QStringLiteral("已导出至 %s"), {shown}));
    // Holds copies of both texts, so that it still works if OpenDocument calls it after this
    // function has returned.
    auto offerFolder = [file, shown] {
        if (ListMessageBox(Format(QStringLiteral("文件已保存到 %s\r\n\r\n没有程序可以打开它。要打开它所在的文件夹吗?"), {shown}),
                           QStringLiteral("信息提示"), MB_YESNO | MB_ICONINFORMATION) == IDYES)
            ShowDocumentInFolder(file);
    };
    if (!OpenDocument(file, offerFolder)) offerFolder();
    return S_OK;
}

}  // namespace

HRESULT TCellsetOP::AnalyseInExcel()
{
    try {
        ComPtr<IProgressTaskCallback> progress = NewProgressWindow();
        // True means the user stopped it; the result 1 tells that apart from both S_OK and E_FAIL.
        if (PrepareCopy(progress.get())) return 1;
        CopyToClipboard();
    } catch (const Exception& e) {
        ListMessageBox(e.message(), QStringLiteral("信息提示"), MB_ICONWARNING);
        return E_FAIL;
    }
    // Outside the try, as OpenInSpreadsheet shows its own message on failure. The reference to the
    // first progress window has been released by now; this one lasts until the call returns.
    return OpenInSpreadsheet(CellSet(), GetPrintTitle(), NewProgressWindow().get());
}

HRESULT OpenInSpreadsheet(ICellSet* cellset, const QString& sheetName, IProgressTaskCallback* progress)
{
    if (!cellset) return E_FAIL;
    try {
        // Here a spreadsheet program opens a file: the list goes to a
        // spreadsheet file named after the sheet and is opened with it.
        const QString file = handoverFile(sheetName, QStringLiteral(".xml"));
        TExcelXML::SaveCellsetToFile(file, cellset, progress, 65535);
        return openHandedOver(file);
    } catch (const Exception& e) {
        ListMessageBox(e.message(), QStringLiteral("信息提示"), MB_ICONWARNING);
        return E_FAIL;
    }
}

HRESULT TCellsetOP::CopyToWord()
{
    try {
        CopyToClipboard();
        QString html;
        // If the user stops this, html still holds the rows built so far with a note in front, and
        // that is what gets written.
        GetHtml(NewProgressWindow().get(), html);
        const QString file = handoverFile(GetPrintTitle(), QStringLiteral(".html"));
        QFile out(file);
        // write gives -1 on failure. The exception is caught below, so the user sees the file's
        // own error text.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(MakeHtmlPage(html).toUtf8()) < 0)
            throw Exception(out.errorString());
        out.close();
        return openHandedOver(file);
    } catch (const Exception& e) {
        ListMessageBox(e.message(), QStringLiteral("信息提示"), MB_ICONWARNING);
        return E_FAIL;
    }
}

HRESULT TCellsetOP::SaveAsExcelXml()
{
    ComPtr<IInterfaceList> rows = CellSet()->GetItems();
    TFmExportToExcel wizard;
    wizard.SetFileName(Format(QStringLiteral("导出-%s.XML"), {CellSet()->GetCaption()}));
    wizard.SetFilePath(TExcelXML::GetExportFolder());
    wizard.SetRowCount(rows ? rows->Count() : 0);
    if (RunExportWizard(wizard) != QDialog::Accepted) return 1;
    const QString file = wizard.GetFullFileName();
    try {
        // Declared inside the try so that its reference is released before the message box of the
        // catch appears.
        ComPtr<IProgressTaskCallback> progress = NewProgressWindow();
        if (wizard.IsAllRows())
            TExcelXML::SaveCellsetToFile(file, CellSet(), progress.get(), wizard.GetRowsPerSheet());
        else
            TExcelXML::SaveCellsetRangeToFile(file, CellSet(), wizard.GetFrom(), wizard.GetTo(), progress.get(),
                                              wizard.GetRowsPerSheet());
    } catch (const Exception& e) {
        // The file stays as it was: the export writes a new file and only
        // puts it in place once complete.
        ListMessageBox(e.message(), QStringLiteral("数据导出"), MB_ICONSTOP);
        return E_FAIL;
    }
    if (wizard.IsSaveAndOpen()) OpenDocument(file);
    if (wizard.IsLocate()) ShowDocumentInFolder(file);
    return S_OK;
}
