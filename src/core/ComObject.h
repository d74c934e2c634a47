#pragma once

// The COM-style object model every element, operation object and service of
// the system is built on: GUID-identified interfaces, intrusive reference
// counting, interface queries decided per request, aggregation.

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include <QString>

#include "core/Guid.h"

using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
inline constexpr HRESULT E_POINTER = HRESULT(0x80004003u);
inline constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = HRESULT(0x8000FFFFu);

inline constexpr bool Succeeded(HRESULT r) { return r >= 0; }
inline constexpr bool Failed(HRESULT r) { return r < 0; }

// Declares an interface's identity and its parent in the interface chain.
#define ZELVO_INTERFACE(ParentI, guidText)                                      \
    using Parent = ParentI;                                                    \
    static constexpr TGUID IID = TGUID::literal(guidText)

// The base of every interface. Derivation from it is non-virtual: an object
// implementing several interfaces has one IInterface per interface, and one
// final overrider (see Implements) serves them all.
struct IInterface {
    using Parent = void;
    static constexpr TGUID IID = TGUID::literal("{00000000-0000-0000-C000-000000000046}");
    virtual HRESULT QueryInterface(const TGUID& iid, void** out) = 0;
    virtual int AddRef() = 0;
    virtual int Release() = 0;
    // The object's identity pointer (what a query for IInterface answers),
    // without touching the count: safe on an object nobody holds yet.
    virtual IInterface* Identity() = 0;

protected:
    ~IInterface() = default;
};

// ---------------------------------------------------------------------------
// ComPtr: a counted reference.

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    ComPtr(T* p) : m_p(p) { if (m_p) m_p->AddRef(); }
    ComPtr(const ComPtr& o) : ComPtr(o.m_p) {}
    ComPtr(ComPtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ComPtr(const ComPtr<U>& o) : ComPtr(static_cast<T*>(o.get())) {}
    ~ComPtr() { reset(); }

    ComPtr& operator=(const ComPtr& o) { ComPtr(o).swap(*this); return *this; }
    ComPtr& operator=(ComPtr&& o) noexcept { ComPtr(std::move(o)).swap(*this); return *this; }
    ComPtr& operator=(std::nullptr_t) { reset(); return *this; }
    ComPtr& operator=(T* p) { ComPtr(p).swap(*this); return *this; }

    // Takes over a reference the caller already owns (a QueryInterface result).
    static ComPtr attach(T* p) { ComPtr r; r.m_p = p; return r; }
    T* detach() { return std::exchange(m_p, nullptr); }

    void reset() { if (T* p = std::exchange(m_p, nullptr)) p->Release(); }
    void swap(ComPtr& o) noexcept { std::swap(m_p, o.m_p); }

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // For out parameters: releases the held reference first.
    T** put() { reset(); return &m_p; }

    friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.m_p == b.m_p; }
    friend bool operator==(const ComPtr& a, std::nullptr_t) { return a.m_p == nullptr; }

private:
    T* m_p = nullptr;
};

// Asks an object for interface I. Null when it does not answer I.
template <class I, class S>
ComPtr<I> query(S* obj)
{
    if (!obj) return {};
    void* out = nullptr;
    if (obj->QueryInterface(I::IID, &out) != S_OK || !out) return {};
    return ComPtr<I>::attach(static_cast<I*>(out));
}
template <class I, class S>
ComPtr<I> query(const ComPtr<S>& obj) { return query<I>(obj.get()); }

// Delphi's Supports: does obj answer I, and if so hand it out.
template <class I, class S>
bool Supports(S* obj, ComPtr<I>& out) { out = query<I>(obj); return bool(out); }
template <class I, class S>
bool Supports(const ComPtr<S>& obj, ComPtr<I>& out) { return Supports(obj.get(), out); }
template <class I, class S>
bool Supports(S* obj) { return bool(query<I>(obj)); }
template <class I, class S>
bool Supports(const ComPtr<S>& obj) { return bool(query<I>(obj.get())); }

