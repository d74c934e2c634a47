// The main window's make-up, its placement, the queued start and the
// opening and closing of an account book.

#include "ui/FmMain.h"

#include "app/BarList.h"
#include "ui/TaskBars/TaskBars.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

#include "app/FmCopyRight.h"
#include "app/RelationDiagram.h"
#include "interfaces/Program.h"
#include "core/Format.h"
#include "core/Option.h"
#include "core/WindowHelpers.h"
#include "data/RowMemory.h"
#include "interfaces/DataInterfaces.h"
#include "controls/CellView/CellView.h"
#include "controls/CellView/MenuItems.h"
#include "interfaces/ListInterfaces.h"
#include "platform/AppTitle.h"
#include "platform/Desktop.h"
#include "platform/EventGuard.h"
#include "platform/MsgBox.h"
#include "product/ZelvoStartup.h"
#include "ui/FmMainIntf.h"
#include "ui/ViewPages/FrmViewPage.h"
#include "ui/ViewPages/ViewPageInterfaces.h"
#include "ui/StatusBarFoot.h"
#include "ui/ViewWindowIdleTasks.h"

namespace {
constexpr int kDesignedTaskWidth = 260;
const QString kUpgradeText = QStringLiteral("系统有重大更新，请在线升级到新版本以继续使用系统\r\n现在就在线升级!");
const QString kVersionText =
    QStringLiteral("帐套文件版本与系统版本不匹配，请在线升级到新版本继续使用系统\r\n现在就在线升级!");
const QString kUpgradeCaption = QStringLiteral("在线升级提示");

QString programCaption()
{
    IProgram* program = Program();
    return program ? program->GetCaption() : QString();
}

// Asks to upgrade; OK opens the upgrade wizard.
void offerUpgrade(const QString& text)
{
    IProgram* program = Program();
    if (!program) return;
    if (program->MessageBox(text, kUpgradeCaption, MB_OKCANCEL | MB_ICONINFORMATION) == IDOK)
        program->ShowUpgradeWizard();
}

QIcon commandIcon(const char* theme, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QLatin1String(theme), QApplication::style()->standardIcon(fallback));
}

// The makers' web host: the host of the upgrade services.
QString makersHost()
{
    IProgram* program = Program();
    ComPtr<IProgramOption> option = program ? program->GetOption() : nullptr;
    return option ? option->GetUpdateServer() : QString();
}
}  // namespace

TFmMain::TFmMain(QWidget* parent) : QMainWindow(parent), m_intf(new TFmMainIntf(this))
{
    if (!HasBarListMaker()) RegisterZelvoBarList();
    setObjectName(QStringLiteral("FmMain"));
    setWindowTitle(programCaption());
    resize(1000, 680);
    buildActions();
    buildLayout();
    buildMenus();
    m_lastRepaint.start();
    m_lastMarquee.start();
    if (IProgram* program = Program()) program->SetMainWindow(m_intf.get());
    m_stopped = true;
    // The window's one updater of its actions' enabled states.
    m_updater = new QTimer(this);
    m_updater->setInterval(150);
    connect(m_updater, &QTimer::timeout, this, &TFmMain::UpdateActions);
    m_updater->start();
    UpdateActions();
    // Asks for the log-in row's end every millisecond while it is not known:
    // a few microseconds a look, for the tens of milliseconds a slow disk takes.
    m_loginWatch = new QTimer(this);
    m_loginWatch->setInterval(1);
    m_loginWatch->setTimerType(Qt::PreciseTimer);
    connect(m_loginWatch, &QTimer::timeout, this, &TFmMain::watchLogin);
}

TFmMain::~TFmMain()
{
    m_updater->stop();
    releasePrintLayer();
    CloseAccountBook();
    if (IProgram* program = Program())
        if (SameObject(program->GetMainWindow().get(), static_cast<IAccountBookWindow*>(m_intf.get())))
            program->SetMainWindow(nullptr);
    // The pages' frames go with the window; their counted faces stay empty.
    m_pages.clear();
}

IInterface* TFmMain::Intf() const { return static_cast<IAccountBookWindow*>(m_intf.get()); }

QAction* TFmMain::addAction(const QString& name, const QString& caption, const QKeySequence& shortcut,
                            std::function<void()> handler, std::function<bool()> enabled)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    if (handler)
        connect(action, &QAction::triggered, this,
                [this, action, handler] { plat::RunCommand(this, action->text(), handler); });
    QMainWindow::addAction(action);
    // An action without a handler stays disabled.
    m_rules.emplace_back(action, handler ? std::move(enabled) : [] { return false; });
    return action;
}

QAction* TFmMain::Action(const QString& name) const { return findChild<QAction*>(name); }

