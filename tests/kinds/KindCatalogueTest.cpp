// One table over every kind of the kind catalogue, after the start-up
// registration the program runs, on a fresh book on both engines: a kind
// added to the catalogue is checked here without a line of this file
// changing.

#include <algorithm>
#include <functional>

#include <QRegularExpression>

#include "ZelvoKinds.h"
#include "core/CellValues.h"
#include "core/Format.h"
#include "data/DBBaseElement.h"
#include "data/DBVoucher.h"
#include "data/VoucherKind.h"
#include "interfaces/KindCatalogue.h"
#include "product/Navigator.h"
#include "product/Periods.h"
#include "product/ProductBookFixture.h"
#include "product/ZelvoRights.h"
#include "schema/BookSchema.h"
#include "NavigatorNodes.h"

namespace KindCatalogueTestFile {

namespace {

const TVoucherKind* registeredVoucherKind(const TGUID& id)
{
    for (const TVoucherKind* kind : VoucherKinds())
        if (kind->KindIID == id) return kind;
    return nullptr;
}

// The book's own top objects, made by the book rather than registered.
bool ownTopObject(const TKindRow& row)
{
    return row.Key == TKind::NavigatorRoot || row.Key == TKind::UserAccounts || row.Key == TKind::LoginLog ||
           row.Key == TKind::Drafts;
}

// Every kind the navigator's groups and merged nodes name.
QList<TGUID> navigatorKinds()
{
    QList<TGUID> kinds;
    for (const TNavGroupSpec& group : NavigatorGroups())
        for (const TNavChild& child : group.Children)
            if (child.Kind != TNavChild::Group) kinds << child.ID;
    return kinds;
}

QString caption(const TKindRow& row)
{
    return QStringLiteral("%1 %2 %3").arg(int(row.Key)).arg(QString::fromUtf8(row.Caption), row.ID.toString());
}

class TClosingWizard : public Implements<TInterfacedObject, IPeriodCloseWizard> {
public:
    ZELVO_CLASS(TClosingWizard)
    int ShowModal() override { return IDOK; }
    QString GetTitle() override { return QStringLiteral("月结"); }
    QString GetDescription() override { return QString(); }
    int GetYear() override { return 2011; }
    int GetMonth() override { return 7; }
};

class KindCatalogue : public ProductBook {
protected:
    void SetUp() override
    {
        // As the program starts: everything registered before the book opens.
        ASSERT_TRUE(RegisterZelvoKinds()) << MissingZelvoClasses().join(QLatin1Char(' ')).toStdString();
        ProductBook::SetUp();
    }

