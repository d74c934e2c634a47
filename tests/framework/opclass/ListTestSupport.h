#pragma once

// Rows, lists and a progress window for the list tests.

#include <memory>

#include <QList>
#include <QString>
#include <QStringList>

#include "core/CellValues.h"
#include "core/InterfaceList.h"
#include "core/Option.h"
#include "interfaces/ListInterfaces.h"
#include "framework/opclass/LIstItemCollection.h"

namespace listtest {

// The columns all rows of one list share.
struct TColumnsSpec {
    QStringList captions;
    QList<quint32> flags;  // per column; missing entries are 0
    QList<int> options;    // per column; missing entries are 0 (shown by default)
};
using TColumnsSpecPtr = std::shared_ptr<TColumnsSpec>;

TColumnsSpecPtr MakeColumns(const QStringList& captions, const QList<quint32>& flags = {},
                            const QList<int>& options = {});

// A row that describes its own columns; matches a filter word its first
// column contains.
class TTestRow : public Implements<TInterfacedObject, IRichListItem, IFilterObject, IElement> {
public:
    TTestRow(TColumnsSpecPtr columns, QList<Variant> values);
    ZELVO_CLASS(TTestRow)

    TGUID GetID() override { return m_id; }
    void SetID(const TGUID& id) { m_id = id; }
    int GetColumnCount() override { return int(m_columns->captions.size()); }
    QString GetColumnCaption(int column) override { return m_columns->captions.value(column); }
    Variant GetColumnValue(int column) override { return m_values.value(column); }
    int GetColumnOption(int column) override { return m_columns->options.value(column); }
    quint32 GetColumnFlags(int column) override { return m_columns->flags.value(column); }
    Variant GetColumnTitle(int column) override { return Variant(QStringLiteral("<b>%1</b>").arg(VarToStr(m_values.value(column)))); }
    bool MatchesFilter(const QString& text) override;
    bool MatchesGUIDFilter(const TGUID& id) override { return id == m_state; }
    QString GetCaption() override { return VarToStr(m_values.value(0)); }
    QString GetDescription() override { return QStringLiteral("desc"); }
    QString GetTypeCaption() override { return QStringLiteral("row"); }

    void SetValue(int column, const Variant& v) { m_values[column] = v; }
    void SetState(const TGUID& s) { m_state = s; }
    QStringList askedWords;

private:
    TColumnsSpecPtr m_columns;
    QList<Variant> m_values;
    TGUID m_id = TGUID::create();
    TGUID m_state;
};

// A row with an amount.
class TSumRow : public Implements<TTestRow, ISumAble> {
public:
    TSumRow(TColumnsSpecPtr columns, QList<Variant> values, Currency amount)
        : Implements(std::move(columns), std::move(values)), m_amount(amount)
    {
    }
    ZELVO_CLASS(TSumRow)
    Currency GetSum() override { return m_amount; }

private:
    Currency m_amount;
};

// A row that can be asked to delete itself: it allows or refuses, and its
// delete succeeds (taking it out of the lists given) or fails.
class TDelRow : public Implements<TTestRow, IDelAble> {
public:
    TDelRow(TColumnsSpecPtr columns, QList<Variant> values) : Implements(std::move(columns), std::move(values)) {}
    ZELVO_CLASS(TDelRow)
    bool CanDelete(QString& reason) override
    {
        ++asked;
        reason = refusal;
        return refusal.isEmpty();
    }
    int Delete(bool silent) override;

    QString refusal;           // empty: allowed
    int result = 0;            // what Delete answers
    bool deleted = false;
    bool deletedSilently = false;
    int asked = 0;
    IInterfaceList* owner = nullptr;  // the list the row leaves when deleted
};

// Rows of a spec: values[i] are the cells of row i.
ComPtr<IInterfaceList> MakeRows(TColumnsSpecPtr columns, const QList<QList<Variant>>& values);
QList<ComPtr<TTestRow>> RowsOf(IInterfaceList* list);

// A filter collection over rows, as the cellset tests use one.
ComPtr<TFilterCollection> MakeList(IInterfaceList* rows);
ComPtr<ICellSet> CellSetOf(TLIstItemCollection* list);

// The cells of one display column, as texts.
QStringList ColumnTexts(ICellSet* cellset, int displayCol);

// A progress window that records what it is told and says stop once asked
// `stopAfter` times whether to stop (never with -1).
class TTestProgress : public Implements<TInterfacedObject, IProgressTaskCallback> {
public:
    explicit TTestProgress(int stopAfter = -1) : m_stopAfter(stopAfter) {}
    ZELVO_CLASS(TTestProgress)
    HRESULT BeginTask(const QString& caption) override
    {
        tasks << caption;
        ++open;
        return 0;
    }
    HRESULT SetProgress(int position, int maximum, const QString& text) override
    {
        positions << QStringLiteral("%1/%2:%3").arg(position).arg(maximum).arg(text);
        return 0;
    }
    HRESULT StepText(int, const QString& text) override
    {
        steps << text;
        return 0;
    }
    HRESULT Step(const QString& text) override
    {
        steps << text;
        return 0;
    }
    bool IsStopped() override
    {
        ++stopQuestions;
        return m_stopAfter >= 0 && stopQuestions > m_stopAfter;
    }
    bool IsEnabled() override { return true; }
    void EndTask() override { --open; }

    QStringList tasks;
    QStringList positions;
    QStringList steps;
    int open = 0;
    int stopQuestions = 0;

private:
    int m_stopAfter;
};

// Installs an option store at a fresh registry root for a test's life.
class TScopedOption {
public:
    TScopedOption();
    ~TScopedOption();
    TOption* option() const { return Option(); }
};

}  // namespace listtest
