/*
 * Lets the user adjust how a list is printed, then draws the list page by page on an IPrinter. The
 * settings sit in one TPrintLayerdetail owned by TCellsetPrint; the frame holds a reference to it,
 * loads its widgets with Synchronize(0) and writes them back with Synchronize(1), so edits reach
 * the printout only after the latter. ensureDefaults fills settings and page setup on first use
 * and must run before either is read. PrintTo leaves it to DrawTable how many rows fit on a page
 * and goes on from the row after.
 */
#include "framework/opclass/CellsetPrint.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "framework/opclass/NoRightOp.h"
#include "interfaces/Program.h"
#include "core/UniqueElement.h"
#include "framework/opclass/ListSupport.h"
#include "platform/MsgBox.h"

int GridFontPoints(int choice)
{
    static const int points[] = {13, 12, 11, 10, 9};
    return choice >= 0 && choice < 5 ? points[choice] : 11;
}

// --- TFrmCellsetPrintLayer ------------------------------------------------------

TFrmCellsetPrintLayer::TFrmCellsetPrintLayer(IInterface* controller, TPrintLayerdetail& detail)
    : QFrame(nullptr), Implements(controller), m_detail(detail)
{
    setObjectName(QStringLiteral("FrmCellsetPrintLayer"));
    auto* layout = new QVBoxLayout(this);

    auto* sizes = new QGroupBox(QStringLiteral("正文字体大小"), this);
    sizes->setObjectName(QStringLiteral("EGridFontSize"));
    auto* sizesLayout = new QVBoxLayout(sizes);
    m_fontSize = new QButtonGroup(this);
    const QStringList names = {QStringLiteral("最大"), QStringLiteral("较大"), QStringLiteral("中"), QStringLiteral("较小"),
                               QStringLiteral("最小")};
    for (int i = 0; i < names.size(); ++i) {
        auto* b = new QRadioButton(names[i], sizes);
        b->setObjectName(QStringLiteral("EGridFontSize%1").arg(i));
        // The button id is both the value kept in GridFontSize and the index into the table of
        // GridFontPoints, so names and points must keep the same order: id 1 is the second name
        // and gives 12 points.
        m_fontSize->addButton(b, i);
        sizesLayout->addWidget(b);
    }
    // idClicked comes from the user's clicks, not from setChecked, which is why Synchronize calls
    // fontChosen itself after loading.
    connect(m_fontSize, &QButtonGroup::idClicked, this, [this](int id) { fontChosen(id); });
    layout->addWidget(sizes);

    m_sumPerPage = new QCheckBox(QStringLiteral("表格分页打印该页合计数"), this);
    m_sumPerPage->setObjectName(QStringLiteral("EbPrintSumPerPage"));
    layout->addWidget(m_sumPerPage);

    auto* captions = new QGroupBox(QStringLiteral("打印标题设置"), this);
    auto* captionsLayout = new QVBoxLayout(captions);
    // The two radio buttons exclude each other because they share the parent captions; no button
    // group ties them.
    m_defaultCaption = new QRadioButton(QStringLiteral("默认标题"), captions);
    m_defaultCaption->setObjectName(QStringLiteral("EIsDefaultCaption"));
    m_custCaption = new QRadioButton(QStringLiteral("自定义"), captions);
    m_custCaption->setObjectName(QStringLiteral("EIsCustCaption"));
    auto* label = new QLabel(QStringLiteral("标题"), captions);
    m_caption = new QLineEdit(captions);
    m_caption->setObjectName(QStringLiteral("EPrintCaption"));
    m_caption->installEventFilter(this);
    captionsLayout->addWidget(m_defaultCaption);
    captionsLayout->addWidget(m_custCaption);
    captionsLayout->addWidget(label);
    captionsLayout->addWidget(m_caption);
    layout->addWidget(captions);

    m_sample = new QLabel(QStringLiteral("正文字体"), this);
    m_sample->setObjectName(QStringLiteral("LSample"));
    m_sample->setAlignment(Qt::AlignCenter);
    m_sample->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    layout->addWidget(m_sample);

    m_foot = new QCheckBox(QStringLiteral("打印页脚"), this);
    m_foot->setObjectName(QStringLiteral("EbPrintFoot"));
    layout->addWidget(m_foot);
    m_extComments = new QCheckBox(QStringLiteral("打印附加备注"), this);
    m_extComments->setObjectName(QStringLiteral("EbPrintExtComments"));
    layout->addWidget(m_extComments);
    m_comments = new QPlainTextEdit(this);
    m_comments->setObjectName(QStringLiteral("EExtComments"));
    m_comments->setVisible(false);
    layout->addWidget(m_comments);
    connect(m_extComments, &QCheckBox::toggled, m_comments, &QWidget::setVisible);
    layout->addStretch();
}

