/*
 * Checks the product's voucher classes against rows in a real table: which operations a status
 * offers and which right each asks, how a settled period blocks voiding, and what the reply log,
 * the send entry and the host columns show. The fixture creates the table, stored() inserts a row
 * and synchronizes a voucher from it, and settle() and reply() then change the database behind
 * that object. The fixture's user records the rights it is asked for, so a test that compares them
 * has to clear the record before each question.
 */
#include "ProductBookFixture.h"
#include "data/opclass/SQLVoucherOP.h"
#include "product/ZelvoBaseElement.h"
#include "product/ZelvoVoucher.h"

namespace ZelvoVoucherTestFile {

namespace {

inline constexpr TGUID kTestKind = TGUID::literal("{51FE8166-FCFC-4198-A87C-BD6F10BD250C}");

// A product voucher kind as the kinds describe theirs: the shared header,
// an amount, the host it is about and the period that settled it (read,
// never written).
TVoucherKind makeKind()
{
    // Lists only the columns the kind adds. The shared header columns, such as SN, VrDate and
    // Comments, are left out here, yet the table created in SetUp must still have them.
    TVoucherKind k;
    k.Table = QStringLiteral("V_ZelvoTest");
    k.TypeCaption = QStringLiteral("测试单");
    k.KindIID = kTestKind;
    k.Columns << TVoucherColumn{QStringLiteral("Amount"), TBaseColumnType::Money}
              << TVoucherColumn{QStringLiteral("Host_IID"), TBaseColumnType::Guid}
              << TVoucherColumn{QStringLiteral("PeriodIID"), TBaseColumnType::Guid, TVoucherColumnRole::Own, false,
                                false};
    return k;
}
// Passed to the vouchers by address, so it lives at namespace scope and outlasts them all.
// kTestKind is constexpr and thus already set when this is built at start-up.
const TVoucherKind kKind = makeKind();

// The model of the test host. Only its caption matters: "PC200" is the text expected in host
// column 1.
class TTestModel : public Implements<TInterfacedObject, IElement> {
public:
    ZELVO_CLASS(TTestModel)
    TGUID GetID() override { return {}; }
    QString GetCaption() override { return QStringLiteral("PC200"); }
    QString GetDescription() override { return {}; }
    QString GetTypeCaption() override { return {}; }
};

class ZelvoVoucher : public ProductBook {
protected:
    void SetUp() override
    {
        ProductBook::SetUp();
        // A skip or a fatal failure inside the base SetUp only returns from that function, so it
        // has to be checked here before conn is used.
        if (IsSkipped() || HasFatalFailure()) return;
        // Holds the shared header columns and the three of makeKind; a column added there is
        // needed here too. The ${...} marks are placeholders and no SQL types, so the text has to
        // pass through tableSQL first.
        ASSERT_EQ(conn->Execute(tableSQL(
                      "create table V_ZelvoTest (IID ${GUID} NOT NULL PRIMARY KEY, Status INTEGER NOT NULL DEFAULT 0, "
                      "Comments TEXT, SN TEXT, VrDate ${DATETIME}, EstablishTime ${DATETIME} NOT NULL DEFAULT ${NOW}, "
                      "ModifiedTime ${DATETIME} NOT NULL DEFAULT ${NOW}, Amount ${MONEY}, Host_IID ${GUID}, "
                      "PeriodIID ${GUID});")),
                  S_OK);
    }
    // A voucher row in the status, read into a voucher of the class.
    template <class V = TZelvoVoucher>
    ComPtr<V> stored(int status, const TGUID& host = TGUID())
    {
        const TGUID id = TGUID::create();
        // PeriodIID is left out, so each voucher starts unsettled. The other values are fixed, and
        // later tests expect them again: the number 2011-08-01-1, the date and the comment "备".
        // This is an EXPECT because gtest's fatal ASSERT works only in functions returning void.
        EXPECT_EQ(conn->Execute(Format(QStringLiteral("insert into V_ZelvoTest(IID,Status,SN,VrDate,Amount,Host_IID,"
                                                      "Comments) values (%s,%d,'2011-08-01-1',%s,12.5,%s,'备');"),
                                       {conn->GuidToSQL(id), status, conn->DateTimeToSQL(EncodeDate(2011, 8, 1)),
                                        conn->GuidToSQL(host)})),
                  S_OK);
        ComPtr<V> v(new V(&kKind));
        // The ID and the book go in before Synchronize, which loads the row this ID names.
        v->SetID(id);
        v->SetAccountBook(book.get());
        EXPECT_EQ(v->GetSynchronization()->Synchronize(0, nullptr), 0);
        return v;
    }
    void settle(TZelvoVoucher* v, const TGUID& period)
    {
        // Writes the period straight into the row, past the voucher, so the object knows nothing
        // of it until the Synchronize below reads the row again.
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("update V_ZelvoTest set PeriodIID=%s where IID=%s;"),
                                       {conn->GuidToSQL(period), conn->GuidToSQL(v->GetID())})),
                  S_OK);
        ASSERT_EQ(v->GetSynchronization()->Synchronize(0, nullptr), 0);
    }
    void reply(const TGUID& voucher, const QString& who, const QString& title, const QString& html, TDateTime when)
    {
        // A null title is stored as SQL NULL, while an empty one that is not null would be stored
        // as text. InfoTxt is a fixed 't', so the replies shown can only come from InfoHtml.
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into LVReplyLog(IID,VIID,UserName,UserIID,EstablishTime,"
                                                      "HandlingStatus,Title,InfoTxt,InfoHtml) values "
                                                      "(%s,%s,%s,%s,%s,2,%s,'t',%s);"),
                                       {conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(voucher),
                                        conn->StrToSQL(who), conn->GuidToSQL(user->id), conn->DateTimeToSQL(when),
                                        title.isNull() ? QStringLiteral("NULL") : conn->StrToSQL(title),
                                        conn->StrToSQL(html)})),
                  S_OK);
    }

    // The capability's object: the working operation, the no-right one, none.
    enum Answer { None, Sql, NoRight };
    template <class I>
    static Answer answerOf(TDBVoucher* v, const ComPtr<I>& c)
    {
        // An empty pointer means the status does not offer the operation. Otherwise the object is
        // compared with the voucher's own SqlOp. That is cast to the same interface first, because
        // with several base interfaces each one may have an address of its own and two different
        // views of one object would not compare equal. Any other object counts as the no-right
        // one.
        if (!c) return None;
        return static_cast<void*>(c.get()) == static_cast<void*>(static_cast<I*>(v->SqlOp())) ? Sql : NoRight;
    }
};
ZELVO_ON_BOTH_ENGINES(ZelvoVoucher);

}  // namespace

