#pragma once

// The product's account book: how a database is recognised as one of this
// product's books, how a user name and password are checked, the log-in and
// log-out rows of the log-in history, and the product services: closed
// months, month-end closing and reopening, voucher replies and send log,
// stock-journal statements.

#include <array>
#include <functional>
#include <optional>

#include <QSet>

#include "framework/opclass/BuffPool.h"
#include "data/AdoAccountBook.h"
#include "interfaces/KindCatalogue.h"
#include "product/GoodsInterfaces.h"
#include "product/ZelvoAccount.h"
#include "product/ZelvoInterfaces.h"
#include "product/ZelvoLookups.h"
#include "interfaces/LookAhead.h"

// The list of all store rooms among the book's top objects.
inline constexpr TGUID kAllStoreRoomsID = KindID(TKind::StoreRooms);
// The report right group: the receivables are registered only for a user
// holding some right of it.
inline constexpr TGUID kReportRightsIID = KindID(TKind::Reports);

// One top object of the book, in registration order: its ID, its class, and
// how it is made (none yet for a kind the program does not have).
struct TTopObjectMaker {
    TGUID ID;
    const char* ClassName;
    std::function<ComPtr<IInterface>()> Create;
    // Registered only for a user holding some right of this group.
    std::optional<TGUID> OnlyWithAnyRightOf;
    // The kind's classes exist; false for a kind still to come.
    bool Built = true;
};
// The top objects of the kind catalogue before the own company, in the
// catalogue's order.
const std::vector<TTopObjectMaker>& TopObjectMakers();

// The element caches a session keeps from log-in to log-out.
enum class TElementCache {
    LinkMen, Customers, Providers, StoreRooms, RefOrgans, Models, Wares, AccountHeadings, Departments,
    CapitalAccounts, LinkManFolders, Periods, CustomerFolders, ModelFolders, WareFolders, DepartmentFolders,
    ChargeHeadingFolders, IncomeHeadingFolders, ProviderFolders, RefOrganFolders
};
inline constexpr int kElementCacheCount = 20;