void TFmMain::buildActions()
{
    auto always = [] { return true; };
    auto book = [this] { return bookIdle(); };
    auto viewable = [this] { return bookIdle() && currentIs(IViewElement::IID); };
    // Batch printing, the export and the trace are not offered yet; they
    // stay disabled rather than do nothing.
    auto edit = [this](const TGUID& cmd) { return [this, cmd] { return textBoxFocused() || pageSupports(cmd); }; };

    addAction(QStringLiteral("acOpenAccountBook"), QStringLiteral("连接帐套(&O)..."), QKeySequence(Qt::CTRL | Qt::Key_O),
              [this] {
                  ComPtr<IProgramOption> option = Program() ? Program()->GetOption() : nullptr;
                  OpenAddress(option ? option->GetDefaultUNC() : QString());
              },
              [this] { return !m_book && !IsBusy(); });
    addAction(QStringLiteral("acDisConnectCurrentAccountBook"), QStringLiteral("断开帐套连接(&C)"), {},
              [this] { CloseAccountBook(); }, book);
    addAction(QStringLiteral("acLoginAsOther"), QStringLiteral("注销重新登陆"), {}, [this] { loginAsOther(); }, book);
    addAction(QStringLiteral("acExit"), QStringLiteral("退出(&X)"), {}, [this] { close(); }, always);
    auto printable = [this] { return bookIdle() && bool(printableElement()); };
    auto previewing = [this] { return PreviewShown() && !IsBusy(); };
    addAction(QStringLiteral("acPageSetup"), QStringLiteral("页面设置(&U)"), {}, [this] { PageSetupCurrent(); },
              [this] { return !IsBusy(); });
    addAction(QStringLiteral("acPrintPreview"), QStringLiteral("打印预览(&V)"), {}, [this] { PrintPreviewCurrent(); },
              viewable);
    addAction(QStringLiteral("acPrint"), QStringLiteral("打印(&P)"), {}, [this] { PrintCurrent(); }, viewable);
    addAction(QStringLiteral("AcBatchPrint"), QStringLiteral("批量打印(&B)"), {}, [this] { BatchPrint(); },
              [this] {
                  TFrmViewPage* page = GetCurrentViewPage();
                  return bookIdle() && page && Supports<IViewPage2>(page->ViewPage());
              });
    addAction(QStringLiteral("AcPageSet"), QStringLiteral("页面设置"), {}, [this] { PageSetupCurrent(); }, printable);
    addAction(QStringLiteral("AcPreviewprint"), QStringLiteral("打印..."), {}, [this] { PrintFromPreview(); },
              [previewing, printable] { return previewing() && printable(); });
    addAction(QStringLiteral("AcPrintPdf"), QStringLiteral("打印到PDF..."), {}, [this] { PrintPreviewToPdf(); },
              [previewing, printable] { return previewing() && printable(); });
    // A tool button has no mnemonic of its own: Alt+C and Escape are the
    // action's keys, live while the preview shows.
    addAction(QStringLiteral("acClosePreview"), QStringLiteral("关闭(&C)"), {}, [this] { ClosePreview(); },
              [this] { return PreviewShown(); })
        ->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_C), QKeySequence(Qt::Key_Escape)});
    QAction* layer = addAction(QStringLiteral("AcViewByDesignPrintLayer"), QStringLiteral("布局设置"), {},
                               [this] { SetupPrintLayer(); }, previewing);
    layer->setCheckable(true);
    layer->setIconText(QStringLiteral("布局视图"));
    addAction(QStringLiteral("AcZoomtoFit"), QStringLiteral("整页"), {}, [this] { SelectZoom(6); }, previewing);
    addAction(QStringLiteral("AcExportExcel"), QStringLiteral("导出至Excel"), {}, [this] { ExportToExcel(); },
              [this] { return bookIdle() && currentIs(ICopyToClipboardAAble::IID); });
    addAction(QStringLiteral("AcViewClue"), QStringLiteral("追根溯源"), {},
              [this] {
                  // The book's trace service makes the diagram element.
                  ComPtr<IInterface> element = current();
                  if (m_book && element)
                      if (ComPtr<IInterface> diagram = m_book->GetNilObject(element.get())) ShowElement(diagram.get());
              },
              [this] { return bookIdle() && currentIs(IClueElement::IID); });
    addAction(QStringLiteral("acCut"), QStringLiteral("剪切(&T)"), QKeySequence(Qt::CTRL | Qt::Key_X),
              [this] { editCommand(cmdCut, [](QLineEdit* e) { e->cut(); }); }, edit(cmdCut));
    addAction(QStringLiteral("acCopy"), QStringLiteral("复制(&C)"), {}, [this] { editCommand(cmdCopy, [](QLineEdit* e) { e->copy(); }); },
              edit(cmdCopy));
    addAction(QStringLiteral("acPaste"), QStringLiteral("粘贴(&P)"), QKeySequence(Qt::CTRL | Qt::Key_V),
              [this] { editCommand(cmdPaste, [](QLineEdit* e) { e->paste(); }); }, edit(cmdPaste));
    addAction(QStringLiteral("AcSelectAll"), QStringLiteral("全选(&A)"), QKeySequence(Qt::CTRL | Qt::Key_A),
              [this] { editCommand(cmdSelectAll, [](QLineEdit* e) { e->selectAll(); }); }, edit(cmdSelectAll));
    addAction(QStringLiteral("acFind"), QStringLiteral("查找(&F)"), QKeySequence(Qt::CTRL | Qt::Key_F), nullptr, nullptr);
    addAction(QStringLiteral("acEditByself"), QStringLiteral("编辑"), QKeySequence(Qt::CTRL | Qt::Key_E),
              [this] { editCurrent(); }, [this] { return bookIdle() && currentIs(IEditable::IID); });
    addAction(QStringLiteral("acRecheck"), QStringLiteral("复核"), {}, [this] { recheckCurrent(); },
              [this] { return bookIdle() && currentIs(IRecheckAble::IID); });
    QAction* prior = addAction(QStringLiteral("acprior"), QStringLiteral("后退"), QKeySequence(Qt::ALT | Qt::Key_Left),
                               [this] { goBack(1); },
                               [this] { return bookIdle() && m_history && !m_history->IsAtStart(); });
    prior->setIcon(commandIcon("go-previous", QStyle::SP_ArrowBack));
    QAction* next = addAction(QStringLiteral("AcNext"), QStringLiteral("前进"), QKeySequence(Qt::ALT | Qt::Key_Right),
                              [this] { goForward(1); },
                              [this] { return bookIdle() && m_history && !m_history->IsAtEnd(); });
    next->setIcon(commandIcon("go-next", QStyle::SP_ArrowForward));
    QAction* refresh = addAction(QStringLiteral("acRefresh"), QStringLiteral("刷新"), {},
                                 [this] {
                                     if (IsBusy()) {
                                         m_stopped = true;
                                         return;
                                     }
                                     if (!m_book) return;
                                     m_book->KeepAlive();
                                     SBarFoot->update();
                                     RefreshCurrent();
                                 },
                                 viewable);
    refresh->setIcon(commandIcon("view-refresh", QStyle::SP_BrowserReload));
    QAction* stop = addAction(QStringLiteral("acStop"), QStringLiteral("停止"), {}, [this] { m_stopped = true; },
                              [this] { return IsBusy(); });
    stop->setIcon(commandIcon("process-stop", QStyle::SP_BrowserStop));
    QAction* home = addAction(QStringLiteral("acCurrOpen"), QStringLiteral("主页"), {}, [this] { openHomePage(); }, book);
    home->setIcon(commandIcon("go-home", QStyle::SP_DirHomeIcon));
    addAction(QStringLiteral("acSetHomePage"), QStringLiteral("将当前页设置为主页"), {}, [this] { setHomePage(); },
              viewable);
    addAction(QStringLiteral("acFullScreen"), QStringLiteral("全屏显示(&F)"), QKeySequence(Qt::Key_F11),
              [this] { showMaximized(); }, always);
    QAction* statusBar = addAction(QStringLiteral("acStatusbar"), QStringLiteral("状态栏(&B)"), {}, nullptr, nullptr);
    statusBar->setCheckable(true);
    statusBar->setChecked(true);
    connect(statusBar, &QAction::toggled, this, [this](bool on) { SBarFoot->setVisible(on); });
    m_rules.back().second = always;
    addAction(QStringLiteral("AcChangeLoginPass"), QStringLiteral("修改登录者密码(&P)"), {},
              [this] {
                  if (ComPtr<IAccountElement> user = m_book ? m_book->GetCurrentUser() : nullptr)
                      user->ShowChangePassword();
              },
              book);
    addAction(QStringLiteral("AcAboutMyCompany"), QStringLiteral("修改本公司信息(&M)"), {},
              [this] {
                  ComPtr<IElement> company = m_book ? m_book->GetMyCompany() : nullptr;
                  ComPtr<IEditable> editable = query<IEditable>(company);
                  if (editable && editable->Edit() == 0 && Program())
                      plat::SetAppTitle(
                          Format(QStringLiteral("%s-%s"), {company->GetCaption(), Program()->GetProductName()}),
                          company->GetCaption());
              },
              book);
    addAction(QStringLiteral("AcCalc"), QStringLiteral("计算器(&L)"), {},
              [] {
                  // The desktop's calculator, when one is installed.
                  for (const char* name : {"gnome-calculator", "kcalc", "galculator", "mate-calc", "xcalc"}) {
                      const QString path = QStandardPaths::findExecutable(QLatin1String(name));
                      if (!path.isEmpty() && QProcess::startDetached(path, {})) return;
                  }
                  // The menu item never does nothing.
                  plat::messageBox(QStringLiteral("无法打开“计算器”:本机没有安装计算器程序。"), plat::AppTitle(),
                                   MB_OK | MB_ICONINFORMATION);
              },
              always);
    addAction(QStringLiteral("acOption"), QStringLiteral("选项(&O)"), {},
              [] {
                  if (Program()) Program()->ShowOptions();
              },
              always);
    addAction(QStringLiteral("acUpdateOnline"), QStringLiteral("在线升级(&U)..."), {},
              [] {
                  if (Program()) Program()->ShowUpgradeWizard();
              },
              always);
    addAction(QStringLiteral("acAbout"), QStringLiteral("关于(&A)"), {},
              [] {
                  if (Program()) Program()->ShowAbout();
              },
              always);
    addAction(QStringLiteral("acHomepage"), QStringLiteral("网上 Brightloom(&N)"), {},
              [] {
                  QUrl url(QStringLiteral("http://%1/redir.asp").arg(makersHost()));
                  QUrlQuery q;
                  q.addQueryItem(QStringLiteral("productIID"), Program() ? Program()->GetID().toString() : QString());
                  url.setQuery(q);
                  OpenOnDesktopOrTell(url, QStringLiteral("网上 Brightloom"));
              },
              always);
    addAction(QStringLiteral("acHelp"), QStringLiteral("目录和索引(&C)"), {},
              [] { OpenOnDesktopOrTell(QUrl(QStringLiteral("http://%1/").arg(makersHost())), QStringLiteral("目录和索引")); },
              always);
    addAction(QStringLiteral("AcBBS"), QStringLiteral("网上论坛"), {},
              [] {
                  OpenOnDesktopOrTell(QUrl(QStringLiteral("http://%1/6kbbs/main.asp").arg(makersHost())),
                                      QStringLiteral("网上论坛"));
              },
              always);
    addAction(QStringLiteral("acFreeback"), QStringLiteral("发送反馈意见"), {},
              [] {
                  QUrl mail(QStringLiteral("mailto:feedback@%1").arg(makersHost()));
                  QUrlQuery q;
                  q.addQueryItem(QStringLiteral("subject"),
                                 Format(QStringLiteral("%s软件信息反馈"),
                                        {Program() ? Program()->GetProductName() : QString()}));
                  mail.setQuery(q);
                  OpenOnDesktopOrTell(mail, QStringLiteral("发送反馈意见"));
              },
              always);
    addAction(QStringLiteral("AcUpgradeLog"), QStringLiteral("升级记录"), {},
              [] {
                  if (Program()) Program()->OpenUpgradeLog();
              },
              always);
    addAction(QStringLiteral("AcCurrentChanged"), QString(), {}, [this] { currentChanged(); }, always);
    addAction(QStringLiteral("acTaskTabs"), QStringLiteral("任务栏"), {},
              [this] { SetTaskTabsCollapsed(!m_tabsCollapsed); }, always);
}

