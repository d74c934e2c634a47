// The settlement on paper: a header, the parts table over as many pages as
// it needs, and the totals and comments on the last page; and its print
// options, kept per user in the book's value store.

#include <QButtonGroup>
#include <QCheckBox>
#include <QDomDocument>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QXmlStreamWriter>

#include "core/Format.h"
#include "core/MoneyText.h"
#include "interfaces/PrintInterfaces.h"
#include "interfaces/Program.h"
#include "vouchers/service/settlement/SRVAgreement.h"
#include "vouchers/service/settlement/SRVAgreementPrintLayer.h"

// --- options ----------------------------------------------------------------------------------

int TSRVAgreementElement::FontPoints(int index)
{
    static const int points[] = {13, 12, 11, 10, 9};
    return index >= 0 && index < 5 ? points[index] : 11;
}

QString TSRVAgreementElement::printLayerName()
{
    ComPtr<IUniqueObject> user = query<IUniqueObject>(m_book ? m_book->GetCurrentUser() : nullptr);
    return Format(QStringLiteral("%s\\In"), {(user ? user->GetID() : TGUID()).toString()});
}

void TSRVAgreementElement::loadPrintLayer()
{
    if (m_layerLoaded) return;
    m_layerLoaded = true;
    m_layer = TSettlementPrintLayer{};
    ComPtr<IVarField> row = m_book ? m_book->GetVarFieldByName(printLayerName(), false) : nullptr;
    if (!row) return;
    QDomDocument doc;
    // A value that does not parse leaves the defaults.
    if (!doc.setContent(row->GetXmlValue())) return;
    const QDomElement e = doc.documentElement();
    if (e.isNull()) return;
    auto flag = [&](const char* name, bool& value) {
        if (e.hasAttribute(QLatin1String(name))) value = e.attribute(QLatin1String(name)) == QLatin1String("true");
    };
    if (e.hasAttribute(QStringLiteral("PrintCaption"))) m_layer.PrintCaption = e.attribute(QStringLiteral("PrintCaption"));
    if (e.hasAttribute(QStringLiteral("GrideFontSize")))
        m_layer.GrideFontSize = e.attribute(QStringLiteral("GrideFontSize")).toInt();
    flag("bPrintComments", m_layer.bPrintComments);
    flag("bPrintSumPerPage", m_layer.bPrintSumPerPage);
    flag("bPrintFoot", m_layer.bPrintFoot);
}

int TSRVAgreementElement::SavePrintLayer()
{
    loadPrintLayer();
    ComPtr<IVarField> row = m_book ? m_book->GetVarFieldByName(printLayerName(), true) : nullptr;
    if (!row) return E_FAIL;
    QString xml;
    QXmlStreamWriter w(&xml);
    auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    w.writeStartElement(QStringLiteral("TSRVAgreementElement_PrintLayer"));
    w.writeAttribute(QStringLiteral("PrintCaption"), m_layer.PrintCaption);
    w.writeAttribute(QStringLiteral("GrideFontSize"), QString::number(m_layer.GrideFontSize));
    w.writeAttribute(QStringLiteral("bPrintComments"), b(m_layer.bPrintComments));
    w.writeAttribute(QStringLiteral("bPrintSumPerPage"), b(m_layer.bPrintSumPerPage));
    w.writeAttribute(QStringLiteral("bPrintFoot"), b(m_layer.bPrintFoot));
    w.writeEndElement();
    return row->SetXmlValue(xml) == S_OK ? 0 : E_FAIL;
}

void TSRVAgreementElement::preparePageSettings()
{
    if (m_pageReady) return;
    m_pageReady = true;
    m_page = TPageSetupRecord{};
    m_page.PaperType = TPaperType(8);
    m_page.PaperWidthMM = 210;
    m_page.PaperHeightMM = 297;
    m_page.Orientation = 0;
    m_page.Left = m_page.Top = m_page.Right = m_page.Bottom = 15;
    if (IProgram* program = Program()) program->LoadPrintOption(m_page);
}

bool TSRVAgreementElement::GetPrintLayer(ComPtr<ISynchronizationAble>& layer)
{
    loadPrintLayer();
    GetPrintLayerFrame();
    layer = ComPtr<ISynchronizationAble>(static_cast<ISynchronizationAble*>(m_frame));
    return true;
}

QWidget* TSRVAgreementElement::GetPrintLayerFrame()
{
    if (!m_frame) m_frame = new TFrmSRVAgreementPrintLayer(this);
    return m_frame;
}

int TSRVAgreementElement::PageSetup()
{
    preparePageSettings();
    IProgram* program = Program();
    return program ? program->PageSetup(m_page) : 1;
}

int TSRVAgreementElement::AssignPageSettings(IPrinter* target)
{
    loadPrintLayer();
    preparePageSettings();
    if (target) target->SetPageSetup(m_page);
    return 0;
}

QString TSRVAgreementElement::GetPrintTitle()
{
    loadPrintLayer();
    if (!m_layer.PrintCaption.isEmpty()) return m_layer.PrintCaption;
    ComPtr<IElement> company = m_book ? m_book->GetMyCompany() : nullptr;
    return (company ? company->GetCaption() : QString()) + QStringLiteral("维修结算单");
}

