// The page kinds in the real main window: HTML pages and their links
// (elements, "self." paths, the resource library's pictures, downloads),
// the outside web page, bar and pie charts, and the trace-to-source picture.

#include <QAbstractTextDocumentLayout>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPieSeries>
#include <QPieSlice>
#include <QProcess>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>

#include "app/RelationDiagram.h"
#include "core/UniqueElement.h"
#include "data/TestBook.h"
#include "db/TestServer.h"
#include "interfaces/ElementInterfaces.h"
#include "interfaces/Syntax.h"
#include "platform/Registry.h"
#include "printing/PdfSupport.h"
#include "printing/Preview.h"
#include "product/ZelvoAccountList.h"
#include "ui/BookWindowTestSupport.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/WindowClicks.h"
#include "ui/ViewPages/FrmViewPage_Chart.h"
#include "ui/ViewPages/FrmViewPage_Clue.h"
#include "ui/ViewPages/FrmViewPage_Html.h"
#include "ui/ViewPages/FrmViewPage_WebPage.h"
#include "ui/ViewPages/PageLinks.h"

namespace MainWindowPagesTestFile {

using namespace uitest;

namespace {

// An element of any page kind: its page data, named children for "self."
// paths, HTML commands for the context menu, chart items, relations.
class TPageElement
    : public Implements<TUniqueElement, IViewElement, ISyntax, IContextMenuAble, IChartSeriesElement, IClueElement> {
public:
    ZELVO_CLASS(TPageElement)
    TPageElement(int kind, QString caption) : kind(kind), caption(std::move(caption)) { SetID(NewID()); }

    int LoadData() override { return 0; }
    // Both the interface and TUniqueElement have a GetID; this override answers the interface with
    // the ID that the constructor stored.
    TGUID GetID() override { return TUniqueElement::GetID(); }
    QString GetCaption() override { return caption; }
    QString GetDescription() override { return caption; }
    QString GetTypeCaption() override { return QStringLiteral("测试页"); }
    ComPtr<ISynchronizationAble> GetSynchronization() override { return nullptr; }
    int GetPageKind() override { return kind; }
    // Without data of its own the element hands out itself, which is how a chart page reaches the
    // series items. With text as data, a chart page finds nothing to draw.
    Variant GetPageData() override { return data.type() == VarType::Empty ? Variant(AsView()) : data; }
    TGUID GetTypeID() override { return TUniqueElement::GetTypeID(); }
    ComPtr<IUIConnectionPoint> GetConnectionPoint() override { return nullptr; }

    // Gets the part after "self.", so "self.child" asks for "child". A name that isn't in the map
    // gives null, and the link then leaves the page as it is.
    ComPtr<IInterface> Resolve(const QString& part) override { return children.value(part); }
    uint32_t GetLastUseTick() override { return 0; }

    // Offers one command that does nothing but call onChange, so a test can see whether the page
    // reacts to that call.
    int GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange) override
    {
        // Kept so that a test can check which kind of menu was asked for and how many times.
        menuKinds << kind;
        TMenuItem item;
        item.Caption = QStringLiteral("重新计算");
        item.Name = QStringLiteral("miRecalc");
        // onChange is captured by value because the item is clicked after this call has returned.
        item.OnClick = [onChange](TMenuItem&) { onChange(); };
        items << item;
        return 0;
    }

    QString GetSeriesTitle() override { return caption; }
    int GetSeriesKind() override { return 0; }
    // Null unless a test sets items, which differs from a list with no entries; the pie test shows
    // both.
    ComPtr<IInterfaceList> GetSeriesItems() override { return items; }

    ComPtr<IInterfaceList> GetCompanions(IProgressTaskCallback*) override { return nullptr; }
    // The source link and the destinations are the parts of a trace that a test can set; the
    // companions and linked destinations stay null.
    ComPtr<IClueLink> GetSourceLink() override { return source; }
    ComPtr<IInterfaceList> GetLinkedDestinations(IProgressTaskCallback*) override { return nullptr; }
    ComPtr<IInterfaceList> GetDestinations(IProgressTaskCallback*) override { return destinations; }

    // Gives one definite interface of the element, used both to show it and to compare it with the
    // window's current one.
    IViewElement* AsView() { return this; }