    bool runs(const QString& sql)
    {
        Variant ignored;
        return conn->TryQueryValue(sql, ignored) == S_OK;
    }
    // The table and every named column, by a statement that reads them.
    void expectColumns(const QString& table, const QStringList& columns)
    {
        EXPECT_TRUE(runs(Format(QStringLiteral("select Count(1) from %s where 1=0"), {table}))) << table.toStdString();
        for (const QString& column : columns)
            EXPECT_TRUE(runs(Format(QStringLiteral("select Count(%s) from %s where 1=0"), {column, table})))
                << table.toStdString() << "." << column.toStdString();
    }
    // The book's table is the kind's declaration: every declared column and
    // no other but the identity and the stamps the table keeps itself (the
    // order of use, the time of change); the caption and every list column
    // name a declared one.
    void expectDeclaredTable(TDBBaseElement* record)
    {
        const TBaseElementKind* kind = record->Kind();
        const QString sql = postgres() ? QStringLiteral(
                                             "select column_name from information_schema.columns where "
                                             "table_schema=current_schema() and table_name=lower('%1')")
                                       : QStringLiteral("select name from pragma_table_info('%1')");
        QStringList table;
        ASSERT_EQ(conn->QueryStrings(sql.arg(kind->Table), table), S_OK);
        ASSERT_FALSE(table.isEmpty()) << kind->Table.toStdString();
        QStringList declared{QStringLiteral("IID")};
        const QStringList stamps{QStringLiteral("FREQUENCY"), QStringLiteral("MODIFIEDTIME")};
        for (const TBaseColumn& c : kind->Columns) declared << c.Name.toUpper();
        for (const QString& c : declared) {
            EXPECT_TRUE(table.contains(c, Qt::CaseInsensitive))
                << kind->Table.toStdString() << " lacks " << c.toStdString();
        }
        for (const QString& c : table) {
            EXPECT_TRUE(declared.contains(c.toUpper()) || stamps.contains(c.toUpper()))
                << kind->Table.toStdString() << "." << c.toStdString() << " is not declared";
        }
        if (!kind->CaptionColumn.isEmpty()) {
            EXPECT_TRUE(record->HasField(kind->CaptionColumn));
        }
        for (const TBaseListColumn& c : kind->ListColumns) {
            if (!c.Column.isEmpty()) {
                EXPECT_TRUE(record->HasField(c.Column)) << c.Column.toStdString();
            }
            // A link cell names the list its click opens.
            if (c.Flags & CellFlags::Link) {
                EXPECT_TRUE(c.Target) << kind->Table.toStdString() << " " << c.Caption.toStdString();
            }
        }
    }
    bool hasColumn(const QString& table, const QString& column)
    {
        return runs(Format(QStringLiteral("select Count(%s) from %s where 1=0"), {column, table}));
    }
    // The built-in account's mask of a group, as the schema wrote it.
    int adminMask(const TGUID& group)
    {
        Variant xml;
        const QString sql = Format(QStringLiteral("select AuthorityXML from Audit where IID=%s"),
                                   {conn->GuidToSQL(TGUID(zelvo::schema::kAdministratorID))});
        EXPECT_EQ(conn->TryQueryValue(sql, xml), S_OK);
        const QRegularExpression tag(QStringLiteral("<%1>(-?[0-9]+)</%1>").arg(QRegularExpression::escape(group.toString())));
        const QRegularExpressionMatch m = tag.match(xml.toString());
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
};

TEST_P(KindCatalogue, EveryKindIsWholeAfterStartUp)
{
    const QList<TGUID> named = navigatorKinds();
    QList<TGUID> shown;
    NavigatorNodes::Collect(book->ResolvePath(kNavigatorRootID.toString()).get(), shown);
    // The drafts node, a leaf of the tree, lists the kinds' drafts folders.
    QList<TGUID> drafts;
    auto* draftsNode = dynamic_cast<TDraftManager*>(book->ResolvePath(kDraftManagerID.toString()).get());
    ASSERT_TRUE(draftsNode);
    draftsNode->Load();
    for (int i = 0; i < draftsNode->GetItems()->Count(); ++i)
        if (ComPtr<IUniqueObject> u = query<IUniqueObject>(draftsNode->GetItems()->Get(i))) drafts << u->GetID();
    int groups = 0;
    for (const TKindRow& row : KindRows()) {
        SCOPED_TRACE(caption(row).toStdString());
        // Rights: the catalogue's group with its number of rights, all of
        // which the built-in account holds.
        if (row.RightSlot >= 0) {
            ++groups;
            const TRightGroupSpec& spec = ZelvoRightGroups().at(size_t(row.RightSlot));
            EXPECT_EQ(spec.Kind, row.ID);
            EXPECT_EQ(int(spec.RightNames.size()), KindRightCount(row));
            EXPECT_EQ(adminMask(row.ID), (1 << KindRightCount(row)) - 1);
        }
        if (!row.Built) continue;
        // Its classes are registered and make an element.
        if (row.ManagerClass && !ownTopObject(row)) {
            EXPECT_TRUE(IsZelvoElementClass(QLatin1String(row.ManagerClass))) << row.ManagerClass;
            EXPECT_TRUE(MakeZelvoElement(QLatin1String(row.ManagerClass), row.ID)) << row.ManagerClass;
        }
        ComPtr<IInterface> element =
            row.ElementClass ? MakeZelvoElement(QLatin1String(row.ElementClass), TGUID()) : nullptr;
        if (row.ElementClass) { EXPECT_TRUE(element) << row.ElementClass; }
        // Its elements ask the catalogue's right of each operation in its
        // own group.
        TRightMap family{};
        if (element && KindRightMap(row, family)) {
            ComPtr<IAuthorityAble> guarded = query<IAuthorityAble>(element);
            ASSERT_TRUE(guarded) << "the kind's elements are not guarded";
            EXPECT_EQ(guarded->GetAuthorityIID(), row.ID);
            for (int code = 0; code < 256; ++code)
                EXPECT_EQ(guarded->GetRightIndex(uint8_t(code)), OperationRight(family, uint8_t(code))) << code;
        }
        // Its table and every declared column exist, read by its statements.
        if (row.Family == TKindFamily::Voucher) {
            const TVoucherKind* kind = registeredVoucherKind(row.ID);
            ASSERT_TRUE(kind) << "the voucher kind is not registered at start-up";
            QStringList columns;
            for (const TVoucherColumn& c : kind->Columns) columns << c.Name;
            expectColumns(kind->Table, columns);
            EXPECT_EQ(kind->AuthorityIID, row.RightSlot >= 0 ? row.ID : TGUID());
            if (auto* v = dynamic_cast<TDBVoucher*>(element.get())) { EXPECT_EQ(v->Kind(), kind); }
        } else if (auto* record = dynamic_cast<TDBBaseElement*>(element.get())) {
            expectDeclaredTable(record);
        }
        // The book holds its top object, which loads.
        if (row.ManagerClass && row.ShownWithRightOf == TKind::None) {
            ComPtr<IInterface> top = book->ResolvePath(row.ID.toString());
            ASSERT_TRUE(top) << "no top object";
            if (ComPtr<ISynchronizationAble> sync = query<ISynchronizationAble>(top)) {
                EXPECT_EQ(sync->Synchronize(0, nullptr), 0) << "its list does not open";
            }
        }
        // The navigator shows it where its groups name it.
        if (named.contains(row.ID)) { EXPECT_TRUE(shown.contains(row.ID)) << "not in the navigator"; }
        // Its drafts folder opens, and the drafts node holds it.
        if (!row.DraftsFolder.isNull()) {
            ComPtr<IInterface> folder = book->ResolvePath(
                QStringLiteral("%1.folders[%2]").arg(row.ID.toString(), row.DraftsFolder.toString()));
            ASSERT_TRUE(folder) << "no drafts folder";
            if (ComPtr<ISynchronizationAble> sync = query<ISynchronizationAble>(folder)) {
                EXPECT_EQ(sync->Synchronize(0, nullptr), 0);
            }
            EXPECT_TRUE(drafts.contains(row.DraftsFolder)) << "the drafts node does not hold it";
        }
    }
    EXPECT_EQ(groups, kRightGroupCount);
    EXPECT_EQ(int(ZelvoRightGroups().size()), kRightGroupCount);
    // The other classes the book makes by name; a basic-data element's
    // table is its declaration too.
    for (const TKindClass& other : KindClasses()) {
        if (!other.Built) continue;
        const QString name = QLatin1String(other.ClassName);
        EXPECT_TRUE(other.Role == TClassRole::List ? IsZelvoListClass(name) : IsZelvoElementClass(name))
            << other.ClassName;
        if (other.Role != TClassRole::Element) continue;
        ComPtr<IInterface> element = MakeZelvoElement(name, TGUID());
        if (auto* record = dynamic_cast<TDBBaseElement*>(element.get())) expectDeclaredTable(record);
    }
}

// A closing run right after log-in, before any list or voucher was opened,
// takes in every voucher kind of the catalogue that closings settle: each
// kind's posted voucher of the month carries the new period. A kind that
// reads no PeriodIID though its table has one (quotations) is left alone.
TEST_P(KindCatalogue, AClosingRightAfterLogInStampsEveryVoucherKind)
{
    ComPtr<TClosingWizard> wizard(new TClosingWizard);
    const TPeriodCloseWizardMaker real = PeriodCloseWizard();
    RegisterPeriodCloseWizard([wizard](IInterface*) { return ComPtr<IPeriodCloseWizard>(wizard.get()); });
    QList<std::pair<const TVoucherKind*, TGUID>> posted, unsettled;
    for (const TKindRow& row : KindRows()) {
        if (row.Family != TKindFamily::Voucher || !row.Built) continue;
        SCOPED_TRACE(caption(row).toStdString());
        const TVoucherKind* kind = registeredVoucherKind(row.ID);
        ASSERT_TRUE(kind) << "the voucher kind is not registered at start-up";
        if (!hasColumn(kind->Table, QStringLiteral("PeriodIID"))) continue;
        const TGUID id = TGUID::create();
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into %s(IID,Status,SN,VrDate) values (%s,0,'P-1',%s)"),
                                       {kind->Table, conn->GuidToSQL(id),
                                        conn->DateTimeToSQL(EncodeDate(2011, 7, 12))})),
                  S_OK);
        const bool settled = std::any_of(kind->Columns.begin(), kind->Columns.end(), [](const TVoucherColumn& c) {
            return c.Name.compare(QLatin1String("PeriodIID"), Qt::CaseInsensitive) == 0;
        });
        (settled ? posted : unsettled) << std::make_pair(kind, id);
    }
    ASSERT_FALSE(posted.isEmpty());
    EXPECT_EQ(book->ClosePeriod(), 0);
    RegisterPeriodCloseWizard(real);
    Variant period;
    ASSERT_EQ(conn->TryQueryValue(QStringLiteral("select IID from P_Period"), period), S_OK);
    for (const auto& [kind, id] : posted) {
        Variant stamped;
        ASSERT_EQ(conn->TryQueryValue(Format(QStringLiteral("select PeriodIID from %s where IID=%s"),
                                             {kind->Table, conn->GuidToSQL(id)}),
                                      stamped),
                  S_OK);
        EXPECT_EQ(stamped.toString().toUpper(), period.toString().toUpper()) << kind->Table.toStdString();
    }
    for (const auto& [kind, id] : unsettled) {
        Variant stamped;
        ASSERT_EQ(conn->TryQueryValue(Format(QStringLiteral("select PeriodIID from %s where IID=%s"),
                                             {kind->Table, conn->GuidToSQL(id)}),
                                      stamped),
                  S_OK);
        EXPECT_TRUE(stamped.isNull() || stamped.isEmpty()) << kind->Table.toStdString();
    }
}

