// The main window's printing: the preview page, printing straight to the
// printer or from the preview, the page setup and the preview's zoom.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "controls/CellView/MenuItems.h"
#include "core/Format.h"
#include "core/OfficeHelpers.h"
#include "framework/opclass/CellsetOP.h"
#include "framework/opclass/CollectionRoutines.h"
#include "interfaces/ListInterfaces.h"
#include "interfaces/PrintInterfaces.h"
#include "interfaces/Program.h"
#include "platform/MsgBox.h"
#include "printing/Preview.h"
#include "printing/ThumbnailPreview.h"
#include "ui/FmMain.h"
#include "ui/FmMainIntf.h"
#include "ui/ViewPages/FrmViewPage.h"
#include "ui/ViewPages/ViewPageInterfaces.h"
#include "platform/AppTitle.h"

namespace {
const QString kNoPrinterPdfText = QStringLiteral("尚未安装打印机,操作取消。\r\n\r\n要改为打印到 PDF 文件吗?");
// These are rows of ZoomComboBox and must keep the order in which ensurePreviewPage adds the
// items. Rows 0 to 3 are percentages.
enum { kZoom100 = 1, kZoomWidth = 4, kZoomHeight = 5, kZoomPage = 6 };

// An arrow key in the zoom box moves on to the preview, as Tab would.
class TZoomBoxKeys : public QObject {
public:
    // The box becomes the parent of the filter, so the filter is deleted with it.
    TZoomBoxKeys(QComboBox* box, QWidget* next) : QObject(box), m_next(next) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down:
            if (m_next->isEnabled() && m_next->isVisible() && m_next->focusPolicy() != Qt::NoFocus)
                m_next->setFocus(Qt::TabFocusReason);
            // The arrow is swallowed even when the preview cannot take the focus; otherwise the
            // box would use it to change its own row.
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    QWidget* m_next;
};

// Both print dialogs: pages from 1 without an end, with page numbers and
// the selection added to the dialog's own options (which keep printing to a
// file).
void preparePrintDialog(QPrintDialog& dialog, const QString& name)
{
    dialog.setObjectName(name);
    dialog.setMinMax(1, INT_MAX);
    dialog.setFromTo(1, 1);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setOption(QAbstractPrintDialog::PrintSelection);
}
}  // namespace

// Makes the preview widget and its callbacks only. Callbacks that touch the zoom box must call
// ensurePreviewPage first, since that box does not exist yet.
void TFmMain::buildPrintPreview(QWidget* page)
{
    // The preview is the printer too (printing straight through renders
    // into it), so it is there from the start; the page around it is not.
    PrintPreview = new TPrintPreview(page);
    PrintPreview->setObjectName(QStringLiteral("PrintPreview"));
    // Stays hidden until ensurePreviewPage moves it into the splitter; until then it has no place
    // in a layout.
    PrintPreview->hide();
    PrintPreview->SetZoomState(zsZoomOther);
    PrintPreview->SetZoom(100);
    PrintPreview->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PrintPreview, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu* menu = MakePreviewMenu();
        // The menu is empty when the current element offers no commands, and then nothing pops up.
        if (!menu->isEmpty()) menu->popup(PrintPreview->mapToGlobal(pos));
    });
    PrintPreview->OnEndDoc = [this] {
        SetStatusText(Format(QStringLiteral("共计%d页"), {PrintPreview->PageCount()}));
    };
    // Long documents keep the window answering while they are composed.
    PrintPreview->OnEndPage = [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    // A double click toggles between 100 percent and the whole page.
    PrintPreview->OnDblClick = [this] {
        ensurePreviewPage();
        // Both the row and the zoom state must say 100 percent to go to the whole page. Row 1
        // leads to row 6, while row 2 (150 percent) or row 6 leads back to row 1.
        SelectZoom(ZoomComboBox->currentIndex() == kZoom100 && PrintPreview->ZoomState() == zsZoomOther ? kZoomPage
                                                                                                        : kZoom100);
    };
}

