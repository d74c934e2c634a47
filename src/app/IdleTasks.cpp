/*
 * Walks an index through a list; caption, priority and step all ask indexesEntry first, so they
 * agree on when the walk has ended.
 */
#include "app/IdleTasks.h"

bool TSaveAble_IdleAdviseSink_AD::indexesEntry(int& count)
{
    ComPtr<IInterfaceList> list = query<IInterfaceList>(Controller());
    count = list ? list->Count() : 0;
    return State() >= 0 && State() < count;
}

QString TSaveAble_IdleAdviseSink_AD::GetCaption()
{
    int count = 0;
    return indexesEntry(count) ? QStringLiteral("正在保存数据") : QString();
}

uint8_t TSaveAble_IdleAdviseSink_AD::GetPriorityClass()
{
    int count = 0;
    // With two entries, states 0 and 1 give 5, state 2 gives 3.
    return indexesEntry(count) && count >= 2 ? 5 : 3;
}

int32_t TSaveAble_IdleAdviseSink_AD::DoStep(int32_t state)
{
    int count = 0;
    if (!indexesEntry(count)) return state;
    return state + 1;
}
