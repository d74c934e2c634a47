#include "basic/BasicElement.h"

#include "core/Format.h"
#include "data/opclass/RightsGate.h"
#include "interfaces/DataInterfaces.h"
#include "interfaces/Program.h"
#include "platform/MsgBox.h"

TBaseListColumn ListColumn(const QString& caption, int column, bool shown)
{
    TBaseListColumn c;
    c.Caption = caption;
    c.Column = column;
    c.Shown = shown;
    return c;
}

TBaseListColumn ComputedColumn(const QString& caption, bool shown, quint32 flags,
                               std::function<Variant(TDBBaseElement*)> value)
{
    TBaseListColumn c;
    c.Caption = caption;
    c.Shown = shown;
    c.Flags = flags;
    c.Value = std::move(value);
    return c;
}

TBaseColumn TextColumn(const char* name, int width)
{
    return TBaseColumn{QString::fromLatin1(name), TBaseColumnType::Text, QString(), width};
}

bool MayEditRecords(IInterface* element, ISqlAccountBookElement* book, const QString& operation)
{
    if (HoldsRight(element, book, kOpEdit)) return true;
    ComPtr<IAccountElement> user = book ? book->GetCurrentUser() : nullptr;
    if (IProgram* program = Program())
        program->MessageBox(Format(QStringLiteral("用户 %0:s 没有权限进行 %1:s 操作,操作取消!\r\n\r\n"
                                                  "请联系管理员调整权限或以其他用户登陆。"),
                                   {user ? user->GetUserName() : QString(), operation}),
                            program->GetCaption(), MB_ICONINFORMATION);
    return false;
}

int TBasicElement::SetFrequency(int n)
{
    ComPtr<ISqlDataConn> conn = GetConnection();
    return conn->Execute(Format(QStringLiteral("update %2:s Set Frequency=%1:s where IID=%0:s;"),
                                {conn->GuidToSQL(GetID()), QString::number(n), Kind()->Table}));
}

const TBaseListColumn* TBasicElement::listColumn(int column) const
{
    if (!Kind() || column < 0 || column >= Kind()->ListColumns.size()) return nullptr;
    return &Kind()->ListColumns[column];
}

int TBasicElement::GetColumnCount() { return Kind() ? int(Kind()->ListColumns.size()) : 0; }

QString TBasicElement::GetColumnCaption(int column)
{
    const TBaseListColumn* c = listColumn(column);
    return c ? c->Caption : QString();
}

Variant TBasicElement::GetColumnValue(int column)
{
    const TBaseListColumn* c = listColumn(column);
    if (!c) return Variant();
    if (c->Value) return c->Value(this);
    return c->Column >= 0 ? Field(c->Column) : Variant();
}

int TBasicElement::GetColumnOption(int column)
{
    const TBaseListColumn* c = listColumn(column);
    return c && c->Shown ? 0 : -1;
}

quint32 TBasicElement::GetColumnFlags(int column)
{
    const TBaseListColumn* c = listColumn(column);
    if (!c) return 0;
    return c->Flags | (GetRecordStatus() == -1 ? kDisabledCellFlag : 0);
}

Currency TBasicElement::querySum(const QString& sql)
{
    if (!GetAccountBook()) return Currency();
    Variant v;
    if (GetConnection()->TryQueryValue(sql, v) != S_OK || v.isNull() || !v.isNumeric()) return Currency();
    return v.toCurrency();
}