void TFmMain::buildLayout()
{
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    NbGlob = new QStackedWidget(central);
    NbGlob->setObjectName(QStringLiteral("NbGlob"));
    outer->addWidget(NbGlob, 1);
    SBarFoot = new TStatusBarFoot(central);
    SBarFoot->Widths = [this] { return PanelWidths(); };
    SBarFoot->PaintPanel = [this](QPainter& p, int panel, const QRect& r) { PaintStatusPanel(p, panel, r); };
    connect(SBarFoot, &TStatusBarFoot::panelDoubleClicked, this, &TFmMain::StatusPanelDoubleClicked);
    outer->addWidget(SBarFoot);
    setCentralWidget(central);

    auto* main = new QWidget(NbGlob);
    main->setObjectName(QStringLiteral("Main"));
    auto* preview = new QWidget(NbGlob);
    preview->setObjectName(QStringLiteral("Preview"));
    NbGlob->addWidget(main);
    NbGlob->addWidget(preview);
    buildPrintPreview(preview);
    auto* mainLayout = new QVBoxLayout(main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);

    // The menu tool bar: back, forward, refresh, stop, the five menus, then
    // the search box kept at the right.
    Tbarmenu = new QToolBar(main);
    Tbarmenu->setObjectName(QStringLiteral("Tbarmenu"));
    Tbarmenu->setMovable(false);
    Tbarmenu->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    mainLayout->addWidget(Tbarmenu);

    Splitetleft = new QSplitter(Qt::Horizontal, main);
    Splitetleft->setObjectName(QStringLiteral("Splitetleft"));
    Splitetleft->setChildrenCollapsible(false);
    mainLayout->addWidget(Splitetleft, 1);

    auto* tasks = new QWidget(Splitetleft);
    tasks->setObjectName(QStringLiteral("TaskArea"));
    auto* taskLayout = new QVBoxLayout(tasks);
    taskLayout->setContentsMargins(0, 0, 0, 0);
    taskLayout->setSpacing(0);
    ETabs = new QTabBar(tasks);
    ETabs->setObjectName(QStringLiteral("ETabs"));
    PlTaskPanel = new QStackedWidget(tasks);
    PlTaskPanel->setObjectName(QStringLiteral("PlTaskPanel"));
    taskLayout->addWidget(ETabs);
    taskLayout->addWidget(PlTaskPanel, 1);
    connect(ETabs, &QTabBar::tabBarClicked, this, [this](int index) {
        if (m_tabsCollapsed) SetTaskTabsCollapsed(false);
        if (index >= 0) ShowTaskBar(index);
    });
    // The task panel shows only while the book gives it bars.
    tasks->hide();

    plView = new QWidget(Splitetleft);
    plView->setObjectName(QStringLiteral("plView"));
    auto* viewLayout = new QVBoxLayout(plView);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    viewLayout->setSpacing(0);
    TbarMain = new QToolBar(plView);
    TbarMain->setObjectName(QStringLiteral("TbarMain"));
    TbarMain->setMovable(false);
    TbarMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    viewLayout->addWidget(TbarMain);
    auto* area = new QWidget(plView);
    area->setObjectName(QStringLiteral("PlArea"));
    auto* areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    NbView = new QStackedWidget(area);
    NbView->setObjectName(QStringLiteral("NbView"));
    // The designed page: what shows while no element is shown.
    auto* blank = new QWidget(NbView);
    blank->setObjectName(QStringLiteral("0"));
    blank->setAutoFillBackground(true);
    blank->setBackgroundRole(QPalette::Base);
    NbView->addWidget(blank);
    areaLayout->addWidget(NbView);
    viewLayout->addWidget(area, 1);
    Splitetleft->addWidget(tasks);
    Splitetleft->addWidget(plView);
    Splitetleft->setStretchFactor(1, 1);
}

