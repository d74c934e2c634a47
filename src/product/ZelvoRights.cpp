/*
 * Turns the kind catalogue's rows into right groups, answers rights questions over a user's
 * groups, and converts the groups' masks to and from stored text. The table of groups is built
 * once and shared, while CreateZelvoAuthorityElements makes new objects from it, so masks belong
 * to one list. Questions and the text reader find a group by its kind GUID, not by its place in
 * the list. The reader checks the whole text before it sets a mask from it.
 */
#include "product/ZelvoRights.h"

#include <QRegularExpression>
#include <QtGlobal>

#include "core/Format.h"
#include "interfaces/KindCatalogue.h"

namespace {

QStringList rightNames(const TKindRow& row)
{
    static const QStringList voucher{QStringLiteral("查阅"), QStringLiteral("新建"), QStringLiteral("编辑"),
                                     QStringLiteral("作废"), QStringLiteral("复核"), QStringLiteral("反核")};
    // Five names stop before the bulk import.
    static const QStringList basic{QStringLiteral("查阅"),     QStringLiteral("新建"),     QStringLiteral("编辑(禁启用)"),
                                   QStringLiteral("删除"),     QStringLiteral("查看禁用"), QStringLiteral("批量导入")};
    // Basic5 and Basic6 share their first five names; mid(0, 5) drops only the sixth, 批量导入. A
    // row's own names are split without trimming or skipping: "a||b" gives three names, the middle
    // one empty.
    switch (row.Rights) {
    case TRightNames::Voucher: return voucher;
    case TRightNames::Basic5: return basic.mid(0, 5);
    case TRightNames::Basic6: return basic;
    case TRightNames::Own: return QString::fromUtf8(row.OwnRights).split(QLatin1Char('|'));
    case TRightNames::None: break;
    }
    return {};
}

std::vector<TRightGroupSpec> makeGroups()
{
    std::vector<TRightGroupSpec> groups;
    for (int slot = 0; slot < kRightGroupCount; ++slot) {
        // The group at index n is the row of right slot n, so this loop fixes the order in which
        // WriteZelvoRightsXml writes. RightClass is passed on as a bare pointer and must outlive
        // the groups; the other texts become QStrings.
        const TKindRow& row = KindRowOfRightSlot(slot);
        groups.push_back(TRightGroupSpec{row.RightClass, row.ID, QString::fromUtf8(row.Caption),
                                         QString::fromUtf8(row.RightGroup), rightNames(row), row.AlwaysShown});
    }
    return groups;
}

}  // namespace

const std::vector<TRightGroupSpec>& ZelvoRightGroups()
{
    static const std::vector<TRightGroupSpec> groups = makeGroups();
    return groups;
}

int ZelvoRightIndex(TRightMap family, uint8_t operationCode) { return OperationRight(family, operationCode); }

const std::vector<TGUID>& ZelvoUnguardedKinds()
{
    // The top objects of the book that no group guards: they show to every
    // user.
    static const std::vector<TGUID> kinds = [] {
        std::vector<TGUID> list;
        for (const TKindRow& row : KindRows())
            if (row.ManagerClass && row.RightSlot < 0 && row.ShownWithRightOf == TKind::None) list.push_back(row.ID);
        return list;
    }();
    return kinds;
}

bool IsUnguardedKind(const TGUID& kind)
{
    const std::vector<TGUID>& kinds = ZelvoUnguardedKinds();
    // The null GUID is turned away first, so it could not match even a row with a null ID.
    return !kind.isNull() && std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// --- the groups -------------------------------------------------------------------------

TZelvoAuthorityElement::TZelvoAuthorityElement(const TRightGroupSpec& spec)
    : TAuthorityElement(spec.Kind, spec.Caption, spec.GroupName, spec.RightNames),
      m_class{spec.ClassName, nullptr},
      m_alwaysShown(spec.AlwaysShown)
{
}

// The flag answers before the mask is looked at, so an always-shown group with mask 0 still says
// true.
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
    // Null entries are skipped and the first match wins. The pointer is borrowed: the list must
    // keep the group alive while it is used.
    for (const ComPtr<IAuthorityELement>& g : groups)
        if (g && g->GetID() == kind) return g.get();
    return nullptr;
}
}  // namespace

bool ZelvoHasRight(const TAuthorityElements& groups, const TGUID& kind, int right)
{
    // This must come before the group lookup: for a kind without a group, right -1 is refused
    // here, while right 0 gets true below.
    if (right < 0) return false;
    IAuthorityELement* group = groupOf(groups, kind);
    // A kind of no right group is not restricted.
    if (!group) return true;
    return AuthorityGroupHasRight(group, right);
}

bool ZelvoHasAnyRight(const TAuthorityElements& groups, const TGUID& kind)
{
    // A kind without a group is passed on as null and gets the opposite answer to the one
    // ZelvoHasRight gives it.
    return AuthorityGroupHasAnyRight(groupOf(groups, kind));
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
    // No stored text is a valid state: the masks stay 0, and no warning is logged.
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
    // Masks are collected here and applied only after the last piece has parsed, so a bad piece
    // cannot leave half of the rights granted.
    QList<std::pair<TGUID, int>> masks;
    qsizetype at = 0;
    while (at < body.size()) {
        // Anchoring at the offset stops the search from jumping over stray text: in
        // "<{GUID}>5</{GUID}>x" the second attempt starts at x and fails. The back-reference makes
        // the closing tag repeat the opening one exactly.
        const QRegularExpressionMatch m =
            piece.match(body, at, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        bool ok = false;
        const qlonglong value = m.hasMatch() ? m.captured(2).toLongLong(&ok) : 0;
        // Ten digits can exceed an int: 2147483648 converts to qlonglong but is refused here,
        // while 2147483647 passes. Negative values are accepted, and -1 sets all the bits.
        if (!m.hasMatch() || !ok || value < INT32_MIN || value > INT32_MAX) {
            refuseRightsText(groups, QStringLiteral("garbled at %1").arg(at));
            return false;
        }
        TGUID kind;
        try {
            // The pattern checks only the characters and their number, so 36 dashes would pass it;
            // an exception here refuses the whole text.
            kind = StringToGUID(m.captured(1));
        } catch (const std::exception&) {
            refuseRightsText(groups, QStringLiteral("no group tag at %1").arg(at));
            return false;
        }
        masks.append({kind, int(value)});
        at = m.capturedEnd();
    }
    // An entry whose kind has no group in the list is ignored, and of two entries for one kind the
    // last wins.
    for (const auto& [kind, mask] : masks)
        if (IAuthorityELement* g = groupOf(groups, kind)) g->SetMask(mask);
    return true;
}

QString WriteZelvoRightsXml(const TAuthorityElements& groups)
{
    QString xml = QStringLiteral("<__AuthorityElements>");
    for (const ComPtr<IAuthorityELement>& g : groups) {
        if (!g) continue;
        // Argument 0 fills both tags and argument 1 the mask between them. The reader's pattern
        // expects this braces-and-decimal form, so the two must change together.
        xml += Format(QStringLiteral("<%0:s>%1:d</%0:s>"), {g->GetID().toString(), g->GetMask()});
    }
    return xml + QStringLiteral("</__AuthorityElements>");
}
