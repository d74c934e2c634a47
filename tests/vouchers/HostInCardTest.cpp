// Intake cards on both engines: a card for an unknown machine creates its
// host, one for a known machine leaves the host alone, updating rewrites the
// host's engine and warranty data, voiding deletes the host (refused while a
// live settlement names it); what each status allows; the current card of a
// host; the lists by record date and the search by host.

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ServiceFixture.h"
#include "ui/TypeKeys.h"
#include "basic/DialogScript.h"
#include "interfaces/Syntax.h"
#include "vouchers/service/incard/FmHostInCard.h"

namespace HostInCardTestFile {

namespace {

// Saves intake cards, rereads them by ID as separate elements, acts on them through the SQL
// operations, the edit dialog and the lists, and then checks the stored result with direct
// queries. Cards of one machine share a single CHostObject row while each card has its own
// V_HostInCard row, so many checks compare the two tables. Where a test needs a status or date
// that the normal save does not give, it writes the column directly and reads the card again
// afterwards.
class HostInCards : public ServiceBook {
protected:
    // The column name goes in first through %1 as plain SQL text; the %s is left for value() to
    // fill with the host's ID. Pass a literal column name, not data.
    QString hostText(const TGUID& host, const char* column)
    {
        return value(QStringLiteral("select %1 from CHostObject where IID=%s").arg(QString::fromLatin1(column)), host)
            .toString();
    }
    // Synchronizes the list before reading it and returns the voucher numbers in list order. A
    // failed synchronization is recorded as a test failure but does not stop the helper, and a
    // list that is no ICollection gives an empty result.
    QStringList snsOf(const ComPtr<IInterface>& list)
    {
        ComPtr<ISynchronizationAble> sync = query<ISynchronizationAble>(list);
        EXPECT_TRUE(sync && sync->Synchronize(0, nullptr) == 0);
        QStringList sns;
        ComPtr<ICollection> c = query<ICollection>(list);
        for (int i = 0; c && i < c->GetItems()->Count(); ++i)
            sns << query<IVoucherElement>(c->GetItems()->Get(i))->GetSN();
        return sns;
    }
};

TEST_P(HostInCards, ANewMachineGetsItsHostAKnownOneKeepsIt)
{
    // The first card of M-1 has to create the host, so the ID it carries must match both the
    // card's Host_IID column and the only row in CHostObject.
    THostInCardElement* first = savedCard(QStringLiteral("M-1"));
    const TGUID host = first->GetHostIID();
    ASSERT_FALSE(host.isNull());
    EXPECT_EQ(count(QStringLiteral("CHostObject")), 1);
    EXPECT_EQ(ColumnGuid(value(QStringLiteral("select Host_IID from V_HostInCard where IID=%s"), first->GetID())), host);
    EXPECT_EQ(value(QStringLiteral("select Status from V_HostInCard where IID=%s"), first->GetID()).toInt(), 0);
    EXPECT_EQ(hostText(host, "Engine_serial_number"), QStringLiteral("E-1"));
    EXPECT_EQ(hostText(host, "HostGuaranteSn"), QStringLiteral("HG-1"));
    EXPECT_EQ(hostText(host, "Disposition"), QStringLiteral("加长臂"));
    // The apostrophes must come back exactly as entered, which shows that the text was quoted
    // properly on its way into the SQL.
    EXPECT_EQ(hostText(host, "Comments"), QStringLiteral("新机 'A'"));
    EXPECT_EQ(ColumnGuid(value(QStringLiteral("select Host_model_IID from CHostObject where IID=%s"), host)), model);

    // The machine found by model and number is the one the card created.
    ComPtr<IHostElement> found = query<IHostElement>(book->FindHost(model, QStringLiteral("M-1")));
    // Stops here when the lookup finds nothing, because the next lines dereference the result.
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetID(), host);
    EXPECT_EQ(DateToStr(found->GetCompleteDate()), QStringLiteral("2025-04-20"));

