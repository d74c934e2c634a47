/*
 * Fills the element class registry for the basic-data kinds: a class name is paired with a
 * function that takes an ID and returns a new object as an IInterface pointer. RegisterBasicKinds
 * is the entry point and calls registerOfficeKinds and RegisterBasicImportKinds on its way.
 * Registering builds none of these objects, as only functions are handed over and "new" runs when
 * one is called. The functions differ in two things: whether the requested ID reaches the object,
 * and through which base the pointer is converted.
 */
#include "basic/BasicKinds.h"

#include "basic/BatchImport.h"

#include "basic/capital/CapitalAccount.h"
#include "basic/company/MyCompany.h"
#include "basic/cust/CustFolder.h"
#include "basic/department/Department.h"
#include "basic/heading/AccountHeading.h"
#include "basic/linkman/LinkManElement.h"
#include "basic/host/HostElement.h"
#include "basic/host/HostModel.h"
#include "basic/production/ProductionManager.h"
#include "basic/provider/ProviderElement.h"
#include "basic/reforgan/RefOrgan.h"
#include "basic/storeroom/StoreRoom.h"
#include "basic/ware/WareFolder.h"
#include "product/ZelvoLookups.h"

namespace {

// Serves classes that have SetID and Identity. T must be constructible without arguments, so a
// class whose constructors all need a kind or caption does not compile here.
template <class T>
ComPtr<IInterface> make(const TGUID& id)
{
    // Held in a ComPtr first, so the object has an owner while SetID and Identity run.
    ComPtr<T> element(new T);
    // A null ID means "keep what the constructor set". The manager registrations rely on this by
    // passing TGUID().
    if (!id.isNull()) element->SetID(id);
    // Identity gives the object's one IInterface pointer. A class with several interface bases has
    // no single implicit conversion to it.
    return ComPtr<IInterface>(element->Identity());
}

// For nodes that take no ID: the argument is ignored, and the cast to ISimpleFolder picks the base
// through which IInterface is reached. T must derive from ISimpleFolder.
template <class T>
ComPtr<IInterface> makeNode(const TGUID&)
{
    return ComPtr<IInterface>(static_cast<ISimpleFolder*>(new T));
}

// Account headings, contact persons, departments and cooperating units,
// with the node of the organisations a contact may belong to.
void registerOfficeKinds()
{
    RegisterZelvoElementClass(QStringLiteral("TAccountHeadingElement"), make<TAccountHeadingElement>);
    RegisterZelvoElementClass(QStringLiteral("TAdvAccountHeadingElement"), make<TAdvAccountHeadingElement>);
    // Besides the default constructor used here, a folder class built on TBasicFolder needs one
    // taking the kind, because NewFolder creates subfolders with it.
    RegisterZelvoElementClass(QStringLiteral("TIncomeHeadingFolder"), make<TIncomeHeadingFolder>);
    RegisterZelvoElementClass(QStringLiteral("TChargeHeadingFolder"), make<TChargeHeadingFolder>);
    // The requested ID is dropped on purpose. A manager built on TBasicManager sets its kind's
    // ManagerIID in the constructor, and its GetHref is made from that ID; passing the request on
    // to make would let a non-null ID replace it.
    RegisterZelvoElementClass(QStringLiteral("TIncomeHeardingManager"),
                              [](const TGUID&) { return make<TIncomeHeardingManager>(TGUID()); });
    RegisterZelvoElementClass(QStringLiteral("TChargeHeadingManager"),
                              [](const TGUID&) { return make<TChargeHeadingManager>(TGUID()); });
    RegisterZelvoElementClass(QStringLiteral("TAccountHeadingManager"), makeNode<TAccountHeadingManager>);
    RegisterZelvoElementClass(QStringLiteral("TLinkManElement"), make<TLinkManElement>);
    RegisterZelvoElementClass(QStringLiteral("TAdvLinkManElement"), make<TAdvLinkManElement>);
    RegisterZelvoElementClass(QStringLiteral("TLinkManFolder"), make<TLinkManFolder>);
    RegisterZelvoElementClass(QStringLiteral("TLinkManManager"), [](const TGUID&) { return make<TLinkManManager>(TGUID()); });
    RegisterZelvoElementClass(QStringLiteral("TDepartmentElement"), make<TDepartmentElement>);
    RegisterZelvoElementClass(QStringLiteral("TAdvDepartmentElement"), make<TAdvDepartmentElement>);
    RegisterZelvoElementClass(QStringLiteral("TDepartmentFolder"), make<TDepartmentFolder>);
    RegisterZelvoElementClass(QStringLiteral("TDepartmentManager"),
                              [](const TGUID&) { return make<TDepartmentManager>(TGUID()); });
    RegisterZelvoElementClass(QStringLiteral("TOrganWithStoreRoomManager"), makeNode<TOrganWithStoreRoomManager>);
    RegisterZelvoElementClass(QStringLiteral("TRefOrganElement"), make<TRefOrganElement>);
    RegisterZelvoElementClass(QStringLiteral("TAdvRefOrganElement"), make<TAdvRefOrganElement>);
    RegisterZelvoElementClass(QStringLiteral("TRefOrganFolder"), make<TRefOrganFolder>);
    RegisterZelvoElementClass(QStringLiteral("TRefOrganManager"),
                              [](const TGUID&) { return make<TRefOrganManager>(TGUID()); });
}

}  // namespace

