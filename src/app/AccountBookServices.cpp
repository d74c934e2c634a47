// The account book's services beside the session: the voucher search over
// the whole book, default book, the information-centre address, keep-alive,
// the upgrade demand stored in the book, the page foot and the look-up
// tables.

#include <algorithm>
#include <cmath>

#include <QDomDocument>
#include <QPainter>

#include "app/AccountBook.h"
#include "app/AccountBookInfo.h"
#include "interfaces/Program.h"
#include "app/ProgressTaskCallback.h"
#include "core/Clock.h"
#include "core/Format.h"
#include "core/InterfaceList.h"
#include "db/Connection.h"
#include "db/DbTypes.h"
#include "interfaces/ListInterfaces.h"
#include "interfaces/PrintInterfaces.h"
#include "platform/EventPump.h"
#include "platform/MsgBox.h"

ComPtr<IInterfaceList> TVarnelAccountBookElement::SearchAll(const QString& text, IProgressTaskCallback* progress,
                                                            ComPtr<IInterface>& unread)
{
    unread = nullptr;
    ComPtr<IInterfaceList> result = NewInterfaceList();
    ComPtr<IInterfaceList> objects = GetTopObjects();
    if (!objects) return result;
    // Ends the task however the loop ends.
    TProgressTaskScope task(progress, QStringLiteral("搜索单据"));
    uint32_t stamp = GetTickCount();
    plat::InputActivity input;
    const int n = objects->Count();
    for (int i = 0; i < n; ++i) {
        ComPtr<IVSearchAble> search = query<IVSearchAble>(objects->Get(i));
        if (!search) continue;
        // Reported while the user is busy, else at most every 100 ms; the
        // report pumps one message, so the Stop button is seen here.
        if (progress && (input.arrivedSinceLastLook() || GetTickCount() - stamp > 100)) {
            progress->SetProgress(i + 1, n, search->GetSearchCaption());
            stamp = GetTickCount();
            if (progress->IsStopped()) break;
        }
        ComPtr<IInterface> found;
        if (Failed(search->Search(text, 0, found, progress))) {
            unread = found;
            break;
        }
        ComPtr<ICollection> collection = query<ICollection>(found);
        ComPtr<IInterfaceList> items = collection ? collection->GetItems() : nullptr;
        for (int k = 0; items && k < items->Count(); ++k) result->Add(items->Get(k).get());
    }
    return result;
}

