// The bare counterpart of the program's start: a Qt Widgets program and
// nothing else, with the same style, fonts and platform plugin, that opens
// the same account book the program opens (its address the first argument:
// LITE:<file>, or SRV:<host>,<port>|<database> with the server login of
// ZELVO_TEST_PG_USER), reads its user names for the log-in dialog, shows a
// window of the program's size and make-up (menus, tool bars, the task tabs
// with the navigator's tree, a page, the status bar), over it a dialog of
// the log-in dialog's size and make-up, and once that is answered reads the
// account's stored hash, checks the password against it with the same
// Argon2id check and shows the page of the book's 38 links in the window.
// It takes the same marks as the program (platform/StartMarks.h), the hash
// check between password-check and password-checked as the program's, so
// the start benchmark measures both alike and tells the hash's share apart.

#include <cstdio>
#include <memory>
#include <optional>

#include <libpq-fe.h>
#include <sodium.h>
#include <sqlite3.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTabBar>
#include <QTextBrowser>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/StartMarks.h"

namespace {

// The account book as a bare program reads it: one query at a time, the
// text of the first column of each row.
class BareBook {
public:
    explicit BareBook(const QString& address)
    {
        if (address.startsWith(QStringLiteral("LITE:"))) {
            if (sqlite3_open_v2(QFile::encodeName(address.mid(5)).constData(), &m_lite, SQLITE_OPEN_READWRITE, nullptr) !=
                SQLITE_OK)
                fail(sqlite3_errmsg(m_lite));
            return;
        }
        // SRV:host,port|database
        const QString server = address.mid(4).section(u'|', 0, 0);
        const QString conninfo = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                                     .arg(server.section(u',', 0, 0), server.section(u',', 1, 1),
                                          address.section(u'|', 1), qEnvironmentVariable("ZELVO_TEST_PG_USER"));
        m_pg = PQconnectdb(conninfo.toUtf8().constData());
        if (PQstatus(m_pg) != CONNECTION_OK) fail(PQerrorMessage(m_pg));
    }
    ~BareBook()
    {
        if (m_lite) sqlite3_close_v2(m_lite);
        if (m_pg) PQfinish(m_pg);
    }
    QStringList column(const char* sql)
    {
        QStringList rows;
        if (m_lite) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(m_lite, sql, -1, &st, nullptr) != SQLITE_OK) fail(sqlite3_errmsg(m_lite));
            while (sqlite3_step(st) == SQLITE_ROW)
                rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            sqlite3_finalize(st);
        } else {
            PGresult* r = PQexec(m_pg, sql);
            if (PQresultStatus(r) != PGRES_TUPLES_OK) fail(PQerrorMessage(m_pg));
            for (int i = 0; i < PQntuples(r); ++i) rows << QString::fromUtf8(PQgetvalue(r, i, 0));
            PQclear(r);
        }
        return rows;
    }

private:
    [[noreturn]] static void fail(const char* why)
    {
        std::fprintf(stderr, "bare start: the book does not open: %s\n", why);
        std::exit(1);
    }
    sqlite3* m_lite = nullptr;
    PGconn* m_pg = nullptr;
};

// The log-in dialog's make-up: a coloured band, two fields, three buttons,
// the panel with the book and the address.
class BareDialog : public QDialog {
public:
    BareDialog(QWidget* parent, const QStringList& users) : QDialog(parent)
    {
        setWindowTitle(QStringLiteral("登录-我的帐套-帐套"));
        auto* band = new QLabel(this);
        band->setFixedHeight(95);
        band->setAutoFillBackground(true);
        QPalette p = band->palette();
        p.setColor(QPalette::Window, QColor(0x14, 0x3C, 0x64));
        band->setPalette(p);
        auto* user = new QComboBox(this);
        user->setEditable(true);
        user->addItems(users);
        user->setEditText(QStringLiteral("Administrator"));
        auto* password = new QLineEdit(this);
        password->setEchoMode(QLineEdit::Password);
        auto* fields = new QGridLayout;
        fields->addWidget(new QLabel(QStringLiteral("用户名(&U)"), this), 0, 0);
        fields->addWidget(user, 0, 1);
        fields->addWidget(new QLabel(QStringLiteral("密码(&P)"), this), 1, 0);
        fields->addWidget(password, 1, 1);
        auto* ok = new QPushButton(QStringLiteral("确定"), this);
        ok->setObjectName(QStringLiteral("BtOk"));
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(ok);
        buttons->addWidget(new QPushButton(QStringLiteral("取消"), this));
        buttons->addStretch(1);
        buttons->addWidget(new QPushButton(QStringLiteral("选项(&O)<<"), this));
        auto* more = new QGridLayout;
        more->addWidget(new QPushButton(QStringLiteral("帐套(&Z)..."), this), 0, 0);
        auto* book = new QLineEdit(QStringLiteral("我的帐套"), this);
        book->setReadOnly(true);
        more->addWidget(book, 0, 1);
        more->addWidget(new QCheckBox(QStringLiteral("地址(&A)"), this), 1, 0);
        auto* body = new QVBoxLayout;
        body->setContentsMargins(12, 8, 12, 10);
        body->addLayout(fields);
        body->addLayout(buttons);
        body->addLayout(more);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(band);
        layout->addLayout(body);
        setFixedWidth(420);
        password->setFocus();
    }
};

}  // namespace