void TFmMain::buildMenus()
{
    PmMain = new QMenu(this);
    PmMain->setObjectName(QStringLiteral("PmMain"));
    auto menu = [this](const char* name, const QString& caption) {
        QMenu* m = PmMain->addMenu(caption);
        m->setObjectName(QLatin1String(name));
        return m;
    };
    auto add = [this](QMenu* m, const char* name) { m->addAction(Action(QLatin1String(name))); };

    QMenu* file = menu("N1File", QStringLiteral("文件(&F)"));
    add(file, "acOpenAccountBook");
    add(file, "acDisConnectCurrentAccountBook");
    add(file, "acLoginAsOther");
    file->addSeparator();
    for (const char* name : {"acPageSetup", "acPrintPreview", "acPrint", "AcBatchPrint"}) add(file, name);
    file->addSeparator();
    add(file, "acExit");

    QMenu* edit = menu("N1Edit", QStringLiteral("编辑(&E)"));
    for (const char* name : {"acCut", "acCopy", "acPaste"}) add(edit, name);
    edit->addSeparator();
    add(edit, "AcSelectAll");
    add(edit, "acFind");

    QMenu* view = menu("N1View", QStringLiteral("查看(&V)"));
    view->addAction(QStringLiteral("工具栏(&I)"))->setEnabled(false);
    add(view, "acStatusbar");
    view->addSeparator();
    add(view, "acSetHomePage");
    view->addSeparator();
    add(view, "acFullScreen");
    QMenu* go = view->addMenu(QStringLiteral("转到(&O)"));
    go->setObjectName(QStringLiteral("N1Go"));
    add(go, "acprior");
    add(go, "AcNext");
    go->addSeparator();
    add(go, "acCurrOpen");

    QMenu* tool = menu("N1Tool", QStringLiteral("工具(&T)"));
    add(tool, "AcChangeLoginPass");
    add(tool, "AcAboutMyCompany");
    tool->addSeparator();
    QAction* date = tool->addAction(QStringLiteral("调整系统业务日期(&D)"));
    date->setObjectName(QStringLiteral("N72"));
    connect(date, &QAction::triggered, this, [this] {
        if (!m_book) return;
        m_book->ChangeBusinessDate();
        SBarFoot->update();
    });
    m_rules.emplace_back(date, [this] { return bookIdle(); });
    tool->addSeparator();
    add(tool, "AcCalc");
    tool->addSeparator();
    mAccountBookTool = tool->addMenu(QStringLiteral("帐套实用工具(&D)"));
    mAccountBookTool->setObjectName(QStringLiteral("mAccountBookTool"));
    mAccountBookTool->menuAction()->setVisible(false);
    tool->addSeparator();
    add(tool, "acOption");

    QMenu* help = menu("N1Help", QStringLiteral("帮助(&H)"));
    add(help, "acUpdateOnline");
    help->addSeparator();
    add(help, "acAbout");

    // Back and forward with their drop-downs, refresh, stop.
    pmPrior = new QMenu(this);
    pmPrior->setObjectName(QStringLiteral("pmPrior"));
    pmNext = new QMenu(this);
    pmNext->setObjectName(QStringLiteral("pmNext"));
    connect(pmPrior, &QMenu::aboutToShow, this, [this] { FillHistoryMenu(pmPrior, true); });
    connect(pmNext, &QMenu::aboutToShow, this, [this] { FillHistoryMenu(pmNext, false); });
    auto dropDown = [this](QAction* action, QMenu* m) {
        Tbarmenu->addAction(action);
        if (auto* button = qobject_cast<QToolButton*>(Tbarmenu->widgetForAction(action))) {
            button->setMenu(m);
            button->setPopupMode(QToolButton::MenuButtonPopup);
        }
    };
    dropDown(Action(QStringLiteral("acprior")), pmPrior);
    dropDown(Action(QStringLiteral("AcNext")), pmNext);
    Tbarmenu->addAction(Action(QStringLiteral("acRefresh")));
    Tbarmenu->addAction(Action(QStringLiteral("acStop")));
    Tbarmenu->addAction(Action(QStringLiteral("acCurrOpen")));
    Tbarmenu->addSeparator();
    // The five menus as buttons with their menus dropping down.
    for (QAction* item : PmMain->actions()) {
        auto* button = new QToolButton(Tbarmenu);
        button->setObjectName(QStringLiteral("Tb") + item->menu()->objectName());
        button->setText(item->text());
        button->setMenu(item->menu());
        button->setPopupMode(QToolButton::InstantPopup);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setAutoRaise(true);
        Tbarmenu->addWidget(button);
    }
    auto* blank = new QWidget(Tbarmenu);
    blank->setObjectName(QStringLiteral("plBlank"));
    blank->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Tbarmenu->addWidget(blank);
    ESearchWord = new QLineEdit(Tbarmenu);
    ESearchWord->setObjectName(QStringLiteral("ESearchWord"));
    ESearchWord->setClearButtonEnabled(true);
    ESearchWord->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 14);
    ESearchWord->setMaximumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 20);
    connect(ESearchWord, &QLineEdit::returnPressed, this, &TFmMain::QuickSearch);
    Tbarmenu->addWidget(ESearchWord);
    ppmSearch = new QMenu(this);
    ppmSearch->setObjectName(QStringLiteral("ppmSearch"));
    connect(ppmSearch, &QMenu::aboutToShow, this, &TFmMain::FillSearchMenu);
    btSearch = new QToolButton(Tbarmenu);
    btSearch->setObjectName(QStringLiteral("btSearch"));
    btSearch->setText(QStringLiteral("搜索"));
    btSearch->setIcon(commandIcon("edit-find", QStyle::SP_FileDialogContentsView));
    btSearch->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btSearch->setMenu(ppmSearch);
    btSearch->setPopupMode(QToolButton::MenuButtonPopup);
    connect(btSearch, &QToolButton::clicked, this, &TFmMain::QuickSearch);
    Tbarmenu->addWidget(btSearch);
    ImgLogo = new QLabel(Tbarmenu);
    ImgLogo->setObjectName(QStringLiteral("ImgLogo"));
    Tbarmenu->addWidget(ImgLogo);
    m_logoImages = MakeLogoImages(20);
    ImgLogo->setPixmap(QPixmap::fromImage(m_logoImages.value(0)));

    // The view tool bar: the task-tab toggle, the page commands and the
    // context commands at the right.
    TbarMain->addAction(Action(QStringLiteral("acTaskTabs")));
    for (const char* name : {"AcViewClue", "acPrintPreview", "acPrint", "AcPageSet", "AcExportExcel", "acRecheck"})
        TbarMain->addAction(Action(QLatin1String(name)));
    auto* spacer = new QWidget(TbarMain);
    spacer->setObjectName(QStringLiteral("tbSpCmd"));
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    TbarMain->addWidget(spacer);
    ppmCmd = new QMenu(this);
    ppmCmd->setObjectName(QStringLiteral("ppmCmd"));
    connect(ppmCmd, &QMenu::aboutToShow, this, &TFmMain::fillContextCommands);
    TbCmd = new QToolButton(TbarMain);
    TbCmd->setObjectName(QStringLiteral("TbCmd"));
    TbCmd->setText(QStringLiteral("上下文命令"));
    TbCmd->setMenu(ppmCmd);
    TbCmd->setPopupMode(QToolButton::InstantPopup);
    TbCmd->setToolButtonStyle(Qt::ToolButtonTextOnly);
    TbarMain->addWidget(TbCmd);
}