// ToolBar3 marks the page as made, so later calls return at once. Call this before using the zoom
// box, the thumbnails or the layer panel, which are null until then.
void TFmMain::ensurePreviewPage()
{
    // Most sessions never preview: the page's bars, thumbnails and layer
    // panel are made the first time it is needed, not with the window.
    if (ToolBar3) return;
    // Page 1 of NbGlob is the preview page; PreviewShown tests for this index and ClosePreview
    // goes back to page 0.
    QWidget* page = NbGlob->widget(1);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar3 = new QToolBar(page);
    ToolBar3->setObjectName(QStringLiteral("ToolBar3"));
    ToolBar3->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar3->addAction(Action(QStringLiteral("AcPreviewprint")));
    ToolBar3->addAction(Action(QStringLiteral("AcPrintPdf")));
    ToolBar3->addAction(Action(QStringLiteral("AcPageSet")));
    ToolBar3->addAction(Action(QStringLiteral("AcViewByDesignPrintLayer")));
    ToolBar3->addAction(Action(QStringLiteral("acStop")));
    ToolBar3->addAction(Action(QStringLiteral("AcZoomtoFit")));
    ToolBar3->addWidget(new QLabel(QStringLiteral("  显示比例:"), ToolBar3));
    ZoomComboBox = new QComboBox(ToolBar3);
    ZoomComboBox->setObjectName(QStringLiteral("ZoomComboBox"));
    // The row order is what SelectZoom and the kZoom values count on; a new entry in between would
    // shift them.
    ZoomComboBox->addItems({QStringLiteral("%50"), QStringLiteral("%100"), QStringLiteral("%150"),
                            QStringLiteral("%200"), QStringLiteral("页宽"), QStringLiteral("页高"),
                            QStringLiteral("整页")});
    // Matches the 100 percent that buildPrintPreview has already set on the preview.
    ZoomComboBox->setCurrentIndex(kZoom100);
    ToolBar3->addWidget(ZoomComboBox);
    ToolBar3->addSeparator();
    ToolBar3->addAction(Action(QStringLiteral("acClosePreview")));
    layout->addWidget(ToolBar3);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    PlPrintDocLayer = new QWidget(page);
    PlPrintDocLayer->setObjectName(QStringLiteral("PlPrintDocLayer"));
    auto* layerLayout = new QVBoxLayout(PlPrintDocLayer);
    layerLayout->setContentsMargins(4, 4, 4, 4);
    PlDocLayer = new QWidget(PlPrintDocLayer);
    PlDocLayer->setObjectName(QStringLiteral("PlDocLayer"));
    // SetupPrintLayer puts the element's frame in through PlDocLayer->layout(), which would be
    // null without this layout.
    auto* holder = new QVBoxLayout(PlDocLayer);
    holder->setContentsMargins(0, 0, 0, 0);
    layerLayout->addWidget(PlDocLayer, 1);
    BtPrintLayerApply = new QPushButton(QStringLiteral("应用"), PlPrintDocLayer);
    BtPrintLayerApply->setObjectName(QStringLiteral("BtPrintLayerApply"));
    layerLayout->addWidget(BtPrintLayerApply, 0, Qt::AlignRight);
    connect(BtPrintLayerApply, &QPushButton::clicked, this, &TFmMain::ApplyPrintLayer);
    auto* line = new QFrame(page);
    line->setObjectName(QStringLiteral("SpLayer"));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    SpLayer = line;
    // The panel and its line stay hidden until SetupPrintLayer has a frame to put there.
    PlPrintDocLayer->hide();
    SpLayer->hide();
    body->addWidget(PlPrintDocLayer);
    body->addWidget(SpLayer);

    auto* split = new QSplitter(Qt::Horizontal, page);
    ThumbView = new TThumbnailPreview(split);
    ThumbView->setObjectName(QStringLiteral("ThumbView"));
    ThumbView->SetZoom(15);
    ThumbView->MarkerColor = palette().color(QPalette::Highlight);
    // The thumbnails follow the same preview object that renders and prints, so that object must
    // exist before this page is built.
    ThumbView->SetPrintPreview(PrintPreview);
    split->addWidget(ThumbView);
    split->addWidget(PrintPreview);
    // The preview was hidden explicitly when it was made, and a splitter does not show such a
    // child by itself.
    PrintPreview->show();
    // Index 1 is the preview, which takes the extra width when the window grows; the thumbnails at
    // index 0 start at about 180.
    split->setStretchFactor(1, 1);
    split->setSizes({180, 800});
    body->addWidget(split, 1);
    layout->addLayout(body, 1);

    ZoomComboBox->installEventFilter(new TZoomBoxKeys(ZoomComboBox, PrintPreview));
    // The activated signal comes only from the user's choice, so the setCurrentIndex in SelectZoom
    // does not call SelectZoom again.
    connect(ZoomComboBox, &QComboBox::activated, this, &TFmMain::SelectZoom);
}