int main(int argc, char** argv)
{
    plat::StartMark("main");
    if (argc < 2 || sodium_init() < 0) {
        std::fprintf(stderr, "usage: %s LITE:<file> | SRV:<host>,<port>|<database>\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("WenQuanYi Zen Hei")});
    QApplication::setFont(font);

    // The window as the program's: menus and commands with their pictures,
    // the search box, the task tabs with the navigator's tree beside the
    // page's own commands over the page, the status bar.
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("帐套"));
    window.resize(1000, 680);
    QToolBar* tools = window.addToolBar(QStringLiteral("tools"));
    const QStyle::StandardPixmap pictures[] = {QStyle::SP_ArrowBack, QStyle::SP_ArrowForward, QStyle::SP_BrowserReload,
                                               QStyle::SP_BrowserStop, QStyle::SP_DirHomeIcon};
    const char* commands[] = {"后退", "前进", "刷新", "停止", "主页"};
    tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    for (int i = 0; i < 5; ++i) tools->addAction(window.style()->standardIcon(pictures[i]), QString::fromUtf8(commands[i]));
    for (const char* menu : {"文件(&F)", "编辑(&E)", "查看(&V)", "工具(&T)", "帮助(&H)"})
        window.menuBar()->addMenu(QString::fromUtf8(menu))->addAction(QStringLiteral("关闭"));
    auto* search = new QLineEdit(tools);
    search->setPlaceholderText(QStringLiteral("配件"));
    tools->addWidget(search);
    tools->addAction(window.style()->standardIcon(QStyle::SP_FileDialogContentsView), QStringLiteral("搜索"));

    auto* split = new QSplitter(&window);
    auto* tabs = new QTabWidget(split);
    auto* tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    auto* office = new QTreeWidgetItem(tree, {QStringLiteral("我的办公室")});
    auto* vouchers = new QTreeWidgetItem(office, {QStringLiteral("凭证管理")});
    for (const char* group : {"销售管理", "维修管理", "调拨管理", "进货管理", "资金管理"})
        new QTreeWidgetItem(new QTreeWidgetItem(vouchers, {QString::fromUtf8(group)}), {QStringLiteral("…")});
    new QTreeWidgetItem(vouchers, {QStringLiteral("凭证草稿")});
    for (const char* node : {"库存管理", "应收应付报表", "期末结帐日志", "基本信息", "通讯录", "系统管理"})
        new QTreeWidgetItem(new QTreeWidgetItem(office, {QString::fromUtf8(node)}), {QStringLiteral("…")});
    office->setExpanded(true);
    vouchers->setExpanded(true);
    tabs->addTab(tree, QStringLiteral("导航"));
    for (const char* bar : {"搜索", "制单", "反馈", "短信"}) tabs->addTab(new QWidget, QString::fromUtf8(bar));
    auto* right = new QWidget(split);
    auto* pageLayout = new QVBoxLayout(right);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto* pageTools = new QToolBar(right);
    for (const char* command : {"任务栏", "追根溯源", "打印预览(V)", "打印(P)", "页面设置", "导出至Excel", "复核"})
        pageTools->addAction(QString::fromUtf8(command));
    pageLayout->addWidget(pageTools);
    auto* page = new QTextBrowser(right);
    page->setFrameShape(QFrame::NoFrame);
    page->document()->setDefaultStyleSheet(QStringLiteral(
        "table { border-width: 1px; border-style: solid; border-color: #c4c4c4; border-collapse: collapse; } "
        "td, th { border-width: 1px; border-style: solid; border-color: #d4d4d4; padding: 3px 8px; }"));
    pageLayout->addWidget(page);
    split->setSizes({260, 740});
    window.setCentralWidget(split);
    for (const char* part : {"Administrator", "", "业务日期"}) window.statusBar()->addPermanentWidget(new QLabel(QString::fromUtf8(part)));

    // The book is opened and its users read while the window starts, as the
    // program offers them in its dialog.
    auto book = std::make_unique<BareBook>(QString::fromLocal8Bit(argv[1]));
    const QStringList users = book->column("select UserName from Audit order by UserName");
    window.show();

    plat::WhenPainted([](QWidget* w) { return dynamic_cast<BareDialog*>(w) != nullptr; },
                      [](QWidget* w) {
                          plat::StartMark("login-shown");
                          plat::AnswerLogInWhenAsked(w);
                      });
    int code = 0;
    QTimer::singleShot(0, &window, [&] {
        BareDialog dialog(&window, users);
        if (dialog.exec() != QDialog::Accepted) return;
        // The account's stored hash, checked against the typed (empty)
        // password by the same Argon2id check.
        const QStringList hashes = book->column("select PassWrdHash from Audit where UserName='Administrator'");
        plat::StartMark("password-check");
        const QByteArray hash = hashes.value(0).trimmed().toLatin1();
        const bool matches = !hash.isEmpty() && crypto_pwhash_str_verify(hash.constData(), "", 0) == 0;
        plat::StartMark("password-checked");
        if (!matches) {
            std::fprintf(stderr, "bare start: the administrator's hash does not take the empty password\n");
            code = 1;
            window.close();
            return;
        }
        // The home page: the book's name, the user and its 38 links.
        QString html = QStringLiteral("<h2>我的帐套</h2><p>当前用户: Administrator</p><table cellpadding=\"4\">");
        for (int i = 0; i < 38; ++i)
            html += QStringLiteral("<tr><td><a href=\"zelvo:%1\">用户与密码 %1</a></td><td>配件入库单</td></tr>").arg(i);
        page->setHtml(html + QStringLiteral("</table>"));
        plat::WhenPainted([&](QWidget* w) { return w == &window; },
                          [](QWidget* w) {
                              plat::StartMark("main-painted");
                              plat::CloseWhenSeen(w);
                          });
    });
    const int exitCode = QApplication::exec();
    return code ? code : exitCode;
}