class TZelvoAccountBookElement
    : public Implements<TAdoAccountBookElement, IZelvoStoreRoomSource, IContextMenuAble, IZelvoAccountBookElement,
                        IElementLookAhead> {
public:
    ZELVO_CLASS(TZelvoAccountBookElement)

    // The book information over the book's data connection.
    ComPtr<IAccountBookInfoElement> CreateAccountBookInfo() override;
    // The stored account-book type equals this book's ID.
    bool VerifyAccountBookID() override;
    // The stored database kind is this product's.
    bool VerifyDatabaseKind() override;
    // The enabled account whose log-in name and password digest (MD5Hex)
    // match and, where the account has one, whose salted hash accepts the
    // password (an account without one gets it now): 0 with the account and
    // its rights, 1 when there is none, E_FAIL when it could not be read.
    int CheckUser(const QString& userName, const QString& password, ComPtr<IAccountElement>& user) override;
    // The user check that will follow the book's attachment: the account
    // of this name and password comes with the rows read as the book is
    // attached (CreateAccountBookInfo), so that the check asks the book
    // nothing more. Called before AttachDataConn; a check of another name
    // or password, or a second check, reads the book itself.
    void CheckUserAhead(const QString& userName, const QString& password);
    // The own company joins the session once its element is part of the
    // program; null until then.
    // The own company of the registered class, bound and read; null while
    // no class is registered.
    ComPtr<IElement> LoadMyCompany() override;
    // The log-in row (on line) and the user's last on-line time; the
    // transaction's result, 1 without a user.
    int WriteLoginLog(IAccountElement* user) override;
    // The log-out row, the log-in row marked off line, the user's last
    // on-line time; the transaction's result, 1 without a user.
    int WriteLogoutLog() override;
    // The session's log-in row still exists.
    bool IsSessionValid() override;
    // The catalogue's 33 right groups, masks 0.
    HRESULT CreateAuthorityElements(TAuthorityElements& elements) override;
    // The top objects of TopObjectMakers, then the own company.
    int RegisterSyntaxObjects(IAccountElement* user, ISyntaxManage* manager) override;
    // The session, with empty element caches. A book made by an earlier
    // build is upgraded first (by a user who may change rights; anyone
    // else is told and sent away), a book of a later build refused. A
    // log-in row that could not be written ends the session again, told to
    // the user: E_FAIL. The row is written in the background from
    // BeginLogin on; EndLogin takes its end.
    int BeginLogin(IAccountElement* user, IInterface* window) override;
    int EndLogin(QString& why) override;
    // The row's batch still runs on the connection's worker.
    bool LoginRowPending() override;
    // The schema number the book carries; 0 for a book made before books
    // carried one. Read once per log-in (the check of the book's kind reads
    // it afresh, the log-in's upgrade asks again), again after an upgrade.
    int BookSchemaVersion();
    // The session ends and the caches go.
    int Logout() override;
    // The window's bar list, from the maker its layer registered.
    int CreateBarList(IInterface* window, IAccountElement* user) override;

    // A cache of the open session; null outside one.
    ComPtr<IBuffPool> GetCache(TElementCache which) const;

    // IZelvoStoreRoomSource: the store-room look-up, and the list of all
    // store rooms (null while the book has no such list).
    ComPtr<IInterface> GetStoreRoom(const TGUID& id) override;
    ComPtr<IInterfaceList> GetAllStoreRooms() override;

    // The cached look-up of one kind (ZelvoLookups.cpp): the cache of the
    // session, the kind's manager, else a new element loaded from the book.
    ComPtr<IInterface> LookupElement(TLookupKind kind, const TGUID& id);
    // The elements of one kind with these IDs that the cache does not hold
    // yet, read in one statement (a statement per 500 IDs) and built as
    // LookupElement builds one, into its cache; the IDs the book has no
    // record of are remembered as absent for the session, as LookupElement
    // remembers one it found no record of. Returns the statements run.
    int LookUpElements(TLookupKind kind, const QList<TGUID>& ids);
    // IElementLookAhead: LookUpElements of the organisation type's kind.
    void LookUpAhead(int organType, const QList<TGUID>& ids) override;

    // IZelvoAccountBookElement (ZelvoLookups.cpp, ZelvoLists.cpp)
    ComPtr<IWareElement> GetWare(const TGUID& id) override;
    ComPtr<ICustElement> GetCust(const TGUID& id) override;
    ComPtr<IStoreRoomElement> GetStoreRoomElement(const TGUID& id) override;
    ComPtr<IProviderElement> GetProvider(const TGUID& id) override;
    ComPtr<IAccountHeadingElement> GetAccountHeading(const TGUID& id) override;
    ComPtr<IRefOrganElement> GetRefOrgan(const TGUID& id) override;
    ComPtr<IDepartmentElement> GetDepartment(const TGUID& id) override;
    ComPtr<IModelElement> GetModel(const TGUID& id) override;
    ComPtr<ILinkManElement> GetLinkMan(const TGUID& id) override;
    ComPtr<ICapitalAccountElement> GetCapitalAccount(const TGUID& id) override;
    ComPtr<IInterface> GetFolder(const QString& folderClass, const TGUID& id, IInterface* parent) override;
    ComPtr<IProviderElement> GetDefaultProvider() override;
    ComPtr<IInterface> GetHost(const TGUID& id) override;
    ComPtr<IInterface> FindHost(const TGUID& model, const QString& machineNumber) override;
    ComPtr<IOrganElement> GetOrgan(const TGUID& id, int organType) override;
    ComPtr<IWareElement> FindWareBySerialCode(const QString& code) override;
    ComPtr<IWareElement> FindWareByBarCode(const QString& code) override;
    ComPtr<IInterface> GetHostInCard(const TGUID& id) override;
    ComPtr<IInterface> FindQuotationBySN(const QString& number) override;
    void FillStoreRoomList(QComboBox* list, TGUID& storeRoom) override;
    ComPtr<IMyCompanyElement> GetMyCompanyElement() override;
    ComPtr<IInterfaceList> GetStoreRooms() override;
    ComPtr<IWareSet> CreateWareRowset(const QString& xml, const TGUID& rowKind) override;
    ComPtr<IInterfaceList> CreateWareSet(const QString& xml) override;
    ComPtr<IWareSet> CreateWareCellset(const QString& xml, const TGUID& rowKind, const TGUID& period) override;
    Currency GetWareSetXmlCost(const QString& xml, const TGUID& period, TWarePrices* prices = nullptr,
                               const QList<TGUID>* ahead = nullptr) override;
    bool ReadWarePrices(const QList<TGUID>& wares, const TGUID& period, TWarePrices& prices) override;
    QList<TGUID> WaresOfLines(const QString& xml) override;
    ComPtr<IInterface> GetPriceGuide(IWareElement* ware, IInterface* organ, const TGUID& voucherKind) override;
    ComPtr<IInterface> GetWareDistribution(IWareElement* ware) override;
    ComPtr<IInterface> GetWareLedgerByStoreRoom(IWareElement* ware, IInterface* storeRoom) override;
    ComPtr<IInterface> GetWareLedger(IWareElement* ware) override;
    ComPtr<IInterface> GetStoreRoomStock(IInterface* storeRoom) override;
    ComPtr<IInterface> GetPeriodStock(IInterface* period) override;
    ComPtr<IInterface> GetStoreRoomPeriodStock(IInterface* period, IInterface* storeRoom) override;
    ComPtr<IInterface> GetAddressBookDetail(IOrganElement* organ) override;
    ComPtr<IInterface> GetOrganStoreRoomVouchers(IOrganElement* organ) override;
    ComPtr<IInterface> GetOrganWareLines(IOrganElement* organ) override;
    ComPtr<IInterface> GetCustReceipts(ICustElement* cust) override;
    ComPtr<IInterface> GetCustSaleOutVouchers(ICustElement* cust) override;
    ComPtr<IInterface> GetCustCurrentAccount(ICustElement* cust) override;
    ComPtr<IInterface> GetProviderCurrentAccount(IProviderElement* provider) override;

    // The search box: the mode (0 at creation) survives log-out and log-in.
    // The hits as a collection; when a list the search must read could not
    // be read, that list instead (it tells why through IReadFailure), so that
    // no hits are shown as if they were all the book holds; null when the
    // mode searches nothing or the user stopped the read.
    ComPtr<IInterface> Search(const QString& text, IProgressTaskCallback* progress) override;
    QString GetSearchCaption() override { return ZelvoSearchCaption(m_searchMode); }
    HRESULT GetSearchMenuItems(TMenuItemDynArray& items, const TNotifyEvent& onChange) override;
    int SearchMode() const { return m_searchMode; }

    // IContextMenuAble: default book, closing and reopening a month (the
    // closing only once a closing wizard is registered).
    int GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange) override;

    // --- closed months ---
    // Whether the moment lies in a closed month: some closing's month
    // begins on or after the first day of the moment's month, whatever the
    // time of day. True also when the periods cannot be read: a change is
    // then refused rather than let into a month that may be closed.
    bool IsDateClosed(TDateTime date) override;
    TGUID GetPriorPeriodIID(const TGUID& period) override;
    // A period read once per session is kept in the period cache; one that
    // could not be read is handed out unread and read again next time.
    ComPtr<IPeriodElement> GetPeriod(const TGUID& period) override;
    ComPtr<IPeriodElement> GetLastPeriod() override;
    // Month-end closing through the registered wizard: the user's right 1
    // of the period group, the wizard, then the closing procedure and the
    // period row in one transaction under a progress window; the outcome is
    // told. 0 closed, 1 refused or cancelled, E_FAIL failed.
    int ClosePeriod();
    // Reopening the newest closed month: right 2, the user's confirmation,
    // the undo procedure in one transaction; told as the closing.
    int CancelPeriodClose();

    // --- replies, send log, stock journal ---
    ComPtr<IReplyLogItems> GetReplyLog(IInterface* voucher) override;
    ComPtr<ILogItem> GetSendLog(const TGUID& voucher) override;
    void GetWareInRowSQL(const TWareIORec& row, QString& sql) override;
    void GetWareOutRowSQL(const TWareIORec& row, QString& sql) override;

