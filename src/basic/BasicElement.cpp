#include "basic/BasicElement.h"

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