    int kind;
    QString caption;
    Variant data;
    QMap<QString, ComPtr<IInterface>> children;
    QList<TGUID> menuKinds;
    ComPtr<IInterfaceList> items;
    // The link holds both of its ends. When one end is this element, the two keep each other alive
    // until source is set to null.
    ComPtr<IClueLink> source;
    ComPtr<IInterfaceList> destinations;
};

// Leaving data out keeps the Variant empty, so the page data is the element itself. The chart
// tests depend on this.
ComPtr<TPageElement> Page(int kind, const QString& caption, const Variant& data = Variant())
{
    ComPtr<TPageElement> page(new TPageElement(kind, caption));
    page->data = data;
    return page;
}

class TValueItem : public Implements<TInterfacedObject, IChartValueItem> {
public:
    ZELVO_CLASS(TValueItem)
    TValueItem(QString label, double value) : label(std::move(label)), value(value) {}
    QString GetLabel() override { return label; }
    double GetValue() override { return value; }
    // Differs from the label, so a test can tell that the hint was shown and not the label.
    QString GetHint() override { return QStringLiteral("提示 ") + label; }
    QString label;
    double value;
};

// One group of bars, such as a month, with a value for each series. The number of values sets the
// number of series, and an index past the end of either list gives 0 or null.
class TSeriesItem : public Implements<TInterfacedObject, IChartSeriesValueItem> {
public:
    ZELVO_CLASS(TSeriesItem)
    TSeriesItem(QString label, QList<double> values, QList<ComPtr<IInterface>> elements)
        : label(std::move(label)), values(std::move(values)), elements(std::move(elements)) {}
    QString GetLabel() override { return label; }
    double GetValue(int series) override { return values.value(series); }
    QString GetCaption(int series) override { return QStringLiteral("系列%1").arg(series); }
    // Names both the group and the series: the bar of series 1 in 三月 has the hint "三月/1".
    QString GetHint(int series) override { return QStringLiteral("%1/%2").arg(label).arg(series); }
    // A series whose entry is null, or that lies beyond the list, has no element, and a click on
    // its bar opens nothing.
    ComPtr<IInterface> GetElement(int series) override { return elements.value(series); }
    int GetSeriesCount() override { return int(values.size()); }
    QString label;
    QList<double> values;
    QList<ComPtr<IInterface>> elements;
};

// Joins two elements of a trace and holds a reference to each for as long as the link lives.
class TLink : public Implements<TInterfacedObject, IClueLink> {
public:
    ZELVO_CLASS(TLink)
    TLink(IInterface* from, IInterface* to) : from(from), to(to) {}
    ComPtr<IInterface> GetSource() override { return from; }
    ComPtr<IInterface> GetDest() override { return to; }
    ComPtr<IInterface> from, to;
};

ComPtr<IInterface> Current(TFmMain& w) { return w.GetHistory()->GetCurrent(); }

// Gives an empty string when the object has no IElement, so a comparison fails with a readable
// value instead of a crash.
QString CaptionOf(const ComPtr<IInterface>& element)
{
    ComPtr<IElement> e = query<IElement>(element);
    return e ? e->GetCaption() : QString();
}

// Clicks the link whose text is label, as a person would.

// Records what the desktop is asked to open.
class DesktopRecorder {
public:
    // Puts itself in place of the desktop opener. The lambda holds this, so the recorder must stay
    // where it is until its destructor has put the former opener back.
    DesktopRecorder()
    {
        m_previous = SetDesktopOpener([this](const QUrl& url) {
            opened << url;
            // True tells the caller that the address was opened, so no failure message follows.
            return true;
        });
    }
    ~DesktopRecorder() { SetDesktopOpener(std::move(m_previous)); }
    QList<QUrl> opened;

private:
    TDesktopOpener m_previous;
};

class MainWindowPages : public MainWindowFixture {};

// The about box's link to the makers' site is handed to the desktop; on a
// machine with nothing to open it the click says so, naming the address.
// The tool menu's calculator, on a machine without one, says so too. From
// the window's menus, with no book open.
TEST_F(MainWindowPages, TheAboutBoxsLinkAndTheCalculatorSayWhyWhenTheMachineCannotOpenThem)
{
    // The single empty log-in answer leaves the window without a book, which the next line
    // confirms.
    start({}, {std::nullopt});
    ASSERT_FALSE(window->GetAccountBook());
    // The opener reads this through a reference, so each round changes the answer without
    // installing another opener.
    bool machineOpens = false;
    QList<QUrl> handed;
    TDesktopOpener previous = SetDesktopOpener([&](const QUrl& url) {
        handed << url;
        return machineOpens;
    });
    // Runs on a failed ASSERT too. It is declared after handed and machineOpens, so it is
    // destroyed before them, and the opener is gone before the variables it refers to.
    const auto restore = qScopeGuard([&] { SetDesktopOpener(std::move(previous)); });
    // The menu of the window's menu button of that name, popped up.
    const auto menu = [this](const char* name) {
        // A menu that isn't found comes back as null, for the caller's ASSERT to report.
        auto* m = window->findChild<QMenu*>(QLatin1String(name));
        if (m) m->popup(window->mapToGlobal(QPoint(20, 20)));
        return m;
    };
    for (const bool opens : {false, true}) {
        SCOPED_TRACE(opens ? "the desktop opens it" : "nothing to open it");
        machineOpens = opens;
        // Boxes and addresses add up over both rounds, so each round compares with the counts at
        // its start.
        const int asked = boxes.count();
        const qsizetype before = handed.size();
        // The about box, once it shows: its link clicked on its text, then closed.
        QString address;
        // The about box is modal and holds up the menu click until it closes, so the work on it
        // has to come from a timer running in the box's own event loop.
        QTimer watch;
        // The timer repeats because the box may not be up at the first tick; until the link can be
        // seen, the handler returns and waits for the next one.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* about = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            auto* link = about ? about->findChild<QLabel*>(QStringLiteral("Label6")) : nullptr;
            if (!link || !link->isVisible()) return;
            // Stopped before the click, so that an event loop started by the click can't run this
            // handler a second time.
            watch.stop();
            address = QTextDocumentFragment::fromHtml(link->text()).toPlainText();
            const QRect text = link->contentsRect();
            // Aims at the middle of the text, not of the label, which may be wider. For a text 120
            // wide in a label of 300, the click lands 60 from the left, where the label's centre
            // at 150 would miss it.
            QTest::mouseClick(link, Qt::LeftButton, {},
                              QPoint(text.left() + link->fontMetrics().horizontalAdvance(address) / 2, text.center().y()));
            // Closing the box ends its event loop, and ClickMenuItem below can return.
            about->accept();
        });
        watch.start(0);
        QMenu* help = menu("N1Help");
        ASSERT_TRUE(help);
        ASSERT_TRUE(ClickMenuItem(help, QStringLiteral("关于(&A)")));
        ASSERT_FALSE(address.isEmpty()) << "the about box did not show";
        ASSERT_EQ(handed.size(), before + 1) << "the link was not handed to the desktop";
        EXPECT_EQ(handed.last().toString(), address);
        if (opens) {
            EXPECT_EQ(boxes.count(), asked) << qPrintable(boxes.last().text);
            continue;
        }
        ASSERT_EQ(boxes.count(), asked + 1) << "the click said nothing";
        // The message must give the reason and the address, so that the user can still reach the
        // site by hand.
        EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("无法打开")) && boxes.last().text.contains(address))
            << qPrintable(boxes.last().text);
    }
    // No calculator on the search path.
    const QByteArray path = qgetenv("PATH");
    // The path belongs to the whole process, so the guard on the next line puts it back for the
    // tests that follow, even when an ASSERT ends this one early.
    qputenv("PATH", QByteArray());
    const auto putBack = qScopeGuard([&] { qputenv("PATH", path); });
    const int asked = boxes.count();
    QMenu* tool = menu("N1Tool");
    ASSERT_TRUE(tool);
    ASSERT_TRUE(ClickMenuItem(tool, QStringLiteral("计算器(&L)")));
    ASSERT_EQ(boxes.count(), asked + 1) << "the calculator's item said nothing";
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("计算器"))) << qPrintable(boxes.last().text);
}