bool TFmMain::PreviewShown() const { return NbGlob->currentIndex() == 1; }

void TFmMain::SelectZoom(int item)
{
    // Rows outside 0 to 6 are ignored, among them the -1 a combo box uses for no choice.
    if (item < 0 || item > kZoomPage) return;
    ensurePreviewPage();
    // Keeps the box in step when the zoom was chosen elsewhere, as by a double click on the
    // preview.
    ZoomComboBox->setCurrentIndex(item);
    switch (item) {
    case kZoomWidth: PrintPreview->SetZoomState(zsZoomToWidth); break;
    case kZoomHeight: PrintPreview->SetZoomState(zsZoomToHeight); break;
    case kZoomPage: PrintPreview->SetZoomState(zsZoomToFit); break;
    // Rows 0 to 3 give 50, 100, 150 and 200 percent: row 2 is 50 * (2 + 1) = 150.
    default: PrintPreview->SetZoom(50 * (item + 1)); break;
    }
}

// A null result is normal and each caller tests for it. Preview, print and page setup then route
// the command on, while printing from the preview does nothing.
ComPtr<IPrintAble> TFmMain::printableElement() const { return query<IPrintAble>(current()); }

namespace {
// One chooser serves the whole program. It is made on the first call and returned by reference, so
// that SetPdfFileChooser can replace it in place.
TFmMain::TPdfFileChooser& pdfChooser()
{
    static TFmMain::TPdfFileChooser chooser = [](QWidget* parent, const QString& folder, const QString& name) {
        QFileDialog dialog(parent, QStringLiteral("打印到 PDF 文件"), folder, QStringLiteral("PDF 文件(*.pdf)"));
        dialog.setObjectName(QStringLiteral("PdfDialog"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        // Qt's own dialog, in the program's language.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.selectFile(name);
        // An empty string stands for cancelled, which is what choosePdfFile tests for.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        return dialog.selectedFiles().first();
    };
    return chooser;
}
}  // namespace

TFmMain::TPdfFileChooser TFmMain::SetPdfFileChooser(TPdfFileChooser chooser)
{
    // The old chooser is copied before it is replaced, so the caller can put it back later.
    TPdfFileChooser previous = pdfChooser();
    // An empty function is not taken over, since choosePdfFile calls the chooser without testing
    // it.
    if (chooser) pdfChooser() = std::move(chooser);
    return previous;
}

// True may mean that the preview's printer now writes to a PDF file. A caller that goes on to
// print must therefore call finishPdf afterwards to turn the printer back.
bool TFmMain::printerReady(const QString& title)
{
    if (PrintPreview->PrinterInstalled()) return true;
    if (plat::messageBox(kNoPrinterPdfText, plat::AppTitle(), MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
        return false;
    return choosePdfFile(title);
}

bool TFmMain::choosePdfFile(const QString& title)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The home folder stands in when there is no documents folder or it does not exist on disk.
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
    QString name = title.trimmed();
    // Characters Windows forbids in file names, and control characters, become underscores, so the
    // dialog does not take a slash for a folder. A title "A/B:1" is suggested as "A_B_1.pdf".
    for (QChar& c : name)
        if (QStringLiteral("\\/:*?\"<>|").contains(c) || c < QChar(32)) c = QLatin1Char('_');
    // A title of nothing but blanks is empty after trimming and would suggest a bare ".pdf".
    if (name.isEmpty()) name = QStringLiteral("打印");
    QString file = pdfChooser()(this, folder, name + QStringLiteral(".pdf"));
    if (file.isEmpty()) return false;
    // A replaced chooser may give a name without a suffix. "report" becomes "report.pdf", while
    // "report.txt" stays as it is.
    if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".pdf");
    QPrinter& printer = PrintPreview->Printer();
    // The format is set explicitly because Qt picks PDF by itself only for names that end in .pdf.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    // Tells finishPdf that this run, and not the print dialog, turned the printer to a file.
    m_pdfChosen = true;
    return true;
}

void TFmMain::finishPdf()
{
    // Only the file chosen for this run; a printer the print dialog set to
    // a file stays as the user left it.
    if (!m_pdfChosen) return;
    m_pdfChosen = false;
    QPrinter& printer = PrintPreview->Printer();
    // Read before the reset below, which clears the name the status text needs.
    const QString file = printer.outputFileName();
    // All printing shares this printer; with the name left in place the next run would go to the
    // same file.
    printer.setOutputFileName(QString());
    printer.setOutputFormat(QPrinter::NativeFormat);
    // Nothing is reported when there is no file under that name after the run.
    if (!file.isEmpty() && QFileInfo::exists(file))
        SetStatusText(Format(QStringLiteral("已打印到 %s"), {QDir::toNativeSeparators(file)}));
}

void TFmMain::PrintPreviewToPdf()
{
    // A false answer ends the command before any file is asked for. The window's counted face
    // serves as the progress display meanwhile.
    if (!ReadShownListToEnd(current().get(), static_cast<IProgressTaskCallback*>(m_intf.get()))) return;
    ComPtr<IPrintAble> printable = printableElement();
    if (!printable || !choosePdfFile(printable->GetPrintTitle())) return;
    PrintPreview->PrintJobTitle = printable->GetPrintTitle();
    // Sends the pages the preview already holds; nothing is composed again.
    PrintPreview->Print();
    finishPdf();
}

bool TFmMain::renderPreview(IPrintAble* printable)
{
    if (!printable) return false;
    // With DirectPrint off the pages stay in the preview. PrintCurrent and PrintElements turn it
    // on for their own run and off again afterwards.
    PrintPreview->DirectPrint = false;
    PrintPreview->PrintJobTitle = printable->GetPrintTitle();
    printable->PrintTo(static_cast<IPrinter*>(PrintPreview));
    SetStatusText(Format(QStringLiteral("共计%d页"), {PrintPreview->PageCount()}));
    return true;
}

void TFmMain::PrintPreviewCurrent()
{
    if (!ReadShownListToEnd(current().get(), static_cast<IProgressTaskCallback*>(m_intf.get()))) return;
    PrintPreview->DirectPrint = false;
    ComPtr<IPrintAble> printable = printableElement();
    // An element that does not print itself leaves the view page as the next candidate; only when
    // neither can print is the command routed.
    if (!printable)
        if (TFrmViewPage* page = GetCurrentViewPage()) printable = query<IPrintAble>(page->ViewPage());
    if (!printable) {
        routeCommand(cmdPrintPreview);
        return;
    }
    ensurePreviewPage();
    // The page, the layer panel and the title are set before rendering, because OnEndPage
    // processes events while pages are composed and the window can repaint in between.
    NbGlob->setCurrentIndex(1);
    SetupPrintLayer();
    setWindowTitle(Format(QStringLiteral("%s(预览)"), {printable->GetPrintTitle()}));
    renderPreview(printable.get());
    // Run last, when the preview page is shown and its pages are composed, so that the rules of
    // the actions see the new state.
    UpdateActions();
}

void TFmMain::PrintCurrent()
{
    if (!ReadShownListToEnd(current().get(), static_cast<IProgressTaskCallback*>(m_intf.get()))) return;
    ComPtr<IPrintAble> printable = printableElement();
    // Unlike the preview, this does not ask the view page for a printable object; the command is
    // routed at once.
    if (!printable) {
        routeCommand(cmdPrint);
        return;
    }
    // Comes before SetPrinterOptions and the rendering because it can still cancel the run or turn
    // the printer to a PDF file.
    if (!printerReady(printable->GetPrintTitle())) return;
    PrintPreview->SetPrinterOptions();
    PrintPreview->DirectPrint = true;
    PrintPreview->PrintJobTitle = printable->GetPrintTitle();
    printable->PrintTo(static_cast<IPrinter*>(PrintPreview));
    // Printing straight through leaves the previewed pages as they were.
    PrintPreview->DirectPrint = false;
    // Does nothing when the pages went to a real printer.
    finishPdf();
}

void TFmMain::PageSetupCurrent()
{
    ComPtr<IPrintAble> printable = printableElement();
    if (!printable) {
        routeCommand(cmdPageSetup);
        return;
    }
    // The paper can be set without a printer.
    ComPtr<IPrintAble2> own = query<IPrintAble2>(printable);
    // An element with a page setup of its own shows that, any other gets the preview's. An answer
    // of 0 leads to a new rendering, but only while the preview page is up.
    const int answer = own ? own->PageSetup() : PrintPreview->ShowPageSetup();
    if (answer == 0 && PreviewShown()) renderPreview(printable.get());
}

void TFmMain::PrintFromPreview()
{
    ComPtr<IPrintAble> printable = printableElement();
    if (!printable) return;
    if (!PrintPreview->PrinterInstalled()) {
        // No printer: the pages as they are previewed, into a PDF file.
        if (printerReady(printable->GetPrintTitle())) {
            PrintPreview->PrintJobTitle = printable->GetPrintTitle();
            PrintPreview->Print();
        }
        // Also reached after a cancelled choice; no file is marked then, so the call has no
        // effect.
        finishPdf();
        return;
    }
    PrintPreview->DirectPrint = false;
    PrintPreview->SetPrinterOptions();
    // Kept from before the dialog so that the values read back afterwards can be compared with
    // them.
    const int width = PrintPreview->PaperWidth(), height = PrintPreview->PaperHeight();
    const TPrinterOrientation orientation = PrintPreview->Orientation();
    QPrintDialog dialog(&PrintPreview->Printer(), this);
    preparePrintDialog(dialog, QStringLiteral("PrintDialog1"));
    if (dialog.exec() != QDialog::Accepted) return;
    // Brings the dialog's choices back into the preview; without this the comparison below would
    // see no change.
    PrintPreview->GetPrinterOptions();
    // A changed paper or orientation is composed anew before it prints.
    if (PrintPreview->Orientation() != orientation || PrintPreview->PaperWidth() != width ||
        PrintPreview->PaperHeight() != height)
        renderPreview(printable.get());
    PrintPreview->PrintJobTitle = printable->GetPrintTitle();
    switch (dialog.printRange()) {
    case QAbstractPrintDialog::Selection:
        // Selection means the page the preview stands on: with page 3 current, only page 3 is
        // printed.
        PrintPreview->PrintPages(PrintPreview->CurrentPage(), PrintPreview->CurrentPage());
        break;
    case QAbstractPrintDialog::PageRange: PrintPreview->PrintPages(dialog.fromPage(), dialog.toPage()); break;
    default: PrintPreview->Print(); break;
    }
}

void TFmMain::ClosePreview()
{
    // A task that polls IsStopped sees this and can end, so closing the preview also stops a
    // rendering that asks.
    m_stopped = true;
    NbGlob->setCurrentIndex(0);
    // The title still names the preview, so the caption is set again from the element.
    if (ComPtr<IViewElement> element = query<IViewElement>(current())) setElementCaption(element.get());
    UpdateActions();
}

// One menu is made on the first call and refilled on each later one, so actions from the last
// filling must not be kept. It comes back empty when the element has no context commands.
QMenu* TFmMain::MakePreviewMenu()
{
    if (!PpmContext) {
        PpmContext = new QMenu(this);
        PpmContext->setObjectName(QStringLiteral("PpmContext"));
    }
    PpmContext->clear();
    if (ComPtr<IContextMenuAble> able = query<IContextMenuAble>(current())) {
        TMenuItemDynArray items;
        // The callback can run after the window has gone; the weak pointer lets it return then.
        QPointer<TFmMain> self(this);
        // After a command the preview shows the element as it is now.
        able->GetMenuItems(items, IPrintAble::IID, [self] {
            if (!self) return;
            // The update can change the current element, so the printable object is looked up only
            // after it.
            self->UpdateView();
            ComPtr<IPrintAble> printable = self->printableElement();
            if (printable && self->PreviewShown()) {
                self->setWindowTitle(Format(QStringLiteral("%s(预览)"), {printable->GetPrintTitle()}));
                self->renderPreview(printable.get());
            }
        });
        AddMenuItems(PpmContext, items);
    }
    return PpmContext;
}

QList<ComPtr<IInterface>> TFmMain::BatchElements(IInterfaceList* rows, IInterfaceList* selected, int range, int from,
                                                 int to)
{
    QList<ComPtr<IInterface>> elements;
    switch (range) {
    case QAbstractPrintDialog::Selection:
        // A null list gives an empty result here, as it does in the other two cases.
        for (int i = 0; selected && i < selected->Count(); ++i) elements << selected->Get(i);
        break;
    case QAbstractPrintDialog::PageRange:
        // Rows count from 1 but the list from 0. With 5 rows, 4 to 9 gives Get(3) and Get(4), and
        // 0 to 2 starts at 1 and gives Get(0) and Get(1).
        for (int i = std::max(from, 1); rows && i <= to && i <= rows->Count(); ++i) elements << rows->Get(i - 1);
        break;
    default:
        for (int i = 0; rows && i < rows->Count(); ++i) elements << rows->Get(i);
        break;
    }
    return elements;
}

void TFmMain::BatchPrint()
{
    if (!ReadShownListToEnd(current().get(), static_cast<IProgressTaskCallback*>(m_intf.get()))) return;
    TFrmViewPage* page = GetCurrentViewPage();
    ComPtr<IViewPage2> list = page ? query<IViewPage2>(page->ViewPage()) : nullptr;
    if (!list) return;
    ComPtr<IInterfaceList> selected = list->GetSelectedElements();
    // Without a selected row the dialog does not open, even though it could also print all rows.
    if (!selected || selected->Count() == 0) return;
    QPrintDialog dialog(&PrintPreview->Printer(), this);
    preparePrintDialog(dialog, QStringLiteral("PrintDialog2"));
    dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    if (dialog.exec() != QDialog::Accepted) return;
    // The dialog's page numbers count rows of the list here.
    ComPtr<IInterfaceList> rows = list->GetRows();
    const QList<ComPtr<IInterface>> elements =
        BatchElements(rows.get(), selected.get(), dialog.printRange(), dialog.fromPage(), dialog.toPage());
    if (elements.isEmpty()) return;
    // May be null, which PrintElements allows for. The pointer held here keeps the callback alive
    // during the run.
    ComPtr<IProgressTaskCallback> progress = Program() ? Program()->CreateProgressCallback() : nullptr;
    PrintElements(elements, progress.get());
}

void TFmMain::PrintElements(const QList<ComPtr<IInterface>>& elements, IProgressTaskCallback* progress)
{
    if (!printerReady(QStringLiteral("批量打印"))) return;
    PrintPreview->SetPrinterOptions();
    PrintPreview->DirectPrint = true;
    if (progress) progress->BeginTask(QStringLiteral("批量打印"));
    // All elements print inside one job, which must be closed by EndPrintJob on every way out of
    // the loop.
    PrintPreview->BeginPrintJob();
    try {
        for (int i = 0; i < elements.size(); ++i) {
            ComPtr<IPrintAble> printable = query<IPrintAble>(elements[i]);
            // An element that cannot print is passed over, yet it still counts in the position and
            // the total.
            if (!printable) continue;
            const QString title = printable->GetPrintTitle();
            if (progress) {
                // The position counts from 1: the third of ten elements shows 3 of 10.
                progress->SetProgress(i + 1, int(elements.size()), title);
                // Asked before each element, so stopping leaves out this one and the rest, and the
                // job is still closed below.
                if (progress->IsStopped()) break;
            }
            PrintPreview->PrintJobTitle = title;
            printable->PrintTo(static_cast<IPrinter*>(PrintPreview));
        }
    } catch (...) {
        // PrintTo may throw in the middle of the job; the job and the progress task are closed
        // before the exception goes on, since each begin needs its end.
        PrintPreview->EndPrintJob();
        PrintPreview->DirectPrint = false;
        if (progress) progress->EndTask();
        throw;
    }
    PrintPreview->EndPrintJob();
    PrintPreview->DirectPrint = false;
    if (progress) progress->EndTask();
    finishPdf();
}

void TFmMain::ExportToExcel()
{
    if (!ReadShownListToEnd(current().get(), static_cast<IProgressTaskCallback*>(m_intf.get()))) return;
    ComPtr<IInterface> element = current();
    ComPtr<ICopyToClipboardAAble> copy = query<ICopyToClipboardAAble>(element);
    if (!copy) return;
    // A stopped preparation leaves the clipboard and the spreadsheet alone.
    if (copy->PrepareCopy(static_cast<IProgressTaskCallback*>(m_intf.get()))) return;
    copy->CopyToClipboard();
    ComPtr<IElement> named = query<IElement>(element);
    ComPtr<IPrintAble> printable = query<IPrintAble>(element);
    // The sheet is named by the element's caption, else by its print title, else not at all.
    const QString sheet = named ? named->GetCaption() : printable ? printable->GetPrintTitle() : QString();
    // A list goes as the spreadsheet file the list's own export writes;
    // anything else as what it put on the clipboard.
    if (ComPtr<ICellSet> cells = query<ICellSet>(element))
        OpenInSpreadsheet(cells.get(), sheet, static_cast<IProgressTaskCallback*>(m_intf.get()));
    else
        PasteToExcel(sheet);
}

void TFmMain::releasePrintLayer()
{
    // The frame belongs to its element, which deletes it; it must not go
    // with this window.
    if (m_layerFrame) {
        // The pointer is weak, so a frame its element has already deleted is not touched here.
        m_layerFrame->hide();
        m_layerFrame->setParent(nullptr);
    }
    m_layerFrame = nullptr;
    // Cleared together with the frame, which makes ApplyPrintLayer do nothing until another layer
    // is shown.
    m_layer = nullptr;
}

void TFmMain::SetupPrintLayer()
{
    ensurePreviewPage();
    // The frame shown so far goes back first, even when the same element is set up again, so the
    // panel holds at most one.
    releasePrintLayer();
    ComPtr<IPrintAble2> own = query<IPrintAble2>(current());
    QWidget* frame = nullptr;
    if (Action(QStringLiteral("AcViewByDesignPrintLayer"))->isChecked() && own) frame = own->GetPrintLayerFrame();
    if (frame) {
        own->GetPrintLayer(m_layer);
        frame->setParent(PlDocLayer);
        PlDocLayer->layout()->addWidget(frame);
        frame->show();
        m_layerFrame = frame;
        // 0 is passed when the frame is shown, 1 when ApplyPrintLayer writes the settings back.
        if (m_layer) m_layer->Synchronize(0, static_cast<IProgressTaskCallback*>(m_intf.get()));
    }
    // Set on every call, so the panel and its line also disappear when the new element has no
    // frame or the action is unchecked.
    PlPrintDocLayer->setVisible(frame != nullptr);
    SpLayer->setVisible(frame != nullptr);
}

void TFmMain::ApplyPrintLayer()
{
    if (!m_layer) return;
    // The settings must be written back before rendering, or the pages would be composed with the
    // old ones.
    m_layer->Synchronize(1, static_cast<IProgressTaskCallback*>(m_intf.get()));
    if (ComPtr<IPrintAble> printable = printableElement()) renderPreview(printable.get());
}