bool TFrmCellsetPrintLayer::eventFilter(QObject* watched, QEvent* event)
{
    // Entering the title field selects the custom title; with the default still checked,
    // Synchronize(1) would drop the typed text. The event is passed on, so the field still takes
    // the focus.
    if (watched == m_caption && event->type() == QEvent::FocusIn) m_custCaption->setChecked(true);
    return QFrame::eventFilter(watched, event);
}

void TFrmCellsetPrintLayer::fontChosen(int choice)
{
    QFont f = m_sample->font();
    f.setPointSize(GridFontPoints(choice));
    m_sample->setFont(f);
}

int TFrmCellsetPrintLayer::Synchronize(int direction, IProgressTaskCallback*)
{
    if (direction == 0) {
        // An empty PrintCaption stands for the default title; there is no separate flag.
        const bool custom = !m_detail.PrintCaption.isEmpty();
        (custom ? m_custCaption : m_defaultCaption)->setChecked(true);
        if (custom) m_caption->setText(m_detail.PrintCaption);
        m_sumPerPage->setChecked(m_detail.bPrintSumPerPage);
        m_foot->setChecked(m_detail.bPrintFoot);
        m_extComments->setChecked(m_detail.bPrintExtComments);
        m_comments->setPlainText(m_detail.ExtComments);
        // A size outside 0 to 4 has no button: the checked one stays as it was, and the sample
        // falls back to 11 points.
        if (QAbstractButton* b = m_fontSize->button(m_detail.GridFontSize)) b->setChecked(true);
        fontChosen(m_detail.GridFontSize);
        // toggled is emitted only when the check state changes, so the visibility is also set
        // here.
        m_comments->setVisible(m_extComments->isChecked());
        return 0;
    }
    if (direction == 1) {
        // A custom title left empty is stored just like the default and loads back as the default.
        m_detail.PrintCaption = m_defaultCaption->isChecked() ? QString() : m_caption->text();
        // checkedId is -1 while no size is checked; GridFontPoints turns that into 11.
        m_detail.GridFontSize = m_fontSize->checkedId();
        m_detail.bPrintFoot = m_foot->isChecked();
        m_detail.bPrintSumPerPage = m_sumPerPage->isChecked();
        m_detail.bPrintExtComments = m_extComments->isChecked();
        m_detail.ExtComments = m_comments->toPlainText();
        return 0;
    }
    return 1;
}

// --- TCellsetPrint --------------------------------------------------------------

TCellsetPrint::TCellsetPrint(TAggregatedUniqueElement* op) : m_op(op) {}

// The frame is created without a parent and refers to m_detail, so it goes here, before the
// members are destroyed.
TCellsetPrint::~TCellsetPrint() { delete m_frame; }

// The reference taken by query ends with this statement; the raw pointer is good only while the
// controller keeps the object alive.
ICellSet* TCellsetPrint::cellset() { return query<ICellSet>(m_op->Controller()).get(); }

void TCellsetPrint::ensureDefaults()
{
    if (m_filled) return;
    // Set before the calls below, so a nested call returns at once and later calls never overwrite
    // what the user has changed.
    m_filled = true;
    m_detail = TPrintLayerdetail{};
    if (ICellSet* c = cellset()) m_detail.bPrintSumPerPage = c->CanSum();
    m_setup = TPageSetupRecord{};
    m_setup.PaperType = TPaperType(8);
    m_setup.PaperWidthMM = 210;
    m_setup.PaperHeightMM = 297;
    m_setup.Orientation = 0;
    m_setup.Left = m_setup.Top = m_setup.Right = m_setup.Bottom = 15;
    // Comes last so that loaded options can replace the values above; without a program, A4 size
    // (210 x 297) with margins of 15 remains.
    if (IProgram* program = Program()) program->LoadPrintOption(m_setup);
}

TPrintLayerdetail& TCellsetPrint::Detail()
{
    ensureDefaults();
    return m_detail;
}

TPageSetupRecord& TCellsetPrint::Setup()
{
    ensureDefaults();
    return m_setup;
}

QString TCellsetPrint::Title()
{
    ensureDefaults();
    if (!m_detail.PrintCaption.isEmpty()) return m_detail.PrintCaption;
    ICellSet* c = cellset();
    return c ? c->GetCaption() : QString();
}

TFrmCellsetPrintLayer* TCellsetPrint::Frame()
{
    ensureDefaults();
    // Created at the first request and reused; it edits m_detail in place.
    if (!m_frame) m_frame = new TFrmCellsetPrintLayer(m_op->Controller(), m_detail);
    return m_frame;
}

int TCellsetPrint::PageSetup()
{
    ensureDefaults();
    IProgram* program = Program();
    return program ? program->PageSetup(m_setup) : 1;
}

int TCellsetPrint::AssignPageSettings(IPrinter* target)
{
    ensureDefaults();
    if (target) target->SetPageSetup(m_setup);
    return 0;
}

