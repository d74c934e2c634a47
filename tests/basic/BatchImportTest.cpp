// The spreadsheet import on both engines: the preview's result per row (the
// kind's check, money cells that are no number, GUIDs that do not parse or
// name an existing record, texts that cannot be stored), saving each row in
// its own transaction with the summary's counts, a stop in the middle, the
// two workbook formats read alike, and the kinds' own checks.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <QTemporaryDir>

#include "ZelvoKinds.h"
#include "basic/BatchImport.h"
#include "basic/DialogScript.h"
#include "basic/FmBatchImportWizard.h"
#include "basic/cust/CustFolder.h"
#include "basic/linkman/LinkManElement.h"
#include "basic/provider/ProviderElement.h"
#include "platform/Workbook.h"
#include "product/ProductBookFixture.h"
#include "support/XlsxWriter.h"

namespace BatchImportTestFile {

namespace {

using Records = QList<QList<QVariant>>;
const QString kKnown = QStringLiteral("{A1000000-0000-4000-8000-000000000001}");

// Stops after the given number of progress reports.
class StoppingProgress : public Implements<TInterfacedObject, IProgressTaskCallback> {
public:
    explicit StoppingProgress(int stopAfter) : m_stopAfter(stopAfter) {}
    ZELVO_CLASS(StoppingProgress)
    HRESULT BeginTask(const QString& caption) override
    {
        task = caption;
        return S_OK;
    }
    HRESULT SetProgress(int, int, const QString& text) override
    {
        texts << text;
        return S_OK;
    }
    HRESULT StepText(int, const QString&) override { return S_OK; }
    HRESULT Step(const QString&) override { return S_OK; }
    bool IsStopped() override { return m_stopAfter >= 0 && texts.size() >= m_stopAfter; }
    bool IsEnabled() override { return true; }
    void EndTask() override { ended = true; }
    QString task;
    QStringList texts;
    bool ended = false;

private:
    int m_stopAfter;
};

class Imports : public ProductBook {
protected:
    void SetUp() override
    {
        RegisterZelvoKinds();
        ProductBook::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        manager = new TCustManager;
        manager->SetAccountBook(book.get());
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECust(IID,PathIID,SerialCode,CustName,IDCard,PriceRate) "
                                                      "values (%s,%s,'K1','老客户','110101',95)"),
                                       {conn->GuidToSQL(*TGUID::fromString(kKnown)), conn->GuidToSQL(kCustKindIID)})),
                  S_OK);
    }
    void TearDown() override
    {
        rows = nullptr;
        if (manager) manager->SetAccountBook(nullptr);
        manager = nullptr;
        ProductBook::TearDown();
    }
    TImportCollection* load(const Records& records, const TBaseElementKind* kind = CustKind(),
                            IInterface* folder = nullptr, IInterface* organ = nullptr)
    {
        const TImportKind* import = FindImportKind(kind);
        EXPECT_TRUE(import);
        rows = new TImportCollection(import, query<ISqlPathFolder>(folder ? folder : static_cast<ISqlPathFolder*>(manager.get())).get());
        rows->SetOrgan(organ);
        const QStringList captions = SheetCaptions(records);
        rows->LoadRows(records, MatchColumns(import->Cells(book.get()), captions), MatchGuidColumn(captions));
        return rows.get();
    }
    QString text(const QString& sql) { return conn->QueryValue(sql).toString(); }
    int count(const QString& sql) { return conn->QueryValue(sql).toInt(); }

    ComPtr<TCustManager> manager;
    ComPtr<TImportCollection> rows;
};

QString cellText(TImportRow* row, int column)
{
    return VarToStr(dynamic_cast<IPriorityListItem*>(row->Record())->GetColumnValue(column));
}

