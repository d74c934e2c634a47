// Every page link of every kind that has a page, in the real main window on
// both engines: a sample record of each basic-data kind, a voucher of each
// voucher kind naming the sample records, and each report node; each
// record's page is shown, and each link on it is clicked with the mouse as a
// person clicks it. A link must open its target: one that opens nothing, or
// only says it cannot, fails, as does a kind of the catalogue with no case
// here.
//
// Then every page the program shows, walked as a person walks it: from the
// home page, each node of the navigator's tree and each sample record's
// page, every link is clicked, and a link that opens a page of links adds
// that page to the walk. A link must open what its text names. The
// administrator is let through everywhere; a clerk with only some rights
// and one store room is either let through or told that the target is not
// his to see, for a link the administrator could open: never nothing.

#include <deque>
#include <functional>
#include <iostream>
#include <optional>

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <QTextBlock>

#include "app/FmMSNMsg.h"
#include "app/IdleScheduler.h"
#include "app/MsnPaintBox.h"
#include "db/Connection.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "data/VoucherKind.h"
#include "core/MD5.h"
#include "interfaces/KindCatalogue.h"
#include "interfaces/UserRights.h"
#include "product/GoodsInterfaces.h"
#include "product/Navigator.h"
#include "ui/LoggedInWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_GridView.h"
#include "controls/AdvDrawGrid/AdvGridView.h"
#include "controls/CellView/CellView.h"
#include "controls/CellView/CellViewPainter.h"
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

    // The sample record of the kind, its column set to the SQL value; null
    // (with a failure) when there is none or the update fails.
    const TSample* setSampleColumn(TKind kind, const QString& column, const QString& value)
    {
        for (const TSample& s : samples)
            if (s.kind == kind) {
                const HRESULT done = conn->Execute(Format(QStringLiteral("update %s set %s=%s where IID=%s;"),
                                                          {s.table, column, value, conn->GuidToSQL(s.id)}));
                EXPECT_EQ(done, S_OK) << qPrintable(s.table + u'.' + column);
                return done == S_OK ? &s : nullptr;
            }
        ADD_FAILURE() << "no sample record of that kind";
        return nullptr;
    }

    TGUID sample(TKind kind) const
    {
        for (const TSample& s : samples)
            if (s.kind == kind) return s.id;
        return TGUID();
    }

    // The sample record of the kind written again when another session
    // deleted it.
    void putBackSample(TKind kind)
    {
        for (const TSample& s : samples) {
            if (s.kind != kind) continue;
            Variant there;
            ASSERT_EQ(conn->TryQueryValue(Format(QStringLiteral("select count(*) from %s where IID=%s"), {s.table, conn->GuidToSQL(s.id)}),
                                          there),
                      S_OK);
            if (there.toInt64() == 0) {
                ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into %s(IID,PathIID,%s) values (%s,%s,%s);"),
                                               {s.table, s.columns, conn->GuidToSQL(s.id), conn->GuidToSQL(KindID(s.kind)), s.values})),
                          S_OK);
            }
        }
    }

    // The sample record of the kind, its page shown; null (with a failure)
    // when it does not resolve.
    ComPtr<IInterface> showSample(TKind kind)
    {
        ComPtr<IInterface> record = window->GetAccountBook()->ResolvePath(FormatItemPath(KindID(kind), sample(kind)));
        EXPECT_TRUE(record) << "the sample record does not resolve";
        if (record) window->ShowElement(record.get());
        return record;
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

    // The program's links in the HTML of the element's page that have no
    // text to click (a picture alone is none either): the page view shows
    // nothing of them, so they are looked for where the page is written.
    static QStringList blankLinks(IInterface* element)
    {
        ComPtr<IViewElement> view = query<IViewElement>(element);
        const Variant data = view ? view->GetPageData() : Variant();
        QString html;
        if (data.type() == VarType::String) html = data.toString();
        else if (ComPtr<IHtmlAble> able = query<IHtmlAble>(data.toInterface())) able->GetHtml(nullptr, html);
        static const QRegularExpression link(
            QStringLiteral("<a\\s[^>]*href\\s*=\\s*[\"'](zizorur:[^\"']*)[\"'][^>]*>(.*?)</a\\s*>"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
        QStringList blank;
        for (QRegularExpressionMatchIterator it = link.globalMatch(html); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (m.captured(2).remove(tag).replace(QStringLiteral("&nbsp;"), QStringLiteral(" ")).trimmed().isEmpty())
                blank << m.captured(1);
        }
        return blank;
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
            const std::optional<TClick> c = clickOn(record.get(), a);
            if (!c) break;
            EXPECT_TRUE(c->opened) << "the link opened nothing";
            EXPECT_TRUE(c->said.isEmpty()) << qPrintable(c->said);
            if (c->opened) opened << a.text;
        }
        return opened;
    }

    // What one click did: whether the window went on to another element
    // (which), and what a message box said meanwhile.
    struct TClick {
        bool opened = false;
        ComPtr<IInterface> now;
        QString said;
    };
    // The page shown again and the link on it clicked; nothing (with a
    // failure) when the page does not show.
    std::optional<TClick> clickOn(IInterface* page, const TAnchor& a)
    {
        window->ShowElement(page);
        auto* html = dynamic_cast<TFrmViewPage_Html*>(window->GetCurrentViewPage());
        if (!html) {
            ADD_FAILURE() << "the page did not show again";
            return std::nullopt;
        }
        ComPtr<IInterface> before = window->GetHistory()->GetCurrent();
        const int asked = boxes.count();
        click(html->EmbedWB, a);
        TClick c;
        c.now = window->GetHistory()->GetCurrent();
        c.opened = c.now.get() != before.get();
        if (boxes.count() > asked) c.said = boxes.last().text;
        return c;
    }

    // The report of that navigator node shown, and in the row whose cell of
    // the column captioned rowColumn reads rowText, the link cell of the
    // column captioned linkColumn (the same one when empty) clicked with the
    // pointer brought over its text, as a hand moves it; before is called
    // between the list's showing and the click (another user's doing
    // meanwhile). Nothing (with a failure) when the report, a column or the
    // row is missing.
    std::optional<TClick> clickGridLink(const QString& node, const QString& rowColumn, const QString& rowText,
                                        const std::function<void()>& before = {}, const QString& linkColumn = {})
    {
        if (!ClickNavigatorNode(*window, node)) return std::nullopt;
        auto* report = dynamic_cast<TFrmViewPage_GridView*>(window->GetCurrentViewPage());
        if (!report) {
            ADD_FAILURE() << "the report shows no grid";
            return std::nullopt;
        }
        TAdvGridView* grid = report->GView;
        ComPtr<ICellSet> cells = grid->GetCellSet();
        const auto columnOf = [grid](const QString& caption) {
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                if (grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == caption) return c;
            return -1;
        };
        const int named = columnOf(rowColumn), column = linkColumn.isEmpty() ? named : columnOf(linkColumn);
        int row = -1;
        ComPtr<IInterfaceList> rows = cells ? cells->GetItems() : nullptr;
        for (int r = 0; named >= 0 && rows && r < rows->Count(); ++r) {
            Variant name;
            cells->GetCellValue(named, r, name);
            if (VarToStr(name) == rowText) row = r;
        }
        if (column < 0 || row < 0) {
            ADD_FAILURE() << "no column " << qPrintable(linkColumn) << " or no row reads " << qPrintable(rowText);
            return std::nullopt;
        }
        // The grid shows the rows read (a server's list reads in the background).
        if (!testsupport::holdsWithin(testsupport::kWaitLimitSeconds, [&] {
                QApplication::processEvents();
                return grid->RowCount() > row + 1;
            })) {
            ADD_FAILURE() << "the grid does not show the row";
            return std::nullopt;
        }
        if (before) before();
        TClick c;
        ComPtr<IInterface> shown = window->GetHistory()->GetCurrent();
        const int asked = boxes.count();
        const quint32 flags = cells->GetCellFlags(column, row);
        Variant value;
        cells->GetCellValue(column, row, value);
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        const QPoint onText =
            CellTextRect(grid->viewport()->fontMetrics(), cell, TCellView::FormatCellValue(flags, value), flags).center();
        // (From outside the cell: a move to where the pointer already is goes unseen.)
        QTest::mouseMove(grid->viewport(), QPoint(1, 1));
        QTest::mouseMove(grid->viewport(), onText);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, onText);
        QApplication::processEvents();
        c.now = window->GetHistory()->GetCurrent();
        c.opened = c.now.get() != shown.get();
        if (boxes.count() > asked) c.said = boxes.last().text;
        EXPECT_LE(boxes.count(), asked + 1) << "the click said more than one thing";
        return c;
    }

    // A voucher of every kind, by kind GUID text; the repair vouchers name
    // the host card, made first.
    QMap<QString, TGUID> addVoucherOfEveryKind()
    {
        const TVoucherKind* cards = nullptr;
        for (const TVoucherKind* k : VoucherKinds())
            if (k->KindIID == KindID(TKind::HostInCards)) cards = k;
        EXPECT_TRUE(cards);
        if (!cards) return {};
        const TGUID hostCard = TGUID::create();
        addVoucher(*cards, TGUID(), hostCard);
        QMap<QString, TGUID> vouchers{{cards->KindIID.toString(), hostCard}};
        for (const TVoucherKind* k : VoucherKinds())
            if (!k->Table.isEmpty() && !vouchers.contains(k->KindIID.toString()))
                vouchers.insert(k->KindIID.toString(), addVoucher(*k, hostCard));
        return vouchers;
    }

    // --- the walk of every page ------------------------------------------------------------

    struct TPage {
        QString name;  // how the walk reached it
        ComPtr<IInterface> element;
    };
    struct TWalk {
        int pages = 0;
        int clicked = 0;
        int told = 0;
        QSet<QString> opened;  // the links that opened their target
        QStringList shown;     // the pages walked
        QStringList refused;   // the links told as not the user's
    };

    // An element's identity in the walk: its link where it has one.
    static QString keyOf(IInterface* e)
    {
        if (ComPtr<IHrefElement> h = query<IHrefElement>(e)) return h->GetHref();
        if (ComPtr<IUniqueObject> u = query<IUniqueObject>(e)) return u->GetID().toString();
        return QString::number(quintptr(e));
    }
    // The name an element is shown under: its caption, or its kind's.
    static QString nameOf(IInterface* e)
    {
        ComPtr<IElement> element = query<IElement>(e);
        if (!element) return {};
        const QString caption = element->GetCaption().trimmed();
        return caption.isEmpty() ? element->GetTypeCaption().trimmed() : caption;
    }
    // Whether what opened is what the link says: the one names the other,
    // blanks aside and 帐 and 账 the one character they are.
    static bool names(const QString& text, IInterface* target)
    {
        const auto plain = [](QString t) {
            t.remove(QRegularExpression(QStringLiteral("\\s+")));
            return t.replace(QChar(0x5E10), QChar(0x8D26));  // 帐 -> 账
        };
        // A record without a name is linked under the program's word for it.
        if (ComPtr<IElement> e = query<IElement>(target);
            e && e->GetCaption().trimmed().isEmpty() && text == UnnamedLinkText())
            return true;
        const QString name = plain(nameOf(target)), said = plain(text);
        // A goods line names its ware by the ware's serial code.
        if (ComPtr<IWareElement> ware = query<IWareElement>(target);
            ware && !said.isEmpty() && plain(ware->GetSerialCode()) == said)
            return true;
        return !name.isEmpty() && (name.contains(said) || said.contains(name));
    }
    static bool isHtmlPage(IInterface* e)
    {
        ComPtr<IViewElement> view = query<IViewElement>(e);
        return view && view->GetPageKind() == 0;
    }

    // Where a person starts: the home page by the 主页 button, each node of
    // the navigator's tree, and the page of every sample record and voucher
    // of a kind the user may see.
    QList<TPage> startingPages(const QMap<QString, TGUID>& vouchers)
    {
        QList<TPage> pages;
        if (!ClickToolButton(*window, "acCurrOpen")) window->Action(QStringLiteral("acCurrOpen"))->trigger();
        pages << TPage{QStringLiteral("主页"), window->GetHistory()->GetCurrent()};
        ComPtr<ISqlAccountBookElement> book = window->GetAccountBook();
        std::function<void(IInterface*, const QString&)> tree = [&](IInterface* node, const QString& path) {
            const QString name = path + QStringLiteral("/") + nameOf(node);
            pages << TPage{name, ComPtr<IInterface>(node)};
            ComPtr<ISimpleFolder> folder = query<ISimpleFolder>(node);
            ComPtr<IInterfaceList> children = folder ? folder->GetChildren() : nullptr;
            for (int i = 0; children && i < children->Count(); ++i)
                if (Supports<ISimpleFolder>(children->Get(i).get()) || isHtmlPage(children->Get(i).get()))
                    tree(children->Get(i).get(), name);
        };
        ComPtr<IInterface> root = book->ResolvePath(kNavigatorRootID.toString());
        EXPECT_TRUE(root) << "no navigator";
        if (root) tree(root.get(), QString());
        ComPtr<IAccountElement> user = book->GetCurrentUser();
        for (const TKindRow& row : KindRows()) {
            if (!row.Built || !UserMayAny(user, row.ID)) continue;
            TGUID record;
            if (row.Family == TKindFamily::Voucher) record = vouchers.value(row.ID.toString());
            else if (row.Family == TKindFamily::Basic && row.ElementClass) record = sample(row.Key);
            if (record.isNull()) continue;
            if (ComPtr<IInterface> page = book->ResolvePath(FormatItemPath(row.ID, record)))
                pages << TPage{QString::fromUtf8(row.Caption), page};
        }
        return pages;
    }

    // Every link of every page from the starting pages on, clicked; a page
    // of links a click opened joins the walk. With every right each link
    // opens what it names; otherwise a link may instead say that its target
    // is not the user's to see, where the administrator's walk opened it.
    TWalk walkEveryPage(const QList<TPage>& start, bool everyRight, const QSet<QString>& adminOpened = {})
    {
        TWalk walk;
        std::deque<TPage> pages(start.begin(), start.end());
        QSet<QString> seen;
        for (const TPage& p : start) seen << keyOf(p.element.get());
        for (; !pages.empty(); pages.pop_front()) {
            const TPage page = pages.front();
            SCOPED_TRACE(qPrintable(page.name));
            window->ShowElement(page.element.get());
            auto* html = dynamic_cast<TFrmViewPage_Html*>(window->GetCurrentViewPage());
            // The window keeps an element by its identity; the page was
            // resolved through one of its interfaces.
            if (!html || !SameObject(window->GetHistory()->GetCurrent().get(), page.element.get())) continue;
            ++walk.pages;
            walk.shown << page.name;
            const QStringList blank = blankLinks(page.element.get());
            EXPECT_TRUE(blank.isEmpty()) << "links with no text to click: " << qPrintable(blank.join(u' '));
            for (const TAnchor& a : anchors(html->EmbedWB)) {
                SCOPED_TRACE(qPrintable(a.text + QStringLiteral(" -> ") + a.href));
                const std::optional<TClick> c = clickOn(page.element.get(), a);
                if (!c) break;
                ++walk.clicked;
                const ComPtr<IInterface>& now = c->now;
                const QString& said = c->said;
                if (c->opened) {
                    EXPECT_TRUE(said.isEmpty()) << qPrintable(said);
                    // What opened is shown on a page, not a blank window.
                    EXPECT_TRUE(Supports<IViewElement>(now.get()) && window->GetCurrentViewPage())
                        << "it opened no page";
                    EXPECT_TRUE(names(a.text, now.get())) << "it opened " << qPrintable(nameOf(now.get()));
                    walk.opened << a.href;
                    const QString key = keyOf(now.get());
                    if (isHtmlPage(now.get()) && !seen.contains(key)) {
                        seen << key;
                        pages.push_back({page.name + QStringLiteral(" > ") + a.text, now});
                    }
                } else if (everyRight) {
                    ADD_FAILURE() << (said.isEmpty() ? "the link opened nothing" : qPrintable(said));
                } else {
                    EXPECT_TRUE(said.contains(a.text) && said.contains(QStringLiteral("权限")))
                        << "the link neither opened nor said why: " << qPrintable(said);
                    EXPECT_TRUE(adminOpened.contains(a.href)) << "not the user's to see, yet it opens for no one";
                    ++walk.told;
                    walk.refused << a.text;
                }
            }
        }
        return walk;
    }

    // A clerk of the default store room with every right of the outbound
    // vouchers alone; log-in and display names differ.
    void addOutboundClerk() { addClerk(QStringLiteral("chuku"), QStringLiteral("出库员小李"), {{KindID(TKind::Outbound), 63}}); }
    // A clerk of the default store room (password "pw") with the given masks
    // by right group.
    void addClerk(const QString& login, const QString& shownName, const QList<std::pair<TGUID, int>>& masks)
    {
        QString xml = QStringLiteral("<__AuthorityElements>");
        for (const auto& [kind, mask] : masks) xml += QStringLiteral("<%1>%2</%1>").arg(kind.toString()).arg(mask);
        xml += QStringLiteral("</__AuthorityElements>");
        const QString range = QStringLiteral("<ARangeXML><StoreRoomList><Row IID=\"%1\"/></StoreRoomList></ARangeXML> ")
                                  .arg(kDefaultRoom.toString());
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into Audit(IID,UserName,NikeName,MD5PassWrd,AuthorityXML,"
                                                      "ARangeSet,ARangeXML,Status) values (%s,%s,%s,%s,%s,4,%s,0);"),
                                       {conn->GuidToSQL(TGUID::create()), conn->StrToSQL(login), conn->StrToSQL(shownName),
                                        conn->StrToSQL(MD5Hex(QStringLiteral("pw"))), conn->StrToSQL(xml),
                                        conn->StrToSQL(range)})),
                  S_OK);
    }

    // The customer's page shown after the home page, then the page of the
    // outbound voucher that names him, with its link to him; nothing (with
    // a failure) when a page or the link is missing.
    struct TSaleOfCustomer {
        ComPtr<IInterface> home, customer, voucher;
        TFrmViewPage_Html* page = nullptr;
        TAnchor link;
    };
    std::optional<TSaleOfCustomer> showCustomerThenHisSale(const QMap<QString, TGUID>& vouchers)
    {
        const TGUID kind = KindID(TKind::Outbound);
        ComPtr<ISqlAccountBookElement> book = window->GetAccountBook();
        TSaleOfCustomer s;
        s.home = window->GetHistory()->GetCurrent();
        s.customer = book->ResolvePath(FormatItemPath(KindID(TKind::Customers), sample(TKind::Customers)));
        s.voucher = book->ResolvePath(FormatItemPath(kind, vouchers.value(kind.toString())));
        if (!s.customer || !s.voucher) {
            ADD_FAILURE() << "no customer or no sale";
            return std::nullopt;
        }
        window->ShowElement(s.customer.get());
        window->ShowElement(s.voucher.get());
        s.page = dynamic_cast<TFrmViewPage_Html*>(window->GetCurrentViewPage());
        for (const TAnchor& a : s.page ? anchors(s.page->EmbedWB) : QList<TAnchor>())
            if (a.text == QStringLiteral("东方机械")) {
                s.link = a;
                return s;
            }
        ADD_FAILURE() << "the outbound voucher's page has no link to its customer";
        return std::nullopt;
    }

    // An information-centre notice with one link shown by the program, and
    // kept on the screen; null when it does not show.
    TFmMSNMsg* showNotice(const QString& caption, const QString& target)
    {
        TMSNMSG msg;
        msg.Kind = 1;
        msg.Title = QStringLiteral("信息中心:客户");
        msg.Text = QStringLiteral("请查看");
        msg.LinkCount = 1;
        msg.Links[0].Caption = caption;
        msg.Links[0].Target = target;
        if (!program->ShowPopUp(msg)) return nullptr;
        TFmMSNMsg* notice = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* n = qobject_cast<TFmMSNMsg*>(w); n && !n->IsClosed() && n->ImgInfo()->Msg().Links[0].Caption == caption)
                notice = n;
        // As while the mouse rests on it: it stays however long a log-in takes.
        if (notice) notice->tmrExit()->SetEnabled(false);
        return notice;
    }
    // The notice's link clicked with the mouse.
    static void clickLink(TFmMSNMsg* notice)
    {
        QTest::mouseClick(notice->ImgInfo(), Qt::LeftButton, {}, notice->ImgInfo()->GetAreaRect(TMsnArea::Link, 0).center());
        QApplication::processEvents();
    }

    QList<TSample> samples;
};

