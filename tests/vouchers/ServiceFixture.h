/*
 * Sets up a book holding one host model and one customer, both inserted with plain SQL, and drives
 * vouchers through their own SetField and Save calls on top of it. What was saved is read back
 * either through a fresh object loaded by ID or with a direct query. Vouchers made by the helpers
 * go into one shared list, which keeps the returned raw pointers valid until TearDown detaches
 * them from the book. SetUp has to succeed before a helper is called, because they use its
 * connection, book, model and customer.
 */
#pragma once

// A product book with host models, customers and the service voucher kinds
// registered, and helpers that save intake cards and dispatches the way
// their entry forms leave them.

#include "ZelvoKinds.h"
#include "interfaces/KindCatalogue.h"
#include "basic/host/HostElement.h"
#include "data/opclass/SQLVoucherOP.h"
#include "product/ProductBookFixture.h"
#include "vouchers/service/dispatch/Assignment.h"
#include "vouchers/service/incard/HostInCard.h"

class ServiceBook : public ProductBook {
protected:
    void SetUp() override
    {
        // The kinds go in before the base set-up, so whatever that builds can already find them.
        RegisterZelvoKinds();
        ProductBook::SetUp();
        // A skip or fatal failure in the base only returns from the base's own SetUp; without this
        // test the inserts would run on a book that may not be there.
        if (IsSkipped() || HasFatalFailure()) return;
        model = TGUID::create();
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EModel(IID,PathIID,ModelName,ProductName,EngineModelList) "
                                                      "values (%s,%s,'PC200','挖掘机','6BT')"),
                                       {conn->GuidToSQL(model), conn->GuidToSQL(KindID(TKind::Models))})),
                  S_OK);
        cust = TGUID::create();
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECust(IID,SerialCode,CustName,Phone) values "
                                                      "(%s,'C01','<大地> 工程','0571-1')"),
                                       {conn->GuidToSQL(cust)})),
                  S_OK);
    }
    void TearDown() override
    {
        // Vouchers let go of the book before the base tears it down. After a skipped set-up the
        // list is empty and this does nothing.
        for (auto& v : made) v->SetAccountBook(nullptr);
        made.clear();
        ProductBook::TearDown();
    }
    template <class T>
    T* keep(ComPtr<T> v)
    {
        // This second reference keeps the object alive after the caller's local ComPtr ends, so
        // the raw pointer can be returned.
        made << ComPtr<TDBVoucher>(v.get());
        return v.get();
    }
    // A card as the entry form leaves it, saved.
    THostInCardElement* savedCard(const QString& machine, const QString& engineNo = QStringLiteral("E-1"),
                                  TDateTime bought = EncodeDate(2025, 5, 1))
    {
        ComPtr<THostInCardElement> c(new TAdvHostInCardElement);
        c->SetAccountBook(book.get());
        // Reset runs before the fields are set, so the values below are the ones saved.
        c->Reset();
        QString sn;
        EXPECT_EQ(c->NewSN(sn), S_OK);
        c->SetField(QStringLiteral("SN"), sn);
        c->SetField(QStringLiteral("VrDate"), Variant(bought));
        // The single quotes would end an SQL string early if the save did not escape them.
        c->SetField(QStringLiteral("Comments"), QStringLiteral("新机 'A'"));
        c->SetField(QStringLiteral("Cust_IID"), cust.toString());
        c->SetField(QStringLiteral("Cust_LinkMan_Name"), QStringLiteral("王五"));
        c->SetField(QStringLiteral("Cust_LinkMan_Phone"), QStringLiteral("139"));
        c->SetField(QStringLiteral("Host_model_IID"), model.toString());
        c->SetField(QStringLiteral("Host_serial_number"), machine);
        // Details is filled by position: engineNo goes second, and the date comes last.
        c->Details = {QStringLiteral("6BT"), engineNo, QStringLiteral("HG-1"), QStringLiteral("加长臂"),
                      EncodeDate(2025, 4, 20)};
        EXPECT_EQ(c->SqlOp()->Save(true), S_OK);
        return keep(c);
    }
    ComPtr<TAdvHostInCardElement> readCard(const TGUID& id)
    {
        // A new object loaded by ID shows what the database holds, not what the saving object
        // still has in memory.
        ComPtr<TAdvHostInCardElement> c(new TAdvHostInCardElement);
        c->SetID(id);
        c->SetAccountBook(book.get());
        EXPECT_EQ(c->GetSynchronization()->Synchronize(0, nullptr), 0);
        keep(c);
        return c;
    }
    TAssignmentElement* savedDispatch(const TGUID& host, const QString& sn)
    {
        ComPtr<TAssignmentElement> d(new TAdVAssignmentElement);
        d->SetAccountBook(book.get());
        d->Reset();
        d->SetField(QStringLiteral("SN"), sn);
        // The host is the caller's choice, but the customer is always the fixture's own, whichever
        // customer the host's card names.
        d->SetField(QStringLiteral("Host_IID"), host.toString());
        d->SetField(QStringLiteral("Cust_IID"), cust.toString());
        d->SetField(QStringLiteral("Cust_Linkman_Name"), QStringLiteral("王五"));
        d->SetField(QStringLiteral("Cust_Linkman_Phone"), QStringLiteral("139"));
        d->SetField(QStringLiteral("EmployeeName"), QStringLiteral("赵师傅"));
        d->SetField(QStringLiteral("UsedHours"), 1200);
        d->SetField(QStringLiteral("UseAddess"), QStringLiteral("工地 <3>"));
        d->SetField(QStringLiteral("FaultDescription"), QStringLiteral("液压泵漏油"));
        d->SetField(QStringLiteral("CatalogIID"), kRepairWarranty.toString());
        d->SetField(QStringLiteral("Vehicle"), QStringLiteral("浙A-1"));
        d->SetField(QStringLiteral("Mileage"), 35);
        EXPECT_EQ(d->SqlOp()->Save(true), S_OK);
        return keep(d);
    }
    ComPtr<TAdVAssignmentElement> readDispatch(const TGUID& id)
    {
        ComPtr<TAdVAssignmentElement> d(new TAdVAssignmentElement);
        d->SetID(id);
        d->SetAccountBook(book.get());
        EXPECT_EQ(d->GetSynchronization()->Synchronize(0, nullptr), 0);
        keep(d);
        return d;
    }
    // The SQL text needs one %s, which receives the quoted ID.
    Variant value(const QString& sql, const TGUID& id) { return conn->QueryValue(Format(sql, {conn->GuidToSQL(id)})); }
    int count(const QString& table, const QString& where = QStringLiteral("1=1"))
    {
        // Both arguments enter the SQL as they stand, so text values in the condition must arrive
        // already quoted.
        return conn->QueryValue(QStringLiteral("select Count(1) from %1 where %2").arg(table, where)).toInt();
    }
    void setStatus(const QString& table, const TGUID& id, int s)
    {
        // The row changes behind any loaded voucher's back; read it again to see the new status.
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("update %s set Status=%s where IID=%s"),
                                       {table, QString::number(s), conn->GuidToSQL(id)})),
                  S_OK);
    }

    TGUID model, cust;
    QList<ComPtr<TDBVoucher>> made;
};