TEST_P(Imports, ThePreviewMarksEachRowAndOnlyTheGoodOnesAreSaved)
{
    const QString hostile = QStringLiteral("O'Brien\";-- drop table ECust");
    const QString control = QStringLiteral("a\x01\tb\r\nc");
    const QString huge(10 * 1024 * 1024, QLatin1Char('x'));
    const QVariant none;
    const Records sheet{
        {"编号", "客户名称", "期初应收", "备注", "iid"},
        {"C1", "星河机械", 100.5, "好客户", none},
        {none, "无编号", none, none, none},
        {"C3", "老客户", none, none, none},
        {"C4", "坏金额", "十元", none, none},
        {"C5", "坏识别码", none, none, "zz-not-a-guid"},
        {"C6", "老客户改名", "7.25", none, kKnown.mid(1, 36)},
        {"C7", hostile, none, control, none},
        {"C8", "零字符", none, QStringLiteral("a") + QChar(0) + QStringLiteral("b"), none},
        {"C9", "大备注", none, huge, none},
        {"C10", "同名", none, none, none},
        {"C11", "同名", none, none, none},
        {none, none, none, none, none},
    };
    TImportCollection* list = load(sheet);
    const QList<TImportRow*> r = list->Rows();
    ASSERT_EQ(r.size(), 11) << "the empty record is no row";
    const struct {
        const char* Action;
        const char* Reason;
    } expected[] = {
        {"新增", ""},
        {"不导入", "客户编号为空"},
        {"不导入", "客户名称重复"},
        {"不导入", "期初应收 不是数字: 十元"},
        {"不导入", "全球识别码(GUID)无效: zz-not-a-guid"},
        {"更新", ""},
        {"新增", ""},
        {"不导入", "备注 含有无法保存的字符"},
        {"不导入", "备注 超过 4000 个字符"},
        {"新增", ""},
        {"新增", ""},
    };
    for (int i = 0; i < r.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cellText(r[i], 0), QString::fromUtf8(expected[i].Action));
        EXPECT_EQ(r[i]->Reasons().join(QStringLiteral("|")), QString::fromUtf8(expected[i].Reason));
        EXPECT_EQ(static_cast<TTypedElementAnswer*>(r[i]->Record())->GetStatus(), *expected[i].Reason ? 3 : 2);
    }
    // The failing money cell shows its text, red; the sheet row is named.
    auto* money = dynamic_cast<IPriorityListItem*>(r[3]->Record());
    EXPECT_EQ(VarToStr(money->GetColumnValue(10)), QStringLiteral("十元"));
    EXPECT_TRUE(money->GetColumnFlags(10) & 0x200);
    EXPECT_FALSE(money->GetColumnFlags(3) & 0x200);
    EXPECT_EQ(r[3]->SheetRow, 5);
    EXPECT_EQ(r[1]->Record()->GetDescription(), QStringLiteral("不能导入原因如下：\r\n客户编号为空"));

    const TImportCollection::TSummary s = list->SaveAll();
    // The second 同名 is refused now that the first is saved.
    EXPECT_EQ(s.Added, 3);
    EXPECT_EQ(s.Updated, 1);
    EXPECT_EQ(s.Refused, 7);
    ASSERT_EQ(s.RefusedRows.size(), 7);
    EXPECT_EQ(s.RefusedRows.last(), QStringLiteral("第 12 行 同名: 客户名称重复"));
    EXPECT_TRUE(TImportCollection::SummaryText(s).startsWith(QStringLiteral("导入完成：新增 3 行，更新 1 行，拒绝 7 行。")));

    EXPECT_EQ(count(QStringLiteral("select Count(1) from ECust")), 4);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select InitReceiveAble from ECust where SerialCode='C1'")).toCurrency(),
              *Currency::fromString(QStringLiteral("100.5")));
    EXPECT_EQ(text(QStringLiteral("select PathIID from ECust where SerialCode='C1'")).toUpper(), kCustKindIID.toString());
    // Texts go in as they were typed, quotes, semicolons and control
    // characters included.
    EXPECT_EQ(text(QStringLiteral("select CustName from ECust where SerialCode='C7'")), hostile);
    EXPECT_EQ(text(QStringLiteral("select Comments from ECust where SerialCode='C7'")), control);
    // The update keeps what the sheet does not carry.
    const QString known = Format(QStringLiteral(" from ECust where IID=%s"), {conn->GuidToSQL(TGUID::fromString(kKnown).value())});
    EXPECT_EQ(text(QStringLiteral("select CustName") + known), QStringLiteral("老客户改名"));
    EXPECT_EQ(text(QStringLiteral("select IDCard") + known), QStringLiteral("110101"));
    EXPECT_EQ(count(QStringLiteral("select PriceRate") + known), 95);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select InitReceiveAble") + known).toCurrency(),
              *Currency::fromString(QStringLiteral("7.25")));
    EXPECT_EQ(count(QStringLiteral("select Count(1) from ECust where SerialCode in ('C4','C5','C8','C9')")), 0);
}