TEST_P(PageLinks, EveryLinkOfEveryKindsPageOpensItsTarget)
{
    const QMap<QString, TGUID> vouchers = addVoucherOfEveryKind();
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


// A link to a record deleted since the page was drawn says so when clicked
// instead of telling the administrator he may not see it; the window stays
// on the page, and Back, which would go to that record's page, says so too
// and passes over it.
TEST_P(PageLinks, ALinkToARecordDeletedSinceThePageWasDrawnSaysSo)
{
    const QMap<QString, TGUID> vouchers = addVoucherOfEveryKind();
    open(Admin());
    ASSERT_TRUE(window->GetAccountBook());
    const std::optional<TSaleOfCustomer> shown = showCustomerThenHisSale(vouchers);
    ASSERT_TRUE(shown);
    const ComPtr<IInterface>& home = shown->home;
    TFrmViewPage_Html* html = shown->page;
    const std::optional<TAnchor> link = shown->link;
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("delete from ECust where IID=%s;"), {conn->GuidToSQL(sample(TKind::Customers))})),
              S_OK);
    ComPtr<IInterface> before = window->GetHistory()->GetCurrent();
    const int asked = boxes.count();
    click(html->EmbedWB, *link);
    ASSERT_EQ(boxes.count(), asked + 1) << "the click said nothing";
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("东方机械")) && boxes.last().text.contains(QStringLiteral("已不存在")))
        << qPrintable(boxes.last().text);
    EXPECT_EQ(window->GetHistory()->GetCurrent().get(), before.get()) << "the window left the page";
    // 后退, its tool button clicked where it has one: the customer's page,
    // shown before the voucher's, is not shown as if the customer were
    // there; Back says it is gone and goes on to the page before it.
    QAction* prior = window->Action(QStringLiteral("acprior"));
    ASSERT_TRUE(prior);
    QToolButton* button = nullptr;
    for (QToolButton* b : window->findChildren<QToolButton*>())
        if (b->defaultAction() == prior && b->isVisible()) button = b;
    if (button) QTest::mouseClick(button, Qt::LeftButton);
    else prior->trigger();
    QApplication::processEvents();
    ASSERT_EQ(boxes.count(), asked + 2) << "Back said nothing";
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("东方机械")) && boxes.last().text.contains(QStringLiteral("已不存在")))
        << qPrintable(boxes.last().text);
    EXPECT_TRUE(SameObject(window->GetHistory()->GetCurrent().get(), home.get()))
        << "Back went to " << qPrintable(nameOf(window->GetHistory()->GetCurrent().get()));
    // Forward passes over it the same way, back to the voucher.
    window->Action(QStringLiteral("AcNext"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(boxes.count(), asked + 3) << "Forward said nothing";
    EXPECT_EQ(window->GetHistory()->GetCurrent().get(), before.get()) << "Forward did not come back to the voucher";
}

// Names holding what means something in a link, a URL or HTML: every
// record's page and every voucher's page shows each name as typed (escaped,
// not read as markup), and each link to a record opens that record, named
// as typed. A voucher's number is such a text too.
TEST_P(PageLinks, NamesThatMeanSomethingInMarkupShowAsTypedAndOpenTheirRecord)
{
    const QString longName = QStringLiteral("长名称&<>#%?") + QString(240, QChar(0x673A));
    const struct {
        TKind kind;
        const char* column;
        QString name;
    } named[] = {
        {TKind::Customers, "CustName", QStringLiteral("A&B <机械> #1 “东方”")},
        {TKind::Providers, "ProviderName", QStringLiteral("50% ?x=1+2/3\\4 'P' \"Q\"")},
        {TKind::Wares, "WareName", QStringLiteral("《机油》滤芯，。&nbsp;")},
        {TKind::Wares, "SerialCode", QStringLiteral("LX&<01>#%3F")},
        {TKind::StoreRooms, "StoreRoomName", QStringLiteral(" 北库 ")},
        {TKind::Departments, "DepartmentName", QStringLiteral("</a><b>维修部</b>")},
        {TKind::RefOrgans, "RefOrganName", longName},
        {TKind::Models, "ModelName", QStringLiteral("CAT&320?#top")},
        {TKind::CapitalAccounts, "CapitalAccountName", QStringLiteral("工行%20基本户&amp;")},
        {TKind::AccountHeadings, "HeadingName", QStringLiteral("房租 <script>x</script>")},
        {TKind::LinkMen, "LinkName", QStringLiteral("王'师傅\" %1:s")},
    };
    QMap<QString, QString> typed;  // record GUID text -> its name (a ware's by its serial code too)
    for (const auto& n : named) {
        const TSample* s = setSampleColumn(n.kind, QString::fromLatin1(n.column), conn->StrToSQL(n.name));
        ASSERT_TRUE(s);
        if (!typed.contains(s->id.toString())) typed.insert(s->id.toString(), n.name);
        else typed.insert(s->id.toString() + QStringLiteral("#code"), n.name);
    }
    const QMap<QString, TGUID> vouchers = addVoucherOfEveryKind();
    const QString number = QStringLiteral("S<1>&#%?+/'\"");
    for (const TVoucherKind* k : VoucherKinds()) {
        if (k->Table.isEmpty() || !vouchers.contains(k->KindIID.toString())) continue;
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("update %s set SN=%s where IID=%s;"),
                                       {k->Table, conn->StrToSQL(number), conn->GuidToSQL(vouchers.value(k->KindIID.toString()))})),
                  S_OK);
    }
    open(Admin());
    ASSERT_TRUE(window->GetAccountBook());
    // Every page the program shows, walked: each link opens what it names.
    const TWalk walk = walkEveryPage(startingPages(vouchers), true);
    EXPECT_GE(walk.pages, 40);
    ComPtr<ISqlAccountBookElement> book = window->GetAccountBook();
    // The page's text as a person reads it: blanks run together.
    const auto shown = [](const QString& t) { return t.simplified(); };
    QList<TPage> pages;
    for (const TKindRow& row : KindRows()) {
        if (!row.Built) continue;
        TGUID record;
        if (row.Family == TKindFamily::Voucher) record = vouchers.value(row.ID.toString());
        else if (row.Family == TKindFamily::Basic && row.ElementClass) record = sample(row.Key);
        if (record.isNull()) continue;
        ComPtr<IInterface> page = book->ResolvePath(FormatItemPath(row.ID, record));
        EXPECT_TRUE(page) << qPrintable(QString::fromUtf8(row.Caption));
        if (page) pages << TPage{QString::fromUtf8(row.Caption), page};
    }
    int checked = 0;
    for (const TPage& page : pages) {
        SCOPED_TRACE(qPrintable(page.name));
        window->ShowElement(page.element.get());
        auto* html = dynamic_cast<TFrmViewPage_Html*>(window->GetCurrentViewPage());
        ASSERT_TRUE(html);
        const QString text = shown(html->EmbedWB->document()->toPlainText());
        // A record's page shows its own name; a voucher's page its number.
        ComPtr<IUniqueObject> self = query<IUniqueObject>(page.element.get());
        ASSERT_TRUE(self);
        const QString own = typed.value(self->GetID().toString(), number);
        EXPECT_TRUE(text.contains(shown(own))) << "the page does not show " << qPrintable(own) << ":\n" << qPrintable(text);
        for (const TAnchor& a : anchors(html->EmbedWB)) {
            SCOPED_TRACE(qPrintable(a.text + QStringLiteral(" -> ") + a.href));
            // The record the link names by its key, when it is a sample.
            // A card's link to one of its lists names the list after the
            // record.
            QString id;
            bool list = false;
            for (auto it = typed.cbegin(); it != typed.cend(); ++it)
                if (!it.key().endsWith(QLatin1String("#code")) && a.href.contains(it.key(), Qt::CaseInsensitive)) {
                    id = it.key();
                    list = !a.href.endsWith(it.key() + QLatin1Char(']'), Qt::CaseInsensitive);
                }
            const std::optional<TClick> c = clickOn(page.element.get(), a);
            if (!c) break;
            EXPECT_TRUE(c->opened) << "the link opened nothing; " << qPrintable(c->said);
            if (id.isEmpty() || !c->opened) continue;
            ++checked;
            if (list) {
                EXPECT_TRUE(shown(nameOf(c->now.get())).startsWith(shown(typed.value(id))))
                    << "the list is named " << qPrintable(nameOf(c->now.get()));
                continue;
            }
            ComPtr<IUniqueObject> target = query<IUniqueObject>(c->now);
            EXPECT_TRUE(target && target->GetID().toString() == id) << "it opened " << qPrintable(nameOf(c->now.get()));
            EXPECT_TRUE(shown(a.text) == shown(typed.value(id)) || shown(a.text) == shown(typed.value(id + QStringLiteral("#code"))))
                << "the link reads " << qPrintable(a.text);
        }
    }
    EXPECT_GE(checked, 20);
}