// --- the pages --------------------------------------------------------------------------------

int TSRVAgreementElement::PrintTo(IPrinter* dest)
{
    if (!dest) return E_FAIL;
    AssignPageSettings(dest);
    ComPtr<ICellSet> table = query<ICellSet>(GetWareSet());
    ComPtr<IInterfaceList> items = table ? table->GetItems() : nullptr;
    const int rowCount = items ? items->Count() : 0;
    const QString title = GetPrintTitle();
    QString custName = GetCustName();
    if (!GetCust()) custName = Text("Cust_Linkman_Name");
    const Currency fee = Money("HoursFee"), parts = Money("WareAmount"), total = fee + parts;
    auto money = [](Currency c) { return Format(QStringLiteral("%.2f"), {c.toDouble()}); };

    dest->BeginDoc();
    ComPtr<IPagePaper> paper;
    QRectF area;
    int first = 0;
    for (;;) {
        dest->GetPagePaper(paper);
        if (!paper) break;
        paper->SetBaseFontSize(FontPoints(m_layer.GrideFontSize));
        paper->GetMarginRectMM(area);
        area.setTop(area.top() + 2);
        QRectF titleRect = area;
        paper->DrawStyledText(title, titleRect, 1, 1);
        area.setTop(area.top() + 10);
        paper->SetTextStyle(2);
        const double line = paper->TextHeightMM(QStringLiteral("Aa"));
        auto tabbed = [&](const QStringList& pieces) {
            QList<int> flags;
            for (int i = 0; i < pieces.size(); ++i) flags << (i % 2 == 0 ? 4 : 2);
            paper->DrawTabbedLine(area, pieces, flags);
        };
        auto rule = [&] {
            if (QPainter* canvas = paper->GetCanvas()) {
                QRect units;
                paper->RectMMToUnits(QRectF(area.left(), area.top(), area.width(), 0), units);
                canvas->drawLine(units.left(), units.top(), units.right(), units.top());
            }
        };
        tabbed({QStringLiteral("用户(单位):"), custName});
        QRectF dateRect = area;
        dateRect.setHeight(line);
        paper->DrawTextInRect(Format(QStringLiteral("日期: %s  单号: %s"), {DateToStr(GetVrDate()), GetSN()}), dateRect, DT_RIGHT);
        area.setTop(area.top() + line + 2);
        rule();
        area.setTop(area.top() + 2);
        tabbed({QStringLiteral("联系人:"), Text("Cust_Linkman_Name"), QStringLiteral("  联系电话:"), Text("Cust_Linkman_Phone")});
        area.setTop(area.top() + line + 3);
        tabbed({QStringLiteral("产品型号:"), GetHostModelName(), QStringLiteral("  产品编号:"), GetHostSerialNo()});
        area.setTop(area.top() + line + 3);
        tabbed({QStringLiteral("工时费:"), money(fee)});
        area.setTop(area.top() + line + 3);
        rule();
        area.setTop(area.top() + 2);

        QRectF tableArea = area;
        const int footHeight = m_layer.bPrintFoot && m_book ? m_book->GetPageFootHeight() : 0;
        if (m_layer.bPrintFoot && m_book) tableArea.setBottom(tableArea.bottom() - (footHeight + 5));
        QRect rows(0, first, 1, 0);
        if (table)
            paper->DrawTable(table.get(), tableArea, m_layer.bPrintSumPerPage ? 0x3111 : 0x3101, rows);
        area.setTop(tableArea.bottom() + 3);
        if (m_layer.bPrintFoot && m_book) {
            QRectF foot;
            paper->GetMarginRectMM(foot);
            foot.setTop(foot.bottom() - footHeight);
            m_book->PrintPageFoot(paper.get(), foot);
        }
        const int last = rows.bottom();
        // The last row printed, or a page that held no row at all (which
        // would be followed by the same page for ever): the pages end.
        if (!table || last + 1 >= rowCount || last < first) break;
        first = last + 1;
        dest->NewPage();
    }
    if (paper) {
        const QString sum = Format(QStringLiteral("%0:s=工时费:%1:s+配件金额:%2:s"),
                                   {money(total), fee.toString(), parts.toString()});
        QRectF r = area;
        paper->DrawText(sum, r, 1);
        area.setTop(area.top() + paper->TextHeightMM(sum) + 3);
        const QString upper = Format(QStringLiteral("合计(金额大写):%s  合计(金额小写):%s元  "),
                                     {MoneyToChineseUpper(total), money(total)});
        r = area;
        paper->DrawText(upper, r, 1);
        area.setTop(area.top() + paper->TextHeightMM(upper) + 3);
        if (!GetComments().isEmpty() && m_layer.bPrintComments) {
            QRectF measured = area;
            paper->DrawStyledText(GetComments(), measured, 0x410, 2);
            QRectF drawn = area;
            paper->DrawStyledText(GetComments(), drawn, 0x10, 2);
            area.setTop(measured.bottom() + 3);
        }
    }
    dest->EndDoc();
    return 0;
}