ZELVO_ON_BOTH_ENGINES(KindCatalogue);

// Each operation asks the right its group names for it, in every group of
// the catalogue that answers by the operation table.
TEST(KindRights, AnOperationAsksTheRightOfItsName)
{
    struct Case {
        TRightMap family;
        uint8_t code;
        const char* name;
    };
    const Case cases[] = {
        {TRightMap::Voucher, 0, "查阅"},
        {TRightMap::Voucher, 1, "新建"},
        {TRightMap::Voucher, 2, "编辑"},
        {TRightMap::Voucher, 3, "作废"},
        {TRightMap::Voucher, 4, "编辑"},
        {TRightMap::Voucher, 5, "复核"},
        {TRightMap::Voucher, 6, "反核"},
        {TRightMap::Voucher, 7, "反核"},
        {TRightMap::Voucher, 8, "编辑"},
        {TRightMap::Voucher, 10, "编辑"},
        {TRightMap::BasicData, 1, "新建"},
        {TRightMap::BasicData, 2, "编辑(禁启用)"},
        {TRightMap::BasicData, 9, "删除"},
        {TRightMap::BasicData, 15, "查看禁用"},
        {TRightMap::UserAccount, 0, "查阅"},
        {TRightMap::UserAccount, 9, "删除"},
        {TRightMap::UserAccount, 11, "修改权限(停启用)"},
        {TRightMap::UserAccount, 13, "修改密码"},
    };
    int checked = 0;
    for (const TKindRow& row : KindRows()) {
        TRightMap family{};
        if (row.RightSlot < 0 || !KindRightMap(row, family)) continue;
        SCOPED_TRACE(caption(row).toStdString());
        const QStringList names = ZelvoRightGroups().at(size_t(row.RightSlot)).RightNames;
        for (const Case& c : cases) {
            if (c.family != family) continue;
            EXPECT_EQ(names.value(OperationRight(family, c.code)), QString::fromUtf8(c.name)) << int(c.code);
            ++checked;
        }
        // No operation asks beyond the group's names.
        for (int code = 0; code < 256; ++code) EXPECT_LT(OperationRight(family, uint8_t(code)), names.size()) << code;
    }
    EXPECT_GT(checked, 0);
}

