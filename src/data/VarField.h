#pragma once

// One row of the stored-value table DbValue on a data connection: the
// account book hands these out by name or by IID. The values are those read
// when the object was handed out; the Set operations write the row at once
// and leave them as they were, so a Get after a Set still gives the old
// value and a new object from the book gives the new one.

#include <QByteArray>

#include "interfaces/AppInterfaces.h"
#include "interfaces/DataInterfaces.h"

class TVarFiled : public Implements<TInterfacedObject, IVarField> {
public:
    explicit TVarFiled(ISqlDataConn* conn);
    ZELVO_CLASS(TVarFiled)

    // IVarField
    bool LoadBinValue() override;
    QString GetFdName() override { return m_fdName; }
    HRESULT SetIIDValue(const TGUID& value) override;
    TGUID GetIIDValue() override { return m_iidValue; }
    QString GetStrValue() override { return m_strValue; }
    HRESULT SetStrValue(const QString& value) override;
    QString GetXmlValue() override { return m_xmlValue; }
    HRESULT SetXmlValue(const QString& value) override;
    QByteArray GetBinValue() override { return m_binValue; }
    HRESULT SetBinValue(const QByteArray& value) override;

    // Look-ups: true, with IID set, when the row exists. A failed query
    // finds nothing.
    bool FindByName(const QString& name);
    bool FindByIID(const TGUID& id);
    // Writes a new row with the name (and a new IID, or `id` when given);
    // true when a row was written.
    bool CreateRow(const QString& name, const TGUID& id = TGUID());
    // Reads IIDValue, StrValue and XmlValue of the row; a Null column keeps
    // its member. An error while reading reaches the caller.
    void ReadALL();

    TGUID GetIID() const { return m_iid; }
    void SetIID(const TGUID& id) { m_iid = id; }

private:
    // 0 when the update changed the row, 1 when no row has the IID,
    // E_FAIL when the statement failed.
    HRESULT update(const char* templ, const QString& literal);
    QString binaryLiteral(const QByteArray& bytes) const;

    TGUID m_iid;
    QString m_fdName;
    TGUID m_iidValue;
    QString m_strValue;
    QString m_xmlValue;
    QByteArray m_binValue;
    ComPtr<ISqlDataConn> m_conn;
};

// A byte value read from the database (an array of byte values) as bytes.
QByteArray VariantToBytes(const Variant& value);
