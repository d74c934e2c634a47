#pragma once

// The database layer's account book: the session of the application core
// with the stored values of DbValue and the vouchers' log items on its data
// connection. The product derives its account book from it.

#include "app/AccountBook.h"

class TAdoAccountBookElement : public TSqlAccountBookElement {
public:
    // Each call makes a new stored-value object on the book's connection.
    // By name: the first row with the name, read; missing and `create`: a
    // new row with the name (its values empty); null when missing, or when
    // the new row could not be written.
    ComPtr<IVarField> GetVarFieldByName(const QString& name, bool create) override;
    // The row with the IID, read; null when missing.
    ComPtr<IVarField> GetVarFieldByIID(const TGUID& id) override;
    // The row with the IID when there is one; missing and `create`: a new
    // row with that IID and the name, so that GetVarFieldByIID finds what
    // this call created. A null IID goes by the name alone.
    ComPtr<IVarField> GetVarField(const TGUID& id, const QString& name, bool create) override;
    // The voucher's log item of the kind (data/LogItems.h); null when it has
    // none or the kind is unknown.
    ComPtr<IInterface> GetElement(const TGUID& id, const TGUID& kind) override;
};
