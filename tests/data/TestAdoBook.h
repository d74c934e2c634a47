#pragma once

// The database layer's account book and program object made concrete for
// tests: nobody logs in (the product checks users), the rest is the layers'
// own behaviour.

#include "app/AccountBookInfo.h"
#include "data/AdoAccountBook.h"
#include "data/AdoProgram.h"

class TTestAdoBook : public TAdoAccountBookElement {
public:
    ZELVO_CLASS(TTestAdoBook)
    int CheckUser(const QString&, const QString&, ComPtr<IAccountElement>& user) override
    {
        user = nullptr;
        return 1;
    }
    ComPtr<IElement> LoadMyCompany() override { return nullptr; }
    ComPtr<IAccountBookInfoElement> CreateAccountBookInfo() override
    {
        return ComPtr<IAccountBookInfoElement>(new TDbValueAccountBookInfo(m_dataConn.get()));
    }
    int GetDataConnKind() override { return dialect < 0 ? TAdoAccountBookElement::GetDataConnKind() : dialect; }
    void SetBusinessDate(TDateTime date) { m_businessDate = date; }

    int dialect = -1;  // the connection's own unless set
};

class TTestAdoProgram : public TAdoProgram {
public:
    ZELVO_CLASS(TTestAdoProgram)
    ComPtr<ISqlAccountBookElement> OpenAccountBook(IAccountBookInfoElement*, const QString&, const QString&) override
    {
        return nullptr;
    }
    void LoadProgConst(TProgConst& c) override
    {
        c.ProgramIID = TGUID::literal("{0C4B7E2A-51D3-4A8F-9E60-3B2D1F7A8C95}");
        c.ProductName = QStringLiteral("测试产品");
        c.VersionText = QStringLiteral("12.35");
        c.RegistryRoot = QStringLiteral("SOFTWARE\\TestMaker\\AdoTest\\1");
        c.AccountBookTypeIID = TGUID::literal("{DB2A76CE-F88E-480F-985E-311E20218163}");
    }
};