namespace {

// The book whose page foot goes on the pages: the owner's, else the first
// row's.
ComPtr<ISqlAccountBookElement> footBook(TAggregatedUniqueElement* op, ICellSet* cellset)
{
    // An owner without a syntax, or whose syntax has no book, falls through to the first row. A
    // null result makes PrintTo print no foot and reserve no room for it.
    if (auto syntax = GetAccountBookSyntaxOf(op))
        if (auto book = syntax->GetAccountBook()) return book;
    ComPtr<IInterfaceList> rows = cellset->GetItems();
    if (rows && rows->Count() > 0)
        if (auto syntax = query<IAccountBookSyntax>(rows->Get(0).get())) return syntax->GetAccountBook();
    return nullptr;
}

}  // namespace

int TCellsetPrint::PrintTo(IPrinter* dest)
{
    if (!dest) return 1;
    // Also runs ensureDefaults, so m_detail can be read directly below.
    AssignPageSettings(dest);
    ICellSet* list = cellset();
    if (!list) return 1;
    ComPtr<IInterfaceList> items = list->GetItems();
    const int rowCount = items ? items->Count() : 0;
    const QString title = Title();
    dest->BeginDoc();
    QRectF area;
    ComPtr<IPagePaper> paper;
    int r = 0;
    for (;;) {
        dest->GetPagePaper(paper);
        if (!paper) break;
        // The paper is fetched anew for each page, so font size, text style and title are set on
        // every one.
        paper->SetBaseFontSize(GridFontPoints(m_detail.GridFontSize));
        paper->GetMarginRectMM(area);
        paper->SetTextStyle(1);
        area.setTop(area.top() + 2);
        QRectF titleRect = area;
        paper->DrawText(title, titleRect, DT_CENTER);
        area.setTop(area.top() + paper->TextHeightMM(title) + 4);
        paper->SetTextStyle(2);

        QRectF tableArea = area;
        ComPtr<ISqlAccountBookElement> book;
        int footHeight = 0;
        if (m_detail.bPrintFoot) {
            book = footBook(m_op, list);
            if (book) {
                footHeight = book->GetPageFootHeight(paper.get());
                // Keeps the foot's height plus a gap of 5 free below the table: a foot of 12
                // raises the table's bottom by 17. This must happen before DrawTable fits its
                // rows.
                tableArea.setBottom(tableArea.bottom() - (footHeight + 5));
            }
        }
        QRect rows(0, r, 1, 0);  // top r, bottom r - 1: nothing drawn yet
        paper->DrawTable(list, tableArea, m_detail.bPrintSumPerPage ? TABLE_PLAIN | TABLE_PAGE_SUM : TABLE_PLAIN, rows);
        area.setTop(tableArea.bottom() + 3);
        if (book) {
            QRectF foot;
            paper->GetMarginRectMM(foot);
            foot.setTop(foot.bottom() - footHeight);
            book->PrintPageFoot(paper.get(), foot);
        }
        // DrawTable hands back the last row it drew in rows.bottom(). With 25 rows and a first
        // page ending at row 19, r becomes 20; a second page ending at 24 gives 25 >= 25 and ends
        // the loop.
        const int last = rows.bottom();
        // Checked before the test for a page without rows: an empty list has last = -1 and 0 >= 0,
        // so it ends after one page with no warning.
        if (last + 1 >= rowCount) break;
        // A page that holds no row would be followed by the same page for ever.
        if (last < r) {
            ListMessageBox(QStringLiteral("纸张的可打印区域放不下列表的一行，打印已停止。"), QStringLiteral("打印"),
                           MB_ICONWARNING);
            break;
        }
        r = last + 1;
        dest->NewPage();
    }
    // paper is still the last page drawn, so total and comments follow its table; it is null when
    // the printer gave no page.
    if (paper) {
        // The overall total is left out only when page sums are on and GetTotalPages answers 0.
        if (dest->GetTotalPages() > 0 || !m_detail.bPrintSumPerPage) {
            const QString total = list->GetTotalSumText();
            QRectF totalRect = area;
            paper->DrawText(total, totalRect, DT_CENTER);
            area.setTop(area.top() + paper->TextHeightMM(total) + 3);
        }
        if (m_detail.bPrintExtComments && !m_detail.ExtComments.isEmpty()) {
            // DT_CALCRECT only measures the wrapped text; drawing gets its own rectangle, so the
            // measured one stays intact.
            QRectF measured = area;
            paper->DrawText(m_detail.ExtComments, measured, DT_CALCRECT | DT_WORDBREAK);
            QRectF drawn = area;
            paper->DrawText(m_detail.ExtComments, drawn, DT_WORDBREAK);
            area.setTop(measured.bottom() + 3);
        }
    }
    dest->EndDoc();
    return 0;
}
