#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <typeinfo>
#include <vector>

#include <QString>

#include "core/Currency.h"
#include "core/DateTime.h"
#include "core/Variant.h"

// The key of a cached value: which method, on which object. A bound member
// function is reduced to its bytes plus its type, so keys only need equality.
struct TSmartKey {
    std::array<unsigned char, 2 * sizeof(void*)> Method{};
    std::size_t MethodType = 0;
    const void* Object = nullptr;

    template <class M>
    static TSmartKey of(M method, const void* object)
    {
        static_assert(sizeof(M) <= 2 * sizeof(void*), "method pointer too large for a cache key");
        TSmartKey k;
        std::memcpy(k.Method.data(), &method, sizeof(M));
        k.MethodType = typeid(M).hash_code();
        k.Object = object;
        return k;
    }
    bool isNull() const { return Object == nullptr && MethodType == 0; }
    friend bool operator==(const TSmartKey&, const TSmartKey&) = default;
};

struct TSmartValue {
    Variant Value;
    uint32_t Tick = 0;
    uint32_t Duration = 0;  // diagnostic only
    TSmartKey Key;          // null once the entry is disabled
};

// A per-object memo cache of computed values. Entries are found by a linear
// search (owners keep a handful of keys) and never removed one by one, only
// disabled; Clear empties the cache.
class TSmartBuff {
public:
    TSmartBuff() = default;
    TSmartBuff(const TSmartBuff&) = delete;
    TSmartBuff& operator=(const TSmartBuff&) = delete;
    ~TSmartBuff() { Clear(); }

    int IndexOf(const TSmartKey& key) const;
    bool Contains(const TSmartKey& key) const { return IndexOf(key) >= 0; }

    // Plain request: the kept value, computed on the first request only.
    Variant Get(const TSmartKey& key, const std::function<Variant()>& compute);
    // Aged request: recomputed when older than maxAge ms (unsigned 32-bit age,
    // so the comparison survives the wrap of the tick counter).
    Variant GetMaxAge(uint32_t maxAge, const TSmartKey& key, const std::function<Variant()>& compute);

    void Remove(const TSmartKey& key);
    void Clear() { m_entries.clear(); }
    int EntryCount() const { return int(m_entries.size()); }
    const TSmartValue& Entry(int i) const { return m_entries[std::size_t(i)]; }

    // Typed forms over a member function of the owner.
    template <class T>
    int GetInteger(int (T::*m)(), T* obj) { return Get(TSmartKey::of(m, obj), [=] { return Variant((obj->*m)()); }).toInt(); }
    template <class T>
    QString GetString(void (T::*m)(QString&), T* obj) { return Get(TSmartKey::of(m, obj), stringCall(m, obj)).toString(); }
    template <class T>
    QString GetString(QString (T::*m)(), T* obj) { return Get(TSmartKey::of(m, obj), [=] { return Variant((obj->*m)()); }).toString(); }
    template <class T>
    Currency GetCurrency(Currency (T::*m)(), T* obj) { return Get(TSmartKey::of(m, obj), [=] { return Variant((obj->*m)()); }).toCurrency(); }
    template <class T>
    bool GetBoolean(bool (T::*m)(), T* obj) { return Get(TSmartKey::of(m, obj), [=] { return Variant((obj->*m)()); }).toBool(); }
    template <class T>
    TDateTime GetDateTime(TDateTime (T::*m)(), T* obj) { return Get(TSmartKey::of(m, obj), [=] { return Variant((obj->*m)()); }).toDateTime(); }

    template <class T>
    QString GetStringMaxAge(uint32_t maxAge, void (T::*m)(QString&), T* obj) { return GetMaxAge(maxAge, TSmartKey::of(m, obj), stringCall(m, obj)).toString(); }
    template <class T>
    QString GetStringMaxAge(uint32_t maxAge, QString (T::*m)(), T* obj) { return GetMaxAge(maxAge, TSmartKey::of(m, obj), [=] { return Variant((obj->*m)()); }).toString(); }
    template <class T>
    bool GetBooleanMaxAge(uint32_t maxAge, bool (T::*m)(), T* obj) { return GetMaxAge(maxAge, TSmartKey::of(m, obj), [=] { return Variant((obj->*m)()); }).toBool(); }

    template <class T>
    void Run(void (T::*m)(), T* obj) { Get(TSmartKey::of(m, obj), [=] { (obj->*m)(); return Variant(); }); }
    template <class T>
    void RunMaxAge(uint32_t maxAge, void (T::*m)(), T* obj) { GetMaxAge(maxAge, TSmartKey::of(m, obj), [=] { (obj->*m)(); return Variant(); }); }

    template <class M>
    void Remove(M m, const void* obj) { Remove(TSmartKey::of(m, obj)); }
    template <class M>
    void InvalidateString(M m, const void* obj) { Remove(m, obj); }
    template <class M>
    void InvalidateCurrency(M m, const void* obj) { Remove(m, obj); }
    template <class M>
    void InvalidateBoolean(M m, const void* obj) { Remove(m, obj); }

private:
    template <class T>
    static std::function<Variant()> stringCall(void (T::*m)(QString&), T* obj)
    {
        return [=] { QString s; (obj->*m)(s); return Variant(s); };
    }
    void computeInto(std::size_t index, const std::function<Variant()>& compute);

    std::vector<TSmartValue> m_entries;
};
