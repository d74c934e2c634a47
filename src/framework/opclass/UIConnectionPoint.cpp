/*
 * Keeps the advised sinks in one list and runs a handler when it empties.
 */
#include "framework/opclass/UIConnectionPoint.h"

TUIConnectionPoint::TUIConnectionPoint(QList<TGUID> sinkKinds)
    : m_sinkKinds(std::move(sinkKinds)), m_sinks(NewInterfaceList())
{
}

int TUIConnectionPoint::Unadvise(IInterface* sink)
{
    const int before = m_sinks->Count();
    m_sinks->Remove(sink);
    // Going from 1 sink to 0 fires; a repeated withdrawal, 0 to 0, does not.
    if (before > 0 && m_sinks->Count() == 0 && m_onLast) m_onLast();
    return 0;
}