TEST_P(Imports, TheUserLetsMoneyCellsThatAreNoNumberGoInAsZero)
{
    TImportCollection* list = load({{"编号", "客户名称", "期初应收"}, {"M1", "甲", "十元"}, {"M2", "乙", "5"}});
    EXPECT_EQ(list->Rows()[0]->Action(), TImportAction::Refuse);
    list->AcceptBadNumbers(true);
    EXPECT_EQ(list->Rows()[0]->Action(), TImportAction::Add);
    const TImportCollection::TSummary s = list->SaveAll();
    EXPECT_EQ(s.Added, 2);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select InitReceiveAble from ECust where SerialCode='M1'")).toCurrency(), Currency());
    // A shared book's table is analysed at once: the server plans for the
    // rows it now holds, not for the table as it was made.
    if (postgres()) {
        EXPECT_EQ(count(QStringLiteral("select cast(reltuples as integer) from pg_class where relname='ecust'")),
                  count(QStringLiteral("select Count(1) from ECust")));
    }
}

TEST_P(Imports, AStopKeepsTheRowsSavedBeforeIt)
{
    TImportCollection* list = load({{"编号", "客户名称"}, {"S1", "一"}, {"S2", "二"}, {"S3", "三"}, {"S4", "四"}});
    ComPtr<StoppingProgress> progress(new StoppingProgress(1));
    const TImportCollection::TSummary s = list->SaveAll(progress.get());
    EXPECT_EQ(progress->task, QStringLiteral("开始导入客户目录"));
    EXPECT_EQ(progress->texts.value(0), QStringLiteral("正在导入客户目录...一"));
    EXPECT_TRUE(progress->ended);
    EXPECT_EQ(s.Added, 1);
    EXPECT_EQ(s.NotReached, 3);
    EXPECT_TRUE(TImportCollection::SummaryText(s).contains(QStringLiteral("导入已停止，3 行未处理。")));
    EXPECT_EQ(count(QStringLiteral("select Count(1) from ECust where SerialCode like 'S%'")), 1);
}

// The .xls a spreadsheet program wrote and the .xlsx this test writes with
// the same cells give the same rows and results.
TEST_P(Imports, BothWorkbookFormatsReadTheSameRows)
{
    QString error;
    std::unique_ptr<plat::TWorkbook> xls = plat::TWorkbook::Open(QStringLiteral(ZELVO_CUSTOMERS_XLS), error);
    ASSERT_TRUE(xls) << error.toStdString();
    EXPECT_EQ(xls->SheetNames(), (QStringList{QStringLiteral("客户"), QStringLiteral("空表")}));
    Records fromXls;
    ASSERT_TRUE(xls->ReadSheet(0, fromXls, error)) << error.toStdString();
    ASSERT_EQ(fromXls.size(), 7);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("customers.xlsx"));
    ASSERT_TRUE(testsupport::WriteXlsx(path, {{QStringLiteral("客户"), fromXls}}));
    std::unique_ptr<plat::TWorkbook> xlsx = plat::TWorkbook::Open(path, error);
    ASSERT_TRUE(xlsx) << error.toStdString();
    Records fromXlsx;
    ASSERT_TRUE(xlsx->ReadSheet(0, fromXlsx, error));

    QStringList results[2];
    int n = 0;
    for (const Records* records : {&fromXls, &fromXlsx}) {
        TImportCollection* list = load(*records);
        for (TImportRow* row : list->Rows())
            results[n] << row->Record()->GetCaption() + QLatin1Char(':') + row->ActionText() + QLatin1Char(':') +
                              VarToStr(row->CellValue(3)) + QLatin1Char(':') + VarToStr(row->CellValue(8));
        ++n;
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0].value(0), QStringLiteral("星河机械:新增:13800138000:100.5"));
    EXPECT_EQ(results[0].value(2), QStringLiteral("老客户:不导入::12"));
    EXPECT_EQ(results[0].value(3), QStringLiteral("坏金额:不导入::0"));
    EXPECT_EQ(results[0].value(4), QStringLiteral("坏识别码:不导入::1"));
}

