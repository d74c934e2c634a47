#pragma once

// The simple idle tasks of the application core.

#include "app/IdleScheduler.h"

// Deferred saving: walks the account book's pending-save list one entry per
// step (the state is the index of the next entry). Nothing in this system
// saves that way, so a step only passes over its entry; past the end the
// task idles, at the default class, until the book removes it at log-out.
// Controller: the pending-save list (an IInterfaceList); the account book
// that makes the task frees it.
class TSaveAble_IdleAdviseSink_AD : public TIdleAdviseSink {
public:
    ZELVO_CLASS(TSaveAble_IdleAdviseSink_AD)
    explicit TSaveAble_IdleAdviseSink_AD(IInterface* saveList) : TIdleAdviseSink(saveList) {}

    // "正在保存数据" while the state indexes an entry, else empty.
    QString GetCaption() override;
    // 5 while the list holds at least two entries and the state indexes one, else 3.
    uint8_t GetPriorityClass() override;

protected:
    int32_t DoStep(int32_t state) override;

private:
    // Whether the state indexes an entry of the list; count: its entries.
    bool indexesEntry(int& count);
};
