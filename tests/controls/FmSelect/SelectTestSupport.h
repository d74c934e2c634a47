#pragma once

// Rows, lists and windows for the cell view and selection dialog tests.

#include <QList>
#include <QString>
#include <QStringList>

#include "interfaces/AppInterfaces.h"
#include "interfaces/Program.h"
#include "core/CellValues.h"
#include "core/InterfaceList.h"
#include "interfaces/ListInterfaces.h"
#include "framework/opclass/LIstItemCollection.h"

namespace seltest {

// A basic-data row: a name and an amount; status -1 is disabled. It
// matches a filter word its name contains.
class TSelRow : public Implements<TInterfacedObject, IRichListItem, IFilterObject, IElement, IBaseElement> {
public:
    explicit TSelRow(QString name, int amount = 0, int status = 0)
        : m_name(std::move(name)), m_amount(amount), m_status(status)
    {
    }
    ZELVO_CLASS(TSelRow)

    TGUID GetID() override { return m_id; }
    int GetColumnCount() override { return 2; }
    QString GetColumnCaption(int column) override
    {
        return column == 0 ? QStringLiteral("名称") : QStringLiteral("数量");
    }
    Variant GetColumnValue(int column) override
    {
        return column == 0 ? Variant(m_name) : Variant(m_amount);
    }
    int GetColumnOption(int) override { return 0; }
    quint32 GetColumnFlags(int column) override
    {
        return column == 0 ? CellFlags::MultiLine | m_linkFlag : CellFlags::Number;
    }
    Variant GetColumnTitle(int column) override { return column == 0 && m_link ? Variant(m_link) : Variant(); }
    bool MatchesFilter(const QString& text) override { return m_name.contains(text, Qt::CaseInsensitive); }
    bool MatchesGUIDFilter(const TGUID&) override { return false; }
    QString GetCaption() override { return m_name; }
    QString GetDescription() override { return QString(); }
    QString GetTypeCaption() override { return QStringLiteral("行"); }
    int GetStatus() override { return m_status; }

    // The name cell becomes a link cell whose rich value is the list.
    void SetLink(IInterface* list)
    {
        m_link = list;
        m_linkFlag = 0x00100000u;
    }

private:
    QString m_name;
    int m_amount;
    int m_status;
    TGUID m_id = TGUID::create();
    ComPtr<IInterface> m_link;
    quint32 m_linkFlag = 0;
};

// The identity of a test object (rows answer several interfaces).
template <class T>
IInterface* X(const ComPtr<T>& object)
{
    return object ? object->Identity() : nullptr;
}

inline ComPtr<IInterfaceList> Rows(const QList<IInterface*>& items)
{
    ComPtr<IInterfaceList> list = NewInterfaceList();
    for (IInterface* i : items) list->Add(i);
    return list;
}

// A list with its caption, as a collection.
inline ComPtr<TFilterCollection> MakeList(const QString& caption, const QList<IInterface*>& items)
{
    ComPtr<IInterfaceList> rows = Rows(items);
    ComPtr<TFilterCollection> list = TLIstItemCollection::CreateWithItems<TFilterCollection>(rows.get());
    list->SetCaptionText(caption);
    return list;
}

inline IInterface* AsIntf(TFilterCollection* list) { return static_cast<ICollection*>(list); }

inline ComPtr<ICellSet> CellSetOf(TFilterCollection* list) { return query<ICellSet>(AsIntf(list)); }

// A progress display that records what it is told.
class TRecordingProgress : public Implements<TInterfacedObject, IProgressTaskCallback> {
public:
    ZELVO_CLASS(TRecordingProgress)
    HRESULT BeginTask(const QString& caption) override
    {
        tasks << caption;
        ++open;
        return 0;
    }
    HRESULT SetProgress(int, int, const QString&) override { return 0; }
    HRESULT StepText(int, const QString&) override { return 0; }
    HRESULT Step(const QString&) override { return 0; }
    bool IsStopped() override { return false; }
    bool IsEnabled() override { return true; }
    void EndTask() override { --open; }
    QStringList tasks;
    int open = 0;
};

}  // namespace seltest