TEST_F(MainWindowPages, HtmlLinksOpenElementsAndSelfPathsAndPicturesComeFromTheLibrary)
{
    TFmMain& w = open();
    ComPtr<TPageElement> child = Page(0, QStringLiteral("子页"), Variant(QStringLiteral("<p>子页内容</p>")));
    // The four links cover an ID that exists, a child that exists, a well-formed ID that belongs
    // to nothing and a child name that isn't in the map.
    ComPtr<TPageElement> page = Page(
        0, QStringLiteral("页"),
        Variant(QStringLiteral("<p><a href=\"zizorur:%1\">用户链接</a></p><p><a href=\"zizorur:self.child\">子链接</a></p>"
                               "<p><a href=\"zizorur:{00000000-0000-0000-0000-0000000000AB}\">无效链接</a></p>"
                               "<p><a href=\"zizorur:self.nothing\">无子链接</a></p>"
                               "<p><img src=\"res://ZelvoUI.dll/ProgLogo\"></p>")
                    .arg(kAllZelvoAccountID.toString())));
    page->children.insert(QStringLiteral("child"), static_cast<IViewElement*>(child.get()));
    w.ShowElement(page->AsView());
    auto* html = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
    ASSERT_TRUE(html);
    ASSERT_TRUE(html->isVisible());

    // Links that name nothing keep the page.
    (void)w.grab();
    ClickLink(html->EmbedWB, QStringLiteral("无效链接"));
    ClickLink(html->EmbedWB, QStringLiteral("无子链接"));
    // One check is enough for both clicks: had either of them opened something, the page would no
    // longer be the current element.
    EXPECT_TRUE(SameObject(Current(w).get(), page->AsView()));

    ClickLink(html->EmbedWB, QStringLiteral("用户链接"));
    EXPECT_EQ(CaptionOf(Current(w)), QStringLiteral("用户与密码"));
    EXPECT_TRUE(w.GetCurrentViewPage()->HasRows());

    w.Action(QStringLiteral("acprior"))->trigger();
    // The child's link is on this page, so the window has to be back on it before the next click.
    ASSERT_TRUE(SameObject(Current(w).get(), page->AsView()));
    ClickLink(html->EmbedWB, QStringLiteral("子链接"));
    EXPECT_TRUE(SameObject(Current(w).get(), static_cast<IViewElement*>(child.get())));
    // The same page object shows both elements, so html is still the place to look.
    EXPECT_TRUE(html->EmbedWB->toPlainText().contains(QStringLiteral("子页内容")));

    // Pictures: the library's only; nothing from disk or anywhere else.
    const struct {
        const char* url;
        bool image;
    } pictures[] = {{"res://ZelvoUI.dll/ProgLogo", true},
                    {"RES://zelvoui.DLL/ProgLogo.png", true},
                    {"res://other.dll/ProgLogo", false},
                    {"file:///etc/passwd", false},
                    {"ProgLogo.png", false},
                    {"https://example.com/a.png", false}};
    // Loading is asked for directly, without laying out a page. The library's name is matched in
    // any case and the picture's name with or without .png; an invalid result means that no
    // picture is given.
    for (const auto& p : pictures)
        EXPECT_EQ(html->EmbedWB->loadResource(QTextDocument::ImageResource, QUrl(QLatin1String(p.url))).isValid(),
                  p.image)
            << p.url;
}

TEST_F(MainWindowPages, AnHtmlPagePrintsPreviewsAndSetsUpThroughTheBrowsersOwnDialogs)
{
    TFmMain& w = open();
    ComPtr<TPageElement> page = Page(0, QStringLiteral("报表页"), Variant(QStringLiteral("<h1>Quarterly42</h1><p>text</p>")));
    w.ShowElement(page->AsView());
    auto* html = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
    ASSERT_TRUE(html);
    w.UpdateActions();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    // Printing goes to a file, so whether the file exists tells if a command has printed. This
    // must be set before the first dialog opens.
    html->Printer().setOutputFormat(QPrinter::PdfFormat);
    html->Printer().setOutputFileName(pdf);

    // Each command opens the browser's own dialog; the window's preview
    // page is not used for it.
    struct Case {
        const char* action;
        QString dialog;
        bool accept;
    };
    // The order matters: once the file is written it stays, so the accepted print comes last and
    // the cases before it can check that there is none.
    const QList<Case> cases{{"acPageSetup", QStringLiteral("BrowserPageSetup"), true},
                            {"acPrintPreview", QStringLiteral("BrowserPreview"), false},
                            {"acPrint", QStringLiteral("BrowserPrintDialog"), false},
                            {"acPrint", QStringLiteral("BrowserPrintDialog"), true}};
    for (const Case& c : cases) {
        QString shown;
        // Queued before the command because trigger() doesn't return while the dialog is open; the
        // shot fires inside the dialog's event loop. If no dialog came up, shown stays empty and
        // the comparison below fails.
        QTimer::singleShot(0, [&] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                shown = dialog->objectName();
                c.accept ? dialog->accept() : dialog->reject();
            }
        });
        ASSERT_TRUE(w.Action(QLatin1String(c.action))->isEnabled()) << c.action;
        w.Action(QLatin1String(c.action))->trigger();
        EXPECT_EQ(shown, c.dialog) << c.action;
        EXPECT_FALSE(w.PreviewShown()) << c.action;
        // Only the accepted print dialog prints.
        EXPECT_EQ(QFile::exists(pdf), c.accept && c.dialog == QStringLiteral("BrowserPrintDialog")) << c.action;
    }
    // Finding the heading on page 1 shows that the element's own text was printed.
    EXPECT_TRUE(pdftest::PageText(pdf, 1).contains(QStringLiteral("Quarterly42")));
}