// The missing-registration messages while the object lives, kept from the
// handler that fails a test on them.
class TMissingClassLog {
public:
    TMissingClassLog() { s_log = this, m_previous = qInstallMessageHandler(record); }
    ~TMissingClassLog() { qInstallMessageHandler(m_previous), s_log = nullptr; }
    QStringList errors;
    QStringList others;

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (!s_log || !context.category || QLatin1String(context.category) != QLatin1String("zelvo.kinds")) return;
        (type == QtCriticalMsg ? s_log->errors : s_log->others) << text;
    }
    static inline TMissingClassLog* s_log = nullptr;
    QtMessageHandler m_previous = nullptr;
};

TEST(KindRegistration, AClassNobodyRegisteredIsAnErrorAKindToComeIsNot)
{
    ASSERT_TRUE(RegisterZelvoKinds());
    const TKindRow* toCome = nullptr;
    for (const TKindRow& row : KindRows())
        if (!row.Built && row.ManagerClass) toCome = &row;
    struct Case {
        const char* what;
        std::function<ComPtr<IInterface>()> make;
        int errors;
        bool made;
    };
    QList<Case> cases = {
        {"a misspelt manager", [] { return MakeZelvoElement(QStringLiteral("TInStoreRoomManagr"), TGUID()); }, 1, false},
        {"a misspelt list", [] { return MakeZelvoList(QStringLiteral("TCustOutStoreRoomm"), {}); }, 1, false},
        {"a registered manager",
         [] { return MakeZelvoElement(QLatin1String(KindRow(TKind::Inbound).ManagerClass), KindID(TKind::Inbound)); },
         0, true},
    };
    // While the catalogue still names a kind to come, asking for it makes
    // nothing and logs no error.
    if (toCome)
        cases << Case{"a kind still to come",
                      [toCome] { return MakeZelvoElement(QLatin1String(toCome->ManagerClass), toCome->ID); }, 0, false};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMissingClassLog log;
        const bool made = bool(c.make());
        EXPECT_EQ(int(log.errors.size()), c.errors) << log.errors.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(made, c.made);
    }
    // A registration taken out is missed by the start-up check.
    {
        const TZelvoElementMaker kept = RegisterZelvoElementClass(QLatin1String(KindRow(TKind::Receipts).ManagerClass), nullptr);
        EXPECT_TRUE(MissingZelvoClasses().contains(QLatin1String(KindRow(TKind::Receipts).ManagerClass)));
        RegisterZelvoElementClass(QLatin1String(KindRow(TKind::Receipts).ManagerClass), kept);
    }
    EXPECT_TRUE(MissingZelvoClasses().isEmpty()) << MissingZelvoClasses().join(QLatin1Char(' ')).toStdString();
}