// --- placement ------------------------------------------------------------------------------

void TFmMain::LoadWindowPlacement()
{
    ComPtr<IProgramOption> option = Program() ? Program()->GetOption() : nullptr;
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect desk = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    bool maximized = false;
    QRect saved;
    // Never placed before: most of the screen, so that a large screen
    // shows more rows rather than a small window in its middle.
    QSize size(desk.width() * 9 / 10, desk.height() * 9 / 10);
    if (option && option->ReadMainFormPosition(maximized, saved) && saved.width() > 0 && saved.height() > 0)
        size = saved.size();
    // A placement saved on a larger screen (or at a smaller scale) is made
    // to fit this one, title bar and menus in view.
    const QSize frame = (frameGeometry().size() - geometry().size()).expandedTo(QSize(0, 0));
    const QRect room = desk.adjusted(0, 0, -frame.width(), -frame.height());
    resize(size.boundedTo(room.size()).expandedTo(minimumSizeHint().boundedTo(room.size())));
    if (option && maximized) {
        move(ClampToArea(QRect(saved.topLeft(), this->size()), room).topLeft());
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        // Desktop-centred: only the saved size takes effect.
        move(ClampToArea(QRect(desk.center() - QPoint(width() / 2, height() / 2), this->size()), room).topLeft());
    }
    int width = 0;
    bool hidden = false;
    if (option && option->ReadTaskBar(width, hidden) && !hidden && width > 1) m_taskWidth = width;
    else m_taskWidth = kDesignedTaskWidth;
    Splitetleft->setSizes({m_taskWidth, qMax(1, this->width() - m_taskWidth)});
}

