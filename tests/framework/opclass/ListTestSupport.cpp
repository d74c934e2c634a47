#include "ListTestSupport.h"

#include <QUuid>

#include "interfaces/ListInterfaces.h"

namespace listtest {

TColumnsSpecPtr MakeColumns(const QStringList& captions, const QList<quint32>& flags, const QList<int>& options)
{
    auto spec = std::make_shared<TColumnsSpec>();
    spec->captions = captions;
    spec->flags = flags;
    spec->options = options;
    return spec;
}

TTestRow::TTestRow(TColumnsSpecPtr columns, QList<Variant> values)
    : m_columns(std::move(columns)), m_values(std::move(values))
{
}

bool TTestRow::MatchesFilter(const QString& text)
{
    askedWords << text;
    return VarToStr(m_values.value(0)).contains(text, Qt::CaseInsensitive);
}

int TDelRow::Delete(bool silent)
{
    deletedSilently = silent;
    if (result != 0) return result;
    deleted = true;
    if (owner) owner->Remove(static_cast<IRichListItem*>(this));
    return 0;
}

ComPtr<IInterfaceList> MakeRows(TColumnsSpecPtr columns, const QList<QList<Variant>>& values)
{
    ComPtr<IInterfaceList> list = NewInterfaceList();
    for (const auto& v : values) list->Add(static_cast<IRichListItem*>(new TTestRow(columns, v)));
    return list;
}

QList<ComPtr<TTestRow>> RowsOf(IInterfaceList* list)
{
    QList<ComPtr<TTestRow>> rows;
    for (int i = 0; i < list->Count(); ++i)
        rows << ComPtr<TTestRow>(dynamic_cast<TTestRow*>(list->Get(i).get()));
    return rows;
}

ComPtr<TFilterCollection> MakeList(IInterfaceList* rows)
{
    return TLIstItemCollection::CreateWithItems<TFilterCollection>(rows);
}

ComPtr<ICellSet> CellSetOf(TLIstItemCollection* list) { return query<ICellSet>(list); }

QStringList ColumnTexts(ICellSet* cellset, int displayCol)
{
    QStringList texts;
    ComPtr<IInterfaceList> items = cellset->GetItems();
    for (int row = 0; row < items->Count(); ++row) {
        Variant v;
        cellset->GetCellValue(displayCol, row, v);
        texts << VarToStr(v);
    }
    return texts;
}

TScopedOption::TScopedOption()
{
    // A root of its own per test, so saved layouts never meet.
    SetOption(std::make_unique<TOption>(QStringLiteral("SOFTWARE\\ListTests\\") +
                                        QUuid::createUuid().toString(QUuid::Id128)));
}

TScopedOption::~TScopedOption() { SetOption(nullptr); }

}  // namespace listtest
