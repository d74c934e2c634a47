// Every page link of every kind that has a page, in the real main window on
// both engines: a sample record of each basic-data kind, a voucher of each
// voucher kind naming the sample records, and each report node; each
// record's page is shown, and each link on it is clicked with the mouse as a
// person clicks it. A link must open its target: one that opens nothing, or
// only says it cannot, fails, as does a kind of the catalogue with no case
// here.

#include <iostream>

#include <QSet>
#include <QTest>
#include <QTextBlock>

#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "data/VoucherKind.h"
#include "interfaces/KindCatalogue.h"
#include "ui/LoggedInWindowTestSupport.h"
#include "ui/WindowClicks.h"
#include "vouchers/GoodsLines.h"

namespace PageLinksWindowTestFile {

using namespace uitest;

namespace {

const TGUID kDefaultRoom = TGUID::literal("{E2D6A86B-9268-4283-8444-693EAF3FA825}");

// One anchor of a page: where it is, what it says, where it points.
struct TAnchor {
    int position;
    QString text;
    QString href;
};

class PageLinks : public LoggedInBookWindow {
protected:
    // The sample records, one of each basic-data kind with a record page.
    struct TSample {
        TKind kind;
        QString table;
        QString columns;
        QString values;
        TGUID id = TGUID::create();
    };