void TFmMain::savePlacement()
{
    ComPtr<IProgramOption> option = Program() ? Program()->GetOption() : nullptr;
    if (!option || isMinimized()) return;
    if (isMaximized()) {
        QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        const QSize desk = screen ? screen->size() : QSize(1280, 800);
        const int left = (desk.width() - 800) / 2;
        const int top = (desk.height() - 540) / 2;
        option->WriteMainFormPosition(true, QRect(left, top, 800, 500));
    } else {
        // The option keeps Right and Bottom as the edges past the window.
        const QRect g = geometry();
        option->WriteMainFormPosition(false, QRect(g.topLeft(), g.size()));
    }
    option->WriteTaskBar(TaskTabsWidth(), m_tabsCollapsed);
}

int TFmMain::TaskTabsWidth() const
{
    const QList<int> sizes = Splitetleft->sizes();
    const int shown = sizes.value(0);
    return m_tabsCollapsed || shown <= 1 ? m_taskWidth : shown;
}

void TFmMain::SetTaskTabsCollapsed(bool collapsed)
{
    if (collapsed == m_tabsCollapsed) return;
    QWidget* tasks = Splitetleft->widget(0);
    if (collapsed) {
        m_taskWidth = TaskTabsWidth();
        m_tabsCollapsed = true;
        // A strip one tab wide with the tabs on the left, no card.
        ETabs->setShape(QTabBar::RoundedWest);
        PlTaskPanel->hide();
        Splitetleft->handle(1)->setEnabled(false);
        Splitetleft->setSizes({ETabs->sizeHint().width(), width()});
    } else {
        m_tabsCollapsed = false;
        ETabs->setShape(QTabBar::RoundedNorth);
        PlTaskPanel->show();
        Splitetleft->handle(1)->setEnabled(true);
        Splitetleft->setSizes({m_taskWidth, qMax(1, width() - m_taskWidth)});
    }
    Q_UNUSED(tasks);
}

// --- the queued start and the account book --------------------------------------------------

void TFmMain::SetStartUp(TFmCopyRight* splash, const QStringList& arguments)
{
    m_splash = splash;
    m_arguments = arguments;
}

void TFmMain::WMStart()
{
    delete m_splash.data();
    // The first run makes the user's own book, so there is one to log in to.
    EnsureOwnAccountBook();
    OpenAddress(TZelvoStarter::StartAddress(m_arguments));
}

void TFmMain::customEvent(QEvent* event)
{
    if (event->type() == kZelvoStartEvent) WMStart();
}

