// The program's start as a new user meets it: a fresh data folder, the own
// book made and offered, the log-in, the book in the window; the refusals;
// an address given on the command line, on both engines.

#include <QElapsedTimer>
#include <QFileInfo>
#include <QStackedWidget>
#include <QTextBrowser>

#include "data/TestBook.h"
#include "platform/Registry.h"
#include "product/ZelvoAccountList.h"
#include "db/TestServer.h"
#include "ui/BookWindowTestSupport.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_Html.h"

using namespace uitest;

namespace {

class MainWindowStart : public MainWindowFixture {};

TEST_F(MainWindowStart, AFreshDataFolderGetsItsOwnBookAndTheWindowOpensItsHomePage)
{
    TFmMain& w = start({}, {Admin()});
    ASSERT_EQ(boxes.count(), 0) << qPrintable(boxes.last().text);

    // The book was made in the data folder, registered and made the default.
    const QString file = program->GetDataDir() + QStringLiteral("/Zelvo12Data.zelvo");
    EXPECT_TRUE(QFileInfo::exists(file));
    ComPtr<IProgramOption> option = program->GetOption();
    EXPECT_EQ(option->GetDefaultUNC(), QStringLiteral("LITE:") + file);
    EXPECT_TRUE(option->GetUNCList().contains(file));

    // The log-in offered it, with the built-in account.
    ASSERT_EQ(logins, 1);
    EXPECT_EQ(books.first(), QStringLiteral("我的帐套"));
    EXPECT_EQ(titles.first(), QStringLiteral("登录-我的帐套-") + program->GetCaption());
    ASSERT_TRUE(w.GetAccountBook());
    EXPECT_EQ(option->GetLoginUserName(), QStringLiteral("Administrator"));

    // The home page: the book's page with its top objects as links.
    auto* page = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isVisible());
    const QString html = page->EmbedWB->toHtml();
    EXPECT_TRUE(html.contains(QStringLiteral("我的帐套")));
    EXPECT_TRUE(html.contains(QStringLiteral("用户与密码")));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("我的帐套"));
    EXPECT_EQ(QApplication::applicationDisplayName(), QStringLiteral("我的帐套-") + program->GetProductName());
    EXPECT_EQ(w.UserPanelText(), QStringLiteral("Administrator"));
    EXPECT_TRUE(w.DatePanelText().startsWith(QStringLiteral("业务日期:")));

    // A link of the page opens the element it names in the same window.
    emit page->EmbedWB->anchorClicked(QUrl(QStringLiteral("zizorur:") + kAllZelvoAccountID.toString()));
    ComPtr<IElement> shown = query<IElement>(w.GetHistory()->GetCurrent());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->GetCaption(), QStringLiteral("用户与密码"));
    EXPECT_EQ(w.GetCurrentViewPage()->ViewPage() != nullptr, true);
    EXPECT_TRUE(w.GetCurrentViewPage()->HasRows());

    // Closing the window closes the book and keeps the placement: read
    // back, the window's own size.
    const QSize size = w.size();
    w.close();
    EXPECT_FALSE(w.GetAccountBook());
    bool maximized = true;
    QRect rect;
    EXPECT_TRUE(option->ReadMainFormPosition(maximized, rect));
    EXPECT_FALSE(maximized);
    EXPECT_EQ(rect.size(), size);
}

TEST_F(MainWindowStart, ASecondStartOpensTheSameBookWithoutMakingAnother)
{
    start({}, {Admin()});
    window->close();
    const QString address = program->GetOption()->GetDefaultUNC();
    start({}, {Admin()});
    EXPECT_TRUE(window->GetAccountBook());
    EXPECT_EQ(program->GetOption()->GetDefaultUNC(), address);
    EXPECT_EQ(program->GetOption()->GetUNCList().trimmed().split(QLatin1Char('\n')).size(), 1);
}

