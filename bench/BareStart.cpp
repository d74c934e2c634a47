// The bare counterpart of the program's start: a Qt Widgets program and
// nothing else, with the same style, fonts and platform plugin, that shows
// an empty window of the program's size, over it a dialog of the log-in
// dialog's size and make-up, and once that is answered a page of text in the
// window. It takes the same marks as the program (platform/StartMarks.h),
// so the start benchmark measures both alike.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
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
#include <QToolBar>
#include <QVBoxLayout>

#include "platform/StartMarks.h"

namespace {

// The log-in dialog's make-up: a coloured band, two fields, three buttons,
// the panel with the book and the address.
class BareDialog : public QDialog {
public:
    explicit BareDialog(QWidget* parent) : QDialog(parent)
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
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("WenQuanYi Zen Hei")});
    QApplication::setFont(font);

    // The window as the program's: menus, a tool bar, tabs beside a page.
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("帐套"));
    window.resize(1000, 680);
    for (const char* menu : {"文件(&F)", "编辑(&E)", "查看(&V)", "工具(&T)", "帮助(&H)"})
        window.menuBar()->addMenu(QString::fromUtf8(menu))->addAction(QStringLiteral("关闭"));
    QToolBar* tools = window.addToolBar(QStringLiteral("tools"));
    for (const char* command : {"后退", "前进", "主页", "刷新", "打印"}) tools->addAction(QString::fromUtf8(command));
    auto* split = new QSplitter(&window);
    auto* tabs = new QTabBar(split);
    for (const char* bar : {"制单", "查询", "基本信息"}) tabs->addTab(QString::fromUtf8(bar));
    auto* page = new QTextBrowser(split);
    split->setSizes({260, 740});
    window.setCentralWidget(split);
    window.statusBar()->showMessage(QStringLiteral("Administrator"));
    window.show();

    plat::WhenPainted([](QWidget* w) { return dynamic_cast<BareDialog*>(w) != nullptr; },
                      [](QWidget* w) {
                          plat::StartMark("login-shown");
                          if (auto* ok = w->findChild<QPushButton*>(QStringLiteral("BtOk"))) ok->click();
                      });
    QTimer::singleShot(0, &window, [&] {
        BareDialog dialog(&window);
        if (dialog.exec() != QDialog::Accepted) return;
        // The home page: the book's name and a few dozen links.
        QString html = QStringLiteral("<h2>我的帐套</h2><table>");
        for (int i = 0; i < 40; ++i)
            html += QStringLiteral("<tr><td><a href=\"zelvo:%1\">用户与密码 %1</a></td><td>配件入库单</td></tr>").arg(i);
        page->setHtml(html + QStringLiteral("</table>"));
        plat::WhenPainted([&](QWidget* w) { return w == &window; },
                          [](QWidget* w) {
                              plat::StartMark("main-painted");
                              w->close();
                          });
    });
    return QApplication::exec();
}
