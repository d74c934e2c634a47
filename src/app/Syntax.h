#pragma once

// Object paths: every object of an open account book can be reached by a
// text path, resolved one part at a time. The first part is the braced GUID
// of an object published at the top (usually a manager, whose ID is its
// element kind's GUID); each later part goes to the object reached so far
// through ISyntax. A manager resolves "%s.items[%s]" to one of its elements
// and "%s.folders[%s]" to one of its folders.
//
// The same header holds the binding of an element to its account book
// (IAccountBookSyntax, TAccountBookSyntax).

#include <QStringList>

#include "interfaces/AppInterfaces.h"
#include "interfaces/Syntax.h"
#include "core/UniqueElement.h"

// The parts of a path, in order: broken after every '.' outside single or
// double quotes, every '.' removed (one inside quotes too), cut into lines
// at CR, LF or both (so a caller may give one part per line), each line
// trimmed of blanks and control characters. An empty text has no parts.
QStringList SplitObjectPath(const QString& path);

// The top object: the registered top-level objects are its items.
class TTopSynaxObject : public Implements<TCommCollection, ITopSyntax> {
public:
    ZELVO_CLASS(TTopSynaxObject)

    ComPtr<IInterface> Resolve(const QString& part) override;
    uint32_t GetLastUseTick() override { return m_lastUseTick; }
    void Clear() override { TCommCollection::Clear(); }
    ComPtr<IInterface> FindByIID(const TGUID& id) override;
    ComPtr<IInterfaceList> GetObjects() override { return GetItems(); }
    void AddObject(IInterface* obj) override;

private:
    uint32_t m_lastUseTick = 0;
};

// The path resolver of an account-book session: the managed objects are its
// items (everything ever added, published or not).
class TSynaxManage : public Implements<TCommCollection, ISyntaxManage, IAccountBookSyntax> {
public:
    TSynaxManage();
    ZELVO_CLASS(TSynaxManage)

    ComPtr<IInterface> ResolvePathFrom(IInterface* start, const QString& path) override;
    ComPtr<IInterface> ResolvePath(const QString& path) override;
    void DoNothing() override {}
    int AddObject(IInterface* obj, bool publish) override;
    int PublishObject(const TGUID& id, bool publish) override;
    ComPtr<IInterfaceList> GetTopObjects() override { return m_top->GetObjects(); }
    ComPtr<IInterfaceList> GetResolvedObjects() override { return m_resolved; }
    // The managed objects, the top's objects and the resolved objects go.
    void Clear() override;

    // Only stores the book: the manager does not join the book's attached
    // objects.
    ComPtr<ISqlAccountBookElement> GetAccountBook() override { return m_book; }
    void SetAccountBook(ISqlAccountBookElement* book) override { m_book = book; }

    ComPtr<ITopSyntax> GetTopObject() { return m_top; }

private:
    // Binds obj to the manager's book and registers it at the top.
    void publish(IInterface* obj);

    ComPtr<ITopSyntax> m_top;
    ComPtr<ISqlAccountBookElement> m_book;
    ComPtr<IInterfaceList> m_resolved;
};

// The account-book binding an element aggregates when it is not a database
// element. Binding puts the element (the controller) among the book's
// attached objects, so the element and the book hold each other until the
// element is unbound with SetAccountBook(nullptr).
class TAccountBookSyntax : public Implements<TContainedObject, IAccountBookSyntax> {
public:
    explicit TAccountBookSyntax(IInterface* controller) : Implements(controller) {}
    ZELVO_CLASS(TAccountBookSyntax)

    ComPtr<ISqlAccountBookElement> GetAccountBook() override { return m_book; }
    void SetAccountBook(ISqlAccountBookElement* book) override;

private:
    ComPtr<ISqlAccountBookElement> m_book;
};
