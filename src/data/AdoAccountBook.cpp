/*
 * Looks up stored values and log items on the book's data connection, wrapping each value row in a
 * fresh TVarFiled. The lookups by name and by IID do the searching; GetVarField combines them and
 * adds creation under a given IID.
 */
#include "data/AdoAccountBook.h"

#include "data/LogItems.h"
#include "data/VarField.h"

ComPtr<IVarField> TAdoAccountBookElement::GetVarFieldByName(const QString& name, bool create)
{
    if (!m_dataConn) return nullptr;
    ComPtr<TVarFiled> field(new TVarFiled(m_dataConn.get()));
    if (field->FindByName(name)) {
        field->ReadALL();
        return ComPtr<IVarField>(field.get());
    }
    if (create && field->CreateRow(name)) return ComPtr<IVarField>(field.get());
    return nullptr;
}

ComPtr<IVarField> TAdoAccountBookElement::GetVarFieldByIID(const TGUID& id)
{
    if (!m_dataConn) return nullptr;
    ComPtr<TVarFiled> field(new TVarFiled(m_dataConn.get()));
    field->SetIID(id);
    if (!field->FindByIID(id)) return nullptr;
    field->ReadALL();
    return ComPtr<IVarField>(field.get());
}

ComPtr<IVarField> TAdoAccountBookElement::GetVarField(const TGUID& id, const QString& name, bool create)
{
    if (id.isNull()) return GetVarFieldByName(name, create);
    // An existing row wins whatever its name is; the name matters when a row is created.
    if (ComPtr<IVarField> found = GetVarFieldByIID(id)) return found;
    // The lookup returns null for a missing row and for a missing connection alike, so the
    // connection is tested again before a row is created.
    if (!create || !m_dataConn) return nullptr;
    ComPtr<TVarFiled> field(new TVarFiled(m_dataConn.get()));
    if (!field->CreateRow(name, id)) return nullptr;
    return ComPtr<IVarField>(field.get());
}

ComPtr<IInterface> TAdoAccountBookElement::GetElement(const TGUID& id, const TGUID& kind)
{
    return ComPtr<IInterface>(ReadVoucherLog(m_dataConn.get(), id, kind).get());
}
