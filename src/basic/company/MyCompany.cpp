/*
 * Keeps the own company as twelve strings and stores them as one tagged text in a single DbValue
 * row. Loading takes that text from the log-in's read or from a query and splits it into the
 * strings; saving joins them again and writes the company name beside it. The strings share one
 * numbering, mycompany::Property, which the tag names, the accessors and the page follow. Editing
 * passes a rights check before the dialog of the base class opens.
 */
#include "basic/company/MyCompany.h"

#include "basic/company/FmMyCompany.h"
#include <QCoreApplication>
#include <QFile>

#include "app/AccountBookInfo.h"
#include "basic/BasicElement.h"
#include "core/Format.h"
#include "interfaces/DataInterfaces.h"
#include "interfaces/Program.h"
#include "platform/MsgBox.h"
#include "interfaces/UserRights.h"

namespace {

// Indexed by mycompany::Property, so both lists must keep the same order. The names are also the
// tags in stored rows: after a rename, the old tag would no longer be found and its value not
// read.
const char* const kNames[mycompany::PropertyCount] = {
    "__CompanyName", "__Spokesman_Name", "__Address", "__Phone", "__MailCode", "__Fax", "__Email", "__Employees",
    "__InitialMoney", "__TaxCode", "__Bankofdeposit", "__Acount"};

// The ampersand goes first; replaced last, it would also change the ampersands that the other two
// replacements have just put in.
QString escaped(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"));
}

// The reverse order of escaped: the ampersand comes last, so a typed "&lt;", stored as "&amp;lt;",
// comes back as "&lt;" and not as "<".
QString unescaped(QString text)
{
    return text.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
}

// Property numbers in the alphabetical order of their names.
QList<int> sortedProperties()
{
    QList<int> order;
    for (int i = 0; i < mycompany::PropertyCount; ++i) order << i;
    std::sort(order.begin(), order.end(),
              [](int a, int b) { return QString::fromLatin1(kNames[a]).compare(QString::fromLatin1(kNames[b]),
                                                                             Qt::CaseInsensitive) < 0; });
    return order;
}

}  // namespace

QString MyCompanyPropertyText(const QStringList& values)
{
    QString text;
    // The order starts with __Acount, __Address, __Bankofdeposit. A list shorter than
    // PropertyCount is no error: value(i) gives an empty text for a missing entry.
    for (int i : sortedProperties())
        text += Format(QStringLiteral("\r\n<%0:s>%1:s</%0:s>"), {QString::fromLatin1(kNames[i]), escaped(values.value(i))});
    return text;
}

void ReadMyCompanyProperties(const QString& text, QStringList& values)
{
    while (values.size() < mycompany::PropertyCount) values << QString();
    // Each tag is searched from the start of the text, so the stored order does not matter. With
    // __Phone alone holding 123, the tag opens at 2, after the line break, and is 9 characters
    // long; the value starts at 11, the closing tag at 14, and mid(11, 3) gives 123.
    for (int i = 0; i < mycompany::PropertyCount; ++i) {
        const QString name = QString::fromLatin1(kNames[i]);
        const QString open = QLatin1Char('<') + name + QLatin1Char('>');
        const qsizetype start = text.indexOf(open);
        if (start < 0) continue;
        const qsizetype from = start + open.size();
        const qsizetype end = text.indexOf(QStringLiteral("</") + name + QLatin1Char('>'), from);
        // Without a closing tag the value runs to the end of the text.
        values[i] = unescaped(end < 0 ? text.mid(from) : text.mid(from, end - from));
    }
}

TMyCompanyElement::TMyCompanyElement()
{
    SetID(kMyCompanyRowIID);
    for (int i = 0; i < mycompany::PropertyCount; ++i) m_values << QString();
}

TMyCompanyElement::~TMyCompanyElement() = default;

void TMyCompanyElement::SetValue(int property, const QString& value)
{
    // Numbers outside 0 to 11 are ignored, so the list keeps its size.
    if (property >= 0 && property < m_values.size()) m_values[property] = value;
}

Currency TMyCompanyElement::InitialMoney() const
{
    // The amount is held as text like the other properties; text that does not parse counts as
    // zero.
    return Currency::fromString(Value(mycompany::InitialMoney)).value_or(Currency());
}

void TMyCompanyElement::SetInitialMoney(Currency value) { SetValue(mycompany::InitialMoney, value.toString()); }

QString TMyCompanyElement::GetSlogan()
{
    const QString slogan = Value(mycompany::Employees);
    if (!slogan.isEmpty()) return slogan;
    IProgram* program = Program();
    return program ? program->GetCompanyText() : QString();
}

void TMyCompanyElement::Clear()
{
    TInfoElement::Clear();
    for (int i = 0; i < mycompany::PropertyCount; ++i)
        if (i != mycompany::Employees && i != mycompany::InitialMoney) m_values[i].clear();
}

