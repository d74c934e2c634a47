#include "product/ZelvoProgam.h"

#include "core/Format.h"
#include "core/MD5.h"
#include "data/ConnectionBuilders.h"
#include "db/Connection.h"
#include "data/opclass/RightsGate.h"
#include "product/PasswordHash.h"
#include "product/ZelvoAccountBook.h"
#include "product/ZelvoRights.h"
#include "resources/ResourceLibrary.h"

const TProgConst& ZelvoProgConst()
{
    static const TProgConst value{
        TGUID::literal("{D0219D6A-879A-4A2E-97E7-953DB528DE41}"),
        QStringLiteral("Zelvo维修商务管理系统 标准版"),
        QStringLiteral("12.35"),
        QStringLiteral("SOFTWARE\\Brightloom\\Zelvo\\12"),
        QStringLiteral("ZelvoUI.Dll"),
        QStringLiteral("Brightloom软件 专注维修服务的经营管理 www.brightloom.example"),
        QStringLiteral("http://www.brightloom.example/zelvo/UpgradeLog/verupgrade.asp"),
        QStringLiteral("Zelvo12Data"),
        TGUID::literal("{DB2A76CE-F88E-480F-985E-311E20218163}"),
        TGUID::literal("{D155AF75-3629-4382-8F26-8D406D527BFC}"),
    };
    return value;
}

// --- pictures -------------------------------------------------------------------

namespace {

// One kind's icon: a fixed index, or an index per status with a fallback
// (the status list ends at the first unused entry; no listed index is 0).
struct StatusIcon {
    int status;
    int index;
};
struct KindIcon {
    TGUID kind;
    int index;  // for any status not listed
    StatusIcon byStatus[10];
    int statusCount() const
    {
        int n = 0;
        while (n < 10 && byStatus[n].index != 0) ++n;
        return n;
    }
};

// First match wins, so the order is kept as the kinds were ranked.
const KindIcon kKindIcons[] = {
    // vouchers: draft, posted, rechecked, void, red-reversed source and copy
    {TGUID::literal("{25B911A6-4205-4F55-83A7-79FFBE1C9815}"), -1,
     {{-1, 8}, {0, 9}, {1, 10}, {-2, 12}, {-5, 12}, {-6, 12}, {-3, 13}, {-4, 14}, {10, 15}, {11, 15}}},
    {TGUID::literal("{97B353D6-EB72-4B9D-9D7C-7A9D54D16FEC}"), 1, {}},   // folders, voucher managers
    {TGUID::literal("{84160F0B-4244-4D50-9A48-3B1037E97C20}"), 1, {}},   // database collections
    {TGUID::literal("{48B807E9-F468-4248-8695-CB0E620BCA8D}"), 16, {}},  // plain basic data, log-ins, periods
    {TGUID::literal("{894FF084-1ADB-4C37-A451-0D005675AE80}"), 1, {}},   // voucher sections of the navigator
    {TGUID::literal("{5F241296-BD3C-4B3A-8C6A-EF463D612BE1}"), 16, {}},  // capital accounts
    {TGUID::literal("{63EA2D89-2A83-4EE2-8D9F-A9722543845E}"), 23, {}},  // contact-person manager
    {TGUID::literal("{9F9F4EC1-C33F-486F-B3E9-4CD09AA1094D}"), 31, {{1, 32}}},  // contact persons
    {TGUID::literal("{8A403864-F514-4D6F-B478-1C657F62AEB7}"), 6, {}},   // log-in history, period manager
    {TGUID::literal("{1CFB0880-15D0-4056-8769-F01FD3E136D2}"), 7, {}},   // system node
    {TGUID::literal("{BD04CF58-376B-45B0-96C8-A1D1414B4E9B}"), 1, {}},   // drafts folder
    {TGUID::literal("{977426C5-7CAE-42C3-8A57-220E96E85220}"), 20, {}},  // user accounts
    {TGUID::literal("{D892C726-7911-45C4-B42D-0A2EB9C774E3}"), 28, {}},  // stock and goods-line managers
    {TGUID::literal("{A6F5DDB4-2F86-406D-B52C-6B4886AE0B01}"), 5, {}},   // all user accounts
    {TGUID::literal("{7E0C48DD-125C-421F-8A4F-5E024AD2DAA6}"), 0, {}},   // navigator root
    {TGUID::literal("{A9903E5A-5CDF-4DE3-B7FB-A250774C1DED}"), 3, {}},   // basic-data node
    {TGUID::literal("{C8B69E49-CC94-4F00-990A-453AAB1DD078}"), 45, {{2, 44}}},  // host models and hosts
    {TGUID::literal("{659D579D-BF70-49B5-87C1-2B52FA2591A6}"), 38, {{1, 39}, {2, 40}, {3, 41}}},  // wares
    {TGUID::literal("{84AE6311-2F28-4CC2-95DD-7D0E41307673}"), 33, {}},  // providers
    {TGUID::literal("{4F090B96-FD67-45D1-BB7A-7B4F6920FB60}"), 33, {}},  // cooperating units
    {TGUID::literal("{F4BF73ED-BE04-48A5-9A5A-0B2C5F62D044}"), 35, {{2, 36}, {3, 37}}},  // customers
    {TGUID::literal("{AF850B60-8BAB-4F5E-A7A1-DF9AC63F97EE}"), 34, {}},  // store rooms
    {TGUID::literal("{7F029719-9874-4D6E-8B6E-4C525A2D1CD2}"), 42, {{1, 43}}},  // account headings
    // account books and their short cuts; 1 marks the default book
    {TGUID::literal("{CD7ECA74-B24C-4EFF-B904-DE0A667D95B9}"), -1, {{0, 17}, {1, 18}}},
};

}  // namespace