    // A second card of the same machine: only the card row; the host keeps
    // its engine number.
    THostInCardElement* second = savedCard(QStringLiteral("M-1"), QStringLiteral("E-OTHER"));
    EXPECT_EQ(second->GetHostIID(), host);
    EXPECT_EQ(count(QStringLiteral("CHostObject")), 1);
    EXPECT_EQ(count(QStringLiteral("V_HostInCard")), 2);
    EXPECT_EQ(hostText(host, "Engine_serial_number"), QStringLiteral("E-1"));
}

TEST_P(HostInCards, UpdatingRewritesTheHostsEngineAndWarrantyData)
{
    THostInCardElement* card = savedCard(QStringLiteral("M-1"));
    const TGUID host = card->GetHostIID();
    // Backdates the host to 2020 so that the later check for a time after 2024-01-01 can pass only
    // if saving the card stamps ModifiedTime anew.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("update CHostObject set ModifiedTime=%s where IID=%s"),
                                   {conn->DateTimeToSQL(EncodeDate(2020, 1, 1)), conn->GuidToSQL(host)})),
              S_OK);
    ComPtr<TAdvHostInCardElement> c = readCard(card->GetID());
    // A card read back does not carry the host's data yet, so Details is loaded before single
    // members are changed; the unchanged ones then keep the host's values.
    c->LoadHostDetails();
    EXPECT_EQ(c->Details.EngineSerialNumber, QStringLiteral("E-1"));
    c->Details.EngineModelName = QStringLiteral("6CT");
    // The quotes test escaping in the update, as the apostrophes in the remarks do for the insert.
    c->Details.EngineSerialNumber = QStringLiteral("E-2 'x'");
    c->Details.GuaranteSn = QStringLiteral("HG-2");
    c->Details.Disposition = QStringLiteral("破碎锤");
    c->Details.CompleteDate = EncodeDate(2025, 6, 1);
    c->SetField(QStringLiteral("Cust_LinkMan_Name"), QStringLiteral("孙七"));
    // The machine is fixed once saved: a changed number is not written.
    c->SetField(QStringLiteral("Host_serial_number"), QStringLiteral("M-CHANGED"));
    // One Save has to write two tables: the contact goes to the card's row, and the engine and
    // warranty data go to the host's row.
    ASSERT_EQ(c->SqlOp()->Save(true), S_OK);

    EXPECT_EQ(hostText(host, "Engine_model_Name"), QStringLiteral("6CT"));
    EXPECT_EQ(hostText(host, "Engine_serial_number"), QStringLiteral("E-2 'x'"));
    EXPECT_EQ(hostText(host, "HostGuaranteSn"), QStringLiteral("HG-2"));
    EXPECT_EQ(hostText(host, "Disposition"), QStringLiteral("破碎锤"));
    EXPECT_EQ(hostText(host, "Host_serial_number"), QStringLiteral("M-1"));
    EXPECT_GT(value(QStringLiteral("select ModifiedTime from CHostObject where IID=%s"), host).toDateTime().value,
              EncodeDate(2024, 1, 1).value);
    // Checks a newly read element, because c still holds M-CHANGED in memory and could not show
    // what was stored.
    ComPtr<TAdvHostInCardElement> back = readCard(card->GetID());
    EXPECT_EQ(back->GetCustLinkManName(), QStringLiteral("孙七"));
    EXPECT_EQ(back->GetSerialNumber(), QStringLiteral("M-1"));
    EXPECT_EQ(back->GetStatus(), 0);
}