// A record renamed by someone else since the page was drawn: its link
// opens it by its key, and its page shows the name it has now; Back and
// Forward go between the two pages.
TEST_P(PageLinks, ALinkToARecordRenamedSinceThePageWasDrawnOpensItUnderItsNewName)
{
    const QMap<QString, TGUID> vouchers = addVoucherOfEveryKind();
    open(Admin());
    ASSERT_TRUE(window->GetAccountBook());
    // The customer's page seen once, so the window knows the record.
    const std::optional<TSaleOfCustomer> shown = showCustomerThenHisSale(vouchers);
    ASSERT_TRUE(shown);
    const ComPtr<IInterface>& customer = shown->customer;
    const ComPtr<IInterface>& voucher = shown->voucher;
    TFrmViewPage_Html* html = shown->page;
    const std::optional<TAnchor> link = shown->link;
    const QString renamed = QStringLiteral("东方机械(新) & <总厂>");
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("update ECust set CustName=%s,ModifiedTime=getdate() where IID=%s;"),
                                   {conn->StrToSQL(renamed), conn->GuidToSQL(sample(TKind::Customers))})),
              S_OK);
    const int asked = boxes.count();
    const auto pageText = [this] {
        auto* page = dynamic_cast<TFrmViewPage_Html*>(window->GetCurrentViewPage());
        return page ? page->EmbedWB->document()->toPlainText() : QString();
    };
    // Back to the customer's page drawn before: it shows the new name.
    window->Action(QStringLiteral("acprior"))->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(SameObject(window->GetHistory()->GetCurrent().get(), customer.get())) << "Back did not go to the customer";
    EXPECT_TRUE(pageText().contains(renamed)) << "Back shows the old name:\n" << qPrintable(pageText());
    window->Action(QStringLiteral("AcNext"))->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(SameObject(window->GetHistory()->GetCurrent().get(), voucher.get())) << "Forward did not go to the voucher";
    html = dynamic_cast<TFrmViewPage_Html*>(window->GetCurrentViewPage());
    ASSERT_TRUE(html);
    click(html->EmbedWB, *link);
    EXPECT_EQ(boxes.count(), asked) << qPrintable(boxes.last().text);
    ComPtr<IUniqueObject> now = query<IUniqueObject>(window->GetHistory()->GetCurrent());
    ASSERT_TRUE(now && now->GetID() == sample(TKind::Customers)) << "the link did not open the customer";
    auto* page = dynamic_cast<TFrmViewPage_Html*>(window->GetCurrentViewPage());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->EmbedWB->document()->toPlainText().contains(renamed))
        << "the customer's page does not show the new name:\n" << qPrintable(page->EmbedWB->document()->toPlainText());
    window->Action(QStringLiteral("acprior"))->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(SameObject(window->GetHistory()->GetCurrent().get(), voucher.get())) << "Back did not go to the voucher";
    window->Action(QStringLiteral("AcNext"))->trigger();
    QApplication::processEvents();
    now = query<IUniqueObject>(window->GetHistory()->GetCurrent());
    EXPECT_TRUE(now && now->GetID() == sample(TKind::Customers)) << "Forward did not go to the customer";
}