TEST_F(MainWindowPages, TheHtmlMenuOffersTheElementsCommandsAndRereadsAfterOne)
{
    TFmMain& w = open();
    ComPtr<TPageElement> page = Page(0, QStringLiteral("页"), Variant(QStringLiteral("<p>正文 文字</p>")));
    w.ShowElement(page->AsView());
    auto* html = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
    ASSERT_TRUE(html);
    QMenu* menu = html->MakeContextMenu(QPoint(5, 5));
    // With no text selected, the page returns its own menu, filled with the element's items.
    ASSERT_EQ(menu, html->PpmVIewElement);
    ASSERT_EQ(page->menuKinds, QList<TGUID>{IHtmlAble::IID});
    // The action carries the item's Name as its object name, which is how it is found here.
    QAction* recalc = menu->findChild<QAction*>(QStringLiteral("miRecalc"));
    ASSERT_TRUE(recalc);
    // The command's notification re-reads the page: the new text shows.
    page->data = Variant(QStringLiteral("<p>新内容</p>"));
    recalc->trigger();
    EXPECT_TRUE(html->EmbedWB->toPlainText().contains(QStringLiteral("新内容")));
    // Over selected text the browser's own menu.
    html->EmbedWB->selectAll();
    // This menu is a separate object that the caller has to delete, unlike the page's own menu
    // above.
    std::unique_ptr<QMenu> own(html->MakeContextMenu(QPoint(5, 5)));
    EXPECT_NE(own.get(), html->PpmVIewElement);
    // Still one entry: over selected text the element wasn't asked for items again.
    EXPECT_EQ(page->menuKinds.size(), 1);
    own.release()->deleteLater();
}

// A page is laid out once where it is shown when it is taller than the
// view (beside the vertical bar it needs, whatever the page before it
// needed); one that fits shows across the whole view without the bar, as
// the browser shows it by itself.
TEST_F(MainWindowPages, APageTallerThanTheViewIsLaidOutOnceBesideItsBar)
{
    TFmMain& w = open();
    QString tall = QStringLiteral("<h2>长页</h2><table cellpadding=\"4\">");
    for (int i = 0; i < 60; ++i)
        tall += QStringLiteral("<tr><td><a href=\"zizorur:x%1\">配件入库单 %1</a></td><td>配件入库清单</td></tr>").arg(i);
    tall += QStringLiteral("</table>");
    const QString brief = QStringLiteral("<p>短页</p>");
    // In this order, from the home page on.
    const struct {
        const char* name;
        const QString* html;
        const char* marker;
        // Whether the vertical bar is expected to show once the page is in place.
        bool bar;
        // The most layouts allowed: a tall page gets one, a short page may take a second.
        int mostLayouts;
    } pages[] = {{"a tall page", &tall, "长页", true, 1},
                 {"a short page after a tall one", &brief, "短页", false, 2},
                 {"a short page after a short one", &brief, "短页", false, 2},
                 {"a tall page after a short one", &tall, "长页", true, 1},
                 {"a tall page after a tall one", &tall, "长页", true, 1}};
    // Each round starts from the page that the round before left in place, so changing the order
    // of the entries changes what is tested.
    for (const auto& shown : pages) {
        SCOPED_TRACE(shown.name);
        auto* before = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
        ASSERT_TRUE(before);
        // Each layout of the page's text ends asking for a repaint.
        QTextDocument* document = before->EmbedWB->document();
        // The page width at each layout counted, so both the number of layouts and the last width
        // can be checked.
        QList<qreal> widths;
        const QString marker = QString::fromUtf8(shown.marker);
        const QMetaObject::Connection watch =
            QObject::connect(document->documentLayout(), &QAbstractTextDocumentLayout::update, [&] {
                // Layouts made while the document holds a text without this round's marker are not
                // counted.
                if (document->toPlainText().contains(marker)) widths << document->pageSize().width();
            });
        ComPtr<TPageElement> page = Page(0, marker, Variant(*shown.html));
        w.ShowElement(page->AsView());
        // Gives a layout put off to a later event its turn while the signal is still being
        // counted.
        QApplication::processEvents();
        (void)w.grab();
        // The lambda refers to this round's widths and marker, so it has to be cut off before they
        // go out of scope.
        QObject::disconnect(watch);
        auto* html = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
        // The page object is reused, which also means that the document watched above is the one
        // now shown.
        ASSERT_EQ(html, before);
        EXPECT_EQ(html->EmbedWB->verticalScrollBar()->isVisible(), shown.bar);
        ASSERT_FALSE(widths.isEmpty());
        EXPECT_LE(widths.size(), shown.mostLayouts);
        // The viewport's width leaves out a bar that is showing, so a tall page must have been
        // laid out last at the narrower width and a short one at the full width.
        EXPECT_EQ(widths.last(), html->EmbedWB->viewport()->width());
        EXPECT_EQ(document->pageSize().width(), html->EmbedWB->viewport()->width());
    }
}

