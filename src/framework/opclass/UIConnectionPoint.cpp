#include "framework/opclass/UIConnectionPoint.h"

TUIConnectionPoint::TUIConnectionPoint(QList<TGUID> sinkKinds)
    : m_sinkKinds(std::move(sinkKinds)), m_sinks(NewInterfaceList())
{
}

int TUIConnectionPoint::Unadvise(IInterface* sink)
{
    m_sinks->Remove(sink);
    return 0;
}
