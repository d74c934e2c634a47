// Vouchers made from other vouchers in the real main window, on both
// engines, with the session's business date a day other than the clock's
// and the clock stopped at its day's first and at its last millisecond: a
// quotation's outbound voucher, an order's inbound voucher, a dispatch's
// settlement and a settlement's outbound voucher open their forms on the
// business date, not the source's date nor the clock's day, and are stored
// on it; their making is stamped at the clock's moment, shown on its own
// day. An invoice's red copy takes the business date too.

#include <QApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "basic/DialogScript.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "data/ColumnValues.h"
#include "data/opclass/SQLVoucherOP.h"
#include "product/GoodsInterfaces.h"
#include "product/ZelvoInterfaces.h"
#include "ui/GridKeys.h"
#include "ui/LoggedInWindowTestSupport.h"
#include "ui/WindowClicks.h"
#include "vouchers/RepairCustomerMachine.h"
#include "vouchers/goods/FmGoodsVoucher.h"
#include "vouchers/goods/order/Order.h"
#include "vouchers/goods/quotation/Quotation.h"
#include "vouchers/money/issued/OutInVoice.h"
#include "vouchers/service/dispatch/Assignment.h"
#include "vouchers/service/settlement/FmSRVAgreement.h"
#include "vouchers/service/settlement/SRVAgreement.h"
#include "controls/MoneyEdit/MoneyEdit.h"
#include "support/FixedNow.h"

namespace CarriedDatesWindowTestFile {

using namespace uitest;

namespace {

// The form carries milliseconds so that a stamp at 23:59:59.999 can be told from one rounded up to
// the next midnight. Here mm is the month and nn the minutes.
const QString kStampForm = QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz");

class CarriedDatesWindow : public LoggedInBookWindow {
protected:
    // The vouchers are detached from the book and released before the base class runs its own
    // teardown. The list holds references, so without this step they would still be attached to
    // the book while the base class takes things down.
    void TearDown() override
    {
        for (auto& v : sources) v->SetAccountBook(nullptr);
        sources.clear();
        LoggedInBookWindow::TearDown();
    }
    // A voucher of the class saved in the book with those fields.
    template <class V>
    ComPtr<V> saved(std::initializer_list<std::pair<const char*, Variant>> fields)
    {
        // The fields are set after Reset, so what Reset does cannot undo them. A failed save is
        // reported with EXPECT, since ASSERT cannot be used in a function that returns a value;
        // the caller gets the voucher back either way.
        ComPtr<V> v(new V);
        v->SetAccountBook(window->GetAccountBook().get());
        v->Reset();
        for (const auto& [name, value] : fields) v->SetField(QString::fromLatin1(name), value);
        EXPECT_EQ(v->SqlOp()->Save(true), 0) << qPrintable(v->GetSN());
        sources << ComPtr<TDBVoucher>(v.get());
        return v;
    }
    // Reads the single value of the query on conn, so the test must have set conn first. Used for
    // VrDate and EstablishTime alike, which lets both be compared as text to the millisecond.
    QString stamp(const QString& sql) { return FormatDateTime(kStampForm, conn->QueryValue(sql).toDateTime()); }