// A saved card changed in its dialog: the dialog shows the host as it is
// in the book, not what the card element happened to carry (nothing for a
// list row whose page was never built, stale data once another user changed
// the host), so saving a changed contact never blanks or rolls back the
// host's engine data, configuration, warranty number or completion date.
TEST_P(HostInCards, TheEditDialogSavesTheHostAsItIsNotAsTheCardCarriedIt)
{
    THostInCardElement* saved = savedCard(QStringLiteral("M-1"));
    const TGUID host = saved->GetHostIID();
    // One round per way in which the row's Details can differ from the book: never filled, or
    // filled and then outdated.
    struct Case {
        const char* name;
        bool pageBuilt;
        const char* changedEngineNo;  // another user's change after the page was built
    };
    // Both rounds edit the same saved card. The first expects engine number E-1 and the second
    // E-9, the value written behind the row's back.
    for (const Case& c : {Case{"list row, page never built", false, nullptr},
                          Case{"page built, then the host changed", true, "E-9"}}) {
        SCOPED_TRACE(c.name);
        ComPtr<TAdvHostInCardElement> row = readCard(saved->GetID());
        if (c.pageBuilt) {
            // Called for its side effect: building the page fills Details from the host, as the
            // next check confirms.
            row->GetPageData();
            ASSERT_EQ(row->Details.EngineSerialNumber, hostText(host, "Engine_serial_number"));
        } else {
            ASSERT_TRUE(row->Details.EngineSerialNumber.isEmpty());
        }
        if (c.changedEngineNo) {
            // Goes straight to the table, so the row keeps E-1 in Details while the book already
            // says E-9.
            ASSERT_EQ(conn->Execute(Format(QStringLiteral("update CHostObject set Engine_serial_number=%s where IID=%s"),
                                           {conn->StrToSQL(QString::fromLatin1(c.changedEngineNo)), conn->GuidToSQL(host)})),
                      S_OK);
        }
        // Read only after the possible outside change, so that it holds what the dialog must show
        // and what the save must leave in place.
        const QString engineNo = hostText(host, "Engine_serial_number");
        const QString completed = DateToStr(value(QStringLiteral("select CompleteDate from CHostObject where IID=%s"), host).toDateTime());

        TFmHostInCard form(book.get());
        ASSERT_EQ(form.SetEditElement(row->Identity()), S_OK);
        QStringList shown;
        // The script has to be set up before EditModal, which does not return until the dialog is
        // closed. It notes the shown values first and only then types, so shown reflects the
        // dialog as it was loaded.
        DialogScriptOf<TFmHostInCard> script({[&](TFmHostInCard* f) {
            shown << f->EEngine_model->currentText() << f->EEngine_serial_number->text() << f->EDisposition->text()
                  << f->EHostGuaranteSn->text() << f->EcompleteDate->date().toString(Qt::ISODate);
            f->ELinkMan_Name->setFocus();
            // Selects the old contact so that the typed name replaces it instead of being added to
            // it.
            f->ELinkMan_Name->selectAll();
            TypeKeys(f->ELinkMan_Name, QStringLiteral("孙七"));
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
        }});
        // The dialog reports 2 when it was left with OK; any other result ends the test before
        // anything is saved.
        ASSERT_EQ(form.EditModal(), 2);
        EXPECT_EQ(shown, (QStringList{QStringLiteral("6BT"), engineNo, QStringLiteral("加长臂"), QStringLiteral("HG-1"),
                                      completed}));
        // Two steps are needed: the form first hands its values to the row element, and only the
        // row's Save writes them to the database.
        ASSERT_EQ(form.SaveToElement(row->Identity()), S_OK);
        ASSERT_EQ(row->SqlOp()->Save(true), S_OK);

        EXPECT_EQ(readCard(saved->GetID())->GetCustLinkManName(), QStringLiteral("孙七"));
        EXPECT_EQ(hostText(host, "Engine_model_Name"), QStringLiteral("6BT"));
        EXPECT_EQ(hostText(host, "Engine_serial_number"), engineNo);
        EXPECT_EQ(hostText(host, "Disposition"), QStringLiteral("加长臂"));
        EXPECT_EQ(hostText(host, "HostGuaranteSn"), QStringLiteral("HG-1"));
        // The date is compared with the fixed original, so a dialog that fell back to an empty or
        // current date would be caught here.
        EXPECT_EQ(DateToStr(value(QStringLiteral("select CompleteDate from CHostObject where IID=%s"), host).toDateTime()),
                  QStringLiteral("2025-04-20"));
    }
}