// A field the kind does not have is an error, for reading and for writing,
// on every voucher kind of the catalogue.
TEST(KindRegistration, AFieldTheKindDoesNotHaveStopsADebugBuild)
{
    ASSERT_TRUE(RegisterZelvoKinds());
    for (const TKindRow& row : KindRows()) {
        if (row.Family != TKindFamily::Voucher || !row.Built || !row.ElementClass) continue;
        SCOPED_TRACE(caption(row).toStdString());
        ComPtr<IInterface> element = MakeZelvoElement(QLatin1String(row.ElementClass), TGUID());
        auto* voucher = dynamic_cast<TDBVoucher*>(element.get());
        ASSERT_TRUE(voucher);
        EXPECT_TRUE(voucher->HasField(QStringLiteral("SN")));
        EXPECT_FALSE(voucher->HasField(QStringLiteral("SNN")));
#ifndef QT_NO_DEBUG
        EXPECT_DEATH(voucher->SetField(QStringLiteral("SNN"), QStringLiteral("1")), "has no field SNN");
        EXPECT_DEATH(voucher->Field(QStringLiteral("SNN")), "has no field SNN");
#else
        TMissingClassLog log;
        voucher->SetField(QStringLiteral("SNN"), QStringLiteral("1"));
        EXPECT_EQ(log.errors.size(), 1);
#endif
    }
}

}  // namespace

}  // namespace KindCatalogueTestFile
