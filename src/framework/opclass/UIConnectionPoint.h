#pragma once

// The views that currently show an element. A list or folder makes one and
// hands it out; the cell view and the folder view advise themselves on it
// while they show the element, and the element walks the sinks to tell them
// about changes.

#include <functional>

#include <QList>

#include "core/InterfaceList.h"
#include "interfaces/ListInterfaces.h"

class TUIConnectionPoint : public Implements<TInterfacedObject, IUIConnectionPoint> {
public:
    explicit TUIConnectionPoint(QList<TGUID> sinkKinds);
    ZELVO_CLASS(TUIConnectionPoint)

    bool SupportsSink(const TGUID& kind) override { return m_sinkKinds.contains(kind); }
    int Advise(IInterface* sink) override { return m_sinks->Add(sink); }
    int Unadvise(IInterface* sink) override;
    ComPtr<IInterfaceList> GetSinks() override { return m_sinks; }
    // Called when the last view withdrew.
    void SetOnLastUnadvise(std::function<void()> handler) { m_onLast = std::move(handler); }

private:
    std::function<void()> m_onLast;
    QList<TGUID> m_sinkKinds;
    ComPtr<IInterfaceList> m_sinks;
};