// The catalogue's right numbers of product vouchers, basic-data records and
// their folders; posting needs the edit right, a draft's delete none.
TEST(ZelvoBases, OperationCodesMapToTheCataloguesRights)
{
    // No book and no user are set: the right numbers depend on the class and the code alone, which
    // is why this test needs no database.
    ComPtr<TZelvoVoucher> voucher(new TZelvoVoucher(&kKind));
    TBaseElementKind basic;
    basic.Table = QStringLiteral("ETest");
    ComPtr<TDBBaseElement> record = NewZelvoBaseElement(&basic);
    ComPtr<TZelvoDBPathFolder> folder(new TZelvoDBPathFolder(&basic));
    const struct {
        uint8_t code;
        int voucher;
        int basic;
    } cases[] = {{0, 0, -1},  {1, 1, 1},   {2, 2, 2},   {3, 3, -1},   {4, 2, -1},  {5, 4, -1},
                 {6, 5, -1},  {7, 5, -1},  {8, 2, -1},  {9, -1, 3},   {10, 2, -1}, {11, -1, -1},
                 {15, -1, 4}, {16, -1, -1}, {255, -1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(voucher->GetRightIndex(c.code), c.voucher);
        EXPECT_EQ(record->GetRightIndex(c.code), c.basic);
        EXPECT_EQ(folder->GetRightIndex(c.code), c.basic);
    }
    EXPECT_EQ(voucher->GetAuthorityIID(), kTestKind);
    // The factory's result is held as the base class, so only this cast shows that the product's
    // own class was made.
    EXPECT_TRUE(dynamic_cast<TZelvoBaseElement*>(record.get()));
}

// Operation code x status: which capability a status offers and the one
// right each asks; a delete maps to no right and is refused to every user,
// one holding every right included, without asking.
TEST_P(ZelvoVoucher, EachStatusOffersItsOperationsAndAsksTheirRights)
{
    // One row per status. The three kinds of expectation share one int: 0 and up is the right to
    // be asked, and the two negative values stand for different refusals.
    struct Row {
        int status;
        // The right asked, -1: refused without asking, -2: not offered.
        int edit, post, recheck, uncheck, red, invalidate, del;
    };
    // A draft (-1) can be edited and posted, both under right 2, and invalidated under right 3.
    // Status 0 offers recheck, red and invalidate, and status 1 only uncheck and red. For -2
    // delete alone is offered, and -3 and -5 offer nothing.
    const Row rows[] = {
        {-1, 2, 2, -2, -2, -2, 3, -1},  {0, -2, -2, 4, -2, 2, 3, -2}, {1, -2, -2, -2, 5, 2, -2, -2},
        {-2, -2, -2, -2, -2, -2, -2, -1}, {-5, -2, -2, -2, -2, -2, -2, -2}, {-3, -2, -2, -2, -2, -2, -2, -2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.status);
        ComPtr<TZelvoVoucher> v = stored(r.status);
        // Generic in its last parameter because each capability returns a pointer to a different
        // interface. The lambda delays the call until the record of asked rights has been cleared.
        auto check = [&](const char* what, int expected, auto capability) {
            SCOPED_TRACE(what);
            // Without this, questions from loading the voucher or from the previous capability
            // would be counted against this one.
            user->asked.clear();
            const Answer a = answerOf(v.get(), capability());
            if (expected == -2) {
                EXPECT_EQ(a, None);
                return;
            }
            EXPECT_EQ(a, expected < 0 ? NoRight : Sql);
            const std::vector<int> asked(user->asked.begin(), user->asked.end());
            // Compares the whole list, so asking a second right, or the same one twice, fails as
            // well. For a refused operation the list must stay empty.
            EXPECT_EQ(asked, expected < 0 ? std::vector<int>() : std::vector<int>{expected});
        };
        check("edit", r.edit, [&] { return v->GetEditable(); });
        check("post", r.post, [&] { return v->GetPostAble(); });
        check("recheck", r.recheck, [&] { return v->GetRecheckAble(); });
        check("uncheck", r.uncheck, [&] { return v->GetUnCheckAble(); });
        check("red", r.red, [&] { return v->GetRedable(); });
        check("invalidate", r.invalidate, [&] { return v->GetInValidAble(); });
        check("delete", r.del, [&] { return v->GetDelAble(); });
    }
    user->allRights = false;
    // With no rights held the offered operations of a draft still return an object, now the
    // no-right one. The status thus decides whether an operation is offered, and the right only
    // decides which object comes back.
    ComPtr<TZelvoVoucher> draft = stored(-1);
    EXPECT_EQ(answerOf(draft.get(), draft->GetDelAble()), NoRight);
    EXPECT_EQ(answerOf(draft.get(), draft->GetEditable()), NoRight);
    EXPECT_EQ(answerOf(draft.get(), draft->GetPostAble()), NoRight);
    // Right 2 alone, the edit right, is enough for posting. The draft is not loaded again, so the
    // capability follows the user's rights at the moment of the call.
    user->rights = {{kTestKind, 2}};
    EXPECT_EQ(answerOf(draft.get(), draft->GetPostAble()), Sql);
}

// A voucher a closing settled is refused voiding and shows its period in
// front of its log line; the period follows the voucher's PeriodIID.
TEST_P(ZelvoVoucher, ASettledVoucherIsNotVoidedAndNamesItsPeriod)
{
    ComPtr<TZelvoVoucher> v = stored(0);
    QString reason;
    EXPECT_TRUE(v->CanInvalidate(reason));
    EXPECT_FALSE(v->GetPeriod());
    QString plain;
    // Kept as the base for the later comparison: once settled, the caption must be the period's
    // link, four non-breaking spaces and exactly this text.
    v->GetLogCaption(plain);
    EXPECT_FALSE(plain.contains(QStringLiteral("帐期")));
    EXPECT_EQ(v->GetItemPath(), kTestKind.toString() + ".items[" + v->GetID().toString() + "]");

    // Both periods lie well before the voucher's date of August 2011. The voucher can therefore
    // get them only through its PeriodIID and not by looking up its date.
    const TGUID march = closedMonth(2011, 3, EncodeDateTime(2011, 4, 2, 10, 0, 0, 0));
    const TGUID april = closedMonth(2011, 4, EncodeDateTime(2011, 5, 2, 10, 0, 0, 0));
    settle(v.get(), march);
    EXPECT_FALSE(v->CanInvalidate(reason));
    EXPECT_EQ(reason, QStringLiteral("该单据已经结帐,建议红字冲销"));
    ComPtr<IPeriodElement> period = v->GetPeriod();
    ASSERT_TRUE(period);
    QString log;
    v->GetLogCaption(log);
    EXPECT_EQ(log, period->GetHtmlLink() + "&nbsp;&nbsp;&nbsp;&nbsp;" + plain);
    EXPECT_TRUE(log.contains(QStringLiteral("帐期:2011年 3月")));
    // The invalidate command refuses with the reason.
    EXPECT_FALSE(v->CanDo(1, reason));
    // Moves the voucher to another period after the first was already read, so a period kept from
    // the earlier call would show up here.
    settle(v.get(), april);
    EXPECT_EQ(v->GetPeriod()->GetID(), april);
    // The engine's own refusals come first.
    ComPtr<TZelvoVoucher> rechecked = stored(1);
    settle(rechecked.get(), march);
    EXPECT_FALSE(rechecked->CanInvalidate(reason));
    EXPECT_EQ(reason, QStringLiteral("2011-08-01-1已经复核了,不能作废!"));
}

// Replies show newest first; names and titles are text, the reply's HTML
// keeps plain formatting only; a reply added later shows on the next call.
TEST_P(ZelvoVoucher, RepliesShowNewestFirstAndHostileTextsStayText)
{
    ComPtr<TZelvoVoucher> v = stored(0);
    QString html = QStringLiteral("untouched");
    // With no replies the text passed in is overwritten by a lone line break, not left as it was
    // or added to.
    v->GetReplyLogHtml(html);
    EXPECT_EQ(html, QStringLiteral("<br>"));

    const TDateTime t1 = EncodeDateTime(2011, 8, 2, 9, 0, 0, 0), t2 = EncodeDateTime(2011, 8, 3, 9, 0, 0, 0);
    // The older reply is inserted first and must be shown last, so insertion order cannot pass for
    // the right order.
    reply(v->GetID(), QStringLiteral("<script>alert('u')</script>王"), QStringLiteral("调整\"入库\"类型"),
          QStringLiteral("由<b>赠送</b>改为<a href=\"zizorur:self.Delete\">挂账</a><img src=x onerror=alert(1)>"), t1);
    reply(v->GetID(), QStringLiteral("李"), QString(), QStringLiteral("<script>alert(2)</script>第二条"), t2);
    // Belongs to a random other voucher. The exact comparison below fails if it slips into the
    // text.
    reply(TGUID::create(), QStringLiteral("别的单据"), QStringLiteral("x"), QStringLiteral("x"), t2);
    html.clear();
    v->GetReplyLogHtml(html);
    // One reply's box: %1 is the name, %2 the title, %3 the time and %4 the reply's HTML. The two
    // spaces before the time remain when the title is missing.
    const QString box = QStringLiteral(
        "<div style=\"POSITION: relative;background: #bbb;WIDTH: 648px; HEIGHT: 25px;top: 4px;left:4px;\">"
        "<strong>%1:</strong> %2  %3</div><Div style=\"POSITION: relative;WIDTH: 648px; HEIGHT: 30px;top: 4px;"
        "left:4px;\">%4</Div>");
    const QString second = box.arg(QStringLiteral("李"), QString(), DateTimeToStr(t2), QStringLiteral("第二条"));
    // Names and titles are escaped as text: the script tag in the name becomes readable characters
    // and the quotes in the title become &quot;. The HTML is filtered instead: bold stays, the
    // link loses its tag but keeps the word inside, and the image goes. In the other reply the
    // script vanishes together with its content.
    const QString first = box.arg(QStringLiteral("&lt;script&gt;alert('u')&lt;/script&gt;王"),
                                  QStringLiteral("调整&quot;入库&quot;类型"), DateTimeToStr(t1),
                                  QStringLiteral("由<b>赠送</b>改为挂账"));
    EXPECT_EQ(html, "<br>" + second + first);

    const TDateTime t3 = EncodeDateTime(2011, 8, 4, 9, 0, 0, 0);
    reply(v->GetID(), QStringLiteral("赵"), QStringLiteral("第三"), QStringLiteral("新"), t3);
    // html still holds the previous result. The new text must begin with the third reply, so the
    // call starts afresh and does not append.
    v->GetReplyLogHtml(html);
    EXPECT_TRUE(html.startsWith("<br>" + box.arg(QStringLiteral("赵"), QStringLiteral("第三"), DateTimeToStr(t3),
                                                   QStringLiteral("新"))));
    EXPECT_TRUE(html.endsWith(first));
}

// The send entry: none for a voucher never sent; the first row as a label.
TEST_P(ZelvoVoucher, TheSendEntryIsReadOnce)
{
    const TGUID voucher = TGUID::create();
    EXPECT_FALSE(book->GetSendLog(voucher));
    const TDateTime when = EncodeDateTime(2011, 8, 5, 14, 30, 0, 0);
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into LSendLog(IID,VIID,UserName,UserIID,EstablishTime) "
                                                  "values (%s,%s,'<b>孙</b>',%s,%s);"),
                                   {conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(voucher),
                                    conn->GuidToSQL(user->id), conn->DateTimeToSQL(when)})),
              S_OK);
    ComPtr<ILogItem> sent = book->GetSendLog(voucher);
    ASSERT_TRUE(sent);
    // The item carries the ID of the voucher and not the IID of the log row, which was a fresh
    // one.
    EXPECT_EQ(sent->GetID(), voucher);
    EXPECT_EQ(sent->GetUserIID(), user->id);
    // The time goes into the tooltip and the user's name into the label, escaped, so its bold tag
    // shows as characters.
    EXPECT_EQ(sent->GetHtml(), "<A style=\"COLOR: Black\" title=\"" + DateTimeToStr(when) +
                                   "\">发送:&lt;b&gt;孙&lt;/b&gt;</A>");
}