TEST(PageLinks, DownloadLinksAreSplitAndUnsafeOnesRefused)
{
    // A link is "edown:", a path, a bar and a file name. Among the refused are names with a slash,
    // backslash or colon, "..", an empty name, paths that climb up, start at the root or bring
    // their own scheme, a link without a bar and one with another prefix.
    const struct {
        const char* link;
        bool accepted;
        const char* path;
        const char* file;
    } cases[] = {
        {"edown:files/tool.zip|tool.zip", true, "files/tool.zip", "tool.zip"},
        {"edown:setup/a b.exe|安装 程序.exe", true, "setup/a b.exe", "安装 程序.exe"},
        {"edown:files/x|../evil.sh", false, "", ""},
        {"edown:files/x|sub/evil.sh", false, "", ""},
        {"edown:files/x|/etc/cron.d/evil", false, "", ""},
        {"edown:files/x|a\\b.bat", false, "", ""},
        {"edown:files/x|C:evil.bat", false, "", ""},
        {"edown:files/x|..", false, "", ""},
        {"edown:files/x|", false, "", ""},
        {"edown:../../etc/passwd|passwd", false, "", ""},
        {"edown:/abs/file|file", false, "", ""},
        {"edown:https://evil.example/x|x", false, "", ""},
        {"edown:nobar", false, "", ""},
        {"zizorur:x|y", false, "", ""},
    };
    for (const auto& c : cases) {
        TDownloadLink parts;
        EXPECT_EQ(ParseDownloadLink(QString::fromUtf8(c.link), parts), c.accepted) << c.link;
        // For a refused link the result is all that is checked, not what the parts hold.
        if (!c.accepted) continue;
        EXPECT_EQ(parts.Path, QString::fromUtf8(c.path));
        EXPECT_EQ(parts.FileName, QString::fromUtf8(c.file));
    }
    // With false, the two server addresses lead to different value names; with true, both the
    // server and the local book give the name without a last letter.
    EXPECT_EQ(DownloadBaseValueName(QStringLiteral("SQL:192.168.1.5/zelvo"), false), QStringLiteral("DownloadURLL"));
    EXPECT_EQ(DownloadBaseValueName(QStringLiteral("SQL:10.0.0.5/zelvo"), false), QStringLiteral("DownloadURLP"));
    EXPECT_EQ(DownloadBaseValueName(QStringLiteral("SQL:192.168.1.5/zelvo"), true), QStringLiteral("DownloadURL"));
    EXPECT_EQ(DownloadBaseValueName(QStringLiteral("LITE:/a/b"), true), QStringLiteral("DownloadURL"));
    // The base's closing slash isn't doubled: "z/" and "f/a.zip" give "z/f/a.zip".
    EXPECT_EQ(DownloadAddress(QStringLiteral("https://dl.example.com/z/"), QStringLiteral("f/a.zip")),
              QStringLiteral("https://dl.example.com/z/f/a.zip"));
    // A base with http, with file or with nothing in it gives an empty address, which callers have
    // to take as no download.
    EXPECT_EQ(DownloadAddress(QStringLiteral("http://dl.example.com/z"), QStringLiteral("a.zip")), QString());
    EXPECT_EQ(DownloadAddress(QStringLiteral("file:///tmp"), QStringLiteral("a.zip")), QString());
    EXPECT_EQ(DownloadAddress(QString(), QStringLiteral("a.zip")), QString());
}

// Downloads read their base address from the book's stored values, so they
// run on both engines.
class MainWindowDownload : public BookWindowFixture {};

TEST_P(MainWindowDownload, OnlyPlainNamesFromTheHttpsAreaAreFetchedAndOpenedWhenTheUserAgrees)
{
    // Done before the options are built, so that files from an earlier run can't change what they
    // read.
    QDir(program->GetDataDir()).removeRecursively();
    SetOption(std::make_unique<TOption>(program->GetRegistryRoot()));
    // The answers are used in order: no for the first download, yes for the second. A box that
    // came up earlier would use one up, which is why the count is checked before the downloads.
    plat::ScriptedMessageBoxes boxes({IDNO, IDYES});
    DesktopRecorder desktop;
    {
        TFmMain w;
        w.resize(900, 600);
        w.show();
        w.SetStartUp(nullptr, {address});
        // The answers have to be in place before the start event is delivered, since that event
        // begins the log-in.
        LoginAnswers answers({Admin()});
        QCoreApplication::postEvent(&w, new QEvent(kZelvoStartEvent));
        // Delivers the posted event at once instead of waiting for an event loop.
        QCoreApplication::sendPostedEvents(&w);
        ASSERT_TRUE(logInEnded(w)) << "the log-in row's end was not known";
        ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
        ASSERT_TRUE(book);
        ComPtr<TPageElement> page = Page(0, QStringLiteral("下载页"), Variant(QStringLiteral("<p>下载</p>")));
        w.ShowElement(page->AsView());
        auto* html = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
        ASSERT_TRUE(html);
        QStringList fetched;
        // Stands in for the network: it notes the address and writes a small file. 0 means success
        // and 1 that the file couldn't be opened.
        html->Download = [&fetched](const QString& url, const QString& file) {
            fetched << url;
            QFile out(file);
            if (!out.open(QIODevice::WriteOnly)) return 1;
            out.write("data");
            return 0;
        };
        const QString good = QStringLiteral("edown:files/tool.zip|tool.zip");

        // No base value yet: nothing happens.
        html->FollowLink(good);
        EXPECT_TRUE(fetched.isEmpty());
        // A base that is no https address is not used.
        ComPtr<IVarField> base = book->GetVarFieldByName(QStringLiteral("DownloadURLP"), true);
        ASSERT_TRUE(base);
        // The value is stored without complaint; it is when a link is followed that a base without
        // https is turned down.
        ASSERT_EQ(base->SetStrValue(QStringLiteral("http://dl.example.com/zelvo")), S_OK);
        html->FollowLink(good);
        EXPECT_TRUE(fetched.isEmpty());
        ASSERT_EQ(base->SetStrValue(QStringLiteral("https://dl.example.com/zelvo")), S_OK);
        // The stored value as another session reads it.
        ComPtr<IVarField> again = book->GetVarFieldByName(QStringLiteral("DownloadURLP"), false);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->GetStrValue(), QStringLiteral("https://dl.example.com/zelvo"));

        // The base is usable by now, so nothing but the check of the link itself can stop these.
        for (const char* bad : {"edown:files/x|../evil.sh", "edown:files/x|sub/evil.sh", "edown:../x|a.zip"})
            html->FollowLink(QLatin1String(bad));
        EXPECT_TRUE(fetched.isEmpty());
        EXPECT_EQ(boxes.count(), 0);

        // Fetched into a fresh private folder; the user says no, then yes.
        html->FollowLink(good);
        // The address is the base, a slash and the link's path; the name after the bar is used for
        // the local file.
        ASSERT_EQ(fetched, QStringList{QStringLiteral("https://dl.example.com/zelvo/files/tool.zip")});
        const QString file = html->LastDownloadFolder + QStringLiteral("/tool.zip");
        EXPECT_TRUE(QFileInfo::exists(file));
        // Masking with the read rights of the group and of others must leave nothing, which makes
        // the folder private to the user.
        EXPECT_EQ(QFileInfo(html->LastDownloadFolder).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                  QFile::Permissions());
        // The question comes after the fetch: the file is already there when the user is asked,
        // and a no merely keeps it from being opened.
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("dl.example.com")));
        EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("tool.zip")));
        EXPECT_TRUE(desktop.opened.isEmpty());
        // Kept because the next download replaces LastDownloadFolder, and both folders have to be
        // removed at the end.
        const QString first = html->LastDownloadFolder;
        html->FollowLink(good);
        EXPECT_NE(html->LastDownloadFolder, first);
        ASSERT_EQ(desktop.opened.size(), 1);
        EXPECT_EQ(desktop.opened.first(), QUrl::fromLocalFile(html->LastDownloadFolder + QStringLiteral("/tool.zip")));
        // The downloaded files stay on disk after the page has finished with them, so the test
        // removes both folders itself.
        QDir(first).removeRecursively();
        QDir(html->LastDownloadFolder).removeRecursively();
        w.close();
    }
    // Follows the window's end; the option set at the start is dropped after it, so the run on the
    // next engine begins without either.
    program->EndRun();
    SetOption(nullptr);
}

