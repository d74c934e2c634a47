#pragma once

// The views that currently show an element: views advise themselves when
// they start showing it and unadvise when they stop; the element walks the
// sinks to tell them about changes.

#include "framework/opclass/Interfaces.h"

class TUIConnectionPoint : public Implements<TInterfacedObject, IUIConnectionPoint> {
public:
    explicit TUIConnectionPoint(const QList<TGUID>& sinkKinds);
    ZELVO_CLASS(TUIConnectionPoint)

    bool SupportsSink(const TGUID& kind) override { return m_kinds.contains(kind); }
    int Advise(IInterface* sink) override;
    int Unadvise(IInterface* sink) override;
    ComPtr<IInterfaceList> GetSinks() override { return m_sinks; }

private:
    QList<TGUID> m_kinds;
    ComPtr<IInterfaceList> m_sinks;
};
