/*
 * Implements the account-book interface with fixed answers, so that code under test can hold a
 * book without a database or a login. Most calls give back null, empty text, false or E_NOTIMPL
 * and change nothing; a few give a usable value instead, such as a valid session or a page foot
 * height. The state is an ID and two lists, all made with the object. Elements that bind to the
 * book end up in the attached list, where tests count them.
 */
#pragma once

// An account book for tests that only need something to bind elements to:
// every operation answers its "nothing" value. Tests derive from it and
// override what they look at.

#include "interfaces/AppInterfaces.h"
#include "core/InterfaceList.h"
#include "interfaces/DataInterfaces.h"

class TStandInAccountBook : public Implements<TInterfacedObject, ISqlAccountBookElement> {
public:
    TGUID GetID() override { return m_id; }
    QString GetCaption() override { return {}; }
    QString GetDescription() override { return {}; }
    QString GetTypeCaption() override { return {}; }

    bool VerifyAccountBookID() override { return false; }
    // True, while VerifyAccountBookID answers false: a test whose path needs the book's ID
    // verified has to override that one.
    bool VerifyDatabaseKind() override { return true; }
    ComPtr<IAccountBookInfoElement> GetAccountBookInfo() override { return nullptr; }
    QString GetConnectionString() override { return {}; }

    bool MustUpgradeProgram() override { return false; }
    void KeepAlive() override {}
    bool IsSessionValid() override { return true; }
    // The item array stays as the caller passed it; the result code alone tells that nothing was
    // added.
    HRESULT GetSearchMenuItems(TMenuItemDynArray&, const TNotifyEvent&) override { return E_NOTIMPL; }
    ComPtr<IInterface> Search(const QString&, IProgressTaskCallback*) override { return nullptr; }
    QString GetSearchCaption() override { return {}; }
    TDateTime GetBusinessDate() override { return Date(); }
    int ChangeBusinessDate() override { return 1; }
    void AddIdleTask(IIdleAdviseSink*) override {}
    void RemoveIdleTask(IIdleAdviseSink*) override {}
    int CheckUser(const QString&, const QString&, ComPtr<IAccountElement>& user) override
    {
        // Cleared so that an account left in the caller's variable from before cannot pass for the
        // user just checked.
        user = nullptr;
        return 1;
    }
    // Answers 0 but remembers nobody, so GetCurrentUser still gives null after a login.
    int Login(IAccountElement*, IInterface*) override { return 0; }
    int BeginLogin(IAccountElement*, IInterface*) override { return 0; }
    int EndLogin(QString&) override { return 0; }
    bool LoginRowPending() override { return false; }
    int Logout() override { return 0; }
    TGUID GetLoginIID() override { return {}; }
    ComPtr<IAccountElement> GetCurrentUser() override { return nullptr; }
    HRESULT CreateAuthorityElements(TAuthorityElements&) override { return E_NOTIMPL; }
    ComPtr<IInterface> CreateAuthoritySet(const QString&) override { return nullptr; }
    ComPtr<IInterface> LoadAuthoritySet(const QString&) override { return nullptr; }
    ComPtr<IVarField> GetVarFieldByName(const QString&, bool) override { return nullptr; }
    ComPtr<IVarField> GetVarFieldByIID(const TGUID&) override { return nullptr; }
    ComPtr<IVarField> GetVarField(const TGUID&, const QString&, bool) override { return nullptr; }
    ComPtr<IInterface> GetElement(const TGUID&, const TGUID&) override { return nullptr; }
    ComPtr<IInterface> ResolvePath(const QString&) override { return nullptr; }
    ComPtr<IInterface> ResolvePathFrom(IInterface*, const QString&) override { return nullptr; }
    ComPtr<IInterfaceList> GetTopObjects() override { return nullptr; }
    ComPtr<IInterface> GetBarList() override { return nullptr; }
    ComPtr<IInterface> GetBookWindow() override { return nullptr; }
    ComPtr<IContextMenuAble> GetContextMenu() override { return nullptr; }
    void PrintPageFoot(IPagePaper*, const QRectF&) override {}
    // Not zero although PrintPageFoot draws nothing: a layout that takes this height off the page
    // leaves an empty strip of 12.
    int GetPageFootHeight(IPagePaper*) override { return 12; }
    ComPtr<IElement> LoadMyCompany() override { return nullptr; }
    ComPtr<IElement> GetMyCompany() override { return nullptr; }
    ComPtr<IInterfaceList> GetSaveList() override { return m_saveList; }
    // Hands out the list itself, not a copy, so what a binding adds or removes shows in the next
    // call.
    ComPtr<IInterfaceList> GetAttachedObjects() override { return m_attached; }

    // The connection is dropped; GetDataConn gives null afterwards as well.
    void AttachDataConn(ISqlDataConn*) override {}
    ComPtr<ISqlDataConn> GetDataConn() override { return nullptr; }
    // This and the other lookups leave the caller's text untouched when they answer false.
    bool LookupText3(const TGUID&, QString&) override { return false; }
    bool LookupText2(const TGUID&, QString&) override { return false; }
    bool LookupText1(const TGUID&, QString&) override { return false; }
    bool LookupTable2Text2(const TGUID&, QString&) override { return false; }
    bool LookupTable2Text4(const TGUID&, QString&) override { return false; }
    bool LookupTable2Text1(const TGUID&, QString&) override { return false; }
    bool LookupTable2Text3(const TGUID&, QString&) override { return false; }
    ComPtr<IInterface> GetNilObject2(IInterface*, IInterface*, IInterface*) override { return nullptr; }
    QString WriteNewLog(const TGUID&) override { return {}; }
    QString WriteRecheckLog(const TGUID&) override { return {}; }
    QString WriteInValidLog(const TGUID&, const QString&) override { return {}; }
    // Picks the second text whatever the first one is: for "a" and "b" the answer is "b".
    QString ChooseByConnKind(const QString&, const QString& text2) override { return text2; }
    ComPtr<IInterface> GetNilObject(IInterface*) override { return nullptr; }

private:
    // Created per object, so two books in one test can be told apart by ID.
    TGUID m_id = TGUID::create();
    ComPtr<IInterfaceList> m_saveList = NewInterfaceList();
    ComPtr<IInterfaceList> m_attached = NewInterfaceList();
};