// A money cell whose value no amount can hold marks its row like a text
// does: the load and the save go on. The user may let a row whose cell is
// no number go in with 0; a row whose number is beyond what the book
// stores stays out all the same, named in the summary.
TEST_P(Imports, MoneyCellsNoAmountCanHoldMarkTheirRow)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        QVariant Value;
        const char* Reason;  // the reason's start; empty: the row goes in
    } cases[] = {
        {std::nan(""), "期初应收 不是数字: "},
        {inf, "期初应收 不是数字: "},
        {-inf, "期初应收 不是数字: "},
        {1e300, "期初应收 超出金额范围: "},
        {9e15, "期初应收 超出金额范围: "},
        {-9e15, "期初应收 超出金额范围: "},
        {qlonglong(9007199254740993LL), "期初应收 超出金额范围: 9007199254740993"},
        {QStringLiteral("1e300"), "期初应收 超出金额范围: 1e300"},
        {QStringLiteral("NaN"), "期初应收 不是数字: NaN"},
        // What every book stores exactly: up to 2^39 (549,755,813,888).
        {549755813888.5, "期初应收 超出金额范围: "},
        {qlonglong(-549755813889LL), "期初应收 超出金额范围: -549755813889"},
        {549755813887.9999, ""},
        {qlonglong(-549755813888LL), ""},
    };
    Records sheet{{"编号", "客户名称", "期初应收"}};
    int n = 0;
    for (const auto& c : cases) sheet << QList<QVariant>{QStringLiteral("N%1").arg(++n), QStringLiteral("金额%1").arg(n), c.Value};
    TImportCollection* list = load(sheet);
    const QList<TImportRow*> r = list->Rows();
    ASSERT_EQ(r.size(), std::size(cases));
    int noNumber = 0;
    QStringList beyond;
    for (int i = 0; i < r.size(); ++i) {
        SCOPED_TRACE(i);
        const QString reasons = r[i]->Reasons().join(QStringLiteral("|"));
        if (*cases[i].Reason) EXPECT_TRUE(reasons.startsWith(QString::fromUtf8(cases[i].Reason))) << reasons.toStdString();
        else EXPECT_TRUE(reasons.isEmpty()) << reasons.toStdString();
        if (reasons.contains(QStringLiteral("不是数字"))) ++noNumber;
        if (reasons.contains(QStringLiteral("超出金额范围")))
            beyond << QStringLiteral("第 %1 行 金额%2: %3").arg(r[i]->SheetRow).arg(i + 1).arg(reasons);
    }
    list->AcceptBadNumbers(true);
    const TImportCollection::TSummary s = list->SaveAll();
    EXPECT_EQ(s.Added, int(std::size(cases)) - int(beyond.size()));
    EXPECT_EQ(s.RefusedRows.join(QLatin1Char('\n')).toStdString(), beyond.join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(count(QStringLiteral("select Count(1) from ECust where SerialCode like 'N%' and InitReceiveAble=0")), noNumber);
    EXPECT_EQ(count(QStringLiteral("select Count(1) from ECust where SerialCode like 'N%'")), s.Added);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select InitReceiveAble from ECust where CustName='金额12'")).toCurrency(),
              *Currency::fromString(QStringLiteral("549755813887.9999")));
}