TEST_P(HostInCards, StatusesAndCommands)
{
    struct Case { int status; uint8_t mask; };
    THostInCardElement* card = savedCard(QStringLiteral("M-1"));
    // The status is passed as an argument, so one posted card can answer for all six. The masks
    // are compared whole: 0x45 is 0x40+0x04+0x01 for a draft and 0x0B is 0x08+0x02+0x01 for a
    // posted card, while -5 and -3 permit nothing.
    for (const Case& c : {Case{-1, 0x45}, Case{0, 0x0B}, Case{1, 0x10}, Case{-2, 0x40}, Case{-5, 0}, Case{-3, 0}}) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(card->GetStatusOperations(c.status), c.mask);
    }

    // posted -> rechecked -> posted; a second undo changes no row.
    const TGUID id = card->GetID();
    const TGUID host = card->GetHostIID();
    ComPtr<TAdvHostInCardElement> c = readCard(id);
    ASSERT_EQ(c->SqlOp()->Recheck(true), S_OK);
    EXPECT_EQ(value(QStringLiteral("select Status from V_HostInCard where IID=%s"), id).toInt(), 1);
    // A rechecked card cannot be voided; the recheck has to be undone first.
    EXPECT_NE(c->SqlOp()->Invalidate(true), S_OK);
    // Read while the stored status is still 1, so this element believes it can undo the recheck.
    // By the time it tries, c has already set the row back to 0, and the attempt must report
    // failure.
    ComPtr<TAdvHostInCardElement> other = readCard(id);
    ASSERT_EQ(c->SqlOp()->UnCheck(true), S_OK);
    EXPECT_NE(other->SqlOp()->UnCheck(true), S_OK);
    EXPECT_EQ(value(QStringLiteral("select Status from V_HostInCard where IID=%s"), id).toInt(), 0);

    // Voiding a posted card: -5, and its host is gone for every voucher.
    c = readCard(id);
    // Voiding changes the card to -5 and deletes the host row in the same operation; the card row
    // itself stays and can still be read.
    ASSERT_EQ(c->SqlOp()->Invalidate(true), S_OK);
    EXPECT_EQ(value(QStringLiteral("select Status from V_HostInCard where IID=%s"), id).toInt(), -5);
    EXPECT_EQ(count(QStringLiteral("CHostObject")), 0);
    EXPECT_FALSE(book->GetHost(host));
    EXPECT_NE(readCard(id)->SqlOp()->Delete(true), S_OK);

    // A draft is deleted.
    THostInCardElement* draft = savedCard(QStringLiteral("M-2"));
    // savedCard leaves a card posted with status 0, so the draft status is set directly in the
    // table.
    setStatus(QStringLiteral("V_HostInCard"), draft->GetID(), -1);
    ASSERT_EQ(readCard(draft->GetID())->SqlOp()->Delete(true), S_OK);
    EXPECT_EQ(count(QStringLiteral("V_HostInCard"), QStringLiteral("SN='%1'").arg(draft->GetSN())), 0);
}

TEST_P(HostInCards, ALiveSettlementKeepsTheCardFromBeingVoided)
{
    THostInCardElement* card = savedCard(QStringLiteral("M-1"));
    // The same host element is asked in every round below, so its answer has to follow the table
    // and must not be remembered from an earlier call.
    ComPtr<IHostElement> host = query<IHostElement>(book->GetHost(card->GetHostIID()));
    ASSERT_TRUE(host);
    // While the book keeps no settlements the host has none.
    EXPECT_FALSE(host->HasSrvAgreement());
    struct Case { int status; bool live; };
    // Only 0 and 1 count as live. The order matters: the last round leaves a settlement of status
    // 1 behind, and the refused void after the loop depends on it.
    for (const Case& c : {Case{-1, false}, Case{-5, false}, Case{-3, false}, Case{0, true}, Case{1, true}}) {
        SCOPED_TRACE(c.status);
        // Clears the previous round's row so that exactly one settlement decides the answer.
        ASSERT_EQ(conn->Execute(QStringLiteral("delete from V_SRVAgreement")), S_OK);
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into V_SRVAgreement(IID,Host_IID,Status) values (%s,%s,%s)"),
                                       {conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(card->GetHostIID()),
                                        QString::number(c.status)})),
                  S_OK);
        EXPECT_EQ(host->HasSrvAgreement(), c.live);
        QString reason;
        EXPECT_EQ(readCard(card->GetID())->CanInvalidate(reason), !c.live);
    }
    EXPECT_NE(readCard(card->GetID())->SqlOp()->Invalidate(true), S_OK);
    EXPECT_EQ(count(QStringLiteral("CHostObject")), 1);
}

