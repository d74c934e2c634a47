#include "product/ZelvoRights.h"

#include <QRegularExpression>
#include <QtGlobal>

#include "core/Format.h"

namespace {

QStringList voucherRights()
{
    return {QStringLiteral("查阅"), QStringLiteral("新建"), QStringLiteral("编辑"),
            QStringLiteral("作废"), QStringLiteral("复核"), QStringLiteral("反核")};
}

// Five names stop before the bulk import.
QStringList basicRights(int count)
{
    const QStringList all{QStringLiteral("查阅"),     QStringLiteral("新建"),     QStringLiteral("编辑(禁启用)"),
                          QStringLiteral("删除"),     QStringLiteral("查看禁用"), QStringLiteral("批量导入")};
    return all.mid(0, count);
}

std::vector<TRightGroupSpec> makeGroups()
{
    const QString sales = QStringLiteral("销售管理");
    const QString purchase = QStringLiteral("订购管理");
    const QString repair = QStringLiteral("维修管理");
    const QString office = QStringLiteral("业务部");
    auto g = [](const char* cls, const char* kind, const char* caption, const QString& group, const QStringList& rights,
                bool shown) {
        return TRightGroupSpec{cls, StringToGUID(QString::fromLatin1(kind)), QString::fromUtf8(caption), group, rights,
                               shown};
    };
    return {
        g("TLinkmanAuthorityElement", "{D4D86409-889D-4272-AB7D-59ADDC6DF5D9}", "联系人", office, basicRights(6), false),
        g("TDepartMentAuthorityElement", "{02E8A84B-888B-4117-8E20-646600E87509}", "部门", office, basicRights(5), true),
        g("TOutPriceAuthorityElement", "{F979314D-0B74-4ADE-B929-813FBFAA4999}", "销价管理", office,
          {QStringLiteral("单据销价"), QStringLiteral("零售价"), QStringLiteral("批发价")}, true),
        g("TOutWareRuleAuthorityElement", "{DDC7A0E4-4DFF-456D-B94B-888EE84145D7}", "出库规则", office,
          {QStringLiteral("允许负库存"), QStringLiteral("定价销售"), QStringLiteral("允许负数出库")}, true),
        g("TQuotationAuthorityElement", "{51FE8166-FCFC-4198-A87C-BD6F10BD250C}", "销售报价单", sales, voucherRights(),
          false),
        g("TOutStoreRoomAuthorityElement", "{3E165566-9713-429F-A1A0-CC6BB7FDC105}", "配件出库单", sales,
          voucherRights(), false),
        g("TOutStoreRoomActionAuthorityElement", "{BDCC2AD2-32EF-4498-9D1F-53DED583EB93}", "出库结算", sales,
          {QStringLiteral("现结"), QStringLiteral("弃结"), QStringLiteral("调价")}, false),
        g("TWareReceiveMoneyAuthorityElement", "{6DDD594E-7828-47B4-9318-B427B2A308F8}", "配件收款单", sales,
          voucherRights(), false),
        g("TOutInVoiceAuthorityElement", "{205CBD5F-4C04-4251-B31B-CB6FEBBFC121}", "销项发票", sales, voucherRights(),
          false),
        g("TMoveWareAuthorityElement", "{B1A89666-FB75-4804-A405-1D70A556A902}", "配件调拨单",
          QStringLiteral("物流管理"), voucherRights(), false),
        g("TInPriceAuthorityElement", "{BBA351FF-E435-4BB4-B9B5-D74FCD715724}", "进价管理", office,
          {QStringLiteral("单据进价"), QStringLiteral("参考进价"), QStringLiteral("调拨单价"), QStringLiteral("库存成本")},
          false),
        g("TOrderAuthorityElement", "{C172A9BC-9B4C-44CE-9423-3C9DCF3B5B5A}", "配件订购单", purchase, voucherRights(),
          false),
        g("TInStoreRoomAuthorityElement", "{C6C32A03-EA36-4382-A774-CB1975CA4CED}", "配件入库单", purchase,
          voucherRights(), false),
        g("TPayMoneyAuthorityElement", "{71B5A958-94B2-4236-B7F5-AE04AF2A1D85}", "配件付款单", purchase,
          voucherRights(), false),
        g("TInInVoiceAuthorityElement", "{570AF632-963E-4217-A1B4-CFE843BFB0A1}", "进项发票", purchase,
          voucherRights(), false),
        g("THostInCardAuthorityElement", "{9AE91A2E-2970-4288-BD7D-2D85DF901EA9}", "主机档案单", repair,
          voucherRights(), false),
        g("TAssignmentAuthorityElement", "{6C3FDAE1-7153-4191-A5AF-67C90B1399FE}", "维修派工单", repair,
          voucherRights(), false),
        g("TSRvAgreementAuthorityElement", "{6C3F81C0-E8A8-4AD5-AE27-3FB6E86AD046}", "维修结算单", repair,
          voucherRights(), false),
        g("TSrvReceiveMoneyAuthorityElement", "{178A9386-F70C-4749-B332-63945CD5D1D4}", "维修收款单", repair,
          voucherRights(), false),
        g("TCommJournalAccountAuthorityElement", "{C95B2E89-5EA4-4991-9D31-9112DD31B182}", "资金凭证",
          QStringLiteral("资金管理"), voucherRights(), false),
        g("TWareStoreageAuthorityElement", "{9DE2F942-884A-4E94-8F48-1894F10FEFBB}", "库存管理", office,
          {QStringLiteral("查阅"), QStringLiteral("报溢(损)")}, false),
        g("TRptAuthorityElement", "{E99F5B0C-5219-4D30-900F-4E011A0509C9}", "报表", office,
          {QStringLiteral("应收报表"), QStringLiteral("应付报表")}, false),
        g("TPeriodAuthorityElement", "{458C9069-BF3E-483B-A596-6C7826142D47}", "系统结帐", office,
          {QStringLiteral("查看"), QStringLiteral("期末结帐"), QStringLiteral("反结帐")}, false),
        g("TWareAuthorityElement", "{406664D3-0A68-4747-8341-D719F84F29E9}", "配件目录", office, basicRights(6), true),
        g("TModelAuthorityElement", "{9AA366A9-6B25-4FFB-8C14-29D28B19F8D1}", "主机型号", office, basicRights(6), true),
        g("TProviderAuthorityElement", "{21FAD026-D034-4604-A3A7-E3E6001BAD34}", "供货商", office, basicRights(6),
          true),
        g("TCustAuthorityElement", "{081F642D-04CA-4E88-B823-EB12575174E5}", "客户", office, basicRights(6), true),
        g("TStoreRoomAuthorityElement", "{382CCAA6-D4A1-46B7-8D37-7CB68F07860D}", "库房", office, basicRights(5), true),
        g("TRefOrganAuthorityElement", "{2F8BB5FD-F6C0-43A4-A019-054636278155}", "协助单位", office, basicRights(6),
          true),
        g("TCapitalAccountAuthorityElement", "{5F174869-4891-48DE-BFF9-D505D6EC8EF7}", "资金账户", QString(),
          basicRights(5), true),
        g("TAccountHeadingAuthorityElement", "{71BC63AD-E287-448D-B45B-74E0BDCD23B1}", "资金科目", office,
          basicRights(5), true),
        g("TMD5AccountAuthorityElement", "{FD00657F-ADA2-4C4F-B0F2-7E5BC749AB35}", "用户账户",
          QStringLiteral("权限管理"),
          {QStringLiteral("查阅"), QStringLiteral("新增"), QStringLiteral("修改权限(停启用)"), QStringLiteral("修改密码"),
           QStringLiteral("删除")},
          false),
        g("TquopLogManangerAuthorityElement", "{F1514A57-A4A9-4F90-949F-5D050C4092D8}", "日志系统",
          QStringLiteral("帐户管理"), {QStringLiteral("登陆日志")}, false),
    };
}

// Operation codes 0..15 per family; any other code maps to -1.
constexpr int kRightMaps[4][16] = {
    // vouchers: view, new, edit, void, post, recheck, undo recheck (6, 7),
    // red reversal, delete, 10; nothing above
    {0, 1, 2, 3, 2, 4, 5, 5, 2, -1, 2, -1, -1, -1, -1, -1},
    // voucher lists: only "new"
    {-1, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    // basic-data records and their folders: new, edit, delete, view disabled
    {-1, 1, 2, -1, -1, -1, -1, -1, -1, 3, -1, -1, -1, -1, -1, 4},
    // user accounts: view, new, delete, disable and enable, password
    // change, change rights or reset the password
    {0, 1, -1, -1, -1, -1, -1, -1, -1, 4, -1, 2, 2, 3, 2, -1},
};

}  // namespace

const std::vector<TRightGroupSpec>& ZelvoRightGroups()
{
    static const std::vector<TRightGroupSpec> groups = makeGroups();
    return groups;
}

int ZelvoRightIndex(TRightMap family, uint8_t operationCode)
{
    if (operationCode > 15) return -1;
    return kRightMaps[int(family)][operationCode];
}

const std::vector<TGUID>& ZelvoUnguardedKinds()
{
    // The top objects of the book that no group guards: they show to every
    // user. Anything else without a group is refused.
    static const std::vector<TGUID> kinds{
        TGUID::literal("{A9591F87-BA0C-4079-8BF7-F3AA60981B84}"),  // navigator root
        TGUID::literal("{AF6A9947-BB11-4308-ABAC-836E9FF9E765}"),  // income headings
        TGUID::literal("{422E64B5-E571-4FB5-8735-361B1A97E392}"),  // expense headings
        TGUID::literal("{77D4909E-0863-4984-8969-93DECF06028D}"),  // organisation tree
        TGUID::literal("{D0D5D9F7-4B3E-4763-AB2F-9DD41D3BEF50}"),  // organisations with store rooms
        TGUID::literal("{C5AB6D62-EE1D-4307-9680-9D27565DF079}"),  // product catalogue
        TGUID::literal("{C75B43F3-FC37-4236-82E1-2C870689C24E}"),  // inbound goods lines
        TGUID::literal("{01233F0F-95B5-44F0-A866-22AFDA3A0645}"),  // outbound goods lines
        TGUID::literal("{9CB68963-67E3-417C-B6EE-47AF59DAF47C}"),  // transferred goods lines
        TGUID::literal("{3514F114-7D24-46D9-A186-A7BEE8AD87D7}"),  // voucher drafts
    };
    return kinds;
}

bool IsUnguardedKind(const TGUID& kind)
{
    const std::vector<TGUID>& kinds = ZelvoUnguardedKinds();
    return !kind.isNull() && std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// --- the groups -------------------------------------------------------------------------

TZelvoAuthorityElement::TZelvoAuthorityElement(const TRightGroupSpec& spec)
    : TAuthorityElement(spec.Kind, spec.Caption, spec.GroupName, spec.RightNames),
      m_class{spec.ClassName, nullptr},
      m_alwaysShown(spec.AlwaysShown)
{
}

bool TZelvoAuthorityElement::HasAnyRight() { return m_alwaysShown || TAuthorityElement::HasAnyRight(); }

void CreateZelvoAuthorityElements(TAuthorityElements& groups)
{
    groups.clear();
    for (const TRightGroupSpec& spec : ZelvoRightGroups())
        groups.append(ComPtr<IAuthorityELement>(new TZelvoAuthorityElement(spec)));
}

// --- the rules --------------------------------------------------------------------------

namespace {
IAuthorityELement* groupOf(const TAuthorityElements& groups, const TGUID& kind)
{
    for (const ComPtr<IAuthorityELement>& g : groups)
        if (g && g->GetID() == kind) return g.get();
    return nullptr;
}
}  // namespace

bool ZelvoHasRight(const TAuthorityElements& groups, const TGUID& kind, int right)
{
    if (right < 0) return false;
    IAuthorityELement* group = groupOf(groups, kind);
    if (!group) return IsUnguardedKind(kind);
    return AuthorityGroupHasRight(group, right);
}

bool ZelvoHasAnyRight(const TAuthorityElements& groups, const TGUID& kind)
{
    return AuthorityGroupHasAnyRight(groupOf(groups, kind));
}

bool ZelvoMayRun(IAccountElement* user, const TGUID& kind, int right)
{
    if (right == -1) return true;
    return user && user->HasRight(kind, right);
}

bool ZelvoMayRunCode(IAccountElement* user, const TGUID& kind, TRightMap family, uint8_t operationCode)
{
    return ZelvoMayRun(user, kind, ZelvoRightIndex(family, operationCode));
}

// --- the stored text ----------------------------------------------------------------------

namespace {
void refuseRightsText(const TAuthorityElements& groups, const QString& why)
{
    for (const ComPtr<IAuthorityELement>& g : groups)
        if (g) g->SetMask(0);
    qWarning().noquote() << QStringLiteral("权限设置无法读取 (%1), 该用户没有任何权限").arg(why);
}
}  // namespace

bool ReadZelvoRightsXml(const TAuthorityElements& groups, const QString& xml)
{
    for (const ComPtr<IAuthorityELement>& g : groups)
        if (g) g->SetMask(0);
    const QString text = xml.trimmed();
    if (text.isEmpty()) return true;
    const QString open = QStringLiteral("<__AuthorityElements>");
    const QString close = QStringLiteral("</__AuthorityElements>");
    if (!text.startsWith(open) || !text.endsWith(close)) {
        refuseRightsText(groups, QStringLiteral("not one rights element"));
        return false;
    }
    const QString body = text.mid(open.size(), text.size() - open.size() - close.size());
    // The body is nothing but "<{GUID}>integer</{GUID}>" pieces.
    static const QRegularExpression piece(
        QStringLiteral("\\s*<(\\{[0-9A-Fa-f-]{36}\\})>\\s*(-?[0-9]{1,10})\\s*</\\1>\\s*"));
    QList<std::pair<TGUID, int>> masks;
    qsizetype at = 0;
    while (at < body.size()) {
        const QRegularExpressionMatch m =
            piece.match(body, at, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        bool ok = false;
        const qlonglong value = m.hasMatch() ? m.captured(2).toLongLong(&ok) : 0;
        if (!m.hasMatch() || !ok || value < INT32_MIN || value > INT32_MAX) {
            refuseRightsText(groups, QStringLiteral("garbled at %1").arg(at));
            return false;
        }
        TGUID kind;
        try {
            kind = StringToGUID(m.captured(1));
        } catch (const std::exception&) {
            refuseRightsText(groups, QStringLiteral("no group tag at %1").arg(at));
            return false;
        }
        masks.append({kind, int(value)});
        at = m.capturedEnd();
    }
    for (const auto& [kind, mask] : masks)
        if (IAuthorityELement* g = groupOf(groups, kind)) g->SetMask(mask);
    return true;
}

QString WriteZelvoRightsXml(const TAuthorityElements& groups)
{
    QString xml = QStringLiteral("<__AuthorityElements>");
    for (const ComPtr<IAuthorityELement>& g : groups) {
        if (!g) continue;
        xml += Format(QStringLiteral("<%0:s>%1:d</%0:s>"), {g->GetID().toString(), g->GetMask()});
    }
    return xml + QStringLiteral("</__AuthorityElements>");
}