// A notice's link to a record (the information centre's notices carry
// them) opens the record in the main window; one to a record that is gone,
// or not the user's to see, says so, naming the link.
TEST_P(PageLinks, ANoticesLinkToARecordOpensItOrSaysWhyNot)
{
    addOutboundClerk();
    open(Admin());
    ASSERT_TRUE(window->GetAccountBook());
    const QString customer = QStringLiteral("zizorur:") + FormatItemPath(KindID(TKind::Customers), sample(TKind::Customers));
    const QString gone = QStringLiteral("zizorur:") + FormatItemPath(KindID(TKind::Customers), TGUID::create());
    // The notice shown, its link of that caption clicked with the mouse.
    const auto clickNoticeLink = [&](const QString& caption, const QString& target) {
        TFmMSNMsg* notice = showNotice(caption, target);
        ASSERT_TRUE(notice) << "no notice shows";
        clickLink(notice);
        notice->Close();
    };
    const struct {
        const char* who;
        QString caption;
        QString target;
        bool opens;
        const char* said;  // what the message says besides the caption
    } cases[] = {
        {"admin", QStringLiteral("东方机械"), customer, true, nullptr},
        {"admin", QStringLiteral("已删除的客户"), gone, false, "已不存在"},
        {"clerk", QStringLiteral("东方机械"), customer, false, "权限"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(QString::fromLatin1(c.who) + QLatin1Char(' ') + c.caption));
        if (QString::fromLatin1(c.who) == u"clerk" && window->GetAccountBook()->GetCurrentUser()->GetUserName() != u"chuku") {
            LoginAnswers answers({LoginAnswers::Answer({QStringLiteral("chuku"), QStringLiteral("pw")})});
            window->Action(QStringLiteral("acLoginAsOther"))->trigger();
            QApplication::processEvents();
            ASSERT_TRUE(logInEnded(*window)) << "the log-in row's end was not known";
            ASSERT_TRUE(window->GetAccountBook());
        }
        ComPtr<IInterface> before = window->GetHistory()->GetCurrent();
        const int asked = boxes.count();
        clickNoticeLink(c.caption, c.target);
        if (HasFatalFailure()) return;
        ComPtr<IUniqueObject> now = query<IUniqueObject>(window->GetHistory()->GetCurrent());
        if (c.opens) {
            EXPECT_TRUE(now && now->GetID() == sample(TKind::Customers)) << "the customer did not open";
            EXPECT_TRUE(dynamic_cast<TFrmViewPage_Html*>(window->GetCurrentViewPage())) << "no page shows it";
            EXPECT_EQ(boxes.count(), asked) << qPrintable(boxes.last().text);
            continue;
        }
        EXPECT_EQ(window->GetHistory()->GetCurrent().get(), before.get()) << "the window left its page";
        ASSERT_EQ(boxes.count(), asked + 1) << "the click said nothing";
        EXPECT_TRUE(boxes.last().text.contains(c.caption) && boxes.last().text.contains(QString::fromUtf8(c.said)))
            << qPrintable(boxes.last().text);
    }
}