bool TFmMain::event(QEvent* event)
{
    // A page shown did its work in the turn that showed it (a list's first
    // rows read, its columns measured, its model reset); the paint of the
    // window it dirtied comes a turn later. Taken in the next turn, as Qt
    // takes a window's paint, that paint ran before the window's due timers
    // and input, and the window waited for both pieces at once. The request
    // posted again is taken after them.
    if (event->type() == QEvent::UpdateRequest && m_paintNextTurn) {
        m_paintNextTurn = false;
        QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
        return true;
    }
    return QMainWindow::event(event);
}

int TFmMain::OpenAddress(const QString& address)
{
    IProgram* program = Program();
    if (!program) return 1;
    ComPtr<IAccountBookInfoElement> info;
    if (!address.trimmed().isEmpty()) {
        info = program->OpenAccountBookInfo(address, program->CreateProgressCallback().get());
        if (info && !program->IsAccountBookSupported(info.get())) info = nullptr;
    }
    return OpenAccountBook(info);
}

int TFmMain::OpenAccountBook(ComPtr<IAccountBookInfoElement> info)
{
    IProgram* program = Program();
    if (!program || IsBusy()) return 1;
    ComPtr<IProgramOption> option = program->GetOption();
    QString userName = option->GetLoginUserName();
    ComPtr<ISqlAccountBookElement> book;
    ComPtr<IAccountElement> user;
    program->ShowLogin(info, book, userName, user);
    if (!user || !book) return 1;
    // The name for the next log-in's dialog; written once the window has
    // shown the book, as a new name waits for the disk.
    m_afterPaint.Defer(Intf(), [option, userName] { option->SetLoginUserName(userName); });
    if (program->HasNewVersion() || book->MustUpgradeProgram()) {
        offerUpgrade(kUpgradeText);
        return 1;
    }
    if (!book->VerifyDatabaseKind()) {
        offerUpgrade(kVersionText);
        return 1;
    }
    m_book = book;
    // The session's log-in row is written in the background while the
    // window makes itself ready for the book; its end is taken below.
    if (m_book->BeginLogin(user.get(), Intf()) != 0) {
        // The book said why; the window stays as it was.
        m_book = nullptr;
        return 1;
    }
    if (ComPtr<ISqlDataConn> conn = m_book->GetDataConn()) conn->AddSink(m_intf.get());
    // The lists' row memory touched ahead once the book shows: the first
    // list's first screen then shares its core with no thread clearing it.
    m_afterPaint.Defer(Intf(), [] { rowmemory::FillAhead(); });
    // So is the lists' header font: its faces loaded (a few milliseconds)
    // before a list is shown, not in the first list's first screen.
    m_afterPaint.Defer(Intf(), [] { TCellView::LoadHeaderFont(); });
    // And the pictures of the lists' rows: their strip is read and cut up
    // the first time a row's picture is painted, else in the first list's
    // first screen (a sixteenth of its paint).
    m_afterPaint.Defer(Intf(), [] {
        if (IProgram* running = Program())
            if (ComPtr<IImageListManager> pictures = running->GetImageListManager()) pictures->GetImageList();
    });
    // The task tabs: one per bar of the book's bar list.
    ETabs->blockSignals(true);
    while (ETabs->count()) ETabs->removeTab(0);
    ETabs->blockSignals(false);
    m_history = new THistory;
    m_history->SetOnChange([this](IRoute*) { Action(QStringLiteral("AcCurrentChanged"))->trigger(); });
    if (ComPtr<IBarList> bars = query<IBarList>(m_book->GetBarList()); bars && bars->GetCount() > 0) {
        ETabs->blockSignals(true);
        for (int i = 0; i < bars->GetCount(); ++i) {
            ComPtr<ITaskBar> bar = bars->GetBar(i);
            ETabs->addTab(bar ? bar->GetCaption() : QString::number(i + 1));
            auto* page = new QWidget(PlTaskPanel);
            page->setObjectName(QStringLiteral("TaskPage%1").arg(i));
            PlTaskPanel->addWidget(page);
        }
        ETabs->blockSignals(false);
        // The saved bar first, then every bar's own settings.
        ShowTaskBar(Option() ? qBound(0, Option()->GetCurrentPageIndex(), bars->GetCount() - 1) : 0);
        for (int i = 0; i < bars->GetCount(); ++i)
            if (ComPtr<ITaskBar> bar = bars->GetBar(i)) bar->RestoreState();
        Splitetleft->widget(0)->show();
        // The tabs were added while the panel was hidden; their size is
        // known only now.
        ETabs->updateGeometry();
    }
    m_auxHistory = new THistory;
    ESearchWord->setPlaceholderText(m_book->GetSearchCaption());
    if (ComPtr<IContextMenuAble> menu = m_book->GetContextMenu()) {
        TMenuItemDynArray items;
        if (menu->GetMenuItems(items, TGUID(), [this] { Action(QStringLiteral("acRefresh"))->trigger(); }) == 0) {
            mAccountBookTool->clear();
            AddMenuItems(mAccountBookTool, items);
            mAccountBookTool->menuAction()->setVisible(true);
        }
    }
    openHomePage();
    plat::SetAppTitle(Format(QStringLiteral("%s-%s"), {m_book->GetCaption(), program->GetProductName()}),
                      m_book->GetCaption());
    SBarFoot->update();
    UpdateActions();
    // The row's end known by now, the log-in ends before the window paints.
    // Else the window paints the book while the server makes the row
    // durable, and what the user does meanwhile is held until its end is
    // known: nothing acts on a session whose log-in row may not be written.
    // The session's idle tasks and the lists' connection wait for that end
    // too (EndLogin queues them); what runs after the paint meanwhile (the
    // log-in name kept, memory and fonts made ready) uses no session.
    if (m_book->LoginRowPending()) {
        m_heldInput = std::make_unique<THeldInput>();
        m_loginWatch->start();
        return 0;
    }
    return endLogin(true);
}