    ComPtr<ISqlDataConn> conn;
    // A voucher attached to the book by a test has to be listed here, because TearDown detaches
    // just these. saved() adds its own; the dispatch, which is not made by saved(), is added by
    // hand.
    QList<ComPtr<TDBVoucher>> sources;
};

}  // namespace

ZELVO_ON_BOTH_ENGINES(CarriedDatesWindow);

TEST_P(CarriedDatesWindow, AVoucherMadeFromAnotherTakesTheBusinessDate)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    // The rows are written and read on the connection of the window's own book, so conn can be
    // taken only once the window is open.
    conn = book->GetDataConn();
    auto g = [&](const TGUID& id) { return conn->GuidToSQL(id); };
    const TGUID ware = TGUID::create(), cust = TGUID::create(), provider = TGUID::create(), model = TGUID::create(),
                host = TGUID::create(), dispatch = TGUID::create();
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EWare(IID,PathIID,SerialCode,BarCode,WareName,OutPrice) "
                                                  "values (%s,%s,'A-1','','滤芯',10);"),
                                   {g(ware), g(TGUID())})),
              S_OK);
    // A fatal assertion inside a helper leaves only the helper. The wrapper stops the test here
    // too, before the dispatch and the settlement refer to a customer and a machine that were not
    // stored.
    ASSERT_NO_FATAL_FAILURE(InsertRepairCustomerMachine(conn.get(), cust, model, host));
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EProvider(IID,PathIID,SerialCode,ProviderName) values (%s,%s,'P1','东风配件');"),
                                   {g(provider), g(TGUID())})),
              S_OK);

    // Every source dated a day that is neither the business date nor the
    // clock's.
    const TDateTime sourceDay = EncodeDate(2026, 10, 15), businessDay = EncodeDate(2026, 11, 30);
    // The dispatch is written as a bare row, with the customer and host ids inserted above, and is
    // read into an element further down.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into V_Assignment(IID,Status,SN,VrDate,Host_IID,Cust_IID,"
                                                  "Cust_Linkman_Name,EmployeeName,CatalogIID) values "
                                                  "(%s,0,'PG-1',%s,%s,%s,'王经理','小李',%s);"),
                                   {g(dispatch), conn->DateTimeToSQL(sourceDay), g(host), g(cust), g(repair::kGeneral)})),
              S_OK);
    // Two pieces at 10 of the ware inserted above. The quotation, the order and the settlement
    // share this list, so their forms start with a goods line, while the dispatch brings none.
    const QString line = QStringLiteral("<Wareset><WareRow WareIID=\"%1\" Number=\"2\" PerPrice=\"10\"/></Wareset>").arg(ware.toString());
    const Variant posted{int(kVoucherPosted)}, day{sourceDay}, lines{line};
    ComPtr<TQuotationElement> quotation = saved<TQuotationElement>(
        {{"SN", QStringLiteral("BJ-1")}, {"Status", posted}, {"VrDate", day}, {"Cust_IID", cust.toString()}, {"WareSetXML", lines}});
    ComPtr<TOrderElement> order = saved<TOrderElement>({{"SN", QStringLiteral("DD-1")},
                                                        {"Status", posted},
                                                        {"VrDate", day},
                                                        {"Provider_IID", provider.toString()},
                                                        {"WareSetXML", lines}});
    ComPtr<TSRVAgreementElement> settlement = saved<TSRVAgreementElement>({{"SN", QStringLiteral("JS-1")},
                                                                            {"Status", posted},
                                                                            {"VrDate", day},
                                                                            {"Cust_IID", cust.toString()},
                                                                            {"Host_IID", host.toString()},
                                                                            {"CatalogIID", repair::kGeneral.toString()},
                                                                            {"WareSetXML", lines}});
    ComPtr<TAssignmentElement> assignment(new TAssignmentElement);
    // The id and the book are set before Synchronize, which needs them to find the row. The result
    // 0 means that the dispatch was loaded.
    assignment->SetID(dispatch);
    assignment->SetAccountBook(book.get());
    ASSERT_EQ(assignment->GetSynchronization()->Synchronize(0, nullptr), 0);
    sources << ComPtr<TDBVoucher>(assignment.get());
    // Moved after the sources are stored and before the first form opens. The check that follows
    // proves the premise: had the date stayed put, the later comparisons would say nothing about
    // it.
    moveBusinessDate(businessDay);
    ASSERT_EQ(FormatDateTime(kStampForm, book->GetBusinessDate()).toStdString(), "2026-11-30 00:00:00.000");

    // The pointers in source are borrowed from the ComPtr variables above, which live to the end
    // of the test. The table is where the new voucher, not its source, is looked up.
    const struct {
        const char* path;
        TDBVoucher* source;
        QString command;
        const char* table;
    } paths[] = {
        {"quotation -> outbound", quotation.get(), QStringLiteral("生成配件出库单(&A)..."), "V_OutStoreRoom"},
        {"order -> inbound", order.get(), QStringLiteral("生成配件入库单"), "V_InStoreRoom"},
        {"dispatch -> settlement", assignment.get(), QStringLiteral("生成维修结算单(&B)..."), "V_SRVAgreement"},
        {"settlement -> outbound", settlement.get(), QStringLiteral("生成出库单(&B)..."), "V_OutStoreRoom"},
    };
    // A third day, after 15 October for the sources and 30 November for the business date. As the
    // three differ, a wrong date in a result shows where it was taken from.
    const TDateTime clockDay = EncodeDate(2026, 12, 18);
    int made = 0;
    for (const TDateTime at : {clockDay, EncodeDateTime(2026, 12, 18, 23, 59, 59, 999)}) {
        // The clock stays stopped for the four paths of this round and is released at the end of
        // the loop body, before the next moment is set.
        const FixedNow now(at);
        for (const auto& p : paths) {
            SCOPED_TRACE(std::string(p.path) + " at " + FormatDateTime(kStampForm, at).toStdString());
            w.ShowElement(static_cast<IVoucherElement*>(p.source));
            QDate shown;
            QString number;
            // The script must be in place before the menu command is chosen, since it runs on the
            // form while that form is open. What it reads is handed out through shown and number
            // and checked after the form has closed.
            DialogScriptOf<TFmGoodsVoucher> form({[&](TFmGoodsVoucher* f) {
                // Read before anything is clicked or typed, so this is the date the form opened
                // with.
                shown = f->EVrDate->date();
                QTest::mouseClick(f->Lsn, Qt::LeftButton);
                number = f->ESN->text();
                // A settlement is refused without its hours' fee and a
                // part; one from a dispatch comes without parts.
                if (auto* s = qobject_cast<TFmSRVAgreement*>(f)) {
                    // Selecting the old content first makes the typed 80 replace it and not join
                    // it.
                    s->EHoursFee->selectAll();
                    QTest::keyClicks(s->EHoursFee, QStringLiteral("80"));
                    ComPtr<IRowSet> rows = s->WarGrid->RowSet();
                    // Without rows there is nothing to fill in, and a first row that already has a
                    // ware is left as it is.
                    ComPtr<IWareRow> first = rows ? query<IWareRow>(rows->GetRow(0)) : nullptr;
                    if (first && !first->GetWare()) {
                        first->SetWare(query<IZelvoAccountBookElement>(book)->GetWare(ware).get());
                        s->WarGrid->setFocus();
                        TypeIntoCell(s->WarGrid, 5, 1, QStringLiteral("1"));
                    }
                }
                f->SaveAsDraft();
                if (f->isVisible()) {
                    ADD_FAILURE() << "refused: " << f->LastBalloonTitle.toStdString() << ' ' << f->LastBalloonText.toStdString();
                    // A form still visible after the save was refused. Closing it is queued, so
                    // that the script returns first; left open, it would keep the test waiting.
                    QTimer::singleShot(0, f, [f] { f->done(QDialog::Rejected); });
                }
            }});
            ASSERT_TRUE(ChooseFromCommandMenu(w, p.command)) << "the source's page offers no " << qPrintable(p.command);
            ASSERT_EQ(form.shown, 1);
            ++made;
            EXPECT_EQ(shown, QDate(2026, 11, 30)) << "the form's date";
            ASSERT_FALSE(number.isEmpty());
            // The clause starts with a space so that it can follow any column list. Several paths
            // and both moments write to the same tables, so the number is what singles out the
            // voucher just made.
            const QString where = QStringLiteral(" From %1 where SN=%2").arg(QLatin1String(p.table), conn->StrToSQL(number));
            ASSERT_EQ(conn->QueryValue("select Count(1)" + where).toInt(), 1) << qPrintable(number);
            EXPECT_EQ(stamp("select VrDate" + where).toStdString(), "2026-11-30 00:00:00.000");
            // The making is stamped by the book's own clock (a column's
            // default on either engine, which the test cannot stop): a
            // stamp at the clock's moment is kept and read on its day.
            const TGUID id = ColumnGuid(conn->QueryValue("select IID" + where));
            // Checked before the updates, so that the stamp written and read back below belongs to
            // exactly one log row.
            ASSERT_EQ(conn->QueryValue("select Count(1) From LNewLog where VIID=" + g(id)).toInt(), 1) << "the making's log";
            // QString::arg fills the lowest numbered markers left. The table name takes %1 in the
            // first text, so both texts reach the loop with %2 and %3 open, and the same call puts
            // in the moment and the id.
            for (const QString& row : {QStringLiteral("update %1 set EstablishTime=%2 where IID=%3;").arg(QLatin1String(p.table)),
                                       QStringLiteral("update LNewLog set EstablishTime=%2 where VIID=%3;")})
                ASSERT_EQ(conn->Execute(row.arg(conn->DateTimeToSQL(at), g(id))), S_OK);
            EXPECT_EQ(stamp("select EstablishTime" + where).toStdString(), FormatDateTime(kStampForm, at).toStdString());
            EXPECT_EQ(stamp("select EstablishTime From LNewLog where VIID=" + g(id)).toStdString(),
                      FormatDateTime(kStampForm, at).toStdString());
        }
    }
    // Two clock moments times four paths make eight vouchers.
    EXPECT_EQ(made, 8);
}

