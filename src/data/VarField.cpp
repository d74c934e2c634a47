/*
 * Reads and writes one row of DbValue at a time, as SQL text run over the connection. The row is
 * chosen by m_iid, which a look-up, CreateRow or SetIID has to fill before any load or write,
 * since those statements all filter on it. ReadALL fetches the GUID and the two texts together,
 * while the binary value is fetched apart, by LoadBinValue.
 */
#include "data/VarField.h"

#include "core/Format.h"
#include "db/Connection.h"

TVarFiled::TVarFiled(ISqlDataConn* conn) : m_conn(conn) {}

QByteArray VariantToBytes(const Variant& value)
{
    // Anything but an array gives an empty result. The mask keeps the low eight bits of each item,
    // so 255 and -1 both become the byte 0xFF.
    QByteArray bytes;
    if (!value.isArray()) return bytes;
    const QList<Variant> items = value.toArray();
    bytes.reserve(items.size());
    for (const Variant& b : items) bytes.append(char(b.toInt() & 0xFF));
    return bytes;
}

QString TVarFiled::binaryLiteral(const QByteArray& bytes) const
{
    // SQL Server writes 0x01AB; each engine has its own form of the same
    // bytes, which its connection object knows.
    std::shared_ptr<plat::db::Connection> ado = m_conn->GetConnection();
    // With no connection object to ask, the SQLite form is used.
    return (ado ? ado->literals() : plat::db::sqliteLiterals()).binary(bytes);
}

bool TVarFiled::LoadBinValue()
{
    const Variant v = m_conn->QueryValue(
        Format(QStringLiteral("select BinValue From DbValue where IID=%0:s;"), {m_conn->GuidToSQL(m_iid)}));
    // Returning here leaves m_binValue as it was, so bytes from an earlier load stay.
    if (v.isNull() || v.isEmpty()) return false;
    m_binValue = VariantToBytes(v);
    return true;
}

HRESULT TVarFiled::update(const char* templ, const QString& literal)
{
    int rows = 0;
    // The literal goes into the statement as it stands, so callers pass it already in SQL form.
    // Placeholders go by number: %0 is the IID and %1 the value, though %1 comes first in the
    // templates.
    const QString sql = Format(QString::fromLatin1(templ), {m_conn->GuidToSQL(m_iid), literal});
    if (m_conn->Execute(sql, rows) != S_OK) return E_FAIL;
    // A row deleted meanwhile takes no value: that is no success.
    return rows > 0 ? S_OK : S_FALSE;
}

HRESULT TVarFiled::SetIIDValue(const TGUID& value)
{
    return update("update DbValue set IIDValue=%1:s where IID=%0:s;", m_conn->GuidToSQL(value));
}

HRESULT TVarFiled::SetStrValue(const QString& value)
{
    return update("update DbValue set StrValue=%1:s where IID=%0:s;", m_conn->StrToSQL(value));
}

HRESULT TVarFiled::SetXmlValue(const QString& value)
{
    return update("update DbValue set XmlValue=%1:s where IID=%0:s;", m_conn->StrToSQL(value));
}

HRESULT TVarFiled::SetBinValue(const QByteArray& value)
{
    return update("update DbValue set BinValue=%1:s where IID=%0:s;", binaryLiteral(value));
}

bool TVarFiled::FindByName(const QString& name)
{
    // Without an order by, which of several rows sharing a name is taken is up to the engine.
    const Variant v = m_conn->QueryValue(
        Format(QStringLiteral("select top 1 IID From DbValue where FdName=%0:s;"), {m_conn->StrToSQL(name)}));
    if (v.isNull() || v.isEmpty()) return false;
    m_iid = StringToGUID(v.toString());
    m_fdName = name;
    return true;
}

bool TVarFiled::FindByIID(const TGUID& id)
{
    const Variant v = m_conn->QueryValue(
        Format(QStringLiteral("select top 1 IID From DbValue where IID=%0:s;"), {m_conn->GuidToSQL(id)}));
    if (v.isNull() || v.isEmpty()) return false;
    // Only the IID is selected, so m_fdName keeps its former value here, unlike in FindByName.
    m_iid = StringToGUID(v.toString());
    return true;
}

bool TVarFiled::CreateRow(const QString& name, const TGUID& id)
{
    // Set before the insert, which needs it, so it stays changed even when false is returned.
    m_iid = id.isNull() ? TGUID::create() : id;
    const QString sql = m_conn->InsertSQL(QStringLiteral("DbValue"), {QStringLiteral("IID"), QStringLiteral("FdName")},
                                          {m_conn->GuidToSQL(m_iid), m_conn->StrToSQL(name)});
    int rows = 0;
    if (m_conn->Execute(sql, rows) != S_OK || rows <= 0) return false;
    m_fdName = name;
    return true;
}

void TVarFiled::ReadALL()
{
    ComPtr<ISqlAdoConn> conn = query<ISqlAdoConn>(m_conn);
    if (!conn) return;
    conn->ReadFirstRowResult(
        Format(QStringLiteral("select IID,IIDValue,StrValue,XmlValue From DbValue where IID=%0:s;"),
               {m_conn->GuidToSQL(m_iid)}),
        [this](const TFields& fields) {
            // Fields go by their place in the select list, where 0 is the IID; a column added
            // there must keep these places in step.
            const Variant iidValue = fields[1];
            const Variant strValue = fields[2];
            const Variant xmlValue = fields[3];
            if (!iidValue.isNull()) m_iidValue = StringToGUID(iidValue.toString());
            if (!strValue.isNull()) m_strValue = strValue.toString();
            if (!xmlValue.isNull()) m_xmlValue = xmlValue.toString();
            return true;
        });
}
