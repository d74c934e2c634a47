#pragma once

// Object paths: every object of an open account book can be reached by a
// text path, resolved one part at a time (the resolvers: app/Syntax.h), and
// the binding of an element to its account book.

#include <QString>

#include "core/Interfaces.h"
#include "interfaces/AppInterfaces.h"

// The paths the managers resolve, filled with braced GUID texts: the kind,
// then the element or folder.
inline const QString kItemsPathFormat = QStringLiteral("%s.items[%s]");
inline const QString kFoldersPathFormat = QStringLiteral("%s.folders[%s]");

// One step of resolution.
struct ISyntax : IInterface {
    ZELVO_INTERFACE(IInterface, "{871B4C00-7DEA-44DB-8F8D-D1965537F6C8}");
    // The object the part names, or null.
    virtual ComPtr<IInterface> Resolve(const QString& part) = 0;
    // The tick count stamped by the last Resolve.
    virtual uint32_t GetLastUseTick() = 0;
};

// The top of every path: the published objects.
struct ITopSyntax : ISyntax {
    ZELVO_INTERFACE(ISyntax, "{42AFB156-5E8C-4D78-98F5-3A29A7117C4D}");
    virtual void Clear() = 0;
    virtual ComPtr<IInterface> FindByIID(const TGUID& id) = 0;
    virtual ComPtr<IInterfaceList> GetObjects() = 0;
    // Registers obj unless an object with its ID is there; null and objects
    // without IUniqueObject are ignored.
    virtual void AddObject(IInterface* obj) = 0;
};

struct ISyntaxManage : IInterface {
    ZELVO_INTERFACE(IInterface, "{E7A8FAC6-4BAC-484B-9EF7-1E571AB09E60}");
    virtual ComPtr<IInterface> ResolvePathFrom(IInterface* start, const QString& path) = 0;
    virtual ComPtr<IInterface> ResolvePath(const QString& path) = 0;
    virtual void DoNothing() = 0;
    // Always 0. Published: bound to the manager's book and registered at the top.
    virtual int AddObject(IInterface* obj, bool publish) = 0;
    // 0 when the object was found (managed objects to publish, top-level
    // objects to withdraw), 1 when not.
    virtual int PublishObject(const TGUID& id, bool publish) = 0;
    virtual ComPtr<IInterfaceList> GetTopObjects() = 0;
    // Every successful resolution since the last Clear, duplicates included.
    virtual ComPtr<IInterfaceList> GetResolvedObjects() = 0;
    virtual void Clear() = 0;
};

// An element's account book.
struct IAccountBookSyntax : IInterface {
    ZELVO_INTERFACE(IInterface, "{DDDE8735-E996-4108-AA12-E924691E2D5F}");
    virtual ComPtr<ISqlAccountBookElement> GetAccountBook() = 0;
    // Binds to book, or unbinds with null.
    virtual void SetAccountBook(ISqlAccountBookElement* book) = 0;
};
