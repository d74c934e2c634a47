#pragma once

// The session layers of an account book made concrete without a database:
// nobody can log in, nothing is stored. Tests derive from it and override
// what they look at.

#include "app/AccountBook.h"

class TBareBook : public TSqlAccountBookElement {
public:
    ZELVO_CLASS(TBareBook)
    int CheckUser(const QString&, const QString&, ComPtr<IAccountElement>& user) override
    {
        user = nullptr;
        return 1;
    }
    ComPtr<IElement> LoadMyCompany() override { return nullptr; }
    ComPtr<IVarField> GetVarFieldByName(const QString&, bool) override { return nullptr; }
    ComPtr<IVarField> GetVarFieldByIID(const TGUID&) override { return nullptr; }
    ComPtr<IVarField> GetVarField(const TGUID&, const QString&, bool) override { return nullptr; }
    ComPtr<IInterface> GetElement(const TGUID&, const TGUID&) override { return nullptr; }
    TLookupTable1& Table1() { return m_lookupTable1; }
    TLookupTable2& Table2() { return m_lookupTable2; }
};