    void SetUp() override
    {
        LoggedInBookWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        samples = {
            {TKind::Customers, QStringLiteral("ECust"), QStringLiteral("SerialCode,CustName"), QStringLiteral("'K1','东方机械'")},
            {TKind::Providers, QStringLiteral("EProvider"), QStringLiteral("SerialCode,ProviderName"), QStringLiteral("'P1','南方配件'")},
            {TKind::Wares, QStringLiteral("EWare"), QStringLiteral("SerialCode,WareName,UnitName"), QStringLiteral("'LX-01','机油滤芯','件'")},
            {TKind::StoreRooms, QStringLiteral("EStoreRoom"), QStringLiteral("SerialCode,StoreRoomName"), QStringLiteral("'0002','北库'")},
            {TKind::Departments, QStringLiteral("EDepartment"), QStringLiteral("DepartmentSN,DepartmentName"), QStringLiteral("'01','维修部'")},
            {TKind::RefOrgans, QStringLiteral("ERefOrgan"), QStringLiteral("SerialCode,RefOrganName"), QStringLiteral("'R1','协力厂'")},
            {TKind::Models, QStringLiteral("EModel"), QStringLiteral("ModelName"), QStringLiteral("'CAT-320'")},
            {TKind::CapitalAccounts, QStringLiteral("ECapitalAccount"), QStringLiteral("SN,CapitalAccountName"), QStringLiteral("'C1','工行基本户'")},
            {TKind::AccountHeadings, QStringLiteral("EAccountHeading"), QStringLiteral("SerialCode,HeadingName"), QStringLiteral("'H1','房租'")},
        };
        // The contact belongs to the customer.
        samples << TSample{TKind::LinkMen, QStringLiteral("ELinkMan"), QStringLiteral("SN,LinkName,Organ_IID,OrganType"),
                           Format(QStringLiteral("'L1','王师傅',%s,0"), {conn->GuidToSQL(sample(TKind::Customers))})};
        for (const TSample& s : samples)
            ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into %s(IID,PathIID,%s) values (%s,%s,%s);"),
                                           {s.table, s.columns, conn->GuidToSQL(s.id), conn->GuidToSQL(KindID(s.kind)),
                                            s.values})),
                      S_OK)
                << qPrintable(s.table);
    }

    TGUID sample(TKind kind) const
    {
        for (const TSample& s : samples)
            if (s.kind == kind) return s.id;
        return TGUID();
    }

    // The values a voucher's columns take: the sample records they name,
    // the customer as the counterpart of a kind that names any organ, one
    // goods line of the sample ware.
    QString sampleValue(const QString& column, const TGUID& hostCard)
    {
        const QMap<QString, TGUID> records{
            {QStringLiteral("Cust_IID"), sample(TKind::Customers)},
            {QStringLiteral("Provider_IID"), sample(TKind::Providers)},
            {QStringLiteral("Organ_IID"), sample(TKind::Customers)},
            {QStringLiteral("StoreRoomIID"), kDefaultRoom},
            {QStringLiteral("FromStoreRoomIID"), kDefaultRoom},
            {QStringLiteral("ToStoreRoomIID"), sample(TKind::StoreRooms)},
            {QStringLiteral("Host_IID"), hostCard},
            {QStringLiteral("Host_model_IID"), sample(TKind::Models)},
            {QStringLiteral("CapitalAccountIID"), sample(TKind::CapitalAccounts)},
            {QStringLiteral("AccountHeadIID"), sample(TKind::AccountHeadings)},
        };
        if (records.contains(column)) return conn->GuidToSQL(records.value(column));
        if (column == u"OrganType" || column == u"Organ_Type") return QStringLiteral("0");
        if (column == u"WareSetXML")
            return conn->StrToSQL(linesXml({{sample(TKind::Wares), "2", "15"}}));
        return QString();
    }

    // A voucher of the kind, as a clerk leaves it after saving.
    TGUID addVoucher(const TVoucherKind& kind, const TGUID& hostCard, const TGUID& id = TGUID::create())
    {
        QStringList columns{QStringLiteral("IID"), QStringLiteral("Status"), QStringLiteral("SN"), QStringLiteral("VrDate")};
        QStringList values{conn->GuidToSQL(id), QStringLiteral("0"), conn->StrToSQL(QStringLiteral("S-0001")),
                           conn->DateTimeToSQL(EncodeDate(2026, 11, 2))};
        for (const TVoucherColumn& c : kind.Columns) {
            if (c.Role != TVoucherColumnRole::Own || columns.contains(c.Name)) continue;
            const QString value = sampleValue(c.Name, hostCard);
            if (value.isEmpty()) continue;
            columns << c.Name;
            values << value;
        }
        const QString sql = Format(QStringLiteral("insert into %s(%s) values (%s);"),
                                   {kind.Table, columns.join(u','), values.join(u',')});
        EXPECT_EQ(conn->Execute(sql), S_OK) << qPrintable(sql);
        return id;
    }

    // The program's links of the page shown (every link but those that
    // leave the program), once each.
    static QList<TAnchor> anchors(QTextBrowser* browser)
    {
        QList<TAnchor> found;
        QSet<QString> seen;
        for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                const QString href = f.charFormat().anchorHref();
                // A picture inside the link (a folder row's icon) is no text to read.
                const QString text = f.text().remove(QChar::ObjectReplacementCharacter).trimmed();
                if (!f.charFormat().isAnchor() || href.isEmpty() || text.isEmpty()) continue;
                if (href.startsWith(QLatin1String("http"), Qt::CaseInsensitive) ||
                    href.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive) || seen.contains(href))
                    continue;
                seen << href;
                found << TAnchor{f.position(), text, href};
            }
        return found;
    }

    // A press and release on the anchor's text, scrolled into view first.
    static void click(QTextBrowser* browser, const TAnchor& a)
    {
        QTextCursor at(browser->document());
        at.setPosition(a.position + 1);
        browser->setTextCursor(at);
        browser->ensureCursorVisible();
        QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, browser->cursorRect(at).center());
        QApplication::processEvents();
    }

    // The record's page shown, each of its links clicked; the texts of the
    // links that opened.
    QStringList clickEveryLink(const QString& name, const QString& path)
    {
        SCOPED_TRACE(qPrintable(name));
        ComPtr<ISqlAccountBookElement> book = window->GetAccountBook();
        ComPtr<IInterface> record = book->ResolvePath(path);
        EXPECT_TRUE(record) << "no record at " << qPrintable(path);
        if (!record) return {};
        window->ShowElement(record.get());
        auto* html = dynamic_cast<TFrmViewPage_Html*>(window->GetCurrentViewPage());
        EXPECT_TRUE(html) << "the page is no HTML page";
        if (!html) return {};
        const QList<TAnchor> links = anchors(html->EmbedWB);
        QStringList opened;
        for (const TAnchor& a : links) {
            SCOPED_TRACE(qPrintable(a.text + QStringLiteral(" -> ") + a.href));
            window->ShowElement(record.get());
            html = dynamic_cast<TFrmViewPage_Html*>(window->GetCurrentViewPage());
            if (!html) {
                ADD_FAILURE() << "the page did not show again";
                break;
            }
            ComPtr<IInterface> before = window->GetHistory()->GetCurrent();
            const int asked = boxes.count();
            click(html->EmbedWB, a);
            const bool moved = window->GetHistory()->GetCurrent().get() != before.get();
            EXPECT_TRUE(moved) << "the link opened nothing";
            EXPECT_EQ(boxes.count(), asked) << qPrintable(boxes.count() > asked ? boxes.last().text : QString());
            if (moved) opened << a.text;
        }
        return opened;
    }

    QList<TSample> samples;
};