// The names are plain strings that the compiler does not tie to the classes, so renaming a class
// leaves its registered name unchanged.
void RegisterBasicKinds()
{
    RegisterZelvoElementClass(QStringLiteral("TCustElement"), make<TCustElement>);
    RegisterZelvoElementClass(QStringLiteral("TAdvCustElement"), make<TAdvCustElement>);
    RegisterZelvoElementClass(QStringLiteral("TCustFolder"), make<TCustFolder>);
    RegisterZelvoElementClass(QStringLiteral("TCustManager"), [](const TGUID&) { return make<TCustManager>(TGUID()); });
    // Built without make, so the ID is ignored; the conversion goes through IHrefElement.
    RegisterZelvoElementClass(QStringLiteral("TMyCompanyElement"), [](const TGUID&) {
        return ComPtr<IInterface>(static_cast<IHrefElement*>(new TMyCompanyElement));
    });
    RegisterZelvoElementClass(QStringLiteral("TWareElement"), make<TWareElement>);
    RegisterZelvoElementClass(QStringLiteral("TAdvWareElement"), make<TAdvWareElement>);
    RegisterZelvoElementClass(QStringLiteral("TWareFolder"), make<TWareFolder>);
    RegisterZelvoElementClass(QStringLiteral("TWareManager"), [](const TGUID&) { return make<TWareManager>(TGUID()); });
    RegisterZelvoElementClass(QStringLiteral("TProviderElement"), make<TProviderElement>);
    RegisterZelvoElementClass(QStringLiteral("TAdvProviderElement"), make<TAdvProviderElement>);
    RegisterZelvoElementClass(QStringLiteral("TProviderFolder"), make<TProviderFolder>);
    RegisterZelvoElementClass(QStringLiteral("TProviderManager"),
                              [](const TGUID&) { return make<TProviderManager>(TGUID()); });
    RegisterZelvoElementClass(QStringLiteral("TStoreRoomElement"), make<TStoreRoomElement>);
    RegisterZelvoElementClass(QStringLiteral("TAdvStoreRoomElement"), make<TAdvStoreRoomElement>);
    // The collection of all store rooms takes no ID either. It is converted through
    // ISqlCollection, so makeNode, which casts to ISimpleFolder, is not used.
    RegisterZelvoElementClass(QStringLiteral("TAllStoreRoom"), [](const TGUID&) {
        return ComPtr<IInterface>(static_cast<ISqlCollection*>(new TAllStoreRoom));
    });
    RegisterZelvoElementClass(QStringLiteral("TCapitalAccountElement"), make<TCapitalAccountElement>);
    RegisterZelvoElementClass(QStringLiteral("TAdvCapitalAccountElement"), make<TAdvCapitalAccountElement>);
    RegisterZelvoElementClass(QStringLiteral("TAllCapitalAccount"), [](const TGUID&) {
        return ComPtr<IInterface>(static_cast<ISqlCollection*>(new TAllCapitalAccount));
    });
    registerOfficeKinds();
    RegisterBasicImportKinds();
    RegisterZelvoElementClass(QStringLiteral("THostElement"), make<THostElement>);
    RegisterZelvoElementClass(QStringLiteral("TModelElement"), make<TModelElement>);
    RegisterZelvoElementClass(QStringLiteral("TAdvModelElement"), make<TAdvModelElement>);
    RegisterZelvoElementClass(QStringLiteral("TModelFolder"), make<TModelFolder>);
    RegisterZelvoElementClass(QStringLiteral("TModelManager"), [](const TGUID&) { return make<TModelManager>(TGUID()); });
    // Does the same as makeNode: no ID, converted through ISimpleFolder.
    RegisterZelvoElementClass(QStringLiteral("TProductionManager"), [](const TGUID&) {
        return ComPtr<IInterface>(static_cast<ISimpleFolder*>(new TProductionManager));
    });
}