// Same object? Compared by the identity interface, as aggregated operation
// objects answer with their controller's identity.
bool SameObject(IInterface* a, IInterface* b);

// The object of the final class T behind an interface pointer, or null for
// an object of any other class: what dynamic_cast<T*> answers, for the cost
// of a compare of the object's type and a step to its start. dynamic_cast
// searches the class's bases for the interface (some five hundred
// instructions for a list row), and a list's read asks it of every row.
template <class T, class I>
T* ObjectOfClass(I* p)
{
    static_assert(std::is_final_v<T> && std::is_polymorphic_v<I>);
    if (!p || typeid(*p) != typeid(T)) return nullptr;
    return static_cast<T*>(dynamic_cast<void*>(p));
}

// ---------------------------------------------------------------------------
// Object roots. None of them derives from IInterface: the concrete class
// combines a root with its interfaces through Implements<>, whose overriders
// then stand for the root's virtuals and every interface's at once.

class TObjectRoot;
// A class reference: the class name and, for classes that can be made
// without arguments, their virtual constructor.
struct TElementClassInfo {
    const char* Name;
    TObjectRoot* (*Create)();
};
using TElementClass = const TElementClassInfo*;

class TObjectRoot {
public:
    TObjectRoot();
    TObjectRoot(const TObjectRoot&) = delete;
    TObjectRoot& operator=(const TObjectRoot&) = delete;
    virtual ~TObjectRoot();

    virtual HRESULT QueryInterface(const TGUID& iid, void** out);
    // The object's own interface table, without delegation to a controller.
    // A controller hands out an aggregated operation's interfaces with it.
    virtual HRESULT LocalQuery(const TGUID& iid, void** out);
    virtual int AddRef() = 0;
    virtual int Release() = 0;
    // The class name as the system knows it: a key in stored settings and a
    // word in messages, so it is a literal per class, never typeid.
    virtual QString ClassName() const = 0;
    virtual TElementClass ElementClass() const = 0;

    // The object as a plain interface reference (its identity); no reference
    // is added.
    virtual IInterface* AsInterface() { return nullptr; }

private:
    // The object's place among the objects alive (liveObjectCount), or
    // kInPool for one a pool counts (a row of a long list). Four bytes: the
    // reference count of TInterfacedObject lies beside it in the root's
    // last eight, and a list of a million rows holds each row's bytes.
    friend struct TLiveObjects;
    static constexpr uint32_t kInPool = ~uint32_t(0);
    uint32_t m_livePlace = kInPool;
};

// As TObjectRoot::AsInterface, null for a null object.
IInterface* AsInterface(TObjectRoot* obj);

namespace comdetail {
template <class C>
constexpr TObjectRoot* (*creatorOf())()
{
    if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>)
        return []() -> TObjectRoot* { return new C; };
    else
        return nullptr;
}
}  // namespace comdetail