TEST_P(PageLinks, EveryLinkOfEveryKindsPageOpensItsTarget)
{
    // The host card the repair vouchers name, before the log-in reads it.
    const TVoucherKind* cards = nullptr;
    for (const TVoucherKind* k : VoucherKinds())
        if (k->KindIID == KindID(TKind::HostInCards)) cards = k;
    ASSERT_TRUE(cards);
    const TGUID hostCard = TGUID::create();
    addVoucher(*cards, TGUID(), hostCard);
    QMap<QString, TGUID> vouchers{{cards->KindIID.toString(), hostCard}};
    for (const TVoucherKind* k : VoucherKinds())
        if (!k->Table.isEmpty() && !vouchers.contains(k->KindIID.toString()))
            vouchers.insert(k->KindIID.toString(), addVoucher(*k, hostCard));

    open(Admin());
    ASSERT_TRUE(window->GetAccountBook());
    QSet<int> covered;
    int clicked = 0;
    for (const TKindRow& row : KindRows()) {
        if (!row.Built) continue;
        const QString name = QString::fromUtf8(row.Caption) + QLatin1Char(' ') + row.ID.toString();
        QStringList opened;
        if (row.Family == TKindFamily::Voucher) {
            ASSERT_TRUE(vouchers.contains(row.ID.toString())) << "no voucher kind of " << qPrintable(name);
            opened = clickEveryLink(name, FormatItemPath(row.ID, vouchers.value(row.ID.toString())));
            // A voucher names its counterpart or its host at least.
            EXPECT_FALSE(opened.isEmpty()) << qPrintable(name);
        } else if (row.Family == TKindFamily::Basic && row.ElementClass) {
            ASSERT_FALSE(sample(row.Key).isNull()) << "no sample record of " << qPrintable(name);
            opened = clickEveryLink(name, FormatItemPath(row.ID, sample(row.Key)));
        } else if (row.Family == TKindFamily::Report) {
            opened = clickEveryLink(name, row.ID.toString());
            EXPECT_FALSE(opened.isEmpty()) << qPrintable(name);
        } else {
            continue;
        }
        covered << int(row.Key);
        clicked += int(opened.size());
        std::cout << qPrintable(name) << ": " << qPrintable(opened.join(QStringLiteral(" | "))) << std::endl;
    }
    // The goods vouchers' counterparts and store rooms are links, beside
    // their wares.
    const struct {
        TKind kind;
        QStringList links;
    } named[] = {
        {TKind::Inbound, {QStringLiteral("南方配件"), QStringLiteral("默认库房"), QStringLiteral("LX-01")}},
        {TKind::Outbound, {QStringLiteral("东方机械"), QStringLiteral("默认库房"), QStringLiteral("LX-01")}},
        {TKind::Transfers, {QStringLiteral("默认库房"), QStringLiteral("北库"), QStringLiteral("LX-01")}},
    };
    for (const auto& n : named) {
        const TGUID kind = KindID(n.kind);
        const QStringList opened = clickEveryLink(kind.toString(), FormatItemPath(kind, vouchers.value(kind.toString())));
        for (const QString& link : n.links)
            EXPECT_TRUE(opened.contains(link)) << qPrintable(link) << " among " << qPrintable(opened.join(u'|'));
    }
    EXPECT_GE(covered.size(), 14 + 10 + 3);
    std::cout << "kinds " << covered.size() << ", links clicked " << clicked << std::endl;
}

}  // namespace

ZELVO_ON_BOTH_ENGINES(PageLinks);

}  // namespace PageLinksWindowTestFile