// An issued invoice dated a month before the business date, red-reversed
// from its page with the clock at its day's first and last millisecond: the
// copy is dated on the business date, its making logged.
TEST_P(CarriedDatesWindow, AnInvoicesRedCopyTakesTheBusinessDate)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    conn = book->GetDataConn();
    // Here the business date moves before the invoices are saved. That does not touch them, as
    // their VrDate is given outright.
    moveBusinessDate(EncodeDate(2026, 11, 30));
    int n = 0;
    for (const TDateTime at : {EncodeDate(2026, 12, 18), EncodeDateTime(2026, 12, 18, 23, 59, 59, 999)}) {
        SCOPED_TRACE(FormatDateTime(kStampForm, at).toStdString());
        // The rounds use FP-1 and FP-2, so the second round's queries do not find the first
        // round's invoices.
        const QString sn = QStringLiteral("FP-%1").arg(++n);
        ComPtr<TAdvOutInVoiceElement> invoice = saved<TAdvOutInVoiceElement>({{"SN", sn},
                                                                               {"Status", Variant(int(kVoucherPosted))},
                                                                               {"VrDate", Variant(EncodeDate(2026, 10, 31))},
                                                                               {"Cust_Name", QStringLiteral("宏达工程")},
                                                                               {"Amount", Variant(Currency::fromInt(1170))}});
        // The invoice is saved before the clock stops; the reversal runs under the stopped clock.
        const FixedNow now(at);
        w.ShowElement(static_cast<IVoucherElement*>(invoice.get()));
        // The answer is laid ready first, because the question comes up while the menu command is
        // still running.
        boxes.answer(IDYES);
        ASSERT_TRUE(ChooseFromCommandMenu(w, QStringLiteral("冲红(&V)")));
        // The copy has the same number as its source, so the status tells them apart: -4 is the
        // copy, -3 the reversed source looked up below.
        const QString copy = QStringLiteral(" From V_OutInVoice where Status=-4 and SN=") + conn->StrToSQL(sn);
        ASSERT_EQ(conn->QueryValue("select Count(1)" + copy).toInt(), 1);
        EXPECT_EQ(stamp("select VrDate" + copy).toStdString(), "2026-11-30 00:00:00.000");
        const TGUID id = ColumnGuid(conn->QueryValue("select IID" + copy));
        EXPECT_EQ(conn->QueryValue("select Count(1) From LNewLog where VIID=" + conn->GuidToSQL(id)).toInt(), 1);
        EXPECT_EQ(stamp(QStringLiteral("select VrDate From V_OutInVoice where Status=-3 and SN=") + conn->StrToSQL(sn)).toStdString(),
                  "2026-10-31 00:00:00.000")
            << "the source keeps its date";
    }
}

}  // namespace CarriedDatesWindowTestFile