// Records whose name is blank or missing (rows another program wrote):
// every link to them, on every page, has a text to click, the program's
// word for what it cannot name, and opens the record; a ware without its
// serial code is linked by its name.
TEST_P(PageLinks, ARecordWithoutANameHasALinkToClickThatOpensIt)
{
    const struct {
        TKind kind;
        const char* column;
        const char* value;
    } blanked[] = {
        {TKind::Customers, "CustName", "NULL"},        {TKind::Providers, "ProviderName", "' '"},
        {TKind::StoreRooms, "StoreRoomName", "''"},    {TKind::Departments, "DepartmentName", "''"},
        {TKind::RefOrgans, "RefOrganName", "''"},      {TKind::Models, "ModelName", "''"},
        {TKind::CapitalAccounts, "CapitalAccountName", "''"}, {TKind::AccountHeadings, "HeadingName", "''"},
        {TKind::LinkMen, "LinkName", "''"},            {TKind::Wares, "SerialCode", "''"},
    };
    for (const auto& b : blanked)
        ASSERT_TRUE(setSampleColumn(b.kind, QString::fromLatin1(b.column), QString::fromLatin1(b.value)));
    const QMap<QString, TGUID> vouchers = addVoucherOfEveryKind();
    open(Admin());
    ASSERT_TRUE(window->GetAccountBook());
    // Every page walked: none has a link without text, each link opens
    // what it names.
    const TWalk walk = walkEveryPage(startingPages(vouchers), true);
    EXPECT_GE(walk.pages, 40);
    // The sale's link to its customer, and its goods line's to the ware.
    const std::optional<TSaleOfCustomer> shown = [&]() -> std::optional<TSaleOfCustomer> {
        const TGUID kind = KindID(TKind::Outbound);
        ComPtr<IInterface> sale = window->GetAccountBook()->ResolvePath(FormatItemPath(kind, vouchers.value(kind.toString())));
        if (!sale) return std::nullopt;
        window->ShowElement(sale.get());
        TSaleOfCustomer s;
        s.voucher = sale;
        s.page = dynamic_cast<TFrmViewPage_Html*>(window->GetCurrentViewPage());
        return s.page ? std::optional<TSaleOfCustomer>(s) : std::nullopt;
    }();
    ASSERT_TRUE(shown) << "the sale's page does not show";
    const QList<TAnchor> links = anchors(shown->page->EmbedWB);
    const struct {
        QString text;
        TGUID record;
    } expected[] = {{UnnamedLinkText(), sample(TKind::Customers)}, {QStringLiteral("机油滤芯"), sample(TKind::Wares)}};
    for (const auto& e : expected) {
        SCOPED_TRACE(qPrintable(e.text));
        const auto link = std::find_if(links.begin(), links.end(), [&](const TAnchor& a) { return a.text == e.text; });
        ASSERT_NE(link, links.end()) << "no link reads so";
        const std::optional<TClick> c = clickOn(shown->voucher.get(), *link);
        ASSERT_TRUE(c);
        ComPtr<IUniqueObject> now = query<IUniqueObject>(c->now);
        EXPECT_TRUE(c->opened && now && now->GetID() == e.record) << "it did not open the record; " << qPrintable(c->said);
        EXPECT_TRUE(dynamic_cast<TFrmViewPage_Html*>(window->GetCurrentViewPage())) << "no page shows it";
    }
    // The receivables report's row of the customer: its name cell, the
    // link to him, has a text to click, and opens him.
    const std::optional<TClick> c = clickGridLink(QStringLiteral("客户应收账款分析"), QStringLiteral("客户名称"), UnnamedLinkText());
    ASSERT_TRUE(c);
    ComPtr<IUniqueObject> now = query<IUniqueObject>(c->now);
    EXPECT_TRUE(now && now->GetID() == sample(TKind::Customers)) << "the name cell did not open the customer";
    EXPECT_TRUE(c->said.isEmpty()) << qPrintable(c->said);
}

