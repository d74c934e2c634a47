#include "framework/opclass/UIConnectionPoint.h"

#include "core/InterfaceList.h"

TUIConnectionPoint::TUIConnectionPoint(const QList<TGUID>& sinkKinds) : m_kinds(sinkKinds), m_sinks(NewInterfaceList())
{
}

int TUIConnectionPoint::Advise(IInterface* sink) { return m_sinks->Add(sink); }

int TUIConnectionPoint::Unadvise(IInterface* sink)
{
    m_sinks->Remove(sink);
    return 0;
}
