#pragma once

// The views that currently show an element. A list or folder makes one and
// hands it out; the cell view and the folder view advise themselves on it
// while they show the element, and the element walks the sinks to tell them
// about changes.

#include <QList>

#include "core/InterfaceList.h"
#include "core/Interfaces.h"

struct IUIConnectionPoint : IInterface {
    ZELVO_INTERFACE(IInterface, "{3378AA5C-E8F9-444B-A390-157E64BCE183}");
    // Whether kind is one of the sink kinds the point was made for.
    virtual bool SupportsSink(const TGUID& kind) = 0;
    // Appends the sink (no kind or duplicate test: callers ask SupportsSink
    // first) and returns its index.
    virtual int Advise(IInterface* sink) = 0;
    // Removes the first occurrence; 0.
    virtual int Unadvise(IInterface* sink) = 0;
    // The sink list itself.
    virtual ComPtr<IInterfaceList> GetSinks() = 0;
};

class TUIConnectionPoint : public Implements<TInterfacedObject, IUIConnectionPoint> {
public:
    explicit TUIConnectionPoint(QList<TGUID> sinkKinds);
    ZELVO_CLASS(TUIConnectionPoint)

    bool SupportsSink(const TGUID& kind) override { return m_sinkKinds.contains(kind); }
    int Advise(IInterface* sink) override { return m_sinks->Add(sink); }
    int Unadvise(IInterface* sink) override;
    ComPtr<IInterfaceList> GetSinks() override { return m_sinks; }

private:
    QList<TGUID> m_sinkKinds;
    ComPtr<IInterfaceList> m_sinks;
};