// The body of a TEST_P runs once for each parameter it is instantiated with; this line supplies
// the two engines.
ZELVO_ON_BOTH_ENGINES(MainWindowDownload);

TEST_F(MainWindowPages, AnOutsidePageOpensInTheDesktopBrowserAndNothingElseDoes)
{
    TFmMain& w = open();
    DesktopRecorder desktop;
    // Holds tags and quotes: the desktop must get the address unchanged, while the page must show
    // it with those characters escaped.
    const QString hostile = QStringLiteral("https://example.com/a?q=<b>x</b>&r=\"1\"");
    ComPtr<TPageElement> web = Page(3, QStringLiteral("网页"), Variant(hostile));
    w.ShowElement(web->AsView());
    auto* page = dynamic_cast<TFrmViewPage_WebPage*>(w.GetCurrentViewPage());
    ASSERT_TRUE(page);
    // Showing the element is enough to open the address; no click is needed.
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened.first(), QUrl(hostile));
    (void)w.grab();
    // The address is shown as text, never as markup.
    EXPECT_TRUE(page->EmbedWB->text().contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt;")));
    EXPECT_FALSE(page->EmbedWB->text().contains(QStringLiteral("<b>x")));

    // Each of these still becomes the current element, but the count after the loop must be the 1
    // from before.
    for (const char* address : {"zizorur:{8B3AF5A7-0000-0000-0000-000000000001}", "file:///etc/passwd",
                                "javascript:alert(1)", "edown:a|b"}) {
        ComPtr<TPageElement> other = Page(3, QStringLiteral("其它"), Variant(QLatin1String(address)));
        w.ShowElement(other->AsView());
        EXPECT_TRUE(SameObject(Current(w).get(), other->AsView())) << address;
    }
    EXPECT_EQ(desktop.opened.size(), 1);
    w.GetCurrentViewPage()->ViewPage()->Clear();
    // Clearing the page also forgets its address, so an old one isn't kept.
    EXPECT_EQ(page->Address(), QStringLiteral("about:Blank"));
}

// Three series over four months; series 1 red, the others blue.
ComPtr<TPageElement> ThreeSeries(int kind, QList<ComPtr<IInterface>> elements)
{
    ComPtr<TPageElement> chart = Page(kind, QStringLiteral("Monthly sales"));
    // With data left empty and items filled, the chart page gets the element itself and reads the
    // series from here.
    chart->items = NewInterfaceList();
    const QStringList months{QStringLiteral("一月"), QStringLiteral("二月"), QStringLiteral("三月"), QStringLiteral("四月")};
    // Each month holds one value for every series. For 四月, m is 3 and the values are 13, 23 and
    // 20.
    for (int m = 0; m < months.size(); ++m)
        chart->items->Add(static_cast<IChartSeriesValueItem*>(
            new TSeriesItem(months[m], {10.0 + m, 20.0 + m, 5.0 * (m + 1)}, elements)));
    return chart;
}

