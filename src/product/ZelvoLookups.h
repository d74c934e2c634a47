#pragma once

// The element and list classes the product account book makes but later
// layers own (wares, customers, store rooms, hosts, quotations, the stock
// and ledger lists). Each layer registers its classes here by the class
// name the book's tables use, all at once, before the first book opens
// (RegisterZelvoKinds). Asking for a class nobody registered is an error:
// it is logged, and a test that asks fails; only a kind still to come (a
// row of the kind catalogue that is not built) and a program made of the
// lower layers alone, which has no kinds registered, get nil quietly.

#include <functional>

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include "core/Interfaces.h"

// An element of the class with the given ID, neither bound nor loaded.
using TZelvoElementMaker = std::function<ComPtr<IInterface>(const TGUID& id)>;
// A null maker takes the class back out. Returns the maker it replaces.
TZelvoElementMaker RegisterZelvoElementClass(const QString& className, TZelvoElementMaker maker);
ComPtr<IInterface> MakeZelvoElement(const QString& className, const TGUID& id);

// What a list is made for. StoreRoomFilter: the user's store-room condition
// over the list's "StoreRoomIID" column, which a list over every store room
// adds to its statement.
struct TZelvoListArgs {
    ComPtr<IInterface> Ware;
    ComPtr<IInterface> Organ;
    ComPtr<IInterface> StoreRoom;
    ComPtr<IInterface> Period;
    TGUID VoucherKind;
    QString StoreRoomFilter;
};
using TZelvoListMaker = std::function<ComPtr<IInterface>(const TZelvoListArgs& args)>;
TZelvoListMaker RegisterZelvoListClass(const QString& className, TZelvoListMaker maker);
ComPtr<IInterface> MakeZelvoList(const QString& className, const TZelvoListArgs& args);

// Whether a class of that name is registered.
bool IsZelvoElementClass(const QString& className);
bool IsZelvoListClass(const QString& className);
// Every list class registered, by name.
QStringList ZelvoListClasses();

// Marks the kinds of every layer registered (RegisterZelvoKinds does, last):
// from then on a class asked for that nobody registered is an error.
void MarkZelvoKindsRegistered();
bool ZelvoKindsRegistered();
// The log category of a missing registration; its critical messages fail a
// test.
const QLoggingCategory& ZelvoKindsLog();

// The element kinds the book caches, in the order of its look-ups.
enum class TLookupKind { Ware, Cust, StoreRoom, Provider, AccountHeading, RefOrgan, Department, Model, LinkMan,
                         CapitalAccount };
inline constexpr int kLookupKindCount = 10;
struct TLookupKindInfo {
    TLookupKind Kind;
    // The manager's ID (its object path).
    TGUID ManagerID;
    // The class made when neither the cache nor the manager has the element.
    const char* ClassName;
    // What every result must answer.
    TGUID Interface;
    // A failed load still gives the new, empty element (else nil).
    bool KeepUnloaded;
};
const TLookupKindInfo& LookupKindInfo(TLookupKind kind);

// The folder kinds the book caches.
struct TFolderKindInfo {
    const char* ClassName;
    TGUID Interface;
};
const std::vector<TFolderKindInfo>& FolderKindInfos();

// The search box's modes, by tag.
QString ZelvoSearchCaption(int mode);