TEST_P(HostInCards, TheCurrentCardIsTheLatestLiveOne)
{
    // All three cards name M-1 and therefore share one host. The draft has the latest date, so
    // picking by date alone would wrongly return it.
    THostInCardElement* older = savedCard(QStringLiteral("M-1"), QStringLiteral("E-1"), EncodeDate(2024, 1, 1));
    THostInCardElement* newer = savedCard(QStringLiteral("M-1"), QStringLiteral("E-1"), EncodeDate(2025, 1, 1));
    THostInCardElement* draft = savedCard(QStringLiteral("M-1"), QStringLiteral("E-1"), EncodeDate(2026, 1, 1));
    setStatus(QStringLiteral("V_HostInCard"), draft->GetID(), -1);
    ComPtr<IHostElement> host = query<IHostElement>(book->GetHost(older->GetHostIID()));
    ASSERT_TRUE(host);
    // Asks the host again at each call, so status changes between the checks are seen; without a
    // current card it gives an empty string.
    auto current = [&] {
        ComPtr<IVoucherElement> c = query<IVoucherElement>(host->GetCurrentInCard());
        return c ? c->GetSN() : QString();
    };
    EXPECT_EQ(current(), newer->GetSN());
    setStatus(QStringLiteral("V_HostInCard"), newer->GetID(), 1);
    EXPECT_EQ(current(), newer->GetSN());
    // The status is set directly because a real void would delete the host that the next lines
    // still query. With the 2025 card out, the 2024 card becomes current.
    setStatus(QStringLiteral("V_HostInCard"), newer->GetID(), -5);
    EXPECT_EQ(current(), older->GetSN());
    ComPtr<IHostInCardElement> card = query<IHostInCardElement>(host->GetCurrentInCard());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->GetCustLinkManName(), QStringLiteral("王五"));
    ASSERT_TRUE(card->GetCust());
    EXPECT_EQ(card->GetCust()->GetID(), cust);
}

TEST_P(HostInCards, ListsByRecordDateAndSearchByHost)
{
    // Bought last year, recorded now: in this week's list.
    THostInCardElement* a = savedCard(QStringLiteral("M-1"), QStringLiteral("E-1"), EncodeDate(2019, 3, 3));
    THostInCardElement* b = savedCard(QStringLiteral("M-1"));
    THostInCardElement* c = savedCard(QStringLiteral("M-2"));
    setStatus(QStringLiteral("V_HostInCard"), b->GetID(), -1);

    // The kind's ID in text form serves as the path to its folder node.
    ComPtr<IInterface> nodeObj = book->ResolvePath(kHostInCardKindIID.toString());
    ComPtr<ICollection> node = query<ICollection>(nodeObj);
    ASSERT_TRUE(node);
    ComPtr<ISynchronizationAble> sync = query<ISynchronizationAble>(node);
    ASSERT_EQ(sync->Synchronize(0, nullptr), 0);
    QStringList captions;
    for (int i = 0; i < node->GetItems()->Count(); ++i) captions << query<IElement>(node->GetItems()->Get(i))->GetCaption();
    // The order is part of the check, since the code below picks folders by position: 0 is this
    // week and 3 is last year.
    EXPECT_EQ(captions, (QStringList{QStringLiteral("本周主机档案单"), QStringLiteral("本月主机档案单"),
                                     QStringLiteral("本年主机档案单"), QStringLiteral("去年主机档案单"),
                                     QStringLiteral("所有主机档案单")}));
    const QStringList week = snsOf(node->GetItems()->Get(0));
    EXPECT_TRUE(week.contains(a->GetSN()));
    EXPECT_TRUE(week.contains(c->GetSN()));
    EXPECT_FALSE(week.contains(b->GetSN()));  // drafts appear in no list
    EXPECT_TRUE(snsOf(node->GetItems()->Get(3)).isEmpty());

    // The task panel's search by host: every status, only that machine.
    ComPtr<IByHostSearchAble> byHost = query<IByHostSearchAble>(nodeObj);
    ASSERT_TRUE(byHost);
    EXPECT_EQ(byHost->GetCaption(), QStringLiteral("主机档案单"));
    ComPtr<IHostElement> host = query<IHostElement>(book->GetHost(a->GetHostIID()));
    ComPtr<IInterface> found = byHost->SearchByHost(host.get());
    QStringList sns = snsOf(found);
    // Both sides are sorted because the order of the search result is not under test, only which
    // cards it holds.
    sns.sort();
    QStringList expected{a->GetSN(), b->GetSN()};
    expected.sort();
    EXPECT_EQ(sns, expected);

    // Its rows: the contact as the company, no amount, the kind as the type,
    // and the list rows' customer and host columns.
    ComPtr<IPriorityListItem> row = query<IPriorityListItem>(query<ICollection>(found)->GetItems()->Get(0));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->GetColumnCount(), 14);
    EXPECT_EQ(row->GetColumnCaption(6), QStringLiteral("公司名称"));
    EXPECT_EQ(row->GetColumnValue(6).toString(), QStringLiteral("王五"));
    EXPECT_EQ(row->GetColumnValue(7).toString(), QString());
    EXPECT_EQ(row->GetColumnValue(9).toString(), QStringLiteral("主机档案单"));
    EXPECT_EQ(row->GetColumnValue(1).toString(), QStringLiteral("PC200"));
    ComPtr<TAdvHostInCardElement> listed = readCard(a->GetID());
    // A null value stands for the card's own number, which is known only once the card is saved.
    struct Col { int n; const char* caption; const char* value; };
    for (const Col& col : {Col{0, "单据编号", nullptr}, Col{1, "客户", "<大地> 工程"}, Col{4, "主机型号", "PC200"},
                           Col{5, "主机号", "M-1"}, Col{6, "保修单号", "HG-1"}, Col{8, "发动机号", "E-1"},
                           Col{9, "配置", "加长臂"}, Col{13, "备注", "新机 'A'"}}) {
        SCOPED_TRACE(col.n);
        EXPECT_EQ(listed->GetColumnCaption(col.n), QString::fromUtf8(col.caption));
        EXPECT_EQ(listed->GetColumnValue(col.n).toString(), col.value ? QString::fromUtf8(col.value) : a->GetSN());
    }
    EXPECT_EQ(listed->GetColumnOption(10), -1);
}