TEST_F(MainWindowPages, ABarChartOfThreeSeriesShowsHintsOpensElementsAndPrintsAsOnePage)
{
    TFmMain& w = open();
    ComPtr<TPageElement> target = Page(0, QStringLiteral("目标"), Variant(QStringLiteral("<p>目标</p>")));
    // Series 1 alone has an element, so the clicks below can tell a bar that opens something from
    // one that doesn't.
    ComPtr<TPageElement> chart =
        ThreeSeries(5, {nullptr, static_cast<IViewElement*>(target.get()), nullptr});
    w.ShowElement(chart->AsView());
    auto* page = dynamic_cast<TFrmViewPage_Chart*>(w.GetCurrentViewPage());
    ASSERT_TRUE(page);
    ASSERT_FALSE(page->IsPie());
    EXPECT_EQ(page->Chart->title(), QStringLiteral("Monthly sales"));
    // All three series are bar sets inside one QBarSeries, and a position within a set is a month.
    ASSERT_EQ(page->Chart->series().size(), 1);
    auto* bars = qobject_cast<QBarSeries*>(page->Chart->series().first());
    ASSERT_TRUE(bars);
    ASSERT_EQ(bars->count(), 3);
    const QColor blue(79, 129, 189), red(192, 80, 77);
    EXPECT_EQ(bars->barSets()[0]->color(), blue);
    EXPECT_EQ(bars->barSets()[1]->color(), red);
    EXPECT_EQ(bars->barSets()[2]->color(), blue);
    EXPECT_EQ(bars->barSets()[2]->label(), QStringLiteral("系列2"));
    // Set 2 at position 3 is 四月 in the third series: 5 * (3 + 1) = 20.
    EXPECT_EQ(bars->barSets()[2]->at(3), 20.0);
    EXPECT_TRUE(page->Chart->legend()->isVisible());
    QApplication::processEvents();
    (void)w.grab();

    // The hint of the bar under the mouse; off the bars the box is empty.
    emit bars->barSets()[1]->hovered(true, 2);
    // The signals are sent directly, so the test doesn't depend on where the bars lie. Position 2
    // in set 1 is 三月 in series 1.
    EXPECT_EQ(page->HintText(), QStringLiteral("三月/1"));
    emit bars->barSets()[1]->hovered(false, 2);
    EXPECT_EQ(page->HintText(), QString());
    // A click on a bar of series 1 opens that series' element; series 0 has none.
    emit bars->barSets()[0]->clicked(1);
    EXPECT_TRUE(SameObject(Current(w).get(), chart->AsView()));
    emit bars->barSets()[1]->clicked(1);
    EXPECT_TRUE(SameObject(Current(w).get(), static_cast<IViewElement*>(target.get())));
    // The click opened the target; the chart has to be the current page again for the window's
    // preview command below.
    w.Action(QStringLiteral("acprior"))->trigger();

    // One page, on the preview and in a PDF.
    ComPtr<IPrintAble> printable = query<IPrintAble>(page->ViewPage());
    ASSERT_TRUE(printable);
    EXPECT_TRUE(printable->CanPrint());
    // The HTML page doesn't offer this interface, since it prints through the browser's own
    // dialogs.
    EXPECT_FALSE(query<IPrintAble>(w.GetViewPage(0)->ViewPage()));
    // Through the window's preview command: the chart as one page.
    w.UpdateActions();
    ASSERT_TRUE(w.Action(QStringLiteral("acPrintPreview"))->isEnabled());
    w.Action(QStringLiteral("acPrintPreview"))->trigger();
    EXPECT_TRUE(w.PreviewShown());
    // The window's own preview receives the chart here; the separate one further down gives the
    // test direct control of the painting.
    EXPECT_EQ(w.PrintPreview->PageCount(), 1);
    EXPECT_EQ(w.StatusText(), QStringLiteral("共计1页"));
    w.ClosePreview();
    TPrintPreview preview;
    preview.resize(600, 800);
    EXPECT_EQ(printable->PrintTo(static_cast<IPrinter*>(&preview)), 0);
    ASSERT_EQ(preview.PageCount(), 1);
    QTemporaryDir folder;
    // The folder is removed at the end unless the variable is set, which leaves the PDF to be
    // looked at.
    folder.setAutoRemove(qEnvironmentVariableIsEmpty("ZELVO_KEEP_PDF"));
    const QString pdf = folder.filePath(QStringLiteral("chart.pdf"));
    {
        // The painter and then the writer end with this block, so the file is complete when its
        // size is read below.
        QPdfWriter writer(pdf);
        writer.setResolution(96);
        QPainter painter(&writer);
        preview.PaintPage(1, painter, false, QRect(QPoint(0, 0), preview.PaperPixels()));
    }
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    // The chart fills the page's width between the margins: its bars show
    // in the left and the right half of the printed page.
    QImage printed(preview.PaperPixels(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it has to be filled before the colour search can
    // mean anything.
    printed.fill(Qt::white);
    {
        QPainter painter(&printed);
        preview.PaintPage(1, painter, false, printed.rect());
    }
    // Looks for the exact red of series 1 in the upper half of the sheet, between the two columns
    // given.
    auto redIn = [&printed, red](int from, int to) {
        for (int y = 0; y < printed.height() / 2; ++y)
            for (int x = from; x < to; ++x)
                if (printed.pixelColor(x, y) == red) return true;
        return false;
    };
    // On a sheet 800 wide, the two searches cover columns 100 to 299 and 500 to 699. A chart
    // squeezed into one half would fail one of them.
    EXPECT_TRUE(redIn(printed.width() / 8, printed.width() * 3 / 8));
    EXPECT_TRUE(redIn(printed.width() * 5 / 8, printed.width() * 7 / 8));
}

TEST_F(MainWindowPages, PieChartsColourByPositionAndGatherTinySlices)
{
    TFmMain& w = open();
    ComPtr<TPageElement> chart = Page(6, QStringLiteral("客户占比"));
    chart->items = NewInterfaceList();
    // Thirteen big slices and two that are each below one percent.
    for (int j = 0; j < 13; ++j)
        chart->items->Add(static_cast<IChartValueItem*>(new TValueItem(QStringLiteral("客户%1").arg(j), 100)));
    // The values add up to 1303, so this slice has about 0.08 percent and the next about 0.15,
    // against roughly 7.7 for each big one.
    chart->items->Add(static_cast<IChartValueItem*>(new TValueItem(QStringLiteral("小甲"), 1)));
    chart->items->Add(static_cast<IChartValueItem*>(new TValueItem(QStringLiteral("小乙"), 2)));
    w.ShowElement(chart->AsView());
    auto* page = dynamic_cast<TFrmViewPage_Chart*>(w.GetCurrentViewPage());
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->IsPie());
    ASSERT_EQ(page->Chart->series().size(), 1);
    auto* pie = qobject_cast<QPieSeries*>(page->Chart->series().first());
    ASSERT_TRUE(pie);
    // Thirteen big slices and a single one for the two tiny ones.
    ASSERT_EQ(pie->count(), 14);
    EXPECT_EQ(pie->slices()[0]->color(), QColor(64, 105, 156));
    EXPECT_EQ(pie->slices()[1]->color(), QColor(158, 65, 62));
    // The colours start over after twelve, so slice 12 looks like slice 0.
    EXPECT_EQ(pie->slices()[12]->color(), QColor(64, 105, 156));
    EXPECT_TRUE(pie->slices()[13]->label().startsWith(QStringLiteral("其它")));
    // The gathered slice comes last and has the sum of the tiny ones, 1 + 2.
    EXPECT_EQ(pie->slices()[13]->value(), 3.0);
    EXPECT_TRUE(pie->slices()[0]->label().startsWith(QStringLiteral("客户0\n")));
    QApplication::processEvents();
    (void)w.grab();
    emit pie->slices()[4]->hovered(true);
    // The text comes from the item's GetHint and not from the slice's label.
    EXPECT_EQ(page->HintText(), QStringLiteral("提示 客户4"));
    emit pie->slices()[4]->hovered(false);
    EXPECT_EQ(page->HintText(), QString());
    (void)w.grab();

    // Several series give a pie each; an empty list a titled, empty chart;
    // data that feeds no chart leaves it empty.
    ComPtr<TPageElement> three = ThreeSeries(6, {});
    w.ShowElement(three->AsView());
    // The same items that gave one group of bar sets before are now drawn as one pie for each
    // series.
    EXPECT_EQ(page->Chart->series().size(), 3);
    ComPtr<TPageElement> empty = Page(6, QStringLiteral("空图"));
    empty->items = NewInterfaceList();
    w.ShowElement(empty->AsView());
    EXPECT_EQ(page->Chart->title(), QStringLiteral("空图"));
    EXPECT_TRUE(page->Chart->series().isEmpty());
    // The text takes the place of the element as page data, so the chart page finds no series to
    // draw.
    ComPtr<TPageElement> text = Page(6, QStringLiteral("文字"), Variant(QStringLiteral("x")));
    w.ShowElement(text->AsView());
    EXPECT_TRUE(page->Chart->series().isEmpty());
}

TEST_F(MainWindowPages, TheTracePictureHighlightsThePartUnderTheMouseAndOpensTitles)
{
    TFmMain& w = open();
    // The document, where it came from and what was made from it.
    ComPtr<TPageElement> doc = Page(0, QStringLiteral("销售单 001"), Variant(QStringLiteral("<p>销售单 001</p>")));
    ComPtr<TPageElement> order = Page(0, QStringLiteral("订单 007"), Variant(QStringLiteral("<p>订单</p>")));
    ComPtr<TPageElement> invoice = Page(0, QStringLiteral("发票 3"), Variant(QStringLiteral("<p>发票</p>")));
    // The link leads from the order to the document and holds the document that holds it, so the
    // two would keep each other alive; the test's last line breaks this circle.
    doc->source = new TLink(static_cast<IClueElement*>(order.get()), static_cast<IClueElement*>(doc.get()));
    doc->destinations = NewInterfaceList();
    doc->destinations->Add(static_cast<IClueElement*>(invoice.get()));
    // The trace page's data is the document at the centre of the picture, not the page element
    // itself.
    ComPtr<TPageElement> trace = Page(7, QStringLiteral("追根溯源"), Variant(static_cast<IClueElement*>(doc.get())));
    // The home page offers no trace.
    w.UpdateActions();
    // What is enabled depends on the current element, so UpdateActions has to come first, here and
    // again at the end of the test.
    EXPECT_FALSE(w.Action(QStringLiteral("AcViewClue"))->isEnabled());

    w.ShowElement(trace->AsView());
    auto* page = dynamic_cast<TFrmViewPage_Clue*>(w.GetCurrentViewPage());
    ASSERT_TRUE(page);
    TWorkFlowImage* image = page->WorkFlowImage;
    ASSERT_GE(image->PartCount(), 4);  // target, source arrow, source, destination
    EXPECT_GT(image->width(), 200);
    (void)w.grab();

    // Find the boxes by their elements.
    QPoint targetTitle, sourceBody;
    // Tries a point every 4 pixels and keeps the first match for each box. The scan starts at 2,
    // so a point that was found can't be the null point (0, 0) that stands for "not found".
    for (int y = 2; y < image->height(); y += 4)
        for (int x = 2; x < image->width(); x += 4) {
            ComPtr<ICluePart> part = image->PartAt(QPoint(x, y));
            if (!part) continue;
            ComPtr<IElement> e = part->ElementAt(QPoint(x, y));
            const int code = part->HitCodeAt(QPoint(x, y));
            // Code 2 is a hit on a title line and code 1 a hit on the rest of a box; the caption
            // tells which box it is.
            if (targetTitle.isNull() && code == 2 && e && e->GetCaption() == QStringLiteral("销售单 001"))
                targetTitle = QPoint(x, y);
            if (sourceBody.isNull() && code == 1 && e && e->GetCaption() == QStringLiteral("订单 007"))
                sourceBody = QPoint(x, y);
        }
    ASSERT_FALSE(targetTitle.isNull());
    ASSERT_FALSE(sourceBody.isNull());

    // Hand cursor only over a title line; the hovered part follows the mouse.
    QTest::mouseMove(image, sourceBody);
    EXPECT_EQ(image->cursor().shape(), Qt::ArrowCursor);
    ASSERT_TRUE(image->Hovered());
    // Parts are compared by ID, so it doesn't matter whether both calls return the same object.
    EXPECT_EQ(image->Hovered()->GetID(), image->PartAt(sourceBody)->GetID());
    QTest::mouseMove(image, targetTitle);
    EXPECT_EQ(image->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(image->Hovered()->GetID(), image->PartAt(targetTitle)->GetID());
    (void)w.grab();

    // Copying puts the whole diagram on the clipboard.
    w.GetCurrentViewPage()->ViewPage();
    ComPtr<ICmdTarget> commands = query<ICmdTarget>(page->ViewPage());
    ASSERT_TRUE(commands);
    // The picture can be copied but not printed through the window's commands.
    EXPECT_TRUE(commands->SupportsCommand(cmdCopy));
    EXPECT_FALSE(commands->SupportsCommand(cmdPrint));
    commands->ExecuteCommand(cmdCopy);
    // The size is that of the whole picture, including any of it scrolled out of view.
    EXPECT_EQ(QApplication::clipboard()->image().size(), image->size());

    // A related box traces through the book, which has no trace service:
    // nothing opens. The title line opens the document.
    QTest::mouseClick(image, Qt::LeftButton, {}, sourceBody);
    EXPECT_TRUE(SameObject(Current(w).get(), trace->AsView()));
    QTest::mouseClick(image, Qt::RightButton, {}, targetTitle);
    // A right click on the very title that the next left click opens must not open it.
    EXPECT_TRUE(SameObject(Current(w).get(), trace->AsView()));
    QTest::mouseClick(image, Qt::LeftButton, {}, targetTitle);
    EXPECT_TRUE(SameObject(Current(w).get(), doc->AsView()));
    // The document itself can be traced; the book's service gives no diagram.
    w.UpdateActions();
    // The document can be the centre of a trace, unlike the home page, so the command is on;
    // without a diagram from the book, the window stays on the document.
    EXPECT_TRUE(w.Action(QStringLiteral("AcViewClue"))->isEnabled());
    w.Action(QStringLiteral("AcViewClue"))->trigger();
    EXPECT_TRUE(SameObject(Current(w).get(), doc->AsView()));

    // The page object is still there although another page is showing. Clearing it must drop the
    // parts and the hovered one, so that it keeps no elements.
    page->ViewPage()->Clear();
    EXPECT_EQ(image->PartCount(), 0);
    EXPECT_FALSE(image->Hovered());
    doc->source = nullptr;  // the link holds the document
}

}  // namespace

}  // namespace MainWindowPagesTestFile