// --- the options frame ------------------------------------------------------------------------

TFrmSRVAgreementPrintLayer::TFrmSRVAgreementPrintLayer(TSRVAgreementElement* settlement)
    : QFrame(nullptr), Implements(static_cast<IVoucherElement*>(settlement)), m_settlement(settlement)
{
    setObjectName(QStringLiteral("TFrmSRVAgreementPrintLayer"));
    auto* layout = new QVBoxLayout(this);
    auto* captions = new QGroupBox(QStringLiteral("打印标题设置"), this);
    captions->setObjectName(QStringLiteral("GroupBox1"));
    auto* captionsLayout = new QVBoxLayout(captions);
    EIsDefaultCaption = new QRadioButton(QStringLiteral("默认标题"), captions);
    EIsDefaultCaption->setObjectName(QStringLiteral("EIsDefaultCaption"));
    EIsCustCaption = new QRadioButton(QStringLiteral("自定义"), captions);
    EIsCustCaption->setObjectName(QStringLiteral("EIsCustCaption"));
    auto* label = new QLabel(QStringLiteral("标题"), captions);
    label->setObjectName(QStringLiteral("Label1"));
    EPrintCaption = new QLineEdit(captions);
    EPrintCaption->setObjectName(QStringLiteral("EPrintCaption"));
    connect(EPrintCaption, &QLineEdit::textEdited, this, [this] { EIsCustCaption->setChecked(true); });
    for (QWidget* w : {static_cast<QWidget*>(EIsDefaultCaption), static_cast<QWidget*>(EIsCustCaption),
                       static_cast<QWidget*>(label), static_cast<QWidget*>(EPrintCaption)})
        captionsLayout->addWidget(w);
    layout->addWidget(captions);

    auto* sizes = new QGroupBox(QStringLiteral("正文字体大小"), this);
    sizes->setObjectName(QStringLiteral("EGridFontSize"));
    auto* sizesLayout = new QVBoxLayout(sizes);
    EGridFontSize = new QButtonGroup(this);
    const QStringList names = {QStringLiteral("最大"), QStringLiteral("较大"), QStringLiteral("中"), QStringLiteral("较小"),
                               QStringLiteral("最小")};
    for (int i = 0; i < names.size(); ++i) {
        auto* b = new QRadioButton(names[i], sizes);
        b->setObjectName(QStringLiteral("EGridFontSize%1").arg(i));
        EGridFontSize->addButton(b, i);
        sizesLayout->addWidget(b);
    }
    connect(EGridFontSize, &QButtonGroup::idClicked, this, [this](int id) { fontChosen(id); });
    layout->addWidget(sizes);
    StaticText1 = new QLabel(QStringLiteral("Corvane软件"), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setAlignment(Qt::AlignCenter);
    layout->addWidget(StaticText1);

    auto check = [this, layout](const char* name, const QString& text) {
        auto* c = new QCheckBox(text, this);
        c->setObjectName(QLatin1String(name));
        c->setChecked(true);
        layout->addWidget(c);
        return c;
    };
    EbPrintSumPerPage = check("EbPrintSumPerPage", QStringLiteral("表格分页打印该页合计数"));
    EPrintComents = check("EPrintComents", QStringLiteral("打印备注"));
    EbPrintFoot = check("EbPrintFoot", QStringLiteral("打印页脚"));
    SpeedButton1 = new QPushButton(QStringLiteral("设为出库单打印缺省值"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setFlat(true);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        Synchronize(1, nullptr);
        m_settlement->SavePrintLayer();
    });
    layout->addWidget(SpeedButton1);
    layout->addStretch();
}

void TFrmSRVAgreementPrintLayer::fontChosen(int choice)
{
    QFont f = StaticText1->font();
    f.setPointSize(TSRVAgreementElement::FontPoints(choice));
    StaticText1->setFont(f);
}

int TFrmSRVAgreementPrintLayer::Synchronize(int direction, IProgressTaskCallback*)
{
    TSettlementPrintLayer& layer = m_settlement->PrintLayer();
    if (direction == 0) {
        const bool custom = !layer.PrintCaption.isEmpty();
        (custom ? EIsCustCaption : EIsDefaultCaption)->setChecked(true);
        EPrintCaption->setText(custom ? layer.PrintCaption : QString());
        EbPrintSumPerPage->setChecked(layer.bPrintSumPerPage);
        EPrintComents->setChecked(layer.bPrintComments);
        EbPrintFoot->setChecked(layer.bPrintFoot);
        if (QAbstractButton* b = EGridFontSize->button(layer.GrideFontSize)) b->setChecked(true);
        fontChosen(layer.GrideFontSize);
        return 0;
    }
    if (direction == 1) {
        layer.PrintCaption = EIsDefaultCaption->isChecked() ? QString() : EPrintCaption->text();
        layer.bPrintComments = EPrintComents->isChecked();
        layer.bPrintFoot = EbPrintFoot->isChecked();
        layer.GrideFontSize = EGridFontSize->checkedId();
        layer.bPrintSumPerPage = EbPrintSumPerPage->isChecked();
        return 0;
    }
    return 1;
}