void TVarnelAccountBookElement::SetAsDefault()
{
    IProgram* program = Program();
    if (!program) return;
    const QString text = Format(QStringLiteral("确认将该帐套\r\n\r\n%s\r\n%s\r\n\r\n设置为默认帐套"),
                                {GetCaption(), GetConnectionString()});
    if (program->MessageBox(text, QStringLiteral("确认设置为默认帐套"), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    program->GetOption()->SetDefaultUNC(GetConnectionString());
    InvalidateDefaultFlag();
}

QString TVarnelAccountBookElement::GetInfoCenterURL()
{
    IProgram* program = Program();
    if (!program) return QString();
    const TGUID bookIID = m_info ? m_info->GetBookIID() : TGUID();
    ComPtr<IComputer> computer = program->GetComputer();
    return Format(QStringLiteral("http://%s/comm/varnel_infoCenter.asp?AccountBookIID=%1:s&ComputerHashCode=%2:s&"
                                 "ProgramIID=%3:s"),
                  {program->GetOption()->GetUpdateServer(), bookIID.toString(),
                   IntToStr(computer ? computer->GetHashCode() : 0), program->GetID().toString()});
}

void TSqlAccountBookElement::KeepAlive()
{
    if (!m_loginData.CurrentUser || !m_dataConn) return;
    foldKeptStockEnded();
    if (!m_dataConn->IsConnectionLost()) {
        // The probe touches the session's log-in row: where the engine has
        // no session list (SQLite) that row is how other users see this
        // session on line.
        m_dataConn->KeepAlive(uint32_t(plat::db::kKeepAliveSeconds) * 1000,
                              Format(QStringLiteral("update LLoginLog Set LastOnlineTime=getdate() Where IID=%0:s and Online=%1:s;"),
                                     {m_dataConn->GuidToSQL(GetLoginIID()), m_dataConn->BoolToSQL(true)}));
        // The lists' connection is not kept open between reads: a list opens
        // one when it reads.
        return;
    }
    // The keep-alive comes round while a waited batch pumps events (a
    // month-end closing, say): closing the connection under it would cancel
    // that batch, so the reconnection waits for a round after it has ended.
    if (TADOConnectionPtr c = m_dataConn->GetConnection();
        c && (c->state() & (plat::db::StateExecuting | plat::db::StateConnecting)))
        return;
    // Closing and opening clear the lost mark, so the next try waits until
    // the connection reports itself lost again.
    m_dataConn->Close();
    IProgram* program = Program();
    ComPtr<IProgressTaskCallback> progress = program ? program->CreateProgressCallback() : nullptr;
    if (m_dataConn->Open(progress.get())) {
        if (TADOConnectionPtr c = m_dataConn->GetConnection()) c->prepareApart();
        return;
    }
    if (!program) return;
    TMSNMSG msg;
    msg.Kind = 4;
    msg.Title = QStringLiteral("网络通讯异常");
    msg.Text = QStringLiteral("系统尝试重新连接服务器失败");
    program->ShowPopUp(msg);
}

bool TSqlAccountBookElement::MustUpgradeProgram()
{
    IProgram* program = Program();
    if (!program) return false;
    // The program's row as the log-in read it ahead, or as it is now.
    QString xml;
    TDbValueAccountBookInfo* read = DbValueInfo(m_info.get());
    if (const auto ahead = read ? read->TakeLoginValue(program->GetID(), TDbValueAccountBookInfo::Column::XmlValue)
                                : std::nullopt) {
        if (!ahead->found) return false;
        xml = VarToStr(ahead->value);
    } else {
        ComPtr<IVarField> value = GetVarFieldByIID(program->GetID());
        if (!value) return false;
        xml = value->GetXmlValue();
    }
    QDomDocument doc;
    if (!doc.setContent(xml)) return false;
    TVersionInformation info;
    if (!program->ParseUpgradeXml(doc, info)) return false;
    return info.ProgramIID == program->GetID() && info.Mustupgrade && info.VersionNum > program->GetVersionNumber();
}

void TSqlAccountBookElement::PrintPageFoot(IPagePaper* paper, const QRectF& area)
{
    if (!paper) return;
    QRect units;
    paper->RectMMToUnits(area, units);
    if (QPainter* canvas = paper->GetCanvas()) canvas->drawLine(units.left(), units.top() + 1, units.right(), units.top() + 1);

    ComPtr<IMyCompanyElement> company = query<IMyCompanyElement>(m_loginData.MyCompany);
    if (!company) return;
    const QString address = company->GetAddress();
    const bool hasAddress = !address.isEmpty();
    QRectF line = area;
    line.setTop(line.top() + 2);
    const QString user = m_loginData.CurrentUser ? m_loginData.CurrentUser->GetDisplayName() : QString();
    const QString printed = user + QLatin1Char(' ') + DateToStr(Date());
    paper->DrawTabbedLine(line,
                          {hasAddress ? QStringLiteral("地址:") : QStringLiteral("单位:"),
                           hasAddress ? address : company->GetCompanyName(), QStringLiteral("电话:"), company->GetPhone(),
                           QStringLiteral("打印:"), printed},
                          {4, 2, 0x1000004, 2, 0x2000004, 2});
    line.setTop(line.top() + paper->TextHeightMM(QStringLiteral("电话:")) + 2);
    paper->DrawText(company->GetSlogan(), line, 1);
}

int TSqlAccountBookElement::GetPageFootHeight(IPagePaper* paper)
{
    constexpr int kLeast = 12;
    ComPtr<IMyCompanyElement> company = query<IMyCompanyElement>(m_loginData.MyCompany);
    if (!paper || !company) return kLeast;
    // As PrintPageFoot lays it out: 2 above the company line, 2 between the
    // lines, the slogan, and 1 to spare for the rounding of the fonts.
    double height = 2 + paper->TextHeightMM(QStringLiteral("电话:")) + 2;
    const QString slogan = company->GetSlogan();
    if (!slogan.isEmpty()) height += paper->TextHeightMM(slogan);
    return std::max(kLeast, int(std::ceil(height + 1)));
}

// --- look-up tables -----------------------------------------------------------------------

namespace {
// The first entry of the first table with the key, the last of the second.
const TLookupEntry1* findFirst(const TLookupTable1& table, const TGUID& key)
{
    for (const TLookupEntry1& e : table) {
        if (e.Key == key) return &e;
    }
    return nullptr;
}
const TLookupEntry2* findLast(const TLookupTable2& table, const TGUID& key)
{
    for (auto it = table.rbegin(); it != table.rend(); ++it) {
        if (it->Key == key) return &*it;
    }
    return nullptr;
}
template <class Entry, class Member>
bool give(const Entry* entry, Member member, QString& text)
{
    if (!entry) return false;
    text = entry->*member;
    return true;
}
}  // namespace

bool TSqlAccountBookElement::LookupText1(const TGUID& key, QString& text)
{
    return give(findFirst(m_lookupTable1, key), &TLookupEntry1::Text1, text);
}
bool TSqlAccountBookElement::LookupText2(const TGUID& key, QString& text)
{
    return give(findFirst(m_lookupTable1, key), &TLookupEntry1::Text2, text);
}
bool TSqlAccountBookElement::LookupText3(const TGUID& key, QString& text)
{
    return give(findFirst(m_lookupTable1, key), &TLookupEntry1::Text3, text);
}
bool TSqlAccountBookElement::LookupTable2Text1(const TGUID& key, QString& text)
{
    return give(findLast(m_lookupTable2, key), &TLookupEntry2::Text1, text);
}
bool TSqlAccountBookElement::LookupTable2Text2(const TGUID& key, QString& text)
{
    return give(findLast(m_lookupTable2, key), &TLookupEntry2::Text2, text);
}
bool TSqlAccountBookElement::LookupTable2Text3(const TGUID& key, QString& text)
{
    return give(findLast(m_lookupTable2, key), &TLookupEntry2::Text3, text);
}
bool TSqlAccountBookElement::LookupTable2Text4(const TGUID& key, QString& text)
{
    return give(findLast(m_lookupTable2, key), &TLookupEntry2::Text4, text);
}