void TMyCompanyElement::CopyTo(TMyCompanyElement* other) const
{
    // Copies the values and the comments but not the book, so the target stays attached where it
    // was.
    if (!other || other == this) return;
    other->m_values = m_values;
    other->Comments = Comments;
}

void TMyCompanyElement::SetAccountBook(ISqlAccountBookElement* book) { MoveToBook(m_book, book, Identity()); }

int TMyCompanyElement::LoadData()
{
    ComPtr<ISqlDataConn> conn = m_book ? m_book->GetDataConn() : nullptr;
    if (!conn) return E_FAIL;
    Variant text;
    // The log-in's read of the row, made as the book was attached, or the
    // row as it is now.
    TDbValueAccountBookInfo* info = DbValueInfo(m_book->GetAccountBookInfo().get());
    if (const auto ahead = info ? info->TakeLoginValue(GetID(), TDbValueAccountBookInfo::Column::XmlValue) : std::nullopt) {
        // A log-in read that found no row fails here without asking the database again; the values
        // stay as they were.
        if (!ahead->found) return E_FAIL;
        text = ahead->value;
    } else if (conn->TryQueryValue(Format(QStringLiteral("select XmlValue From  DbValue where IID=%0:s"),
                                          {conn->GuidToSQL(GetID())}),
                                   text) != S_OK) {
        return E_FAIL;
    }
    if (!text.isNull() && !text.isEmpty()) ReadMyCompanyProperties(text.toString(), m_values);
    return 0;
}

int TMyCompanyElement::Save()
{
    ComPtr<ISqlDataConn> conn = m_book ? m_book->GetDataConn() : nullptr;
    if (!conn) return E_FAIL;
    try {
        const QString id = conn->GuidToSQL(GetID());
        const QString text = conn->StrToSQL(MyCompanyPropertyText(m_values));
        const QString name = conn->StrToSQL(Value(mycompany::CompanyName));
        // The count decides between insert and update. Either way StrValue gets the company name,
        // so it stays in step with the name inside the tagged text.
        const Variant n = conn->QueryValue(Format(QStringLiteral("select Count(1) from DbValue where IID=%0:s"), {id}));
        // A book without the row gets it; nothing is reported saved that is not.
        if (n.toInt() == 0)
            return conn->Execute(Format(QStringLiteral("insert into DbValue(IID,XmlValue,StrValue) values (%0:s,%1:s,%2:s);"),
                                        {id, text, name}));
        return conn->Execute(Format(QStringLiteral("update DbValue set  XMLValue=%1:s,StrValue=%2:s where IID=%0:s;"),
                                    {id, text, name}));
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

int TMyCompanyElement::Synchronize(int direction, IProgressTaskCallback*)
{
    // 0 reads from the database, 1 writes to it; another direction does nothing and returns 1.
    switch (direction) {
    case 0: return Reload();
    case 1: return Save();
    default: return 1;
    }
}

ComPtr<IEditUI> TMyCompanyElement::CreateEditForm()
{
    return query<IEditUI>(NewEditUI(new TFmMyCompany(m_book.get())));
}

int TMyCompanyElement::EditCompany()
{
    ComPtr<IAccountElement> user = m_book ? m_book->GetCurrentUser() : nullptr;
    if (!UserMay(user, kMyCompanyRightGroup, kMyCompanyRight)) {
        if (IProgram* program = Program())
            program->MessageBox(Format(QStringLiteral("用户 %0:s 没有权限进行 %1:s 操作,操作取消!\r\n\r\n"
                                                      "请联系管理员调整权限或以其他用户登陆。"),
                                       {user ? user->GetUserName() : QString(), QStringLiteral("编辑本公司信息")}),
                                program->GetCaption(), MB_ICONINFORMATION);
        return 1;
    }
    // Named with its class on purpose: a plain Edit() would reach the override, which calls
    // EditCompany again without end.
    return TInfoElement::Edit();
}

QString TMyCompanyElement::PageFolder;

QString TMyCompanyElement::GetDocumentHtml()
{
    using namespace mycompany;
    QFile file((PageFolder.isEmpty() ? QCoreApplication::applicationDirPath() : PageFolder) +
               QStringLiteral("/MyCompany.htm"));
    // Without the page file the page is an empty text, not an error.
    if (!file.open(QIODevice::ReadOnly)) return QString();
    // The system's own code page (UTF-8 here).
    const QString page = QString::fromLocal8Bit(file.readAll());
    QStringList texts;
    // The page's own order, with the e-mail before the postal code, unlike the enum; FillCard
    // receives the texts in this order.
    for (int property : {CompanyName, Spokesman_Name, Address, Phone, Email, MailCode}) texts << Value(property);
    return FillCard(page, texts);
}