// A report's grid link to a record (the receivables report's name cell,
// the link to the customer) whose record another session deletes while the
// list is open: the click says that the record is gone, to the
// administrator and to a clerk who may see customers; it says "no right"
// only to a clerk who truly lacks the customers' right, gone or not. The
// window stays on the list. A customer still there opens for those who
// may see him.
TEST_P(PageLinks, AGridLinkToARecordDeletedWhileTheListIsOpenSaysItIsGone)
{
    addVoucherOfEveryKind();
    const TGUID reports = KindID(TKind::Reports);
    addClerk(QStringLiteral("baobiao"), QStringLiteral("报表员小周"), {{reports, 3}, {KindID(TKind::Outbound), 63}});
    addClerk(QStringLiteral("kefu"), QStringLiteral("客服小吴"), {{reports, 3}, {KindID(TKind::Customers), 63}});
    const QString customer = QStringLiteral("东方机械");
    const QString deleteIt = Format(QStringLiteral("delete from ECust where IID=%s;"), {conn->GuidToSQL(sample(TKind::Customers))});
    const struct {
        const char* login;
        bool deleted;
        const char* said;  // nullptr: the customer opens
    } cases[] = {
        {"Administrator", false, nullptr}, {"Administrator", true, "已不存在"},
        {"kefu", false, nullptr},          {"kefu", true, "已不存在"},
        {"baobiao", false, "权限"},        {"baobiao", true, "权限"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.login) + (c.deleted ? " deleted" : " there"));
        const QString login = QString::fromLatin1(c.login);
        putBackSample(TKind::Customers);
        if (HasFatalFailure()) return;
        window.reset();
        open(login == u"Administrator" ? Admin() : LoginAnswers::Answer({login, QStringLiteral("pw")}));
        ASSERT_TRUE(window->GetAccountBook());
        const std::optional<TClick> click = clickGridLink(QStringLiteral("客户应收账款分析"), QStringLiteral("客户名称"), customer,
                                                          [&] {
                                                              if (c.deleted) { ASSERT_EQ(conn->Execute(deleteIt), S_OK); }
                                                          });
        ASSERT_TRUE(click);
        if (!c.said) {
            ComPtr<IUniqueObject> now = query<IUniqueObject>(click->now);
            EXPECT_TRUE(click->opened && now && now->GetID() == sample(TKind::Customers))
                << "the customer did not open; " << qPrintable(click->said);
            EXPECT_TRUE(dynamic_cast<TFrmViewPage_Html*>(window->GetCurrentViewPage())) << "no page shows him";
            EXPECT_TRUE(click->said.isEmpty()) << qPrintable(click->said);
            continue;
        }
        EXPECT_FALSE(click->opened) << "it opened " << qPrintable(nameOf(click->now.get()));
        EXPECT_TRUE(click->said.contains(customer) && click->said.contains(QString::fromUtf8(c.said)))
            << "it said: " << qPrintable(click->said);
        if (QString::fromUtf8(c.said) == u"权限") {
            EXPECT_FALSE(click->said.contains(QStringLiteral("不存在"))) << qPrintable(click->said);
        } else {
            EXPECT_FALSE(click->said.contains(QStringLiteral("权限"))) << qPrintable(click->said);
        }
    }
}

// A total's drill-down on a report: the receivables report's sales and
// receipts of a customer open the list of his vouchers of that kind, named
// after him and holding his voucher, for a user who may see that kind; a
// user who may see the report but not that kind of voucher is told so,
// never nothing. Each user logs in from the window's 重新登录, the last
// user's list left behind.
TEST_P(PageLinks, AReportsTotalOpensItsVouchersOrSaysWhyNot)
{
    const QMap<QString, TGUID> vouchers = addVoucherOfEveryKind();
    // The outbound voucher is a cash sale of 30.
    for (const TVoucherKind* k : VoucherKinds())
        if (k->KindIID == KindID(TKind::Outbound)) {
            ASSERT_EQ(conn->Execute(Format(QStringLiteral("update %s set CatalogIID='{300AA32E-A8B0-498C-885B-5022BA52927E}',"
                                                          "WareAmount=30 where IID=%s;"),
                                           {k->Table, conn->GuidToSQL(vouchers.value(k->KindIID.toString()))})),
                      S_OK);
        }
    const TGUID reports = KindID(TKind::Reports);
    addClerk(QStringLiteral("baobiao"), QStringLiteral("报表员小周"), {{reports, 3}, {KindID(TKind::Outbound), 63}});
    addClerk(QStringLiteral("kefu"), QStringLiteral("客服小吴"), {{reports, 3}, {KindID(TKind::Customers), 63}});
    const QString customer = QStringLiteral("东方机械");
    const struct {
        const char* login;
        const char* column;
        bool opens;
        bool deleted = false;  // the customer, by another session while the report shows
    } cases[] = {
        {"Administrator", "销售出库", true}, {"Administrator", "销售收款", true},
        {"baobiao", "销售出库", true},       {"baobiao", "销售收款", false},
        {"kefu", "销售出库", false},         {"kefu", "销售收款", false},
        {"baobiao", "销售出库", false, true}, {"Administrator", "销售收款", false, true},
    };
    open(Admin());
    ASSERT_TRUE(window->GetAccountBook());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.login) + ' ' + c.column);
        const QString login = QString::fromLatin1(c.login);
        if (window->GetAccountBook()->GetCurrentUser()->GetUserName() != login) {
            LoginAnswers answers({login == u"Administrator" ? Admin() : LoginAnswers::Answer({login, QStringLiteral("pw")})});
            window->Action(QStringLiteral("acLoginAsOther"))->trigger();
            QApplication::processEvents();
            ASSERT_TRUE(logInEnded(*window)) << "the log-in row's end was not known";
            ASSERT_TRUE(window->GetAccountBook());
            ASSERT_EQ(window->GetAccountBook()->GetCurrentUser()->GetUserName(), login);
        }
        putBackSample(TKind::Customers);
        if (HasFatalFailure()) return;
        const auto deleteHim = [&] {
            if (c.deleted) {
                ASSERT_EQ(conn->Execute(Format(QStringLiteral("delete from ECust where IID=%s;"), {conn->GuidToSQL(sample(TKind::Customers))})),
                          S_OK);
            }
        };
        const std::optional<TClick> click = clickGridLink(QStringLiteral("客户应收账款分析"), QStringLiteral("客户名称"), customer,
                                                          deleteHim, QString::fromUtf8(c.column));
        ASSERT_TRUE(click);
        if (c.opens) {
            EXPECT_TRUE(click->opened) << "it opened nothing; " << qPrintable(click->said);
            EXPECT_TRUE(click->said.isEmpty()) << qPrintable(click->said);
            // The sales are named after him; his receipts are the list of
            // those still to be broken down.
            const QString named = QString::fromUtf8(c.column) == u"销售出库" ? customer : QStringLiteral("收款单");
            EXPECT_TRUE(nameOf(click->now.get()).contains(named)) << "it opened " << qPrintable(nameOf(click->now.get()));
            TFrmViewPage* page = window->GetCurrentViewPage();
            ASSERT_TRUE(page) << "no page shows the list";
            ComPtr<IInterfaceList> rows = page->GetRows();
            EXPECT_TRUE(rows && rows->Count() >= 1) << "the list shows none of his vouchers";
            continue;
        }
        EXPECT_FALSE(click->opened) << "it opened " << qPrintable(nameOf(click->now.get()));
        if (c.deleted) {
            EXPECT_TRUE(click->said.contains(customer) && click->said.contains(QStringLiteral("已不存在")))
                << "it said: " << qPrintable(click->said);
        } else {
            EXPECT_TRUE(click->said.contains(QStringLiteral("权限"))) << "it said: " << qPrintable(click->said);
        }
    }
}

// A link to a record that is not in the book, of every kind with record
// pages (a notice's link, as the information centre sends them): the click
// says that it no longer exists, names the link, and leaves the window on
// its page; none opens a blank page of a record that is not there. A kind
// of the catalogue whose record link resolves to nothing for a record that
// is there fails too, so a kind missing its registration is seen.
TEST_P(PageLinks, ALinkToAMissingRecordOfEveryKindSaysSo)
{
    const QMap<QString, TGUID> vouchers = addVoucherOfEveryKind();
    open(Admin());
    ASSERT_TRUE(window->GetAccountBook());
    ComPtr<ISqlAccountBookElement> book = window->GetAccountBook();
    int kinds = 0;
    for (const TKindRow& row : KindRows()) {
        if (!row.Built) continue;
        TGUID there;
        if (row.Family == TKindFamily::Voucher) there = vouchers.value(row.ID.toString());
        else if (row.Family == TKindFamily::Basic && row.ElementClass) there = sample(row.Key);
        else continue;
        const QString caption = QString::fromUtf8(row.Caption);
        SCOPED_TRACE(qPrintable(caption));
        ++kinds;
        EXPECT_TRUE(book->ResolvePath(FormatItemPath(row.ID, there))) << "a record that is there does not resolve";
        const QString label = QStringLiteral("已删除的") + caption;
        TFmMSNMsg* notice = showNotice(label, QStringLiteral("zizorur:") + FormatItemPath(row.ID, TGUID::create()));
        ASSERT_TRUE(notice) << "no notice shows";
        ComPtr<IInterface> before = window->GetHistory()->GetCurrent();
        const int asked = boxes.count();
        clickLink(notice);
        notice->Close();
        EXPECT_EQ(window->GetHistory()->GetCurrent().get(), before.get())
            << "it opened " << qPrintable(nameOf(window->GetHistory()->GetCurrent().get()));
        ASSERT_EQ(boxes.count(), asked + 1) << "the click said nothing";
        EXPECT_TRUE(boxes.last().text.contains(label) && boxes.last().text.contains(QStringLiteral("已不存在")))
            << qPrintable(boxes.last().text);
    }
    EXPECT_GE(kinds, 10 + 14);
}