TEST_F(MainWindowStart, AWrongPasswordThreeTimesEndsTheLogInAndLeavesTheWindowWithoutABook)
{
    TFmMain& w = start({}, {Admin(QStringLiteral("1")), Admin(QStringLiteral("2")), Admin(QStringLiteral("3")),
                           Admin()});
    EXPECT_EQ(logins, 3);  // no fourth try
    ASSERT_EQ(boxes.count(), 3);
    for (const auto& box : boxes.asked()) {
        EXPECT_EQ(box.text, QStringLiteral("无效的用户名密码"));
        EXPECT_EQ(box.caption, QStringLiteral("登陆"));
    }
    EXPECT_FALSE(w.GetAccountBook());
    EXPECT_EQ(w.windowTitle(), program->GetCaption());
    EXPECT_EQ(w.UserPanelText(), QStringLiteral("未登录"));
    EXPECT_TRUE(enabled("acOpenAccountBook"));
    EXPECT_FALSE(enabled("acDisConnectCurrentAccountBook"));

    // The status bar's user panel connects again.
    LoginAnswers again({Admin()});
    w.StatusPanelDoubleClicked(1);
    EXPECT_TRUE(w.GetAccountBook());
}

TEST_F(MainWindowStart, CancellingTheLogInLeavesTheWindowReadyToConnect)
{
    TFmMain& w = start({}, {std::nullopt});
    EXPECT_FALSE(w.GetAccountBook());
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(w.windowTitle(), program->GetCaption());
    EXPECT_EQ(w.UserPanelText(), QStringLiteral("未登录"));
    EXPECT_TRUE(enabled("acOpenAccountBook"));
}

// A book that announces a newer program, and a database of another kind,
// are refused with the upgrade offer; the window stays without a book.
TEST_F(MainWindowStart, ABookOfAnotherDatabaseKindIsRefused)
{
    start({}, {std::nullopt});
    window->close();
    auto ado = std::make_shared<TADOConnection>(program->GetOption()->GetDefaultUNC());
    ado->open();
    ComPtr<ISqlAdoConn> conn = TAdoMsSqlDataConnBuilder{QString(), ado, ado->connectionString()}.Build();
    ASSERT_TRUE(conn);
    ASSERT_EQ(conn->Execute(QStringLiteral("update DbValue set IIDValue=") + conn->GuidToSQL(TGUID::create()) +
                            QStringLiteral(" where IID=") + conn->GuidToSQL(zelvo::schema::kVersionRow) +
                            QStringLiteral(";")),
              S_OK);
    boxes.answer(IDCANCEL);
    TFmMain& w = start({}, {Admin()});
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text,
              QStringLiteral("帐套文件版本与系统版本不匹配，请在线升级到新版本继续使用系统\r\n现在就在线升级!"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("在线升级提示"));
    EXPECT_EQ(boxes.last().flags, MB_OKCANCEL | MB_ICONINFORMATION);
    EXPECT_FALSE(w.GetAccountBook());
}

// An address on the command line opens that book instead of the own one,
// on either engine.
class MainWindowAddress : public BookWindowFixture {};

TEST_P(MainWindowAddress, AnAddressArgumentOpensThatBook)
{
    QDir(program->GetDataDir()).removeRecursively();
    SetOption(std::make_unique<TOption>(program->GetRegistryRoot()));
    plat::ScriptedMessageBoxes boxes;
    {
        TFmMain w;
        w.show();
        w.SetStartUp(nullptr, {QStringLiteral("  ") + address + QStringLiteral(" ")});
        LoginAnswers answers({Admin()});
        QCoreApplication::postEvent(&w, new QEvent(kZelvoStartEvent));
        QCoreApplication::sendPostedEvents(&w);
        EXPECT_EQ(boxes.count(), 0);
        ASSERT_EQ(answers.books.size(), 1);
        EXPECT_EQ(answers.books.first(), QStringLiteral("Test book"));
        ASSERT_TRUE(w.GetAccountBook());
        EXPECT_EQ(w.GetAccountBook()->GetConnectionString(), address);
        // The log-in row of the session is in that book.
        EXPECT_EQ(count(QStringLiteral("select count(1) from LLoginLog")), 1);
        w.close();
    }
    program->EndRun();
    SetOption(nullptr);
}

ZELVO_ON_BOTH_ENGINES(MainWindowAddress);

}  // namespace
