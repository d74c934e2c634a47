#pragma once

// The product's record of a basic-data kind as a row of its folder lists:
// the cells come from the kind's list columns; a disabled record's cells are
// painted grey.

#include "product/ZelvoBaseElement.h"

// Every cell of a disabled record carries this flag.
inline constexpr quint32 kDisabledCellFlag = 0x400;

// A list column showing the column of the kind's column list.
TBaseListColumn ListColumn(const QString& caption, int column, bool shown = true);
// A list column whose value the kind computes from the record.
TBaseListColumn ComputedColumn(const QString& caption, bool shown, quint32 flags,
                               std::function<Variant(TDBBaseElement* record)> value);
// A text column of the kind's select list, cut to width characters (0: not cut).
TBaseColumn TextColumn(const char* name, int width = 50);

// Whether the current user of book may edit the kind's records (element:
// the guarded list or folder); else the no-right message naming the
// operation.
bool MayEditRecords(IInterface* element, ISqlAccountBookElement* book, const QString& operation);

class TBasicElement : public Implements<TZelvoBaseElement, IPriorityListItem> {
public:
    using Implements::Implements;
    ZELVO_CLASS(TBasicElement)

    // The record decides per request (capabilities by mask and right).
    HRESULT QueryInterface(const TGUID& iid, void** out) override { return TDBBaseElement::QueryInterface(iid, out); }
    TGUID GetID() override { return TDBBaseElement::GetID(); }

    // IPriorityListItem from the kind's list columns; numbers outside give
    // nothing, option -1 and no flags.
    int GetColumnCount() override;
    QString GetColumnCaption(int column) override;
    Variant GetColumnValue(int column) override;
    int GetColumnOption(int column) override;
    quint32 GetColumnFlags(int column) override;

    // The user's order (Frequency), written at once; the connection's result.
    int SetFrequency(int n);

protected:
    const TBaseListColumn* listColumn(int column) const;
    // A figure of the record's vouchers (a Sum); 0 when unbound, without a
    // row, NULL or the statement fails (a voucher table not there yet).
    Currency querySum(const QString& sql);
};