// A text of `size` characters 'x' of which only the first 32,768 (more than
// any start a refused text keeps) and the last page of memory may be read:
// whatever scans or copies it whole stops on the pages between (a
// segmentation fault the sanitizer reports with the reading function),
// whatever looks at its length, its start and its end does not.
class UnreadableMiddle {
public:
    explicit UnreadableMiddle(qsizetype size) : m_bytes(size * qsizetype(sizeof(char16_t)))
    {
        const qsizetype page = sysconf(_SC_PAGESIZE);
        m_mapped = (m_bytes + page - 1) / page * page;
        void* at = mmap(nullptr, size_t(m_mapped), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (at == MAP_FAILED) return;
        m_at = static_cast<char*>(at);
        auto* chars = reinterpret_cast<char16_t*>(m_at);
        std::fill(chars, chars + size, u'x');
        const qsizetype head = (qsizetype(32768 * sizeof(char16_t)) + page - 1) / page * page;
        const qsizetype lastPage = (m_bytes - 1) / page * page;
        if (lastPage > head && mprotect(m_at + head, size_t(lastPage - head), PROT_NONE) != 0) return;
        m_text = QString::fromRawData(reinterpret_cast<const QChar*>(chars), size);
    }
    ~UnreadableMiddle()
    {
        if (m_at) munmap(m_at, size_t(m_mapped));
    }
    UnreadableMiddle(const UnreadableMiddle&) = delete;
    UnreadableMiddle& operator=(const UnreadableMiddle&) = delete;
    // Null when the memory could not be set up.
    const QString& text() const { return m_text; }

private:
    qsizetype m_bytes = 0, m_mapped = 0;
    char* m_at = nullptr;
    QString m_text;
};

// Rows that all name one shared text of ten million characters (in the
// name, the remark, the amount and the IID column) are each refused with
// the reasons a long text gets, as rows of texts just over the limit are:
// the length is tested before the text is scanned or copied, so the
// huge text's middle, which cannot be read, is never read.
TEST_P(Imports, AHugeSharedTextIsRefusedWithoutBeingReadRowByRow)
{
    const UnreadableMiddle huge(10 * 1000 * 1000);
    ASSERT_FALSE(huge.text().isNull()) << "no memory for the huge text";
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"a text just over the limit", QString(65, QLatin1Char('x'))},
        {"a shared text of ten million characters", huge.text()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Records records{{"编号", "客户名称", "期初应收", "备注", "iid"}};
        for (int i = 0; i < 300; ++i) records << QList<QVariant>{QStringLiteral("H%1").arg(i), c.text, c.text, c.text, c.text};
        TImportCollection* list = load(records);
        EXPECT_EQ(list->Rows().size(), 300);
        const QStringList reasons = list->Rows().value(0) ? list->Rows().value(0)->Reasons() : QStringList();
        EXPECT_TRUE(reasons.join(u'|').contains(QStringLiteral("客户名称 超过"))) << reasons.join(u'|').left(300).toStdString();
        EXPECT_TRUE(reasons.join(u'|').contains(QStringLiteral("全球识别码(GUID)无效: ") + QString(64, QLatin1Char('x'))));
        EXPECT_TRUE(reasons.join(u'|').contains(QStringLiteral("期初应收 不是数字: ")));
        EXPECT_LT(reasons.join(u'|').size(), 5000);
        // Gone before the huge text's memory is.
        rows = nullptr;
    }
}