TEST_P(HostInCards, TheCustomersMachines)
{
    // Dated: M-2 on the 3rd, M-1 on the 1st and again on the 5th (a second
    // card of a machine lists it once, by its newest card), M-4 on the 4th.
    struct Card {
        const char* machine;
        int day;
    };
    for (const Card& card : {Card{"M-2", 3}, Card{"M-1", 1}, Card{"M-1", 5}, Card{"M-4", 4}}) {
        THostInCardElement* saved = savedCard(QString::fromLatin1(card.machine));
        ASSERT_TRUE(saved);
        // Sets the record date directly, because the lists and the order depend on it and
        // savedCard takes no part in choosing it here.
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("update V_HostInCard set VrDate=%s where IID=%s"),
                                       {conn->DateTimeToSQL(EncodeDate(2026, 11, card.day)),
                                        conn->GuidToSQL(saved->GetID())})),
                  S_OK);
    }
    // A machine whose only card is a draft must not appear among the customer's machines.
    THostInCardElement* gone = savedCard(QStringLiteral("M-3"));
    setStatus(QStringLiteral("V_HostInCard"), gone->GetID(), -1);
    ComPtr<IUniqueObject> c = query<IUniqueObject>(book->GetCust(cust));
    ComPtr<ISyntax> syntax = query<ISyntax>(c);
    ASSERT_TRUE(syntax);
    ComPtr<IInterface> list = syntax->Resolve(QStringLiteral("hostlist"));
    ASSERT_TRUE(list);
    EXPECT_EQ(query<IElement>(list)->GetCaption(), QStringLiteral("<大地> 工程 主机列表"));
    ASSERT_EQ(query<ISynchronizationAble>(list)->Synchronize(0, nullptr), 0);
    QStringList machines;
    ComPtr<IInterfaceList> rows = query<ICollection>(list)->GetItems();
    for (int i = 0; i < rows->Count(); ++i) machines << query<IHostElement>(rows->Get(i))->GetHostSerialNo();
    // Newest card first: M-1 counts with the 5th and not the 1st, M-4 follows with the 4th and M-2
    // with the 3rd.
    EXPECT_EQ(machines, (QStringList{QStringLiteral("M-1"), QStringLiteral("M-4"), QStringLiteral("M-2")}));
    EXPECT_EQ(query<IPriorityListItem>(rows->Get(0))->GetColumnValue(0).toString(), QStringLiteral("PC200"));
}

TEST_P(HostInCards, PageEscapesEveryValue)
{
    // The number contains angle brackets, so the page is correct only if it shows them as
    // entities; the customer's name tests the same for data taken from another record.
    THostInCardElement* card = savedCard(QStringLiteral("M<1>"));
    ComPtr<TAdvHostInCardElement> c = readCard(card->GetID());
    const QString page = c->GetPageData().toString();
    EXPECT_TRUE(page.contains(QStringLiteral("M&lt;1&gt;"))) << qPrintable(page);
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;大地&gt; 工程")));
    EXPECT_FALSE(page.contains(QStringLiteral("<大地>")));
    EXPECT_TRUE(page.contains(QStringLiteral("2025-04-20")));
}

// The TEST_P bodies above run only for the parameters instantiated here.
ZELVO_ON_BOTH_ENGINES(HostInCards);

}  // namespace

}  // namespace HostInCardTestFile