private:
    // Brings a book of an earlier schema up to this build's; 0 when the
    // book may be used.
    int upgradeSchema(IAccountElement* user);
    // The period IID of a closing: the typed text only when it is a GUID
    // that no period has yet, else a fresh one.
    TGUID newPeriodIID(const QString& typed);
    // Tells the user the action is not theirs.
    void refusePeriodAction();
    // Bound to this book and loaded; null when the class is not registered
    // or its load fails (the failed element in `failed`).
    ComPtr<IInterface> loadNew(const QString& className, const TGUID& id, ComPtr<IInterface>* failed = nullptr,
                               int* code = nullptr);
    // A new element of the class bound to this book, not loaded.
    ComPtr<IInterface> makeBound(const QString& className, const TGUID& id);
    // A list of a registered class bound to this book; loaded first when
    // asked (null when that fails).
    ComPtr<IInterface> makeList(const char* className, const TZelvoListArgs& args, bool load);
    // The current user holds right 0 of the stock group; with a store room,
    // the user may also use that store room.
    bool mayReadStock(IInterface* storeRoom);
    // A customer's list under the outbound group's rights, a provider's
    // under the inbound group's; nothing for any other organisation.
    ComPtr<IInterface> organList(IOrganElement* organ, const char* customerList, const char* providerList);
    TZelvoListArgs stockArgs();
    // The GUID the statement reads; nothing for no row, a null GUID or a
    // failed read.
    std::optional<TGUID> queryID(const QString& sql);

    std::array<ComPtr<IBuffPool>, kElementCacheCount> m_caches;
    // Per look-up kind, the IDs asked for in this session that name no
    // record: a list row naming a record that is gone asks no more.
    std::array<QSet<TGUID>, kLookupKindCount> m_absent;
    int m_searchMode = 0;
    TNotifyEvent m_searchCallback;
    // The log-in row's batch runs in the background (WriteLoginLog); its
    // end, waited for where the log-in needs it.
    HRESULT loginLogWritten();
    HRESULT m_loginLogResult = S_OK;
    uint64_t m_loginLogWork = 0;
    // The salted hash made for an account that had none at the last user
    // check: the log-in of that account stores it with its log-in row.
    struct HashToStore {
        TGUID account;
        QString hash;
    } m_hashToStore;
    QList<ComPtr<IInterface>> m_topObjects;
    std::optional<int> m_schemaVersion;
    // The name and password digest of the check read ahead (CheckUserAhead).
    struct AccountAhead {
        QString userName;
        QString digest;
    };
    std::optional<AccountAhead> m_accountAhead;
};