// The preview reads its rows under progress that the user can stop: then
// no row is offered.
TEST_P(Imports, LoadingTheRowsCanBeStopped)
{
    Records sheet{{"编号", "客户名称"}};
    for (int i = 0; i < 300; ++i) sheet << QList<QVariant>{QStringLiteral("L%1").arg(i), QStringLiteral("名%1").arg(i)};
    const TImportKind* import = FindImportKind(CustKind());
    rows = new TImportCollection(import, static_cast<ISqlPathFolder*>(manager.get()));
    const QList<int> map = MatchColumns(import->Cells(book.get()), SheetCaptions(sheet));
    ComPtr<StoppingProgress> progress(new StoppingProgress(0));
    EXPECT_FALSE(rows->LoadRows(sheet, map, -1, progress.get()));
    EXPECT_TRUE(rows->Rows().isEmpty());
    EXPECT_TRUE(progress->ended);
    ComPtr<StoppingProgress> going(new StoppingProgress(-1));
    EXPECT_TRUE(rows->LoadRows(sheet, map, -1, going.get()));
    EXPECT_EQ(rows->Rows().size(), 300);
}

// The import needs the kind's delete and read rights; without them the
// user is told and no wizard opens.
TEST_P(Imports, WithoutTheRightsTheUserIsToldAndNothingOpens)
{
    user->allRights = false;
    user->rights = {{kCustKindIID, 0}, {kCustKindIID, 1}, {kCustKindIID, 2}};
    DialogScriptOf<TFmBatchImportWizard> wizard({[](TFmBatchImportWizard* f) { f->done(QDialog::Rejected); }});
    EXPECT_EQ(ImportIntoFolder(static_cast<ISqlPathFolder*>(manager.get()), FindImportKind(CustKind())), 1);
    EXPECT_EQ(wizard.shown, 0);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("用户 zhang 没有权限进行 批量数据导入 操作,操作取消!\r\n\r\n"
                                                "请联系管理员调整权限或以其他用户登陆。"));
}

TEST_P(Imports, EachKindChecksItsOwnRows)
{
    ComPtr<TProviderManager> providers(new TProviderManager);
    providers->SetAccountBook(book.get());
    ComPtr<TLinkManManager> contacts(new TLinkManManager);
    contacts->SetAccountBook(book.get());
    ComPtr<ICustElement> organ = query<IZelvoAccountBookElement>(book)->GetCust(TGUID::fromString(kKnown).value());
    ASSERT_TRUE(organ);

    TImportCollection* list = load({{"编号", "供货商名称", "期初应付"}, {QVariant(), "甲厂", "x"}, {"P2", "甲厂", "3"}},
                                   ProviderKind(), static_cast<ISqlPathFolder*>(providers.get()));
    ASSERT_EQ(list->Rows().size(), 2);
    EXPECT_EQ(list->Rows()[0]->Reasons(), (QStringList{"供货商编号为空", "期初应付 不是数字: x"}));
    EXPECT_EQ(list->SaveAll().Added, 1);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select PayAble from EProvider where SerialCode='P2'")).toCurrency(),
              Currency::fromInt(3));

    // Contacts may share a name; each belongs to the organisation chosen.
    list = load({{"编号", "姓名", "移动电话", "QQ"}, {"L1", "小王", 13900000000.0, 12345}, {"L2", "小王", QVariant(), QVariant()},
                 {"L3", QVariant(), QVariant(), QVariant()}},
                LinkManKind(), static_cast<ISqlPathFolder*>(contacts.get()), organ.get());
    EXPECT_EQ(list->Rows()[2]->Reasons(), QStringList{"联系人名称不能为空"});
    EXPECT_EQ(list->SaveAll().Added, 2);
    EXPECT_EQ(count(QStringLiteral("select Count(1) from ELinkMan where LinkName='小王'")), 2);
    EXPECT_EQ(text(QStringLiteral("select Mobile from ELinkMan where SN='L1'")), QStringLiteral("13900000000"));
    EXPECT_EQ(text(QStringLiteral("select Organ_IID from ELinkMan where SN='L2'")).toUpper(), kKnown);
    EXPECT_EQ(count(QStringLiteral("select OrganType from ELinkMan where SN='L2'")), 0);
    providers->SetAccountBook(nullptr);
    contacts->SetAccountBook(nullptr);
}

}  // namespace

ZELVO_ON_BOTH_ENGINES(Imports);

}  // namespace BatchImportTestFile
