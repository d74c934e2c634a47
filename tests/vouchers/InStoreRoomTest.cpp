// Inbound vouchers through their statements on both engines: what a draft,
// a posting and the later status changes do to the voucher row and to its
// stock-journal rows.

#include "vouchers/InStoreRoomFixture.h"

#include "product/StockJournal.h"

namespace InStoreRoomTestFile {

namespace {

ZELVO_ON_BOTH_ENGINES(InStoreRoom);

}  // namespace

// Posting writes one journal row per line carrying the voucher's facts, in
// the voucher's own batch; a draft writes none.
TEST_P(InStoreRoom, PostingWritesOneRowPerLineWithTheVouchersFacts)
{
    const TGUID a = addWare("A-1"), b = addWare("B-2"), c = addWare("C-3");
    ComPtr<TInStoreRoomElement> v = fresh({{a, "2", "10.5"}, {b, "1.25", "3"}, {c, "4", "0"}}, kVoucherDraft);
    ASSERT_EQ(v->SqlOp()->Save(true), 0);
    EXPECT_EQ(status(v->GetID()), kVoucherDraft);
    EXPECT_EQ(rows(v->GetID()), 0);
    // Saving the draft again still moves nothing.
    ASSERT_EQ(v->SqlOp()->Save(true), 0);
    EXPECT_EQ(rows(v->GetID()), 0);

    ComPtr<TInStoreRoomElement> draft = read(v->GetID());
    EXPECT_EQ(draft->Guid("CatalogIID"), movement::kCashPurchase);
    EXPECT_EQ(draft->Money("WareAmount"), cur("24.75"));
    ASSERT_EQ(draft->SqlOp()->Post(true), 0);
    EXPECT_EQ(status(v->GetID()), kVoucherPosted);
    ASSERT_EQ(rows(v->GetID()), 3);

    const QString where = " From RWareIn where VIID=" + conn->GuidToSQL(v->GetID());
    const QString ofWare = where + " and WareIID=";
    const struct {
        TGUID ware;
        const char* quantity;
        const char* price;
    } expected[] = {{a, "2", "10.5"}, {b, "1.25", "3"}, {c, "4", "0"}};
    for (const auto& e : expected) {
        const QString w = ofWare + conn->GuidToSQL(e.ware);
        EXPECT_EQ(Currency::fromDouble(conn->QueryValue("select Amount" + w).toDouble()), cur(e.quantity));
        EXPECT_EQ(Currency::fromDouble(conn->QueryValue("select PerPrice" + w).toDouble()), cur(e.price));
    }
    auto same = [&](const char* column) {
        return count(QStringLiteral("select Count(distinct %1)").arg(QLatin1String(column)) + where);
    };
    for (const char* column : {"VTypeIID", "StoreRoomIID", "OrganIID", "CatalogIID", "VrDate", "VSN", "Comments"})
        EXPECT_EQ(same(column), 1) << column;
    auto guid = [&](const char* column) {
        return ColumnGuid(conn->QueryValue(QStringLiteral("select %1").arg(QLatin1String(column)) + ofWare +
                                           conn->GuidToSQL(a)));
    };
    auto text = [&](const char* column) {
        return conn->QueryValue(QStringLiteral("select %1").arg(QLatin1String(column)) + ofWare + conn->GuidToSQL(a))
            .toString();
    };
    EXPECT_EQ(guid("VTypeIID"), kInStoreRoomKindIID);
    EXPECT_EQ(guid("StoreRoomIID"), room);
    EXPECT_EQ(guid("OrganIID"), provider);
    EXPECT_EQ(guid("CatalogIID"), movement::kCashPurchase);
    EXPECT_EQ(text("OrganType").toInt(), kOrganProvider);
    EXPECT_EQ(text("VSN"), draft->GetSN());
    EXPECT_EQ(text("Comments"), QStringLiteral("到货 O'Brien"));
    EXPECT_EQ(Currency::fromDouble(text("VDiscount").toDouble()), Currency::fromInt(1));
    EXPECT_EQ(text("VSummyXML"), QStringLiteral("<InStoreRoom EmployeeName=\"李四\"/>"));
    EXPECT_EQ(DateOf(conn->QueryValue("select VrDate" + ofWare + conn->GuidToSQL(a)).toDateTime()),
              EncodeDate(2026, 8, 3));
}

// Each command from each status: the status it leaves and the journal rows
// that are then there (lines: 2).
TEST_P(InStoreRoom, StatusCommandsKeepOrRemoveTheRows)
{
    const TGUID a = addWare("A-1"), b = addWare("B-2");
    enum Command { Post, Recheck, UnCheck, Invalidate, Delete };
    const struct {
        const char* what;
        int from;  // the voucher is saved in this status (draft or posted) and moved there
        Command command;
        int result;  // of the command
        int status;
        int rows;
    } cases[] = {
        {"post a draft", kVoucherDraft, Post, 0, kVoucherPosted, 2},
        {"void a draft", kVoucherDraft, Invalidate, 0, kVoucherVoidDraft, 0},
        {"delete a draft", kVoucherDraft, Delete, 0, -100, 0},
        {"recheck a posted voucher", kVoucherPosted, Recheck, 0, kVoucherRechecked, 2},
        {"void a posted voucher", kVoucherPosted, Invalidate, 0, kVoucherVoidPosted, 0},
        {"post a posted voucher again", kVoucherPosted, Post, 1, kVoucherPosted, 2},
        {"delete a posted voucher", kVoucherPosted, Delete, 1, kVoucherPosted, 2},
        {"undo a recheck", kVoucherRechecked, UnCheck, 0, kVoucherPosted, 2},
        {"void a rechecked voucher", kVoucherRechecked, Invalidate, 1, kVoucherRechecked, 2},
        {"void a voided draft", kVoucherVoidDraft, Invalidate, 1, kVoucherVoidDraft, 0},
        {"delete a voided draft", kVoucherVoidDraft, Delete, 0, -100, 0},
        {"recheck a voided voucher", kVoucherVoidPosted, Recheck, 1, kVoucherVoidPosted, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool posted = c.from >= kVoucherPosted || c.from == kVoucherVoidPosted;
        ComPtr<TInStoreRoomElement> v =
            fresh({{a, "1", "2"}, {b, "3", "4"}}, posted ? kVoucherPosted : kVoucherDraft);
        ASSERT_EQ(v->SqlOp()->Save(true), 0);
        ASSERT_EQ(rows(v->GetID()), posted ? 2 : 0);
        TSQLVoucherOP* op = v->SqlOp();
        if (c.from == kVoucherRechecked) { ASSERT_EQ(op->Recheck(true), 0); }
        if (c.from == kVoucherVoidDraft || c.from == kVoucherVoidPosted) { ASSERT_EQ(op->Invalidate(true), 0); }
        ASSERT_EQ(status(v->GetID()), c.from);
        ComPtr<TInStoreRoomElement> r = read(v->GetID());
        TSQLVoucherOP* rop = r->SqlOp();
        int result = -1;
        switch (c.command) {
        case Post: result = rop->Post(true); break;
        case Recheck: result = rop->Recheck(true); break;
        case UnCheck: result = rop->UnCheck(true); break;
        case Invalidate: result = rop->Invalidate(true); break;
        case Delete: result = rop->Delete(true); break;
        }
        EXPECT_EQ(result, c.result);
        if (c.status == -100) {
            EXPECT_EQ(count("select Count(1) From V_InStoreRoom where IID=" + conn->GuidToSQL(v->GetID())), 0);
        } else {
            EXPECT_EQ(status(v->GetID()), c.status);
        }
        EXPECT_EQ(rows(v->GetID()), c.rows);
    }
}

// The journal rows are the lines of the voucher's text as it is written,
// whatever lines the voucher read before: posted at once, a draft posted
// later, or a draft loaded from the book whose lines were shown and then
// edited (same number of lines, other wares and figures) before posting.
TEST_P(InStoreRoom, TheRowsAreTheLinesOfTheTextAsWritten)
{
    const TGUID a = addWare("A-1"), b = addWare("B-2"), c = addWare("C-3");
    const QList<Line> entered{{a, "2", "10.5"}, {b, "1", "3"}};
    const QList<Line> edited{{a, "5", "10.5"}, {c, "1", "4.25"}};
    enum Way { Posted, DraftThenPosted, EditedAfterLoading };
    const struct {
        const char* what;
        Way way;
    } cases[] = {{"posted", Posted}, {"drafted, then posted", DraftThenPosted}, {"edited after loading", EditedAfterLoading}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ComPtr<TInStoreRoomElement> v = fresh(entered, k.way == Posted ? kVoucherPosted : kVoucherDraft);
        ASSERT_TRUE(v->GetWareSet());  // shown before the save
        ASSERT_EQ(v->SqlOp()->Save(true), 0);
        QList<Line> expected = entered;
        if (k.way == DraftThenPosted) {
            ASSERT_EQ(v->SqlOp()->Post(true), 0);
        } else if (k.way == EditedAfterLoading) {
            ComPtr<TInStoreRoomElement> loaded = read(v->GetID());
            ASSERT_EQ(loaded->GetWareSet()->GetItems()->Count(), 2);
            loaded->SetField(QStringLiteral("WareSetXML"), linesXml(edited));
            loaded->SetField(QStringLiteral("WareAmount"), cur("56.75"));
            loaded->SetField(QStringLiteral("WareAmountbeforeDiscount"), cur("56.75"));
            ASSERT_EQ(loaded->SqlOp()->Save(true), 0);
            ASSERT_EQ(loaded->SqlOp()->Post(true), 0);
            expected = edited;
        }
        EXPECT_EQ(status(v->GetID()), kVoucherPosted);
        ASSERT_EQ(rows(v->GetID()), int(expected.size()));
        const QString ofWare = " From RWareIn where VIID=" + conn->GuidToSQL(v->GetID()) + " and WareIID=";
        for (const Line& l : expected) {
            const QString w = ofWare + conn->GuidToSQL(l.ware);
            ASSERT_EQ(count("select Count(1)" + w), 1) << l.quantity;
            EXPECT_EQ(Currency::fromDouble(conn->QueryValue("select Amount" + w).toDouble()), cur(l.quantity));
            EXPECT_EQ(Currency::fromDouble(conn->QueryValue("select PerPrice" + w).toDouble()), cur(l.price));
        }
    }
}

// A voucher a month-end closing settled is not voided: its rows stay.
TEST_P(InStoreRoom, ASettledVoucherRefusesVoiding)
{
    ComPtr<TInStoreRoomElement> v = fresh({{addWare("A-1"), "1", "2"}}, kVoucherPosted);
    ASSERT_EQ(v->SqlOp()->Save(true), 0);
    const TGUID period = closedMonth(2026, 8, EncodeDate(2026, 9, 1));
    ASSERT_EQ(conn->Execute("update V_InStoreRoom set PeriodIID=" + conn->GuidToSQL(period) +
                            " where IID=" + conn->GuidToSQL(v->GetID())),
              S_OK);
    ComPtr<TInStoreRoomElement> r = read(v->GetID());
    QString reason;
    EXPECT_FALSE(r->CanInvalidate(reason));
    EXPECT_EQ(reason, QStringLiteral("该单据已经结帐,建议红字冲销"));
    EXPECT_NE(r->SqlOp()->Invalidate(true), 0);
    EXPECT_EQ(status(v->GetID()), kVoucherPosted);
    EXPECT_EQ(rows(v->GetID()), 1);
}

// A line naming a ware the book no longer finds stops the posting, counted
// from 1; lines without ware pass.
TEST_P(InStoreRoom, ALineOfAMissingWareRefusesPosting)
{
    const TGUID a = addWare("A-1");
    ComPtr<TInStoreRoomElement> v = fresh({{a, "1", "2"}, {TGUID::create(), "1", "1"}}, kVoucherDraft);
    ASSERT_EQ(v->SqlOp()->Save(true), 0);
    ComPtr<TInStoreRoomElement> r = read(v->GetID());
    QString reason;
    EXPECT_FALSE(r->CanPost(reason));
    EXPECT_EQ(reason, QStringLiteral("第 2 行配件清单无效,无法过账出库"));
    EXPECT_NE(r->SqlOp()->Post(true), 0);
    EXPECT_EQ(status(v->GetID()), kVoucherDraft);
    EXPECT_EQ(rows(v->GetID()), 0);

    ComPtr<TInStoreRoomElement> fine = fresh({{a, "1", "2"}, {TGUID(), "1", "1"}}, kVoucherDraft);
    ASSERT_EQ(fine->SqlOp()->Save(true), 0);
    EXPECT_TRUE(read(fine->GetID())->CanPost(reason)) << reason.toStdString();
}

// The discount factor the rows carry, the kind kept by an update, and the
// texts cut to their widths.
TEST_P(InStoreRoom, DiscountKindAndWidthsAsSaved)
{
    const TGUID a = addWare("A-1");
    const struct {
        const char* amount;
        const char* before;
        const char* factor;
    } discounts[] = {{"90", "100", "0.9"}, {"0", "0", "1"}, {"10", "0", "1"}, {"1", "3", "0.3333"}};
    for (const auto& d : discounts) {
        SCOPED_TRACE(d.amount);
        ComPtr<TInStoreRoomElement> v = fresh({{a, "1", "2"}}, kVoucherPosted);
        v->SetField(QStringLiteral("WareAmount"), cur(d.amount));
        v->SetField(QStringLiteral("WareAmountbeforeDiscount"), cur(d.before));
        EXPECT_EQ(v->GetDiscountRate(), cur(d.factor));
        ASSERT_EQ(v->SqlOp()->Save(true), 0);
        EXPECT_EQ(Currency::fromDouble(
                      conn->QueryValue("select VDiscount From RWareIn where VIID=" + conn->GuidToSQL(v->GetID())).toDouble()),
                  cur(d.factor));
    }

    // A draft whose kind changes posts rows of the kind the voucher keeps.
    ComPtr<TInStoreRoomElement> v = fresh({{a, "1", "2"}}, kVoucherDraft);
    v->SetField(QStringLiteral("EmployeeName"), QString(60, QLatin1Char('e')));
    v->SetField(QStringLiteral("WareSetSummary"), QString(120, QLatin1Char('s')));
    ASSERT_EQ(v->SqlOp()->Save(true), 0);
    ComPtr<TInStoreRoomElement> r = read(v->GetID());
    EXPECT_EQ(r->Text("EmployeeName"), QString(50, QLatin1Char('e')));
    EXPECT_EQ(r->Text("WareSetSummary"), QString(100, QLatin1Char('s')));
    r->SetField(QStringLiteral("CatalogIID"), movement::kGiftIn.toString());
    r->SetField(QStringLiteral("Status"), kVoucherPosted);
    ASSERT_EQ(r->SqlOp()->Save(true), 0);
    EXPECT_EQ(read(v->GetID())->Guid("CatalogIID"), movement::kGiftIn);
    EXPECT_EQ(ColumnGuid(conn->QueryValue("select CatalogIID From RWareIn where VIID=" + conn->GuidToSQL(v->GetID()))),
              movement::kGiftIn);
}

// Statuses the voucher never saves in give no statement.
TEST_P(InStoreRoom, OtherStatusesSaveNothing)
{
    ComPtr<TInStoreRoomElement> v = fresh({{addWare("A-1"), "1", "2"}}, kVoucherDraft);
    v->SetID(TGUID::create());
    for (int s : {kVoucherRechecked, kVoucherVoidDraft, kVoucherVoidPosted}) {
        v->SetField(QStringLiteral("Status"), s);
        EXPECT_TRUE(v->GetInsertSQL().isEmpty()) << s;
        EXPECT_TRUE(v->GetUpdateSQL().isEmpty()) << s;
    }
}

// The page shows the voucher's values escaped, its lines, the total only
// to users who may see purchase prices, and the replies after it.
TEST_P(InStoreRoom, ThePageShowsTheVoucherEscaped)
{
    const TGUID a = addWare("A-1");
    ComPtr<TInStoreRoomElement> v = fresh({{a, "2", "10.5"}}, kVoucherDraft);
    v->SetField(QStringLiteral("SN"), QStringLiteral("<b>202608-99</b>"));
    v->SetField(QStringLiteral("Comments"), QStringLiteral("<script>x()</script>"));
    v->SetField(QStringLiteral("EmployeeName"), QStringLiteral("李&四"));
    ASSERT_EQ(v->SqlOp()->Save(true), 0);
    ComPtr<TInStoreRoomElement> r = read(v->GetID());
    for (const bool prices : {true, false}) {
        SCOPED_TRACE(prices);
        user->allRights = prices;
        const QString page = r->GetPageData().toString();
        EXPECT_TRUE(page.contains(QStringLiteral("&lt;b&gt;202608-99&lt;/b&gt;"))) << page.toStdString();
        EXPECT_FALSE(page.contains(QStringLiteral("<script>")));
        EXPECT_TRUE(page.contains(QStringLiteral("李&amp;四")));
        EXPECT_TRUE(page.contains(QStringLiteral("现款订购")));
        EXPECT_TRUE(page.contains(QStringLiteral("A-1")));
        EXPECT_EQ(page.contains(QStringLiteral("总金额21.00 =1.00 * 配件款(21.00)")), prices);
    }
}

// Going on to the next voucher keeps what the hold options say, and always
// the remarks and the movement kind.
TEST_P(InStoreRoom, TheNextVoucherKeepsWhatTheHoldOptionsSay)
{
    ComPtr<TInStoreRoomElement> v = fresh({{addWare("A-1"), "1", "2"}}, kVoucherDraft);
    ASSERT_EQ(v->GetHoldCount(), 5);
    const bool defaults[] = {true, true, false, true, true};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(v->GetHoldDefault(i), defaults[i]) << i;
    EXPECT_EQ(v->GetHoldCaption(2), QStringLiteral("保持供货商"));
    EXPECT_EQ(v->GetHoldCaption(5), QString());

    ASSERT_EQ(v->SqlOp()->Save(true), 0);
    const struct {
        quint32 mask;
        bool number, date, provider, employee, room;
    } cases[] = {
        {0x00, false, false, false, false, false},
        {0x1B, true, true, false, true, true},  // the defaults
        {0x1F, true, true, true, true, true},
        {0x04, false, false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        ComPtr<TInStoreRoomElement> next = read(v->GetID());
        next->ResetForNext(c.mask);
        EXPECT_EQ(next->GetSN().isEmpty(), !c.number);
        if (c.number) { EXPECT_NE(next->GetSN(), v->GetSN()); }
        EXPECT_EQ(next->GetVrDate() == EncodeDate(2026, 8, 3), c.date);
        EXPECT_EQ(next->Guid("Provider_IID") == provider, c.provider);
        EXPECT_EQ(next->Text("EmployeeName") == QStringLiteral("李四"), c.employee);
        EXPECT_EQ(next->Guid("StoreRoomIID") == room, c.room);
        EXPECT_TRUE(next->Text("WareSetXML").isEmpty());
        EXPECT_EQ(next->Money("WareAmount"), Currency());
        EXPECT_EQ(next->GetComments(), QStringLiteral("到货 O'Brien"));
        EXPECT_EQ(next->Guid("CatalogIID"), movement::kCashPurchase);
    }
}

// Two users post the same draft: the second finds it changed and writes
// nothing, so the journal holds the lines once.
TEST_P(InStoreRoom, TwoPostingsOfOneDraftWriteTheRowsOnce)
{
    ComPtr<TInStoreRoomElement> v = fresh({{addWare("A-1"), "1", "2"}, {addWare("B-2"), "3", "4"}}, kVoucherDraft);
    ASSERT_EQ(v->SqlOp()->Save(true), 0);
    ComPtr<TInStoreRoomElement> first = read(v->GetID());
    ComPtr<TInStoreRoomElement> second = read(v->GetID());
    EXPECT_EQ(first->SqlOp()->Post(true), 0);
    EXPECT_NE(second->SqlOp()->Post(true), 0);
    EXPECT_EQ(status(v->GetID()), kVoucherPosted);
    EXPECT_EQ(rows(v->GetID()), 2);
}


// However many lines, each becomes one journal row of its own with the
// number the save drew, in the voucher's order, and the kept stock moves by
// exactly the lines; voiding takes every row back. Line counts either side
// of the most rows one statement writes, posted at once and drafted first,
// over a few wares met more than once.
TEST_P(InStoreRoom, EveryLineOfALongVoucherIsOneRowWithTheDrawnNumber)
{
    const QList<TGUID> wares{addWare("A-1"), addWare("B-2"), addWare("C-3")};
    const struct {
        int lines;
        bool draftFirst;
    } cases[] = {{1, false}, {kLinesAStatement, false}, {kLinesAStatement + 1, false},
                 {2 * kLinesAStatement + 1, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(qPrintable(QStringLiteral("%1 lines%2").arg(k.lines).arg(k.draftFirst ? ", drafted first" : "")));
        QList<Line> lines;
        QList<QByteArray> texts;  // the quantities' and prices' texts live as long as the lines
        for (int i = 0; i < k.lines; ++i) texts << QByteArray::number(i + 1) << QByteArray::number(i % 7) + ".25";
        QHash<TGUID, Currency> moved;
        for (int i = 0; i < k.lines; ++i) {
            lines.append({wares[i % wares.size()], texts[2 * i].constData(), texts[2 * i + 1].constData()});
            moved[wares[i % wares.size()]] += cur(texts[2 * i].constData());
        }
        QHash<TGUID, Currency> before;
        for (const TGUID& w : wares) before[w] = stockOf(w);

        ComPtr<TInStoreRoomElement> v = fresh(lines, k.draftFirst ? kVoucherDraft : kVoucherPosted);
        QString sn;
        ASSERT_EQ(v->NewSN(sn), S_OK);  // drawn as the entry form draws it
        v->SetField(QStringLiteral("SN"), sn);
        ASSERT_EQ(v->SqlOp()->Save(true), 0);
        if (k.draftFirst) {
            ASSERT_EQ(read(v->GetID())->SqlOp()->Post(true), 0);
        }
        const QString id = conn->GuidToSQL(v->GetID());
        const QString stored = conn->QueryValue("select SN From V_InStoreRoom where IID=" + id).toString();
        ASSERT_FALSE(stored.isEmpty());

        ASSERT_EQ(rows(v->GetID()), k.lines);
        EXPECT_EQ(count("select Count(distinct IID) From RWareIn where VIID=" + id), k.lines);
        EXPECT_EQ(count("select Count(1) From RWareIn where VIID=" + id + " and VSN=" + conn->StrToSQL(stored)), k.lines);
        // Each line's own quantity and price, on a row of its ware.
        for (const Line& l : lines)
            EXPECT_GE(count(Format(QStringLiteral("select Count(1) From RWareIn where VIID=%s and WareIID=%s and Amount=%s and PerPrice=%s"),
                                   {id, conn->GuidToSQL(l.ware), QString::fromLatin1(l.quantity), QString::fromLatin1(l.price)})),
                      1)
                << l.quantity;
        for (const TGUID& w : wares) EXPECT_EQ(stockOf(w), before[w] + moved.value(w)) << qPrintable(w.toString());

        ASSERT_EQ(read(v->GetID())->SqlOp()->Invalidate(true), 0);
        EXPECT_EQ(rows(v->GetID()), 0);
        for (const TGUID& w : wares) EXPECT_EQ(stockOf(w), before[w]) << qPrintable(w.toString());
    }
}

}  // namespace InStoreRoomTestFile