// The administrator shows a customer's page and gets a notice linking to
// the customer; then the outbound clerk, who may not see customers, logs in
// from the window's menu. Neither Back nor Forward brings the customer's
// page back, and the administrator's notice, clicked now, tells the clerk
// that the customer is not his to see instead of opening it.
TEST_P(PageLinks, AfterAnotherUserLogsInTheLastUsersRecordsAreNotOpened)
{
    addOutboundClerk();
    open(Admin());
    ASSERT_TRUE(window->GetAccountBook());
    ComPtr<IInterface> customer = showSample(TKind::Customers);
    ASSERT_TRUE(customer);
    const QString caption = QStringLiteral("东方机械");
    TFmMSNMsg* notice =
        showNotice(caption, QStringLiteral("zizorur:") + FormatItemPath(KindID(TKind::Customers), sample(TKind::Customers)));
    ASSERT_TRUE(notice) << "no notice shows";
    const auto closeNotice = qScopeGuard([notice] { notice->Close(); });
    LoginAnswers answers({LoginAnswers::Answer({QStringLiteral("chuku"), QStringLiteral("pw")})});
    window->Action(QStringLiteral("acLoginAsOther"))->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(logInEnded(*window)) << "the log-in row's end was not known";
    ASSERT_TRUE(window->GetAccountBook());
    ASSERT_EQ(window->GetAccountBook()->GetCurrentUser()->GetUserName(), QStringLiteral("chuku"));
    const auto showsCustomer = [&] {
        ComPtr<IUniqueObject> now = query<IUniqueObject>(window->GetHistory()->GetCurrent());
        return now && now->GetID() == sample(TKind::Customers);
    };
    EXPECT_FALSE(showsCustomer()) << "the clerk is shown the customer";
    for (const char* way : {"acprior", "AcNext", "acprior"}) {
        SCOPED_TRACE(way);
        window->UpdateActions();
        window->Action(QString::fromLatin1(way))->trigger();
        QApplication::processEvents();
        EXPECT_FALSE(showsCustomer()) << "the clerk is shown the customer";
    }
    const int asked = boxes.count();
    clickLink(notice);
    EXPECT_FALSE(showsCustomer()) << "the notice opened the customer to the clerk";
    ASSERT_EQ(boxes.count(), asked + 1) << "the click said nothing";
    EXPECT_TRUE(boxes.last().text.contains(caption) && boxes.last().text.contains(QStringLiteral("权限")))
        << qPrintable(boxes.last().text);
}

// A notice's link names a record of the book the notice was shown for.
// With another book open, one holding a record of the same key, or with
// none, the click says that the notice's book is closed and opens nothing;
// with its book open again it opens the record.
TEST_P(PageLinks, ANoticesLinkOpensNoRecordOfAnotherBook)
{
    const TGUID customer = sample(TKind::Customers);
    QString second;
    if (postgres()) {
        second = testdb::Databases::instance().copyOf(QStringLiteral("account-book"), [](const QString& a) {
            zelvo::schema::CreateAccountBook(a, {QStringLiteral("Test book")});
        });
    } else {
        second = QStringLiteral("LITE:") + dir.filePath(QStringLiteral("second.zelvo"));
        zelvo::schema::CreateAccountBook(second, {QStringLiteral("Second book")});
    }
    // The window lets the second book go before it is dropped.
    const auto drop = qScopeGuard([this, second] {
        if (window) window->CloseAccountBook();
        if (postgres()) testdb::Databases::instance().drop(second);
    });
    {
        auto ado = std::make_shared<TADOConnection>(second);
        ado->open();
        ComPtr<ISqlAdoConn> other = TAdoMsSqlDataConnBuilder{QString(), ado, second}.Build();
        ASSERT_EQ(other->Execute(Format(QStringLiteral("insert into ECust(IID,PathIID,SerialCode,CustName) values (%s,%s,'W1','西方贸易');"),
                                        {other->GuidToSQL(customer), other->GuidToSQL(KindID(TKind::Customers))})),
                  S_OK);
    }
    open(Admin());
    ASSERT_TRUE(window->GetAccountBook());
    const QString caption = QStringLiteral("东方机械");
    TFmMSNMsg* notice = showNotice(caption, QStringLiteral("zizorur:") + FormatItemPath(KindID(TKind::Customers), customer));
    ASSERT_TRUE(notice) << "no notice shows";
    // The book disconnected and another connected from the file menu.
    const auto disconnect = [&] { window->Action(QStringLiteral("acDisConnectCurrentAccountBook"))->trigger(); };
    const auto connectTo = [&](const QString& book) {
        program->GetOption()->SetDefaultUNC(book);
        LoginAnswers answers({Admin()});
        window->Action(QStringLiteral("acOpenAccountBook"))->trigger();
        ASSERT_TRUE(logInEnded(*window)) << "the log-in row's end was not known";
        ASSERT_TRUE(window->GetAccountBook());
    };
    const struct {
        const char* book;
        bool opens;
    } cases[] = {{"none", false}, {"another", false}, {"its own", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.book);
        const QString which = QString::fromLatin1(c.book);
        if (which == u"none") {
            disconnect();
        } else if (which == u"another") {
            connectTo(second);
        } else {
            disconnect();
            connectTo(address);
        }
        if (HasFatalFailure()) return;
        ComPtr<IRoute> history = window->GetHistory();
        ComPtr<IInterface> before = history ? history->GetCurrent() : nullptr;
        const int asked = boxes.count();
        clickLink(notice);
        ComPtr<IElement> now = query<IElement>(history ? history->GetCurrent() : nullptr);
        if (c.opens) {
            EXPECT_EQ(boxes.count(), asked) << qPrintable(boxes.last().text);
            EXPECT_TRUE(now && now->GetID() == customer && now->GetCaption() == caption) << "the customer did not open";
            continue;
        }
        EXPECT_EQ(history ? history->GetCurrent().get() : nullptr, before.get())
            << "it opened " << qPrintable(now ? now->GetCaption() : QString());
        ASSERT_EQ(boxes.count(), asked + 1) << "the click said nothing";
        EXPECT_TRUE(boxes.last().text.contains(caption) && boxes.last().text.contains(QStringLiteral("已关闭")))
            << qPrintable(boxes.last().text);
    }
    notice->Close();
}

