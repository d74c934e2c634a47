#pragma once

// A lower layer that needs something only a higher one can build owns an
// interface for it; the higher layer registers its implementation here at
// start-up. One slot per interface; until something is registered the slot
// is null and the caller falls back to what it can do alone.

#include "core/Interfaces.h"

template <class T>
ComPtr<T>& ServiceSlot()
{
    static ComPtr<T> service;
    return service;
}

// The registered service; null when none is.
template <class T>
ComPtr<T> RegisteredService()
{
    return ServiceSlot<T>();
}

// Registers (or, with null, withdraws) the service; the slot holds one
// reference until it is replaced.
template <class T>
void RegisterService(T* service)
{
    ServiceSlot<T>() = service;
}