// Declares a class's name and class reference. Every concrete class of the
// system names itself with it.
#define ZELVO_CLASS(Name)                                                              \
    static TElementClass StaticClass()                                                 \
    {                                                                                  \
        static const TElementClassInfo info{#Name, comdetail::creatorOf<Name>()};      \
        return &info;                                                                  \
    }                                                                                  \
    TElementClass ElementClass() const override { return StaticClass(); }              \
    QString ClassName() const override { return QStringLiteral(#Name); }

// The platform's reference-counted interface object: counts its own
// references and deletes itself at zero.
class TInterfacedObject : public TObjectRoot {
public:
    int AddRef() override;
    int Release() override;
    int RefCount() const { return m_refCount.load(); }
    // Frees the object explicitly. Refused while references remain: the
    // "%s %d" diagnostic is reported under "err" and EInvalidPointer raised.
    void Free();

protected:
    // Called once when the count drops to zero, before the object is deleted.
    virtual void BeforeDestruction() {}

private:
    std::atomic<int> m_refCount{0};
};
// The count lies in the root's padding: a row of a long list pays the
// root's pointer and these two alone.
static_assert(sizeof(TInterfacedObject) == 16 || sizeof(void*) != 8);

// The platform's aggregated object: references are counted on the controller
// and queries answered by the controller, so a capability handed out keeps
// its element alive and cannot reach what the element withholds. The
// controller owns the object and deletes it with itself.
class TAggregatedObject : public TObjectRoot {
public:
    explicit TAggregatedObject(IInterface* controller) : m_controller(controller) {}
    HRESULT QueryInterface(const TGUID& iid, void** out) override;
    int AddRef() override;
    int Release() override;
    IInterface* AsInterface() override { return m_controller->Identity(); }
    IInterface* Controller() const { return m_controller; }

private:
    IInterface* m_controller;
};

// The platform's contained object: counts through its controller but answers
// queries from its own interface table.
class TContainedObject : public TObjectRoot {
public:
    explicit TContainedObject(IInterface* controller) : m_controller(controller) {}
    int AddRef() override;
    int Release() override;
    IInterface* Controller() const { return m_controller; }

private:
    IInterface* m_controller;
};

// A component's root: its life belongs to its owner (a widget tree), so the
// references handed out count nothing and never free it.
class TComponentObject : public TObjectRoot {
public:
    int AddRef() override { return -1; }
    int Release() override { return -1; }
};

namespace comdetail {
template <class I>
constexpr bool inChain(const TGUID& iid)
{
    if (iid == I::IID) return true;
    if constexpr (!std::is_void_v<typename I::Parent>) return inChain<typename I::Parent>(iid);
    return false;
}
template <class Self, class First, class... Rest>
bool answer(Self* self, const TGUID& iid, void** out)
{
    // A parent interface sits at the start of its child (single chain), so
    // the child's pointer serves for every interface in its chain.
    if (inChain<First>(iid)) {
        First* p = static_cast<First*>(self);
        *out = p;
        p->AddRef();
        return true;
    }
    if constexpr (sizeof...(Rest) > 0) return answer<Self, Rest...>(self, iid, out);
    return false;
}
template <class First, class... Rest>
struct FirstOf { using type = First; };
}  // namespace comdetail

// Base: a root (or a class derived from one); Is...: the interfaces the class
// adds. The overriders here serve the root and every interface.
template <class Base, class... Is>
class Implements : public Base, public Is... {
public:
    using Base::Base;

    // Aggregated objects answer through their controller; everything else
    // from its own table. A class that decides per request overrides
    // QueryInterface and calls LocalQuery for the rest.
    HRESULT QueryInterface(const TGUID& iid, void** out) override
    {
        if constexpr (std::is_base_of_v<TAggregatedObject, Base>)
            return Base::QueryInterface(iid, out);
        else
            return this->LocalQuery(iid, out);
    }
    int AddRef() override { return Base::AddRef(); }
    int Release() override { return Base::Release(); }
    IInterface* AsInterface() override
    {
        if constexpr (std::is_base_of_v<TAggregatedObject, Base> || sizeof...(Is) == 0)
            return Base::AsInterface();
        else
            return static_cast<typename comdetail::FirstOf<Is...>::type*>(this);
    }
    // Not marked override: a level without interfaces has none to override.
    IInterface* Identity() { return AsInterface(); }

    // The table of this level, then the levels below.
    HRESULT LocalQuery(const TGUID& iid, void** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        if constexpr (sizeof...(Is) > 0) {
            if (comdetail::answer<Implements, Is...>(this, iid, out)) return S_OK;
        }
        return Base::LocalQuery(iid, out);
    }
};

// ---------------------------------------------------------------------------
// Diagnostics.

namespace plat {
// Where developer diagnostics go ("%s %d" under "err"). The program object
// installs a message box; the default writes to the log. Tests record.
using DiagnosticSink = void (*)(const QString& caption, const QString& text);
void setDiagnosticSink(DiagnosticSink sink);
void reportDiagnostic(const QString& caption, const QString& text);

// Live objects, for making leaks visible: the number of objects alive now,
// in all or of one class.
int liveObjectCount();
int liveObjectCount(const QString& className);
}  // namespace plat
