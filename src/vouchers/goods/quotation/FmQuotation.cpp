#include "vouchers/goods/quotation/FmQuotation.h"

#include <cmath>

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "basic/cust/CustElement.h"
#include "controls/AdvDrawGrid/AdvDrawGrid.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "controls/SmallEdits/IntEdit.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "core/MoneyText.h"
#include "db/Literals.h"
#include "product/ZelvoInterfaces.h"
#include "vouchers/goods/outbound/FmOutStoreRoom.h"

namespace {
// The discount box's bounds: up to 20 % above the lines' total.
constexpr int kQuotedPercentMax = 120;

TGoodsFormKind makeQuotationFormKind()
{
    TGoodsFormKind k;
    k.Voucher = QuotationKind();
    k.ObjectName = QStringLiteral("FmQuotation");
    k.Caption = QStringLiteral("报价单");
    k.Heading = QStringLiteral("销售报价单");
    k.ContinueText = QStringLiteral("保存后,继续新增报价单");
    k.DateLabel = QStringLiteral("报价日期");
    k.EmployeeLabel = QStringLiteral("报价人");
    k.OrganEditName = QStringLiteral("ECustElement");
    k.OrganButtonName = QStringLiteral("bSelectCust");
    k.OrganButtonCaption = QStringLiteral("客户...  ");
    k.OrganManagerIID = kCustKindIID;
    k.OrganMissingText = Format(QStringLiteral("[%s]不能为空。") + QStringLiteral("\r\n") +
                                    QStringLiteral("点击 %s... 标签按钮可进行选择输入。"),
                                {QStringLiteral("客户"), QStringLiteral("客户")});
    k.NumberInUseTitle = QStringLiteral("数据无效");
    k.NumberInUseText = QStringLiteral("系统不允许单据编号重复。");
    k.PriceLabel = QStringLiteral("单价=参考销售");
    k.SavedOnly = true;
    using C = TGoodsFormCheck;
    k.Checks = {C::Number, C::NumberInUse, C::Organ, C::KindFields, C::Lines};
    return k;
}

const TGoodsFormKind* quotationFormKind()
{
    static const TGoodsFormKind kind = makeQuotationFormKind();
    return &kind;
}

}  // namespace