void TFmMain::watchLogin()
{
    if (m_book && m_book->LoginRowPending()) return;
    endLogin(true);
}

int TFmMain::endLogin(bool release)
{
    m_loginWatch->stop();
    std::unique_ptr<THeldInput> held = std::move(m_heldInput);
    if (!m_book) return 1;
    // A session whose log-in row could not be written is no session: the
    // book has closed it again, the window goes back to no book before the
    // user is told why, and what the user did meanwhile goes with it.
    QString why;
    if (m_book->EndLogin(why) != 0) {
        held.reset();
        CloseAccountBook();
        if (IProgram* program = Program(); program && !why.isEmpty())
            program->MessageBox(why, program->GetCaption(), MB_ICONSTOP | MB_OK);
        return 1;
    }
    if (IProgram* program = Program()) {
        if (!m_viewTask) m_viewTask = std::make_unique<TViewWindow_ViewElement_IdleAdviseSink_AD>(Intf());
        if (!m_focusTask) m_focusTask = std::make_unique<TViewWindow_FocuseElements_IdleAdviseSink_AD>(Intf());
        program->AddIdleTask(m_viewTask.get());
        program->AddIdleTask(m_focusTask.get());
    }
    if (held && release) held->Release();
    return 0;
}

int TFmMain::CloseAccountBook()
{
    m_afterPaint.Flush();
    // Closing while the log-in row is still written (the window closed, a
    // log-in as another user) waits for its end; what the user did before
    // is dropped with the session it was meant for.
    if (m_loginWatch->isActive()) endLogin(false);
    if (!m_book) return 0;
    IProgram* program = Program();
    if (Option()) Option()->SetCurrentPageIndex(qMax(0, ETabs->currentIndex()));
    if (ComPtr<IBarList> bars = query<IBarList>(m_book->GetBarList()))
        for (int i = 0; i < bars->GetCount(); ++i)
            if (ComPtr<ITaskBar> bar = bars->GetBar(i)) bar->SaveState();
    if (program) {
        program->RemoveIdleTask(m_viewTask.get());
        program->RemoveIdleTask(m_focusTask.get());
    }
    if (m_viewTask) m_viewTask->Forget();
    for (TViewPage& entry : m_pages)
        if (entry.Page) entry.Page->Clear();
    if (m_history) {
        m_history->SetOnChange(nullptr);
        m_history->Clear();
    }
    if (ComPtr<ISqlDataConn> conn = m_book->GetDataConn()) conn->RemoveSink(m_intf.get());
    m_book->Logout();
    ETabs->blockSignals(true);
    while (ETabs->count()) ETabs->removeTab(0);
    ETabs->blockSignals(false);
    while (PlTaskPanel->count()) {
        QWidget* page = PlTaskPanel->widget(0);
        PlTaskPanel->removeWidget(page);
        delete page;
    }
    Splitetleft->widget(0)->hide();
    if (m_auxHistory) m_auxHistory->Clear();
    mAccountBookTool->clear();
    mAccountBookTool->menuAction()->setVisible(false);
    NbView->setCurrentIndex(0);
    m_sumText.clear();
    m_statusText.clear();
    setWindowTitle(Format(QStringLiteral("未登录-%s"), {programCaption()}));
    if (program) plat::SetAppTitle(program->GetCaption(), program->GetCaption());
    m_book = nullptr;
    m_history = nullptr;
    m_auxHistory = nullptr;
    m_connectionLost = false;
    SBarFoot->update();
    UpdateActions();
    return 0;
}

void TFmMain::loginAsOther()
{
    ComPtr<ISqlAccountBookElement> book = m_book;
    if (!book) return;
    CloseAccountBook();
    OpenAccountBook(book->GetAccountBookInfo());
}

void TFmMain::ConnectionStateChanged(bool lost)
{
    if (lost == m_connectionLost) return;
    m_connectionLost = lost;
    SBarFoot->update();
}

void TFmMain::closeEvent(QCloseEvent* event)
{
    if (PreviewShown()) {
        // Closing leaves the print preview first.
        ClosePreview();
        event->ignore();
        return;
    }
    if (IsBusy()) {
        // A running task still uses the book: it is asked to stop, and the
        // window closes once the task has ended.
        m_stopped = true;
        m_closeWhenStopped = true;
        event->ignore();
        return;
    }
    savePlacement();
    CloseAccountBook();
    event->accept();
}

ComPtr<ITaskBar> TFmMain::TaskBar(int index) const
{
    ComPtr<IBarList> bars = m_book ? query<IBarList>(m_book->GetBarList()) : nullptr;
    return bars ? bars->GetBar(index) : nullptr;
}

void TFmMain::ShowBalloonNote(const QString& title, const QString& text, int iconKind)
{
    const QPoint corner = mapToGlobal(QPoint(width() - 24, height() - 24));
    if (IProgram* program = Program()) program->ShowBalloonAt(corner.x(), corner.y(), title, text, iconKind);
}

void TFmMain::ShowTaskBar(int index)
{
    ComPtr<ITaskBar> bar = TaskBar(index);
    if (!bar || index >= PlTaskPanel->count()) return;
    ETabs->blockSignals(true);
    ETabs->setCurrentIndex(index);
    ETabs->blockSignals(false);
    PlTaskPanel->setCurrentIndex(index);
    bar->ShowOn(PlTaskPanel->widget(index));
}