// The host columns of a host voucher; empty without the host, and the
// status column empty for a status outside the list.
TEST_P(ZelvoVoucher, HostVouchersShowTheirHostsColumns)
{
    ComPtr<TTestHost> host(new TTestHost);
    host->model = new TTestModel;
    // The voucher stores only Host_IID, so the host has to be among the book's hosts for its
    // columns to be filled.
    book->hosts << ComPtr<IHostElement>(host.get());
    ComPtr<TZelvoHostVoucher> v = stored<TZelvoHostVoucher>(1, host->id);
    EXPECT_EQ(v->GetHostColumnCount(), 14);
    // Columns 8 and 11 are blank in this list because they hold dates; the loop leaves them out
    // and they are compared as date values below. Column 0 is the voucher's number, 10 its comment
    // and 13 the text for status 1.
    const QStringList expected{"2011-08-01-1", "PC200", "SN-77", "6BT", "E-9", "标准", "", "", "", "", "备", "", "",
                               "复核"};
    for (int c : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 12, 13}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(v->GetHostColumnValue(c).toString(), expected[c]);
    }
    EXPECT_EQ(v->GetHostColumnValue(8).toDateTime().value, EncodeDate(2011, 8, 1).value);
    EXPECT_EQ(v->GetHostColumnValue(11).toDateTime().value, v->GetMakeTime().value);
    EXPECT_EQ(v->GetHostColumnCaption(13), QStringLiteral("单据状态"));
    EXPECT_EQ(v->GetHostColumnFlags(7), 0x20000000u);
    EXPECT_EQ(v->GetHostColumnFlags(8), 0x10000000u);
    // Sixteen entries for fourteen columns: indexes 14 and 15 lie past the column count and must
    // still get an answer, 0 and -1.
    const int options[] = {0, 0, 0, -1, -1, -1, 0, 0, 0, 0, 0, 0, -1, 0, 0, -1};
    for (int c = 0; c < 16; ++c) EXPECT_EQ(v->GetHostColumnOption(c), options[c]) << c;

    // The host is gone from the book; a status outside the list.
    book->hosts.clear();
    // Host_IID is a new random value that matches no host, and 5 is a status without a text.
    // Columns 1 to 5 come from the host and 13 from the status, so all six must be blank.
    ComPtr<TZelvoHostVoucher> orphan = stored<TZelvoHostVoucher>(5, TGUID::create());
    // In Qt a null QString equals an empty one, so this demands no text but does not tell the two
    // apart.
    for (int c : {1, 2, 3, 4, 5, 13}) EXPECT_EQ(orphan->GetHostColumnValue(c).toString(), QString()) << c;
}

}  // namespace ZelvoVoucherTestFile