int TZelvoImageListManager::GetImageIndex(IInterface* element)
{
    ComPtr<ITypedElement> typed = query<ITypedElement>(element);
    if (!typed) return -1;
    const TGUID kind = typed->GetTypeIID();
    for (const KindIcon& entry : kKindIcons) {
        if (entry.kind != kind) continue;
        const int count = entry.statusCount();
        if (count == 0) return entry.index;
        const int status = typed->GetStatus();
        for (int i = 0; i < count; ++i) {
            if (entry.byStatus[i].status == status) return entry.byStatus[i].index;
        }
        return entry.index;
    }
    return -1;
}

QList<QImage> TZelvoImageListManager::CreateImageList()
{
    // The strip comes from the resource library under its own name, whatever
    // the product definition calls the library.
    if (!reslib::IsResourceLibName(QStringLiteral("ZelvoUI.dll"))) return {};
    return SplitIconStrip(reslib::LoadBitmap(QStringLiteral("ZELVOICOS")), qRgb(255, 255, 255));
}

// --- the program object -----------------------------------------------------------

// While the product runs, every rights question of the lower layers is
// decided by the product's catalogue rules.
TZelvoProgam::TZelvoProgam() = default;
TZelvoProgam::~TZelvoProgam() = default;

void TZelvoProgam::LoadProgConst(TProgConst& progConst) { progConst = ZelvoProgConst(); }

ComPtr<IImageListManager> TZelvoProgam::GetImageListManager()
{
    if (!m_imageListManager) m_imageListManager = std::make_unique<TZelvoImageListManager>(AsInterface());
    return ComPtr<IImageListManager>(m_imageListManager.get());
}

ComPtr<ISqlAccountBookElement> TZelvoProgam::OpenAccountBook(IAccountBookInfoElement* info, const QString& userName,
                                                            const QString& password)
{
    if (!info || !IsAccountBookSupported(info)) return nullptr;
    QString note;
    if (!info->CanLogin(note)) return nullptr;
    TADOConnectionPtr ado = info->GetADOConnection();
    if (!ado) return nullptr;
    try {
        ComPtr<ISqlAdoConn> conn = TAdoMsSqlDataConnBuilder{note, ado, info->GetConnectionString()}.Build();
        ComPtr<TZelvoAccountBookElement> book(new TZelvoAccountBookElement);
        // The log-in checks this user next: the account comes with the
        // rows read as the book is attached.
        book->CheckUserAhead(userName, password);
        book->AttachDataConn(conn.get());
        return ComPtr<ISqlAccountBookElement>(book.get());
    } catch (const std::exception&) {
        return nullptr;
    }
}

void TZelvoProgam::LoginOffered(IAccountBookInfoElement* info, const QString& userName)
{
    // Only the empty password is checked ahead: the log-in takes the answer
    // only where the same digest meets the empty password again, and a user
    // who types one is checked as ever. No password waits anywhere.
    TADOConnectionPtr c = info && !userName.isEmpty() ? info->GetADOConnection() : nullptr;
    if (!c || c->state() != plat::db::StateOpen) return;
    try {
        const auto rows = c->openRecordset(
            Format(QStringLiteral("select PassWrdHash From Audit where UserName=%0:s and MD5PassWrd=%1:s and "
                                  "((Status in (0)) or (Status is Null))"),
                   {c->literals().text(userName), c->literals().text(MD5Hex(QString()))}));
        if (rows->eof()) return;
        const Variant hash = rows->fields().value(0);
        // An account that has no salted hash yet gets one at this log-in.
        if (hash.isNull() || hash.isEmpty() || hash.toString().isEmpty()) HashEmptyPasswordAhead();
        else VerifyEmptyPasswordAhead(hash.toString());
    } catch (const std::exception&) {
        // A book of an earlier build without the column: the log-in checks
        // as ever.
    }
}