TFmQuotation::TFmQuotation(ISqlAccountBookElement* book, QWidget* parent)
    : TFmGoodsVoucher(quotationFormKind(), book, parent), ECustElement(OrganEdit)
{

    ELinkMan_Name = newLineEdit("ELinkMan_Name");
    ELinkMan_Phone = newLineEdit("ELinkMan_Phone");
    // Under the customer and its price rule.
    const int after = Fields->indexOf(LbPriceRate);
    int row = 0;
    QFormLayout::ItemRole role;
    Fields->getItemPosition(after, &row, &role);
    Fields->insertRow(row + 1, QStringLiteral("联系人"), ELinkMan_Name);
    Fields->insertRow(row + 2, QStringLiteral("联系电话"), ELinkMan_Phone);

    // The total line under the lines: total x percentage = quoted amount.
    auto* totals = new QHBoxLayout;
    totals->addWidget(new QLabel(QStringLiteral("总款项"), this));
    LbSum = new QLabel(this);
    LbSum->setObjectName(QStringLiteral("LbSum"));
    totals->addWidget(LbSum);
    totals->addWidget(new QLabel(QStringLiteral("="), this));
    // Read when the form is saved, not filtered or cut as typed: a filter
    // dropped a pasted or full-width figure unseen (and the quotation went
    // out at 100), a cap of three characters made a pasted "1000" 100.
    EPercent = new TIntEdit(this);
    EPercent->setObjectName(QStringLiteral("EPercent"));
    EPercent->MaxValue = kQuotedPercentMax;
    EPercent->setToolTip(QStringLiteral("折扣数"));
    EPercent->setText(QStringLiteral("100"));
    EPercent->setMaximumWidth(EPercent->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
    totals->addWidget(EPercent);
    totals->addWidget(new QLabel(QStringLiteral("% *"), this));
    EPayAbleAmount = newLineEdit("EPayAbleAmount");
    EPayAbleAmount->setReadOnly(true);
    totals->addWidget(EPayAbleAmount);
    totals->addStretch();
    Body()->insertLayout(Body()->indexOf(DrawGrid1) + 1, totals);

    // The totals follow the lines as they are typed (the action update).
    auto* tick = new QTimer(this);
    connect(tick, &QTimer::timeout, this, &TFmQuotation::UpdateTotals);
    connect(EPercent, &QLineEdit::textChanged, this, &TFmQuotation::UpdateTotals);
    tick->start(200);
}

std::optional<Currency> TFmQuotation::QuotedAmount()
{
    try {
        const Currency total = m_lines ? m_lines->GetTotal() : Currency();
        // The percentage taken exactly, as hundredths: in single precision
        // 90 % of 1,000,000 quoted 899,999.98. To the cent: a quotation
        // never quotes below a cent's precision.
        return RoundMoney(2, total * Currency::fromRaw(qint64(EPercent->Value()) * (Currency::kScale / 100)));
    } catch (const EConvertError&) {
        // Beyond what the program counts in: no amount.
        return std::nullopt;
    }
}

void TFmQuotation::UpdateTotals()
{
    // Lines whose amounts the program cannot count show no sum (they are
    // refused at save).
    const std::optional<Currency> total = m_lines ? m_lines->CountedTotal() : std::optional(Currency());
    LbSum->setText(total ? FormatCurr(QStringLiteral(",0.00"), *total) : QString());
    const std::optional<Currency> quoted = QuotedAmount();
    EPayAbleAmount->setText(quoted ? FormatCurr(QStringLiteral(",0.00"), *quoted) : QString());
}

ComPtr<IElement> TFmQuotation::organOf(TGoodsVoucher* v)
{
    auto* q = dynamic_cast<TQuotationElement*>(v);
    return q ? query<IElement>(q->GetCust()) : nullptr;
}

ComPtr<IInterface> TFmQuotation::acceptOrgan(const ComPtr<IInterface>& picked)
{
    ComPtr<ICustElement> cust = query<ICustElement>(picked);
    if (!cust) return nullptr;
    // The customer's own contact replaces what was typed.
    ELinkMan_Name->setText(cust->GetOrganName());
    ELinkMan_Phone->setText(cust->GetOrganPhone());
    if (auto* c = dynamic_cast<TCustElement*>(cust.get())) LbPriceRate->setText(c->GetPriceStyleText());
    return picked;
}

void TFmQuotation::shown(TGoodsVoucher* v)
{
    ELinkMan_Name->setText(v->Text("Cust_Linkman_Name"));
    ELinkMan_Phone->setText(v->Text("Cust_Linkman_Phone"));
    // The discount is the form's: every opening starts from the full total.
    EPercent->setText(QStringLiteral("100"));
    if (auto* cust = dynamic_cast<TCustElement*>(query<ICustElement>(OrganEdit->Element()).get()))
        LbPriceRate->setText(cust->GetPriceStyleText());
    else
        LbPriceRate->setText(m_kind->PriceLabel);
    // A saved quotation keeps its number.
    ESN->setEnabled(!v->IsStored());
}

void TFmQuotation::written(TGoodsVoucher* w)
{
    w->SetField(QStringLiteral("Cust_Linkman_Name"), ELinkMan_Name->text());
    w->SetField(QStringLiteral("Cust_Linkman_Phone"), ELinkMan_Phone->text());
    // The checks refuse a quoted amount the program cannot count before any
    // write; one met here is an error said, never a quotation of 0.
    const std::optional<Currency> quoted = QuotedAmount();
    if (!quoted) throw EConvertError(QStringLiteral("报价金额 不是合法的数值。"));
    w->SetField(QStringLiteral("WareAmount"), *quoted);
}

bool TFmQuotation::kindFieldsPass()
{
    if (!ReadWholeNumber(EPercent->text()))
        return balloon(EPercent, QStringLiteral("折扣不能为空。"), QStringLiteral("\r\n\r\n提示:在本系统中,折扣需为数字(如0.8)"));
    const TRefuseAt here = [this](QWidget* box, const QString& title, const QString& text) {
        return balloon(box, title, text);
    };
    // A figure outside the box's bounds is refused rather than quoted.
    if (!WholeNumberHeld(EPercent, QStringLiteral("折扣"), here)) return false;
    // The quoted amount is the form's own figure: one past what the book
    // stores (120 % of 500,000,000,000) is refused at the discount that
    // makes it, never saved to fail or stored as another. Lines whose own
    // total the book cannot store are refused at their cells.
    const std::optional<Currency> total = m_lines ? m_lines->CountedTotal() : std::nullopt;
    if (!total || !plat::db::SqlLiterals::holdsExactly(*total)) return true;
    const std::optional<Currency> quoted = QuotedAmount();
    return (quoted && plat::db::SqlLiterals::holdsExactly(*quoted)) || RefuseAmount(EPercent, QStringLiteral("报价金额"), here);
}

bool TFmQuotation::linePrice(IWareElement* ware, Currency& price)
{
    if (!ware) return false;
    price = CustomerPrice(ware, OrganEdit->HasElement() ? OrganEdit->Element().get() : nullptr);
    return true;
}

bool TFmQuotation::numberInUse(const QString& sn)
{
    auto* q = dynamic_cast<TTradeVoucher*>(working());
    return q && q->NumberInUse(sn);
}

// --- the progress dialog ----------------------------------------------------------------

TFmAbjustVrProgress::TFmAbjustVrProgress(QWidget* parent)
    : TFmAbjustVrCatalog(QStringLiteral("调整销售进度"), QStringLiteral("销售进度状态"), QuotationProgressItems(), 4,
                         [](int) { return TGUID(); }, parent)
{
    setObjectName(QStringLiteral("FmAbjustVrProgress"));
}

QString TFmAbjustVrProgress::GetProgress() const
{
    const QStringList items = QuotationProgressItems();
    const int chosen = ECatalogItems->checkedId();
    return chosen >= 0 && chosen < items.size() ? items[chosen] : items.first();
}