// A record another user deletes while its page is shown: the window's idle
// refresh says once that it is gone and then neither reads nor draws it
// again, however often it steps; the refresh button says so each time it
// is pressed. The page stays as it was last read.
TEST_P(PageLinks, ARecordDeletedWhileItsPageIsShownIsSaidGoneOnce)
{
    open(Admin());
    ASSERT_TRUE(window->GetAccountBook());
    ComPtr<IInterface> customer = showSample(TKind::Customers);
    ASSERT_TRUE(customer);
    auto* html = dynamic_cast<TFrmViewPage_Html*>(window->GetCurrentViewPage());
    ASSERT_TRUE(html);
    // The window's refresh task, taken from the idle queue and stepped here
    // as the scheduler steps it.
    IIdleAdviseSink* refresh = nullptr;
    ComPtr<IInterfaceList> queue = program->IdleScheduler()->Queue();
    for (int i = 0; queue && i < queue->Count(); ++i)
        if (ComPtr<IIdleAdviseSink> task = query<IIdleAdviseSink>(queue->Get(i));
            task && task->GetCaption() == u"正在刷新 ViewElement")
            refresh = task.get();
    ASSERT_TRUE(refresh) << "the window queued no refresh of its page";
    program->RemoveIdleTask(refresh);
    int drawn = 0;
    QObject::connect(html->EmbedWB->document(), &QTextDocument::contentsChanged, html, [&drawn] { ++drawn; });
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("delete from ECust where IID=%s;"), {conn->GuidToSQL(sample(TKind::Customers))})),
              S_OK);
    const int asked = boxes.count();
    for (int step = 0; step < 6; ++step) refresh->Execute();
    program->AddIdleTask(refresh);
    ASSERT_EQ(boxes.count(), asked + 1) << "the idle refresh did not say once that the customer is gone";
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("东方机械")) && boxes.last().text.contains(QStringLiteral("已不存在")))
        << qPrintable(boxes.last().text);
    EXPECT_EQ(drawn, 0) << "the page was drawn again";
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        const int before = boxes.count();
        ASSERT_TRUE(ClickToolButton(*window, "acRefresh")) << "no refresh button";
        ASSERT_EQ(boxes.count(), before + 1) << "the refresh said nothing";
        EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("东方机械")) && boxes.last().text.contains(QStringLiteral("已不存在")))
            << qPrintable(boxes.last().text);
    }
    EXPECT_EQ(drawn, 0) << "the page was drawn again";
    EXPECT_TRUE(SameObject(window->GetHistory()->GetCurrent().get(), customer.get())) << "the window left the page";
    EXPECT_TRUE(html->EmbedWB->document()->toPlainText().contains(QStringLiteral("东方机械")));
}

// The window's idle walk of the records focused lately (each step brings
// the next one up to date) with a store room among them (its list holds the
// records themselves) that another session deletes: the walk finds it gone
// once and then neither probes nor reads it again, however often it steps.
// With nothing of it shown (the home page is) nothing is said; with its
// page shown it is said gone once. The reads are counted, not timed.
TEST_P(PageLinks, ARecordDeletedAmongTheFocusedOnesIsNotReadAgainEachStep)
{
    const struct {
        const char* shown;  // what the window shows when he is deleted
        int said;           // messages that he is gone
    } cases[] = {{"home", 0}, {"its page", 1}};
    const QString id = sample(TKind::StoreRooms).toString();
    int asking = 0;  // statements naming the store room
    plat::db::Connection::setStatementObserver([&](const QString& sql) {
        if (sql.contains(id, Qt::CaseInsensitive)) ++asking;
    });
    const auto stopCounting = qScopeGuard([] { plat::db::Connection::setStatementObserver({}); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        const QString shown = QString::fromLatin1(c.shown);
        putBackSample(TKind::StoreRooms);
        if (HasFatalFailure()) return;
        window.reset();
        open(Admin());
        ASSERT_TRUE(window->GetAccountBook());
        // The window's two refresh tasks, taken from the idle queue and
        // stepped here as the scheduler steps them.
        ComPtr<IIdleAdviseSink> walk, page;
        ComPtr<IInterfaceList> queue = program->IdleScheduler()->Queue();
        for (int i = 0; queue && i < queue->Count(); ++i)
            if (ComPtr<IIdleAdviseSink> task = query<IIdleAdviseSink>(queue->Get(i))) {
                if (task->GetCaption() == u"正在刷新FocuseELement") walk = task;
                if (task->GetCaption() == u"正在刷新 ViewElement") page = task;
            }
        ASSERT_TRUE(walk && page) << "the window queued no refresh tasks";
        program->RemoveIdleTask(walk.get());
        program->RemoveIdleTask(page.get());
        const auto requeue = qScopeGuard([&] {
            program->AddIdleTask(walk.get());
            program->AddIdleTask(page.get());
        });
        // The store rooms' list shown and its row clicked: it is focused.
        ASSERT_TRUE(ClickNavigatorNode(*window, QStringLiteral("库房目录")));
        TCellView* list = ShownList(*window);
        ASSERT_TRUE(list);
        const int row = RowWithText(list, QStringLiteral("北库"));
        ASSERT_GE(row, 0) << "no row of the store room";
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowCell(list, row));
        QApplication::processEvents();
        ComPtr<IUniqueObject> focused = query<IUniqueObject>(window->GetAuxHistory()->GetCurrent());
        ASSERT_TRUE(focused && focused->GetID() == sample(TKind::StoreRooms)) << "the click focused no store room";
        // Enter on the focused row opens its page (its record is read).
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
        QApplication::processEvents();
        ComPtr<IUniqueObject> opened = query<IUniqueObject>(window->GetHistory()->GetCurrent());
        ASSERT_TRUE(opened && opened->GetID() == sample(TKind::StoreRooms)) << "Enter did not open its page";
        if (shown == u"home") { ASSERT_TRUE(ClickToolButton(*window, "acCurrOpen")) << "no home button"; }
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("delete from EStoreRoom where IID=%s;"), {conn->GuidToSQL(sample(TKind::StoreRooms))})),
                  S_OK);
        const int asked = boxes.count();
        // A round of steps visits every focused record more than once.
        const auto round = [&] {
            for (int step = 0; step < 8; ++step) {
                walk->Execute();
                page->Execute();
            }
        };
        round();
        EXPECT_EQ(boxes.count(), asked + c.said) << (boxes.count() > asked ? qPrintable(boxes.last().text) : "nothing said");
        if (c.said && boxes.count() > asked) {
            EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("北库")) && boxes.last().text.contains(QStringLiteral("已不存在")))
                << qPrintable(boxes.last().text);
        }
        asking = 0;
        round();
        round();
        EXPECT_EQ(asking, 0) << "the gone store room was probed or read again";
        EXPECT_EQ(boxes.count(), asked + c.said) << qPrintable(boxes.last().text);
    }
}

TEST_P(PageLinks, EveryPageTheProgramShowsHasNoDeadLink)
{
    const QMap<QString, TGUID> vouchers = addVoucherOfEveryKind();
    addOutboundClerk();

    open(Admin());
    ASSERT_TRUE(window->GetAccountBook());
    const TWalk admin = walkEveryPage(startingPages(vouchers), true);
    std::cout << "administrator: pages " << admin.pages << ", links clicked " << admin.clicked << std::endl;
    // The home page, the navigator's root and its sections, the managers'
    // index pages and every record: far more than a handful.
    EXPECT_GE(admin.pages, 40);

    LoginAnswers answers({LoginAnswers::Answer({QStringLiteral("chuku"), QStringLiteral("pw")})});
    window->Action(QStringLiteral("acLoginAsOther"))->trigger();
    QApplication::processEvents();
    ASSERT_EQ(answers.shown, 1);
    ASSERT_TRUE(logInEnded(*window)) << "the log-in row's end was not known";
    ASSERT_TRUE(window->GetAccountBook());
    const TWalk clerk = walkEveryPage(startingPages(vouchers), false, admin.opened);
    std::cout << "clerk: pages " << clerk.pages << ", links clicked " << clerk.clicked << ", told " << clerk.told
              << " (" << qPrintable(clerk.refused.join(u'|')) << ")" << std::endl
              << "  " << qPrintable(clerk.shown.join(QStringLiteral("\n  "))) << std::endl;
    // What the clerk reaches is what his rights open: his sales' node and
    // lists, no section without one of his kinds, and his sale of his store
    // room, whose customer, store room and ware are not his to see: he is
    // told so for each.
    EXPECT_GE(clerk.pages, 5);
    EXPECT_LT(clerk.pages, admin.pages);
    EXPECT_TRUE(clerk.shown.contains(QString::fromUtf8(KindRow(TKind::Outbound).Caption))) << "his sale did not show";
    for (const char* refused : {"东方机械", "默认库房", "LX-01"})
        EXPECT_TRUE(clerk.refused.contains(QString::fromUtf8(refused))) << refused;
}

}  // namespace

ZELVO_ON_BOTH_ENGINES(PageLinks);

}  // namespace PageLinksWindowTestFile
