/*
 * Builds the main window's task panel: five bars for navigation, search, voucher making, feedback
 * and short messages, with the widgets they show. A bar list creates one navigator and one panel
 * that serves three of the bars, while the feedback form waits for its first showing. Showing a
 * bar asks for its content, prepares it, moves it onto the page and then runs what needs it in
 * place. Searches, new vouchers and opened feedback entries go into the window's history, so the
 * window has to be set first. Detaching takes the navigator tree and the feedback widget back from
 * their pages.
 */
#include "ui/TaskBars/TaskBars.h"

#include <functional>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDomDocument>
#include <QHBoxLayout>
#include <QPainter>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/DynHtmlPageElement.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "data/VoucherListRow.h"
#include "core/DateTime.h"
#include "controls/FolderView/FolderView.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "core/InterfaceList.h"
#include "framework/opclass/LIstItemCollection.h"
#include "interfaces/ElementInterfaces.h"
#include "interfaces/ListInterfaces.h"
#include "interfaces/Program.h"
#include "core/Option.h"
#include "product/GoodsInterfaces.h"
#include "product/Navigator.h"
#include "product/ZelvoInterfaces.h"
#include "product/ZelvoVoucher.h"
#include "ui/FmMain.h"
#include "ui/FmMainIntf.h"
#include "interfaces/KindCatalogue.h"
#include "interfaces/UserRights.h"
#include "app/CtrBalloon.h"
#include "product/SecretBox.h"
#include "core/Errors.h"
#include "platform/MsgBox.h"

namespace {

// Makes content the page's only control, giving the page a margin-free
// layout when it has none (the core helper leaves layouts to the caller).
void showAsOnlyContent(QWidget* page, QWidget* content)
{
    if (!page || !content) return;
    auto* layout = qobject_cast<QVBoxLayout*>(page->layout());
    if (!layout) {
        layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // Only direct children are taken off; what sits deeper goes along with its parent. A child
    // taken off is left without a parent, so it is hidden but not deleted, and the page no longer
    // deletes it when the page itself goes: whoever keeps a pointer to it can show it again.
    for (QWidget* child : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child != content) {
            layout->removeWidget(child);
            child->setParent(nullptr);
        }
    // Changing the parent hides a widget in Qt, so the show at the end is needed even for content
    // that was visible on its former page.
    content->setParent(page);
    layout->addWidget(content);
    content->show();
}

// Adding to the window's history is how the bars open something. An object that is no
// IViewElement, or a window without a history, is passed over without a message.
void addToHistory(IAccountBookWindow* window, IInterface* element)
{
    ComPtr<IViewWindow> view = query<IViewWindow>(window);
    ComPtr<IRoute> history = view ? view->GetHistory() : nullptr;
    if (history && query<IViewElement>(element)) history->Add(element);
}

// Null when the window offers no IViewWindow; searchKinds then runs without reporting and cannot
// be stopped.
ComPtr<IProgressTaskCallback> progressOf(IAccountBookWindow* window)
{
    ComPtr<IViewWindow> view = query<IViewWindow>(window);
    return view ? view->GetProgressCallback() : nullptr;
}

// The main window behind an account-book window's interface.
TFmMain* mainWindowOf(IAccountBookWindow* window)
{
    // The window class itself is needed in two places: as the parent of the voucher shortcuts and
    // for its focused element. A null window gives null here too, and both callers test for it.
    if (auto* intf = dynamic_cast<TFmMainIntf*>(window)) return intf->Window();
    return nullptr;
}

// Only used to ask UserMay about the short messages: operation 1 opens the channel settings,
// operation 0 sends.
const TGUID kSmsKind = TGUID::literal("{13728D24-4A70-4676-9501-EFF8FA9BBD60}");

// One search over several voucher kinds under one task: the kind's caption
// is reported at most every 101 ms (when the user may also stop), then
// search(i) gives that kind's list, whose rows are gathered.
ComPtr<IInterfaceList> searchKinds(IProgressTaskCallback* progress, const QString& task, int count,
                                   const std::function<QString(int)>& captionOf,
                                   const std::function<ComPtr<IInterface>(int)>& search)
{
    // A stop, or a kind without a list, does not empty the result: what was gathered before stays
    // in it. With a count of 0 the loop does not run and the result is an empty list, not null.
    ComPtr<IInterfaceList> found = NewInterfaceList();
    if (progress) progress->BeginTask(task);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i) {
        // The clock is read only between two kinds, so a quick search reports nothing, and a slow
        // kind is not interrupted from here. With kinds that take 40 ms each, the first report
        // comes before the fourth one, at 120 ms, with i = 3.
        if (progress && clock.elapsed() >= 101) {
            progress->SetProgress(i, count - 1, captionOf(i));
            clock.restart();
            if (progress->IsStopped()) break;
        }
        // search may return null, or something that is no collection, for a kind that has nothing
        // to give; such a kind is skipped and the next one asked.
        if (ComPtr<ICollection> items = query<ICollection>(search(i))) {
            ComPtr<IInterfaceList> rows = items->GetItems();
            for (int r = 0; rows && r < rows->Count(); ++r) found->Add(rows->Get(r).get());
        }
    }
    // Reached after a stop as well, since the stop only leaves the loop, so BeginTask and EndTask
    // stay paired.
    if (progress) progress->EndTask();
    return found;
}

// Without a program object nothing is shown; the callers return their failure either way.
void balloon(QWidget* at, const QString& title, const QString& text)
{
    if (IProgram* program = Program()) program->ShowBalloon(at, title, text);
}

// The make-voucher kinds, in the order the panel knows them, with the
// button's hint and its key (a digit held with Ctrl, 0 for none).
struct TVoucherButton {
    // Matched against the extras below, and used as the object name of both the button and its
    // shortcut. It points at the text of the catalogue's row, which has to stay in place as long
    // as the buttons do.
    const char* Action;
    TGUID Kind;
    QString Caption;
    QString Hint;
    int Key = 0;
};
const std::vector<TVoucherButton>& voucherButtons()
{
    // The kinds of the catalogue that have a button, in their places.
    static const std::vector<TVoucherButton> buttons = [] {
        // Built once, at the first call, and not changed afterwards, which lets makeableKinds hold
        // pointers into it.
        std::vector<TVoucherButton> list;
        // Slots count up from 0, and the first slot that no row claims ends the list: rows at
        // slots 0, 1 and 3 give two buttons, and the one at 3 is left out. A new kind therefore
        // takes the next free number. If two rows claim the same slot, the later row wins.
        for (int slot = 0;; ++slot) {
            const TKindRow* found = nullptr;
            for (const TKindRow& row : KindRows())
                if (row.TaskAction && row.TaskSlot == slot) found = &row;
            if (!found) break;
            const QString action = QString::fromLatin1(found->TaskAction);
            TVoucherButton button{found->TaskAction, found->ID, QString::fromUtf8(found->Caption), {}};
            // The hints ("short|long": no short hint, the long one for the
            // status line) and keys of the buttons that have them.
            static const struct {
                const char* action;
                const char* hint;
                int key;
            } extras[] = {
                {"AcQuotation", "|对用户快速报价,该单据不参与销售数据统计", Qt::Key_7},
                {"acInStoreRoom", "|录入入库单,包括供货单位、配件清单等信息", Qt::Key_1},
                {"acOutStoreRoom", "|录入出库单,包括提货单位、配件清单等信息", Qt::Key_2},
                {"acReceiveMoney", "|收款单,包括付款单位名称，收款金额，用途等信息", Qt::Key_3},
                {"acPayMoney", "|付款单,包括收款单位名称，付款金额，用途等信息", Qt::Key_4},
                {"acMoveWare", "|将货品从一个仓库调往另一个仓库", Qt::Key_6},
                {"acCommJournalAccount", "|录入在经营活动中发生的费用", Qt::Key_8},
            };
            // A kind that is not named in extras keeps an empty hint and key 0, so it gets a
            // button but no shortcut. The comparison minds upper and lower case, so an action must
            // be spelled here as the catalogue spells it.
            for (const auto& extra : extras)
                if (action == QLatin1String(extra.action)) {
                    button.Hint = QString::fromUtf8(extra.hint);
                    button.Key = extra.key;
                }
            list.push_back(button);
        }
        return list;
    }();
    return buttons;
}

}  // namespace

// --- navigator --------------------------------------------------------------------------------

TFrmTaskPanel_Navagator::TFrmTaskPanel_Navagator() : m_view(new TFolderView(this))
{
    // The view begins as a child of this widget but does not stay one: showing the bar moves it
    // onto a page, and Release brings it back.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // The connection is tied to this object and not to the view's parent, so it holds wherever the
    // view is shown.
    connect(m_view, &TFolderView::NodeOpened, this, [this](QTreeWidgetItem* node) { OpenNode(node); });
}

// A null window goes through Release, which empties the tree and fetches the view back from its
// page before the pointer is dropped.
void TFrmTaskPanel_Navagator::SetWindow(IAccountBookWindow* window)
{
    if (!window) Release();
    m_window = window;
}

// Empties the tree first, then takes the view back from the page it was shown on. Left there, it
// would be deleted together with that page.
void TFrmTaskPanel_Navagator::Release()
{
    m_view->SetRootFolder(nullptr);
    if (m_view->parentWidget() != this) {
        m_view->setParent(this);
        layout()->addWidget(m_view);
    }
    m_window = nullptr;
}

// The root folder is looked up by its ID in the window's book. With no window, no book or an ID
// that leads to no folder, the root is null, which is the same call Release makes to empty the
// tree.
void TFrmTaskPanel_Navagator::LoadTree()
{
    ComPtr<ISqlAccountBookElement> book = m_window ? m_window->GetAccountBook() : nullptr;
    ComPtr<ISimpleFolder> root =
        book ? query<ISimpleFolder>(book->ResolvePath(kNavigatorRootID.toString().toUpper())) : nullptr;
    m_view->SetRootFolder(root.get(), progressOf(m_window.get()).get());
}

// Follows the history without changing it. It needs the nodes to be there already, so it comes
// after LoadTree when the bar is shown, and on its own when the current element changes.
void TFrmTaskPanel_Navagator::SelectCurrent()
{
    ComPtr<IViewWindow> view = query<IViewWindow>(m_window);
    ComPtr<IRoute> history = view ? view->GetHistory() : nullptr;
    if (!history) return;
    ComPtr<IInterface> current = history->GetCurrent();
    if (current) m_view->SelectElement(current.get());
}

// A node that stands for the element already shown is ignored, so the history does not get the
// same place twice in a row. The comparison goes by identity because two interface pointers may
// differ and still belong to one object.
void TFrmTaskPanel_Navagator::OpenNode(QTreeWidgetItem* node)
{
    ComPtr<IInterface> element = TFolderView::ElementOf(node);
    ComPtr<IViewWindow> view = query<IViewWindow>(m_window);
    ComPtr<IRoute> history = view ? view->GetHistory() : nullptr;
    if (!element || !history) return;
    ComPtr<IInterface> current = history->GetCurrent();
    if (current && SameIdentity(current.get(), element.get())) return;
    if (query<IViewElement>(element)) history->Add(element.get());
}

// --- search and make-voucher frame ------------------------------------------------------------

TFrmTaskPanel::TFrmTaskPanel()
{
    // Only the scroll area and an empty column are made here. The search and message panels are
    // built when first asked for, and the buttons come from PrepareVoucherButtons.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("CategoryButtons1"));
    scroll->setWidgetResizable(true);
    auto* inner = new QWidget(scroll);
    m_buttons = new QVBoxLayout(inner);
    // This stretch stays the last item of the column: groups are inserted at place 0, above it,
    // and the clearing loop in PrepareVoucherButtons stops when it alone is left.
    m_buttons->addStretch();
    scroll->setWidget(inner);
    PlButtons = scroll;
}

// Built at the first call; later calls return the same widget. Notebook2, clSearchRangeDesign and
// the search fields do not exist before that, so PrepareSearchPanel, ShowSearchPage and the
// searches need this call first. TTaskBar::ShowOn keeps that order by asking for the content
// before it prepares it.
QWidget* TFrmTaskPanel::SearchPanel()
{
    if (PlSearch) return PlSearch;
    PlSearch = new QWidget(this);
    PlSearch->setObjectName(QStringLiteral("PlSearch"));
    auto* search = new QVBoxLayout(PlSearch);
    ComboBox1 = new QComboBox(PlSearch);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("搜索基本信息"), QStringLiteral("通过主机搜索单据"), QStringLiteral("通过编号搜索单据")});
    search->addWidget(ComboBox1);
    Notebook2 = new QStackedWidget(PlSearch);
    Notebook2->setObjectName(QStringLiteral("Notebook2"));
    search->addWidget(Notebook2);

    auto* ts3 = new QWidget(Notebook2);
    ts3->setObjectName(QStringLiteral("TS3"));
    auto* l3 = new QVBoxLayout(ts3);
    auto* title3 = new QLabel(QStringLiteral("<b>搜索基本数据</b>"), ts3);
    l3->addWidget(title3);
    l3->addWidget(new QLabel(QStringLiteral("索引文字或拼音缩写"), ts3));
    EIndexWord = new QLineEdit(ts3);
    EIndexWord->setObjectName(QStringLiteral("EIndexWord"));
    l3->addWidget(EIndexWord);
    l3->addWidget(new QLabel(QStringLiteral("类型"), ts3));
    EBaseRange = new QComboBox(ts3);
    EBaseRange->setObjectName(QStringLiteral("EBaseRange"));
    // searchBaseInfo turns the chosen index into a kind through an array of its own, so the
    // entries here and that array must be changed together.
    EBaseRange->addItems({QStringLiteral("配件目录"), QStringLiteral("客户目录"), QStringLiteral("供货商目录"), QStringLiteral("库房目录")});
    l3->addWidget(EBaseRange);
    l3->addStretch();

    auto* ts1 = new QWidget(Notebook2);
    ts1->setObjectName(QStringLiteral("TS1"));
    auto* l1 = new QVBoxLayout(ts1);
    auto* model = new QHBoxLayout;
    EModelElement = new TElementEdit(ts1);
    EModelElement->setObjectName(QStringLiteral("EModelElement"));
    EModelElement->NoElementColor = EModelElement->HasElementColor;
    EModelElement->SelectFun = [this](const QString& text) { return pickModel(text); };
    auto* pickModelButton = new QPushButton(QStringLiteral("型号..."), ts1);
    pickModelButton->setObjectName(QStringLiteral("AcSelectHotModel"));
    model->addWidget(EModelElement, 1);
    model->addWidget(pickModelButton);
    l1->addLayout(model);
    l1->addWidget(new QLabel(QStringLiteral("*主机号"), ts1));
    auto* serial = new QHBoxLayout;
    EHost_serial_number = new QLineEdit(ts1);
    EHost_serial_number->setObjectName(QStringLiteral("EHost_serial_number"));
    auto* takeHost = new QPushButton(QStringLiteral("<<"), ts1);
    takeHost->setObjectName(QStringLiteral("acSearchGetHostInfo"));
    serial->addWidget(EHost_serial_number, 1);
    serial->addWidget(takeHost);
    l1->addLayout(serial);
    auto* more = new QPushButton(QStringLiteral("获取更多详细信息  "), ts1);
    more->setObjectName(QStringLiteral("AcMoreHostInfo"));
    l1->addWidget(more);
    EHostMorinfo = new QPlainTextEdit(QStringLiteral("更多主机信息"), ts1);
    EHostMorinfo->setObjectName(QStringLiteral("EHostMorinfo"));
    EHostMorinfo->setReadOnly(true);
    EHostMorinfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    EHostMorinfo->hide();
    l1->addWidget(EHostMorinfo);
    l1->addStretch();
    // The empty text opens the choice without a search word. When nothing is picked, or something
    // that is no model, pickModel gives null and the field keeps the model it had.
    connect(pickModelButton, &QPushButton::clicked, this, [this] {
        if (ComPtr<IElement> picked = query<IElement>(pickModel(QString()))) EModelElement->SetElement(picked.get());
    });
    connect(EModelElement, &QLineEdit::returnPressed, this, [this] {
        // Text edited since the last pick has to become a model first, and if none is picked the
        // cursor stays in this field. Clearing the flag afterwards lets the next Enter go straight
        // on to the host number.
        if (EModelElement->isModified()) {
            ComPtr<IElement> picked = query<IElement>(pickModel(EModelElement->text()));
            if (!picked) return;
            EModelElement->SetElement(picked.get());
            EModelElement->setModified(false);
        }
        EHost_serial_number->setFocus();
    });
    connect(takeHost, &QPushButton::clicked, this, [this] { TakeFocusedHost(); });
    connect(more, &QPushButton::clicked, this, [this] { MoreHostInfo(); });
    connect(EHost_serial_number, &QLineEdit::returnPressed, this, [this] { SearchVoucherByHost(); });

    auto* ts2 = new QWidget(Notebook2);
    ts2->setObjectName(QStringLiteral("TS2"));
    auto* l2 = new QVBoxLayout(ts2);
    l2->addWidget(new QLabel(QStringLiteral("<b>搜索往来单据</b>"), ts2));
    l2->addWidget(new QLabel(QStringLiteral("单据编号"), ts2));
    EVoucherSN = new QLineEdit(ts2);
    EVoucherSN->setObjectName(QStringLiteral("EVoucherSN"));
    l2->addWidget(EVoucherSN);
    CbOP = new QComboBox(ts2);
    CbOP->setObjectName(QStringLiteral("CbOP"));
    CbOP->addItems({QStringLiteral("等于"), QStringLiteral("包含")});
    CbOP->setCurrentIndex(1);
    l2->addWidget(CbOP);
    LbSearchRange = new QPushButton(QStringLiteral("自定义搜索范围 >>"), ts2);
    LbSearchRange->setObjectName(QStringLiteral("LbSearchRange"));
    LbSearchRange->setCheckable(true);
    LbSearchRange->setFlat(true);
    l2->addWidget(LbSearchRange);
    clSearchRangeDesign = new QListWidget(ts2);
    clSearchRangeDesign->setObjectName(QStringLiteral("clSearchRangeDesign"));
    clSearchRangeDesign->hide();
    l2->addWidget(clSearchRangeDesign);
    connect(LbSearchRange, &QPushButton::toggled, this, [this](bool on) { SetCustomRange(on); });
    // Called although the button starts unchecked: it sets the button's text and style, which
    // otherwise would come only with the first toggle.
    SetCustomRange(false);
    l2->addStretch();
    // Pages are numbered by the order of these three calls, not by their names: 0 is TS3 (base
    // data), 1 is TS1 (host) and 2 is TS2 (voucher number). The entries of ComboBox1, the commands
    // in ShowSearchPage and the button's handler below count the same way.
    Notebook2->addWidget(ts3);
    Notebook2->addWidget(ts1);
    Notebook2->addWidget(ts2);

    btBeginSearch = new QPushButton(QStringLiteral("开始搜索(&S)"), PlSearch);
    btBeginSearch->setObjectName(QStringLiteral("btBeginSearch"));
    search->addWidget(btBeginSearch);
    search->addStretch();
    // activated comes only from a choice the user makes, not from setCurrentIndex, so
    // ShowSearchPage can set the box itself without being called again.
    connect(ComboBox1, &QComboBox::activated, this, [this](int i) { ShowSearchPage(i); });
    // One button serves the three pages; the page in view when it is clicked decides which search
    // runs.
    connect(btBeginSearch, &QPushButton::clicked, this, [this] {
        if (Notebook2->currentIndex() == 0) searchBaseInfo();
        else if (Notebook2->currentIndex() == 1) SearchVoucherByHost();
        else if (Notebook2->currentIndex() == 2) searchVoucher();
    });
    connect(EIndexWord, &QLineEdit::returnPressed, this, [this] { searchBaseInfo(); });
    connect(EVoucherSN, &QLineEdit::returnPressed, this, [this] { searchVoucher(); });
    // As a bar restored at the log-in: on the first page, its command on the button.
    ShowSearchPage(0);
    return PlSearch;
}

// Built once, like SearchPanel. LoadSmsOption and SendGSMM work on fields made here, so the panel
// has to exist before either runs.
QWidget* TFrmTaskPanel::SmsPanel()
{
    if (PlSMS) return PlSMS;
    // The panel scrolls rather than squeezes its boxes when the opened
    // settings do not fit the bar's height.
    auto* smsScroll = new QScrollArea(this);
    smsScroll->setObjectName(QStringLiteral("PlSMS"));
    smsScroll->setWidgetResizable(true);
    smsScroll->setFrameShape(QFrame::NoFrame);
    smsScroll->hide();
    PlSMS = smsScroll;
    // The widgets below are created with PlSMS as their parent and pass to smsInner when its
    // layout takes them, which is what makes them scroll. A widget created here but not added to
    // the layout would stay outside the scrolled part.
    auto* smsInner = new QWidget(smsScroll);
    auto* sms = new QVBoxLayout(smsInner);
    ELinkManList = new TElmentListEdit(PlSMS);
    ELinkManList->setObjectName(QStringLiteral("ELinkManList"));
    ELinkManList->setReadOnly(true);
    auto* pick = new QHBoxLayout;
    auto* addLinkMan = new QPushButton(QStringLiteral("联系人+"), PlSMS);
    addLinkMan->setObjectName(QStringLiteral("AcAddLinkMan"));
    auto* selectLinkMan = new QPushButton(QStringLiteral(">>"), PlSMS);
    selectLinkMan->setObjectName(QStringLiteral("AcSelectLinkMan"));
    pick->addWidget(addLinkMan);
    pick->addWidget(selectLinkMan);
    sms->addLayout(pick);
    connect(addLinkMan, &QPushButton::clicked, this, [this] { PickLinkMen(false); });
    connect(selectLinkMan, &QPushButton::clicked, this, [this] { PickLinkMen(true); });
    sms->addWidget(ELinkManList);
    sms->addWidget(new QLabel(QStringLiteral("短信内容"), PlSMS));
    EGSMTxt = new QPlainTextEdit(PlSMS);
    EGSMTxt->setObjectName(QStringLiteral("EGSMTxt"));
    EGSMTxt->setMinimumHeight(EGSMTxt->fontMetrics().lineSpacing() * 4);
    sms->addWidget(EGSMTxt);
    LNum = new QLabel(PlSMS);
    LNum->setObjectName(QStringLiteral("LNum"));
    LSpite = new QLabel(PlSMS);
    LSpite->setObjectName(QStringLiteral("LSpite"));
    sms->addWidget(LNum);
    sms->addWidget(LSpite);
    auto* toggle = new QPushButton(QStringLiteral("企业短信通道设置>>"), PlSMS);
    toggle->setObjectName(QStringLiteral("AcViewSmsOption"));
    sms->addWidget(toggle);
    PlSMSOption = new QWidget(PlSMS);
    PlSMSOption->setObjectName(QStringLiteral("PlSMSOption"));
    auto* option = new QVBoxLayout(PlSMSOption);
    option->setContentsMargins(0, 0, 0, 0);
    auto edit = [&](const char* name, const char* label) {
        option->addWidget(new QLabel(QString::fromUtf8(label), PlSMSOption));
        auto* e = new QLineEdit(PlSMSOption);
        e->setObjectName(QString::fromLatin1(name));
        option->addWidget(e);
        return e;
    };
    EServer = edit("ESmsServer", "短信网关");
    EUserName = edit("EUserName", "用户名");
    EPassWrd = edit("EPassWrd", "密码");
    EPassWrd->setEchoMode(QLineEdit::Password);
    ECorpID = edit("ECorpID", "企业ID");
    auto* saveOption = new QPushButton(QStringLiteral("保存设置"), PlSMSOption);
    saveOption->setObjectName(QStringLiteral("SbSaveSmsOption"));
    option->addWidget(saveOption);
    connect(saveOption, &QPushButton::clicked, this, [this] { SaveSmsOption(); });
    sms->addWidget(PlSMSOption);
    // Closed at first; the toggle opens it, and so does SendGSMM when the user has to see the
    // settings.
    PlSMSOption->hide();
    auto* sendSms = new QPushButton(QStringLiteral("发送"), PlSMS);
    sendSms->setObjectName(QStringLiteral("AcSendGSMM"));
    sms->addWidget(sendSms);
    smsScroll->setWidget(smsInner);
    // For a user without operation 1 on the message kind the click has no effect. isHidden is
    // asked and not isVisible, because it speaks of the box itself and not of whether the panel
    // around it is on screen.
    connect(toggle, &QPushButton::clicked, this, [this] {
        ComPtr<ISqlAccountBookElement> book = m_window ? m_window->GetAccountBook() : nullptr;
        ComPtr<IAccountElement> user = book ? book->GetCurrentUser() : nullptr;
        if (UserMay(user, kSmsKind, 1)) SetSmsOptionOpen(PlSMSOption->isHidden());
    });
    connect(sendSms, &QPushButton::clicked, this, [this] { SendGSMM(); });
    // At most 700 characters; one message per started 64.
    connect(EGSMTxt, &QPlainTextEdit::textChanged, this, [this] {
        QString text = EGSMTxt->toPlainText();
        // Setting the shortened text raises textChanged again, so this run returns and the nested
        // one fills the labels: a pasted text of 750 characters is cut to 700 and then counted as
        // 700.
        if (text.size() > 700) {
            text.truncate(700);
            EGSMTxt->setPlainText(text);
            return;
        }
        LNum->setText(Format(QStringLiteral("%d 个字符"), {int(text.size())}));
        LSpite->setText(Format(QStringLiteral("%d 条短信"), {int(text.size()) / 64 + 1}));
    });
    // Raised by hand so that the two labels show the count of the empty text from the start; the
    // field has not changed yet and would not raise it itself.
    emit EGSMTxt->textChanged();
    return PlSMS;
}

// The box and the arrows on its button change together here. Showing or hiding the box elsewhere
// would leave the button with the text of the other state.
void TFrmTaskPanel::SetSmsOptionOpen(bool open)
{
    PlSMSOption->setVisible(open);
    if (auto* toggle = PlSMS->findChild<QPushButton*>(QStringLiteral("AcViewSmsOption")))
        toggle->setText(open ? QStringLiteral("企业短信通道设置<<") : QStringLiteral("企业短信通道设置>>"));
}

// The checks run in the order contacts, text, settings, right and gateway, and the first that
// fails shows its balloon and returns false. True means that the checks passed, not that the
// message was delivered: the outcome is shown by ShowSmsReply, at once when there is no web
// connection and otherwise when the reply arrives.
bool TFrmTaskPanel::SendGSMM()
{
    if (!ELinkManList->HasElements()) {
        balloon(ELinkManList, QStringLiteral("必录项"),
                Format(QStringLiteral("[%s]不能为空。"), {QStringLiteral("联系人")}) + QStringLiteral("\r\n") +
                    Format(QStringLiteral("点击 %s... 标签按钮可进行选择输入。"), {QStringLiteral("联系人+")}));
        return false;
    }
    if (EGSMTxt->toPlainText().isEmpty()) {
        balloon(EGSMTxt, QStringLiteral("必录项"), QStringLiteral("请输入短信内容"));
        return false;
    }
    ComPtr<ISqlAccountBookElement> book = m_window ? m_window->GetAccountBook() : nullptr;
    ComPtr<IAccountElement> user = book ? book->GetCurrentUser() : nullptr;
    // Only a user who may change the settings is asked for the missing ones here. The box is
    // opened first, so that the balloon has a visible field to point at. The gateway is not in
    // this list because it is tested further down for whoever sends.
    if (UserMay(user, kSmsKind, 1)) {
        if (PlSMSOption->isHidden()) SetSmsOptionOpen(true);
        const std::pair<QLineEdit*, const char*> required[] = {
            {ECorpID, "请输入短信企业ID"}, {EUserName, "请输入用户名"}, {EPassWrd, "请输入密码"}};
        for (const auto& [edit, text] : required)
            if (edit->text().isEmpty()) {
                balloon(edit, QStringLiteral("数据无效"), QString::fromUtf8(text));
                return false;
            }
    }
    // The message kind is in no right group: like every such kind it is not
    // restricted.
    if (!UserMay(user, kSmsKind, 0)) {
        balloon(EGSMTxt, QStringLiteral("权限不足"), QStringLiteral("没有发送短信权限"));
        return false;
    }
    const QString host = SmsGatewayHost(EServer->text());
    if (host.isEmpty()) {
        if (PlSMSOption->isHidden()) SetSmsOptionOpen(true);
        balloon(EServer, QStringLiteral("数据无效"), QStringLiteral("请输入短信网关地址"));
        return false;
    }
    // A contact without a number still keeps its place.
    QStringList numbers;
    ComPtr<IInterfaceList> contacts = ELinkManList->Elements;
    for (int i = 0; contacts && i < contacts->Count(); ++i) {
        ComPtr<ILinkManElement> contact = query<ILinkManElement>(contacts->Get(i));
        // Three contacts of whom the second has no number give a text of the form a;;c once they
        // are joined.
        numbers << (contact ? contact->GetMobile() : QString());
    }
    const QString body = BuildSmsForm(ECorpID->text(), EUserName->text(), EPassWrd->text(), numbers.join(QLatin1Char(';')),
                                      EGSMTxt->toPlainText());
    // The body carries the password: it goes over https only.
    const QString url = QStringLiteral("https://") + host + QStringLiteral("/SDK/Sms_Send.asp");
    IProgram* program = Program();
    ComPtr<IWebSVRConnection> web = program ? program->GetWebConnection() : nullptr;
    if (!web) {
        ShowSmsReply(nullptr, host);
        return true;
    }
    TGUID used;
    // The callback holds a copy of the host and no pointer to the panel, so a reply that comes
    // after the panel is gone can still be shown.
    web->PostAsyncWithin(url, body, SmsConnectLimitMs, SmsLimitMs,
                         [host](IXMLHTTPRequest* request, const TGUID&) { ShowSmsReply(request, host); }, used);
    return true;
}

// Returns the bare host name, or an empty string when the setting cannot be used. Blanks around
// it, one leading scheme in upper or lower case and slashes at the end are dropped: gate followed
// by two slashes becomes gate, while gate/path is refused. Callers only need to test for the empty
// string.
QString TFrmTaskPanel::SmsGatewayHost(const QString& setting)
{
    QString host = setting.trimmed();
    const QString https = QStringLiteral("https://");
    if (host.startsWith(https, Qt::CaseInsensitive)) host = host.mid(https.size());
    while (host.endsWith(QLatin1Char('/'))) host.chop(1);
    // The body carries the password: whatever names another scheme, a
    // path or a user is no gateway host.
    return IsHttpsOnHost(https + host + QStringLiteral("/SDK/Sms_Send.asp"), host) ? host : QString();
}

// Each value is encoded on its own before it is put behind its name, so an ampersand or equals
// sign in the password or the text cannot split a field. The numbers come in already joined by
// semicolons and go out as one value.
QString TFrmTaskPanel::BuildSmsForm(const QString& corpID, const QString& userName, const QString& password,
                                    const QString& numbers, const QString& text)
{
    const std::pair<const char*, QString> fields[] = {{"CorpID=%0:s", corpID},   {"&LoginName=%0:s", userName},
                                                      {"&passwd=%0:s", password}, {"&send_no=%0:s", numbers},
                                                      {"&msg=%0:s", text},        {"&RetMsg=%0:s", QStringLiteral("0")}};
    QString body;
    for (const auto& [format, value] : fields) body += Format(QString::fromUtf8(format), {UrlEncodeAnsi(value)});
    return body;
}

// Chooses title, text and icon without showing anything; ShowSmsReply does that. A null request
// stands for no connection at all. The tests go from ranges to single codes, and a status that
// none of them covers falls through to the last return, which puts its number into the text.
TFrmTaskPanel::TSmsReply TFrmTaskPanel::SmsReply(IXMLHTTPRequest* request, const QString& host)
{
    const QString failed = QStringLiteral("发送失败");
    if (!request) return {failed, QStringLiteral("请检查你的网络连接是否正常\r\n如是否有网卡等"), bfWarning};
    const int status = request->GetStatus();
    if (status >= 200 && status <= 300) return {request->GetResponseText(), QStringLiteral("数据发送成功"), bfInfo};
    if (status >= 500 && status <= 511)
        return {failed, QStringLiteral("远程服务器错误\r\n 请联系远程系统维护人员,确定系统运行正常"), bfWarning};
    if (status == 512)
        return {failed, QStringLiteral("该单据已被其他人发送至远程服务器\r\n如你已通过其他计算机将该单据发送"), bfWarning};
    if (status == kStatusCannotConnect)
        return {failed, QStringLiteral("远程服务器地址错误\r\n 请检查该供货商的远程地址是否正确"), bfWarning};
    if (status == kStatusCertificateNotTrusted)
        return {failed,
                Format(QStringLiteral("短信网关 %s 的证书不受信任,没有发送\r\n请检查网关地址是否正确"), {host}),
                bfWarning};
    return {failed, QStringLiteral("远程服务器错误\r\n错误号 ") + QString::number(status), bfWarning};
}

void TFrmTaskPanel::ShowSmsReply(IXMLHTTPRequest* request, const QString& host)
{
    const TSmsReply reply = SmsReply(request, host);
    IProgram* program = Program();
    // The main window is looked up when the reply is there, not when the message was sent, so a
    // window closed in between is not used. If its class cannot be reached, the program shows the
    // balloon itself at the point 0, 0.
    ComPtr<IAccountBookWindow> main = program ? program->GetMainWindow() : nullptr;
    if (auto* intf = dynamic_cast<TFmMainIntf*>(main.get()); intf && intf->Window())
        intf->Window()->ShowBalloonNote(reply.Title, reply.Text, reply.Icon);
    else if (program)
        program->ShowBalloonAt(0, 0, reply.Title, reply.Text, reply.Icon);
}

// The settings are stored per user, under the user's ID in capitals. An empty string means that
// there is no current user, and SaveSmsOption then refuses to write.
QString TFrmTaskPanel::smsUserKey() const
{
    ComPtr<ISqlAccountBookElement> book = m_window ? m_window->GetAccountBook() : nullptr;
    ComPtr<IUniqueObject> user = query<IUniqueObject>(book ? book->GetCurrentUser() : nullptr);
    return user ? user->GetID().toString().toUpper() : QString();
}

// Leaves the fields as they are when nothing is stored for the user. It runs whenever the message
// panel moves to a new page, so entries that were typed but not saved are then replaced by the
// stored ones.
void TFrmTaskPanel::LoadSmsOption()
{
    TSmsOption option;
    IProgram* program = Program();
    if (!Option() || !program || !Option()->ReadSmsOption(smsUserKey(), option)) return;
    EServer->setText(option.Server);
    ECorpID->setText(option.CorpID);
    EUserName->setText(option.UserName);
    QString password;
    // A password sealed by another machine's key is asked for again.
    EPassWrd->setText(!option.SealedPassword.isEmpty() &&
                              OpenSecret(option.SealedPassword, program->GetDataDir(), password)
                          ? password
                          : QString());
}

// The password is sealed before anything is written, so a failure there leaves the stored settings
// as they were. An empty password field stores an empty sealed password, which LoadSmsOption turns
// back into an empty field.
bool TFrmTaskPanel::SaveSmsOption()
{
    IProgram* program = Program();
    const QString user = smsUserKey();
    if (!Option() || !program || user.isEmpty()) return false;
    TSmsOption option{EServer->text().trimmed(), ECorpID->text(), EUserName->text(), {}};
    try {
        if (!EPassWrd->text().isEmpty()) option.SealedPassword = SealSecret(EPassWrd->text(), program->GetDataDir());
    } catch (const Exception& e) {
        program->MessageBox(e.message(), QStringLiteral("保存设置"), MB_ICONERROR);
        return false;
    }
    Option()->WriteSmsOption(user, option);
    return true;
}

// Keeps the page, the box and the button's command in step. A number outside 0 to 2 counts as 0,
// which also keeps the access to the array of commands within its three entries.
void TFrmTaskPanel::ShowSearchPage(int page)
{
    if (page < 0 || page > 2) page = 0;
    Notebook2->setCurrentIndex(page);
    ComboBox1->setCurrentIndex(page);
    static const char* const commands[] = {"AcSearchBaseInfo", "AcSearchVoucherByHost", "AcSearchVoucher"};
    btBeginSearch->setProperty("command", QString::fromLatin1(commands[page]));
}

// Answers 0 while the search panel does not exist, so that saving the bar's state does not have to
// build it.
int TFrmTaskPanel::SearchPage() const { return PlSearch ? Notebook2->currentIndex() : 0; }

void TFrmTaskPanel::PrepareSearchPanel()
{
    // The temporary that holds the book lives until the call has returned, so FillSearchRange can
    // use the plain pointer but must not keep it.
    FillSearchRange(m_window ? m_window->GetAccountBook().get() : nullptr);
}

// Makes one unticked entry per voucher manager, in the order of the book's top objects. The
// entries carry no link to their manager; searchVoucher finds it by counting the same way, so
// leaving one out or sorting the list here would make the ticks apply to the wrong managers.
// Filling the list again loses the ticks set before.
void TFrmTaskPanel::FillSearchRange(ISqlAccountBookElement* book)
{
    clSearchRangeDesign->clear();
    ComPtr<IInterfaceList> top = book ? book->GetTopObjects() : nullptr;
    for (int i = 0; top && i < top->Count(); ++i)
        if (ComPtr<IVoucherManager> manager = query<IVoucherManager>(top->Get(i))) {
            ComPtr<IElement> element = query<IElement>(manager);
            auto* item = new QListWidgetItem(element ? element->GetCaption() : QString(), clSearchRangeDesign);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    Notebook2->setCurrentIndex(0);
}

// Works from both ends: a click comes in through toggled with the button already changed, and a
// call from code changes the button first. The nested run finds the button as wanted and goes no
// deeper.
void TFrmTaskPanel::SetCustomRange(bool on)
{
    if (LbSearchRange->isChecked() != on) LbSearchRange->setChecked(on);  // runs this again through toggled
    LbSearchRange->setText(on ? QStringLiteral("自定义搜索范围 <<") : QStringLiteral("自定义搜索范围 >>"));
    clSearchRangeDesign->setVisible(on);
    LbSearchRange->setStyleSheet(on ? QStringLiteral("background: palette(highlight); color: palette(window); text-decoration: none;")
                                    : QStringLiteral("background: palette(window); color: blue; text-decoration: underline;"));
}

bool TFrmTaskPanel::CustomRange() const { return LbSearchRange->isChecked(); }

// The shortcuts are children of the main window when there is one, so without this they would
// outlive the panel and go on taking their keys.
TFrmTaskPanel::~TFrmTaskPanel() { qDeleteAll(m_shortcuts); }

// A kind the user may make a voucher of here, with its button's group.
struct TFrmTaskPanel::TMakeableKind {
    const char* Action;
    TGUID Kind;
    QString Caption;
    QString Hint;
    int Key;
    QString Group;
};

QList<TFrmTaskPanel::TMakeableKind> TFrmTaskPanel::makeableKinds() const
{
    // Goes through the user's rights and not through the button list, so the result has the order
    // of the rights. A kind gets in when the user may do operation 1 on it, it has a button, and
    // the book resolves it to an object that can make new vouchers. Without a window, book or user
    // the result is empty.
    QList<TMakeableKind> kinds;
    ComPtr<ISqlAccountBookElement> book = m_window ? m_window->GetAccountBook() : nullptr;
    ComPtr<IAccountElement> user = book ? book->GetCurrentUser() : nullptr;
    ComPtr<IInterfaceList> rights = user ? user->GetAuthorityElements() : nullptr;
    for (int i = 0; rights && i < rights->Count(); ++i) {
        ComPtr<IAuthorityELement> right = query<IAuthorityELement>(rights->Get(i));
        ComPtr<IUniqueObject> kind = query<IUniqueObject>(right);
        // A make-voucher button for whoever may make the kind's vouchers.
        if (!right || !kind || !UserMay(user, kind->GetID(), 1)) continue;
        // Points into the list that voucherButtons builds once and then leaves unchanged, so it
        // stays good after the loop.
        const TVoucherButton* found = nullptr;
        for (const TVoucherButton& b : voucherButtons())
            if (b.Kind == kind->GetID()) found = &b;
        // A kind the book does not make (not built, or not registered) gets
        // no button rather than one that opens nothing.
        if (!found || !query<INewable>(book->ResolvePath(found->Kind.toString().toUpper()))) continue;
        kinds.append({found->Action, found->Kind, found->Caption, found->Hint, found->Key, right->GetGroupName()});
    }
    return kinds;
}

void TFrmTaskPanel::makeVoucherKeys(const QList<TMakeableKind>& kinds)
{
    // The old shortcuts have to go first: two live shortcuts with the same key in one window are
    // ambiguous to Qt, and then neither is activated. This happens in normal use, as the keys are
    // made when the bars are created and again whenever the voucher bar is put on a page.
    qDeleteAll(m_shortcuts);
    m_shortcuts.clear();
    QWidget* host = mainWindowOf(m_window.get());
    for (const TMakeableKind& kind : kinds) {
        if (!kind.Key) continue;
        // The key works from anywhere in the main window, whichever bar
        // shows: it belongs to the window, not to the (maybe hidden) button.
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(kind.Key)), host ? host : static_cast<QWidget*>(this));
        shortcut->setObjectName(QString::fromLatin1(kind.Action));
        // The ID is copied into the connection because the list of kinds belongs to the caller and
        // is gone by the time a key is pressed.
        connect(shortcut, &QShortcut::activated, this, [this, id = kind.Kind] { MakeVoucher(id); });
        m_shortcuts << shortcut;
    }
}

void TFrmTaskPanel::PrepareVoucherKeys() { makeVoucherKeys(makeableKinds()); }

void TFrmTaskPanel::PrepareVoucherButtons()
{
    // The column is rebuilt from the rights as they are now, and the keys are made from the same
    // list, so buttons and keys match.
    const QList<TMakeableKind> kinds = makeableKinds();
    makeVoucherKeys(kinds);
    // Stops at the stretch, the last item. Deleting a group box deletes the buttons in it; takeAt
    // hands over only the layout's item, so the widget and the item are deleted separately.
    while (m_buttons->count() > 1) {
        QLayoutItem* item = m_buttons->takeAt(0);
        delete item->widget();
        delete item;
    }
    // Groups and buttons go to the front, so the later right comes first.
    QList<QGroupBox*> groups;
    // With right A in group Sales, B in Stock and C in Sales, Sales is made first, Stock is put
    // above it, and C goes above A. The column then reads Stock with B, followed by Sales with C
    // and A.
    for (const TMakeableKind& kind : kinds) {
        QGroupBox* group = nullptr;
        // Groups are told apart by their title alone, so rights with the same group name share a
        // box even when others stand between them.
        for (QGroupBox* g : groups)
            if (g->title() == kind.Group) group = g;
        if (!group) {
            group = new QGroupBox(kind.Group);
            new QVBoxLayout(group);
            groups.prepend(group);
            m_buttons->insertWidget(0, group);
        }
        auto* button = new QPushButton(kind.Caption, group);
        button->setObjectName(QString::fromLatin1(kind.Action));
        button->setMinimumHeight(48);
        static_cast<QVBoxLayout*>(group->layout())->insertWidget(0, button);
        connect(button, &QPushButton::clicked, this, [this, id = kind.Kind] { MakeVoucher(id); });
        // A hint has the form short|long, and the part behind the bar is taken. Without one the
        // tool tip is empty, or the caption when there is a key to name. A button with Qt::Key_1
        // gets a tool tip ending in (Ctrl+1) on platforms that write the key so; the status line
        // gets the long hint without the key.
        const QString longHint = kind.Hint.section(QLatin1Char('|'), 1);
        QString hint = longHint;
        if (kind.Key)
            hint = (hint.isEmpty() ? kind.Caption : hint) + QStringLiteral(" (") +
                   QKeySequence(Qt::CTRL | Qt::Key(kind.Key)).toString(QKeySequence::NativeText) + QLatin1Char(')');
        button->setToolTip(hint);
        button->setStatusTip(longHint);
    }
}

// Finds the book's model catalogue by its kind ID and lets the program choose from it, starting
// with the text. A picked element that is no model counts as no pick, so callers only test for
// null.
ComPtr<IInterface> TFrmTaskPanel::pickModel(const QString& text)
{
    ComPtr<ISqlAccountBookElement> book = m_window ? m_window->GetAccountBook() : nullptr;
    IProgram* program = Program();
    ComPtr<IInterface> manager =
        book ? book->ResolvePath(KindID(TKind::Models).toString()) : nullptr;
    if (!manager || !program) return nullptr;
    ComPtr<IInterface> picked = program->SelectElement(manager.get(), text);
    return query<IModelElement>(picked) ? picked : nullptr;
}

// A missing model or number is reported whatever showBalloons says; the flag only decides about
// the balloon for a host that was looked for and not found. The model is checked first, so one
// balloon appears at a time.
ComPtr<IInterface> TFrmTaskPanel::findHost(bool showBalloons)
{
    if (!EModelElement->HasElement()) {
        balloon(EModelElement, QStringLiteral("请选择主机型号。"), QStringLiteral("请选择主机型号。"));
        return nullptr;
    }
    if (EHost_serial_number->text().isEmpty()) {
        balloon(EHost_serial_number, QStringLiteral("请填写主机号。"), QStringLiteral("请填写主机号。"));
        return nullptr;
    }
    ComPtr<IZelvoAccountBookElement> book = query<IZelvoAccountBookElement>(m_window ? m_window->GetAccountBook() : nullptr);
    ComPtr<IInterface> host = book ? book->FindHost(EModelElement->GetElementID(), EHost_serial_number->text()) : nullptr;
    if (!host && showBalloons)
        balloon(btBeginSearch, QStringLiteral("请确认该主机已经入库"),
                Format(QStringLiteral("系统没有发现 %s %s 的主机信息"), {EModelElement->text(), EHost_serial_number->text()}));
    return host;
}

void TFrmTaskPanel::SearchVoucherByHost()
{
    ComPtr<IHostElement> host = query<IHostElement>(findHost(true));
    ComPtr<ISqlAccountBookElement> book = m_window ? m_window->GetAccountBook() : nullptr;
    // When there is no host, findHost has already told the user why, so nothing more is said here.
    if (!host || !book) return;
    // Every kind that lists a host's vouchers gives its list; the rows are
    // shown together.
    QList<ComPtr<IByHostSearchAble>> kinds;
    ComPtr<IInterfaceList> top = book->GetTopObjects();
    for (int i = 0; top && i < top->Count(); ++i)
        if (ComPtr<IByHostSearchAble> kind = query<IByHostSearchAble>(top->Get(i))) kinds << kind;
    ComPtr<IProgressTaskCallback> progress = progressOf(m_window.get());
    ComPtr<IElement> named = query<IElement>(host);
    ComPtr<IInterfaceList> found = searchKinds(
        progress.get(), Format(QStringLiteral("搜索%s"), {named ? named->GetCaption() : host->GetHostSerialNo()}), int(kinds.size()),
        [&](int i) { return kinds[i]->GetCaption(); },
        [&](int i) {
            // A kind's list counts only after Synchronize has returned 0. A list that fails, or
            // that cannot be synchronized, becomes null, and searchKinds goes on with the next
            // kind, so one failing kind does not cost the rows of the others.
            ComPtr<IInterface> list = kinds[i]->SearchByHost(host.get());
            ComPtr<ISynchronizationAble> sync = query<ISynchronizationAble>(list);
            return sync && sync->Synchronize(0, progress.get()) == 0 ? list : nullptr;
        });
    // Opened even when no rows were found, as an empty list under the model and number that were
    // searched.
    showResult(found.get(), EModelElement->text() + QLatin1Char(' ') + EHost_serial_number->text());
}

void TFrmTaskPanel::MoreHostInfo()
{
    if (!EModelElement->HasElement() || EHost_serial_number->text().isEmpty()) {
        findHost(true);  // the balloon of the missing value
        return;
    }
    ComPtr<IInterface> host = findHost(true);
    EModelElement->setModified(false);
    EHost_serial_number->setModified(false);
    if (!host) {
        EHostMorinfo->setPlainText(Format(QStringLiteral("系统没有发现 %s %s 的主机信息，请确认该主机已经入库"),
                                          {EModelElement->text(), EHost_serial_number->text()}));
        return;
    }
    QString text;
    if (ComPtr<ITextAble> able = query<ITextAble>(host); able && able->GetText(progressOf(m_window.get()).get(), text) == 0)
        EHostMorinfo->setPlainText(text);
    EHostMorinfo->show();
}

void TFrmTaskPanel::TakeFocusedHost()
{
    TFmMain* main = mainWindowOf(m_window.get());
    ComPtr<IInterface> focused = main ? main->GetFocusedElement() : nullptr;
    ComPtr<IHostElement> host = query<IHostElement>(focused);
    // A voucher about a host (intake card, dispatch, settlement) gives its
    // host; a list's row the voucher it opens.
    ComPtr<IInterface> voucherOf = focused;
    // A host in focus skips both lookups. A list row takes two steps, from the row to its target
    // and from there to the host; anything else in focus is tried as a voucher directly. If
    // neither leads to a host, the fields stay as they were.
    if (auto* row = host ? nullptr : dynamic_cast<TVoucherListRow*>(focused.get())) voucherOf = row->GetTarget();
    if (auto* voucher = host || !voucherOf ? nullptr : dynamic_cast<TZelvoHostVoucher*>(voucherOf->Identity()))
        host = voucher->GetHost();
    if (!host) return;
    ComPtr<IElement> model = host->GetHostModel();
    EModelElement->SetElement(model.get());
    EHost_serial_number->setText(host->GetHostSerialNo());
    EHost_serial_number->setModified(true);
}

// Serves both contact buttons: with replace the picked contacts take the place of the listed ones,
// without it they are added to them. Picked elements that are no contacts are left out.
void TFrmTaskPanel::PickLinkMen(bool replace)
{
    ComPtr<ISqlAccountBookElement> book = m_window ? m_window->GetAccountBook() : nullptr;
    IProgram* program = Program();
    ComPtr<IInterface> manager =
        book ? book->ResolvePath(KindID(TKind::LinkMen).toString()) : nullptr;
    if (!manager || !program) return;
    ComPtr<IInterfaceList> picked = program->SelectElements(manager.get(), QString());
    // A cancelled pick keeps the contacts already listed.
    if (!picked) return;
    if (replace) ELinkManList->ClearElements();
    for (int i = 0; i < picked->Count(); ++i)
        if (ComPtr<ILinkManElement> contact = query<ILinkManElement>(picked->Get(i)))
            ELinkManList->AddElement(contact.get());
}

// Buttons and keys both end here. The kind is resolved anew at each press, so the book the window
// has at that moment decides whether a voucher can be made. New reports success with 0 and hands
// the voucher out through made; only then is it opened.
void TFrmTaskPanel::MakeVoucher(const TGUID& kind)
{
    ComPtr<ISqlAccountBookElement> book = m_window ? m_window->GetAccountBook() : nullptr;
    if (!book) return;
    ComPtr<INewable> newable = query<INewable>(book->ResolvePath(kind.toString().toUpper()));
    if (!newable) return;
    ComPtr<IInterface> made;
    if (newable->New(made) != 0 || !made) return;
    addToHistory(m_window.get(), made.get());
}

// Wraps the rows of a voucher search in a collection with a caption and opens it like any other
// list. Both voucher searches end here, while searchBaseInfo opens the list that its kind returns.
void TFrmTaskPanel::showResult(IInterfaceList* items, const QString& caption)
{
    ComPtr<TFilterCollection> list(new TFilterCollection);
    list->AddItems(items);
    list->SetCaptionText(caption);
    addToHistory(m_window.get(), static_cast<ICollection*>(list.get()));
}

// Asks a single kind, which filters itself by the text and returns its own list, so no rows are
// gathered here. When the kind gives no list, nothing is opened and the current view stays.
void TFrmTaskPanel::searchBaseInfo()
{
    static constexpr TKind kinds[] = {TKind::Wares, TKind::Customers, TKind::Providers, TKind::StoreRooms};
    ComPtr<ISqlAccountBookElement> book = m_window ? m_window->GetAccountBook() : nullptr;
    const int range = EBaseRange->currentIndex();
    // currentIndex is -1 when nothing is chosen, so the index is tested before it is used on the
    // four kinds.
    if (!book || range < 0 || range > 3) return;
    ComPtr<IFilterAble> filter = query<IFilterAble>(book->ResolvePath(KindID(kinds[range]).toString()));
    if (!filter) return;
    ComPtr<IInterface> result;
    filter->FilterByText(EIndexWord->text(), result, progressOf(m_window.get()).get());
    if (result) addToHistory(m_window.get(), result.get());
}

void TFrmTaskPanel::searchVoucher()
{
    ComPtr<ISqlAccountBookElement> book = m_window ? m_window->GetAccountBook() : nullptr;
    if (!book) return;
    ComPtr<IProgressTaskCallback> progress = progressOf(m_window.get());
    // Entry 1 of CbOP means that the number contains the text, entry 0 that it equals it.
    const int fuzzy = CbOP->currentIndex() == 1 ? 1 : 0;
    ComPtr<IInterfaceList> top = book->GetTopObjects();
    QList<ComPtr<IVSearchAble>> managers;
    // The range list's items stand for the voucher managers by position.
    int n = -1;
    for (int i = 0; top && i < top->Count(); ++i) {
        if (!query<IVoucherManager>(top->Get(i))) continue;
        // Counted before the tests that may skip the manager, because FillSearchRange made an
        // entry for it whether or not it can be searched. With top objects manager, folder,
        // manager the entries are 0 and 1, while i is 0 and 2.
        ++n;
        // With the custom range off, the voucher managers that can be searched all take part. With
        // it on only the ticked ones do, and with none ticked the search ends in an empty list.
        if (CustomRange()) {
            QListWidgetItem* item = clSearchRangeDesign->item(n);
            if (!item || item->checkState() != Qt::Checked) continue;
        }
        if (ComPtr<IVSearchAble> s = query<IVSearchAble>(top->Get(i))) managers << s;
    }
    // The number reaches the lists' statements only as a literal.
    ComPtr<IInterfaceList> found = searchKinds(
        progress.get(), QStringLiteral("搜索单据"), int(managers.size()),
        [&](int i) { return managers[i]->GetSearchCaption(); },
        [&](int i) {
            ComPtr<IInterface> list;
            managers[i]->Search(EVoucherSN->text(), fuzzy, list, progress.get());
            return list;
        });
    showResult(found.get(), EVoucherSN->text());
}

// --- feedback --------------------------------------------------------------------------------

QString TFeedBackMessage::BuildForm() const
{
    // IDs go out in capitals and encoded like the texts, while the two numbers are appended as
    // they are, since there is nothing in them to encode.
    auto g = [](const TGUID& id) { return UrlEncodeUtf8(id.toString().toUpper()); };
    QString body;
    body += QStringLiteral("IID=") + g(IID);
    body += QStringLiteral("&ComputerHashCode=") + QString::number(ComputerHashCode);
    body += QStringLiteral("&AccountBookIID=") + g(AccountBookIID);
    body += QStringLiteral("&ProgIID=") + g(ProgIID);
    body += QStringLiteral("&Client=") + UrlEncodeUtf8(Client);
    body += QStringLiteral("&UserIID=") + g(UserIID);
    body += QStringLiteral("&UserName=") + UrlEncodeUtf8(UserName);
    body += QStringLiteral("&Client=") + UrlEncodeUtf8(Client);
    body += QStringLiteral("&MsgType=") + QString::number(MsgType);
    body += QStringLiteral("&Title=") + UrlEncodeUtf8(Title);
    body += QStringLiteral("&Context=") + UrlEncodeUtf8(Context);
    body += QStringLiteral("&SignName=") + UrlEncodeUtf8(SignName);
    return body;
}

QString TFeedBackMessage::GetPostURL() { return ServiceURL(QStringLiteral("/Interaction/FeedBack.asp")); }

// An empty result means that there is no program, no option or no update server, and the callers
// test for it before they use the address. The path is put straight behind the host, so it has to
// begin with a slash.
QString TFeedBackMessage::ServiceURL(const QString& pathAndQuery)
{
    IProgram* program = Program();
    ComPtr<IProgramOption> option = program ? program->GetOption() : nullptr;
    const QString host = option ? option->GetUpdateServer().trimmed() : QString();
    if (host.isEmpty()) return {};
    return QStringLiteral("https://") + host + pathAndQuery;
}

// done is called in both outcomes: at once when there is no connection or no address, and
// otherwise from the reply's callback. ReplyArrived runs before it, so done can read the state and
// text of the reply. False means that nothing was sent.
bool TFeedBackMessage::Send(std::function<void(TFeedBackMessage*)> done)
{
    IProgram* program = Program();
    ComPtr<IWebSVRConnection> web = program ? program->GetWebConnection() : nullptr;
    const QString url = GetPostURL();
    if (!web || url.isEmpty()) {
        ReplyArrived(nullptr);
        if (done) done(this);
        return false;
    }
    // Held by the callback, so the message stays alive until its reply has been handled even if
    // the caller lets go of it.
    ComPtr<TFeedBackMessage> self(this);
    TGUID used;
    web->PostAsync(url, BuildForm(), [self, done](IXMLHTTPRequest* request, const TGUID&) {
        self->ReplyArrived(request);
        if (done) done(self.get());
    }, IID, tpNormal, used);
    return true;
}

// Sets ReplyState to 1 when the note was taken and to 2 when it was not, then tells the user in
// either case. A null request means that no answer could be had at all, so the code below reads
// the request only where it is known to be there.
void TFeedBackMessage::ReplyArrived(IXMLHTTPRequest* request)
{
    IProgram* program = Program();
    TMSNMSG note;
    note.Kind = 1;
    if (!request) {
        ReplyState = 2;
        ReplyText = QStringLiteral("无网络");
    } else {
        ReplyText = request->GetResponseText();
        // A service that answers 200 but says it failed has not taken the
        // note.
        const QString said = ReplyText.trimmed();
        // The English words count only at the start, in upper or lower case; the Chinese word
        // counts anywhere. A reply of ERROR 3 gives state 2 even with a good status, while one
        // that merely has the word error in its middle is judged by the status.
        const bool saysFailure = said.startsWith(QStringLiteral("fail"), Qt::CaseInsensitive) ||
                                 said.startsWith(QStringLiteral("error"), Qt::CaseInsensitive) ||
                                 said.contains(QStringLiteral("失败"));
        ReplyState = IsUsableReply(request) && !saysFailure ? 1 : 2;
    }
    if (ReplyState == 1) {
        note.Title = Format(QStringLiteral("%s:信息反馈成功"), {SignName});
        note.Text = Context;
    } else {
        note.Title = QStringLiteral("信息反馈失败");
        // The reply is cut to 200 characters, since a failing web server can answer with a whole
        // page.
        note.Text = request ? Format(QStringLiteral("反馈服务没有接收这条反馈(%d)。\r\n%s"), {request->GetStatus(), ReplyText.left(200)})
                            : QStringLiteral("请检查你的网络连接是否正常");
    }
    if (program) program->ShowPopUp(note);
}

namespace {

// These texts are also the state of the two feedback buttons: the click handlers compare a
// button's text with them to decide what the click does. The buttons must therefore get their
// texts from these constants alone.
const QString kSendFeedBack = QStringLiteral("发送反馈");
const QString kToFeedBackPage = QStringLiteral("返回反馈");
const QString kViewLog = QStringLiteral("查看记录");
const QString kStopQuery = QStringLiteral("中止查询");

// One earlier feedback entry: a gradient card with its number and title,
// the signature (selected) or date at the right, the content below and a
// mark once the makers processed it.
class TFeedBackDelegate : public QStyledItemDelegate {
public:
    // Keeps a pointer to the form's list and no copy, so the answer of a new query is drawn
    // without a new delegate. The list object must not move or go while the delegate paints.
    explicit TFeedBackDelegate(const QList<TFeedBackData>* entries, QObject* parent)
        : QStyledItemDelegate(parent), m_entries(entries) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {option.rect.width(), 160};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The view can still have rows of the former answer when ViewFeedBackLog has already
        // replaced the entries. Such a row must not read past the end of a shorter new list.
        if (index.row() < 0 || index.row() >= m_entries->size()) return;
        const TFeedBackData& e = m_entries->at(index.row());
        const bool selected = option.state & QStyle::State_Selected;
        const QRect r = option.rect;
        // The view paints its rows with one painter, so pen and font are put back at the end and
        // do not carry over into the next row.
        p->save();
        QLinearGradient fill(r.topLeft(), r.bottomLeft());
        fill.setColorAt(0, selected ? QColor(0xF8, 0xF8, 0xC8) : QColor(0xF8, 0xF8, 0xF8));
        fill.setColorAt(1, selected ? QColor(0xC7, 0xD4, 0xC1) : QColor(0xC7, 0xD4, 0xF1));
        p->fillRect(r, fill);
        if (e.ProcessStatus == 2) {
            p->setPen(QPen(QColor(0x2E, 0x8B, 0x57), 3));
            const QRect mark(r.right() - 50, r.bottom() - 50, 40, 40);
            p->drawEllipse(mark);
            p->drawText(mark, Qt::AlignCenter, QStringLiteral("✔"));
        }
        QFont bold = option.font;
        bold.setBold(true);
        p->setFont(bold);
        // The bold font's height sets the layout of the card: at 16 the header is 26 high, and the
        // content starts 31 below the top with 129 of the 160 left to it.
        const int a = QFontMetrics(bold).height();
        const QRect header(r.left() + 4, r.top(), r.width() - 8, a + 10);
        p->setPen(selected ? Qt::black : option.palette.color(QPalette::Text));
        // The number is filled in first and the title last, so percent signs in a title are not
        // taken for a place marker.
        p->drawText(header, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    QStringLiteral("%1.%2").arg(index.row() + 1).arg(e.Title));
        p->drawText(header, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                    selected ? e.SignName : DateToStr(e.EstablishTime));
        if (selected) p->drawLine(r.left(), header.bottom(), r.right(), header.bottom());
        p->setFont(option.font);
        p->drawText(QRect(r.left() + 4, r.top() + a + 15, r.width() - 8, r.height() - a - 15), Qt::TextWordWrap, e.Context);
        p->restore();
    }

private:
    const QList<TFeedBackData>* m_entries;
};

}  // namespace

TFrmTaskPanel_FeedBack::TFrmTaskPanel_FeedBack()
{
    // The visible parts sit in PlFeedBack, not in this widget, which only keeps it while no page
    // shows it: the bar moves PlFeedBack onto its page, and ReturnPanel brings it back.
    PlFeedBack = new QWidget(this);
    PlFeedBack->setObjectName(QStringLiteral("PlFeedBack"));
    auto* l = new QVBoxLayout(PlFeedBack);
    // The entry fields have a widget of their own so that they can be hidden in one step when the
    // list of earlier entries takes their place.
    m_form = new QWidget(PlFeedBack);
    auto* f = new QVBoxLayout(m_form);
    f->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_form, 1);
    f->addWidget(new QLabel(QStringLiteral("标题"), m_form));
    ETitle_FreedBack = new QLineEdit(m_form);
    ETitle_FreedBack->setObjectName(QStringLiteral("ETitle_FreedBack"));
    f->addWidget(ETitle_FreedBack);
    f->addWidget(new QLabel(QStringLiteral("内容"), m_form));
    EContext_FreedBack = new QPlainTextEdit(m_form);
    EContext_FreedBack->setObjectName(QStringLiteral("EContext_FreedBack"));
    f->addWidget(EContext_FreedBack, 1);
    auto* r1 = new QRadioButton(QStringLiteral("升级改进建议"), m_form);
    r1->setChecked(true);
    f->addWidget(r1);
    f->addWidget(new QRadioButton(QStringLiteral("一般留言"), m_form));
    f->addWidget(new QLabel(QStringLiteral("签名"), m_form));
    ESignName_FreedBack = new QLineEdit(m_form);
    ESignName_FreedBack->setObjectName(QStringLiteral("ESignName_FreedBack"));
    f->addWidget(ESignName_FreedBack);

    LBoxFeedBack = new QListWidget(PlFeedBack);
    LBoxFeedBack->setObjectName(QStringLiteral("LBoxFeedBack"));
    LBoxFeedBack->setItemDelegate(new TFeedBackDelegate(&Entries, LBoxFeedBack));
    // Holds because the delegate gives rows a fixed height of 160; it has to go if the height ever
    // depends on the entry.
    LBoxFeedBack->setUniformItemSizes(true);
    // With this policy Qt builds the context menu from the list's own actions, so adding the
    // action is all the menu needs.
    LBoxFeedBack->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* copy = new QAction(QStringLiteral("复制"), LBoxFeedBack);
    copy->setObjectName(QStringLiteral("AcCopy"));
    LBoxFeedBack->addAction(copy);
    connect(copy, &QAction::triggered, this, [this] { CopyEntry(); });
    connect(LBoxFeedBack, &QListWidget::itemClicked, this, [this] { OpenEntry(); });
    LBoxFeedBack->hide();
    l->addWidget(LBoxFeedBack, 1);

    auto* buttons = new QHBoxLayout;
    BtViewFeedBack = new QPushButton(kViewLog, PlFeedBack);
    BtViewFeedBack->setObjectName(QStringLiteral("BtViewFeedBack"));
    BtFeedBack = new QPushButton(kSendFeedBack, PlFeedBack);
    BtFeedBack->setObjectName(QStringLiteral("BtFeedBack"));
    buttons->addWidget(BtViewFeedBack);
    buttons->addWidget(BtFeedBack);
    l->addLayout(buttons);
    plProgress = new QWidget(PlFeedBack);
    plProgress->setObjectName(QStringLiteral("plProgress"));
    plProgress->setFixedHeight(16);
    l->addWidget(plProgress);
    connect(BtFeedBack, &QPushButton::clicked, this, [this] {
        if (BtFeedBack->text() == kToFeedBackPage) ToFeedBackPage();
        else SendFeedBack();
    });
    // While a query runs, a click only sets the flag, which the progress callback made in
    // ViewFeedBackLog reads. The button's text is put back by that method when it ends, not here.
    connect(BtViewFeedBack, &QPushButton::clicked, this, [this] {
        if (BtViewFeedBack->text() == kStopQuery) m_stop = true;
        else ViewFeedBackLog();
    });
    auto* own = new QVBoxLayout(this);
    own->setContentsMargins(0, 0, 0, 0);
    own->addWidget(PlFeedBack);
}

ComPtr<ISqlAccountBookElement> TFrmTaskPanel_FeedBack::book() const
{
    return m_window ? m_window->GetAccountBook() : nullptr;
}

// Asks the service for earlier entries and swaps the form for the list only once the answer has
// been parsed. A return before that leaves the form, the list and Entries as they were.
bool TFrmTaskPanel_FeedBack::ViewFeedBackLog()
{
    // Text and flag are set before the request starts, since from then on a click has to mean
    // stop. A flag left over from the last query would make the new one look stopped from the
    // beginning.
    BtViewFeedBack->setText(kStopQuery);
    m_stop = false;
    // Whatever the outcome, the button offers the query again.
    const auto restore = qScopeGuard([this] { BtViewFeedBack->setText(kViewLog); });
    IProgram* program = Program();
    ComPtr<IWebSVRConnection> web = program ? program->GetWebConnection() : nullptr;
    const QString url = TFeedBackMessage::ServiceURL(QStringLiteral("/varnel_QueryFeedBack.asp"));
    if (!web || url.isEmpty()) return false;
    ComPtr<ISqlAccountBookElement> b = book();
    ComPtr<IAccountElement> user = b ? b->GetCurrentUser() : nullptr;
    auto g = [](const TGUID& id) { return UrlEncodeAnsi(id.toString().toUpper()); };
    // An object that is missing or has no ID is sent as a default TGUID, so its field is present
    // in the form either way.
    auto idOf = [](IInterface* object) {
        ComPtr<IUniqueObject> unique = query<IUniqueObject>(object);
        return unique ? unique->GetID() : TGUID();
    };
    ComPtr<IComputer> computer = program->GetComputer();
    ComPtr<IAccountBookInfoElement> info = b ? b->GetAccountBookInfo() : nullptr;
    QString form = QStringLiteral("ProgIID=") + g(program->GetID());
    form += QStringLiteral("&ComputerHashCode=") + QString::number(computer ? uint32_t(computer->GetHashCode()) : 0u);
    form += QStringLiteral("&AccountBookTypeIID=") + g(idOf(b.get()));
    form += QStringLiteral("&AccountBookIID=") + g(info ? info->GetBookIID() : TGUID());
    form += QStringLiteral("&UserIID=") + g(idOf(user.get()));
    ComPtr<IProgressTaskCallback> progress = program->CreateCtrlProgressCallback(plProgress, [this] { return m_stop; });
    ComPtr<IXMLHTTPRequest> request = web->PostSyncRequest(url, form, progress.get());
    if (!request || !IsUsableReply(request.get())) return false;
    const QDomDocument reply = request->GetResponseXML();
    // Parsed into a list of its own first, so an answer that cannot be read does not spoil the
    // entries already shown.
    QList<TFeedBackData> entries;
    if (reply.isNull() || !program->ParseFeedBackXml(reply, entries)) return false;
    // Replaced before the rows are rebuilt, because the delegate, CopyEntry and OpenEntry look an
    // entry up by its row number. Rows and entries must therefore keep the same order, and the
    // list must not be sorted on its own.
    Entries = entries;
    LBoxFeedBack->clear();
    for (const TFeedBackData& e : Entries) LBoxFeedBack->addItem(e.Title);
    m_form->hide();
    LBoxFeedBack->show();
    LBoxFeedBack->raise();
    BtFeedBack->setText(kToFeedBackPage);
    return true;
}

// Only switches what is seen; the text typed in the form and the entries already read are kept.
void TFrmTaskPanel_FeedBack::ToFeedBackPage()
{
    LBoxFeedBack->hide();
    m_form->show();
    BtFeedBack->setText(kSendFeedBack);
}

// Copies the content alone, without title or signature. The row is -1 when there is no current
// entry, and then the clipboard stays as it is.
void TFrmTaskPanel_FeedBack::CopyEntry()
{
    const int row = LBoxFeedBack->currentRow();
    if (row >= 0 && row < Entries.size()) QApplication::clipboard()->setText(Entries[row].Context);
}

void TFrmTaskPanel_FeedBack::OpenEntry()
{
    const int row = LBoxFeedBack->currentRow();
    if (row < 0 || row >= Entries.size()) return;
    IProgram* program = Program();
    ComPtr<ISqlAccountBookElement> b = book();
    ComPtr<IUniqueObject> user = query<IUniqueObject>(b ? b->GetCurrentUser() : nullptr);
    // The four values go in through a single arg call, which fills the markers in one pass. The
    // encoded signature can hold percent signs followed by digits, and with one call after another
    // a later one could take these for markers.
    const QString url = TFeedBackMessage::ServiceURL(
        QStringLiteral("/Interaction/SingleViewFeedBack.asp?iid=%1&useriid=%2&SignName=%3&progiid=%4")
            .arg(Entries[row].IID.toString().toUpper(), user ? user->GetID().toString().toUpper() : TGUID().toString().toUpper(),
                 UrlEncodeUtf8(ESignName_FreedBack->text()),
                 program ? program->GetID().toString().toUpper() : TGUID().toString().toUpper()));
    if (url.isEmpty()) return;
    ComPtr<TDynHtmlPageElement> page(new TDynHtmlPageElement(url));
    addToHistory(m_window.get(), static_cast<IViewElement*>(page.get()));
}

// Runs when the bar is detached. It takes PlFeedBack back from its page, which would otherwise
// delete it along with itself, and forgets the window, so the next showing has to set the window
// again, as the bar's Prepare does.
void TFrmTaskPanel_FeedBack::ReturnPanel()
{
    if (PlFeedBack->parentWidget() != this) {
        PlFeedBack->setParent(this);
        layout()->addWidget(PlFeedBack);
    }
    m_window = nullptr;
}

// The window has to be set before this, because the signature is preset from the current user of
// its book. It ends on the entry form, so a list left open at the last showing is closed.
void TFrmTaskPanel_FeedBack::ResetForm()
{
    ETitle_FreedBack->clear();
    EContext_FreedBack->clear();
    ComPtr<ISqlAccountBookElement> book = m_window ? m_window->GetAccountBook() : nullptr;
    ComPtr<IAccountElement> user = book ? book->GetCurrentUser() : nullptr;
    ESignName_FreedBack->setText(user ? user->GetDisplayName() : QString());
    ToFeedBackPage();
}

// True means that title and content were filled in and the message was passed to Send; whether it
// arrived is told by the note from ReplyArrived. The fields are not cleared, so the same text can
// be sent again after a failure.
bool TFrmTaskPanel_FeedBack::SendFeedBack()
{
    const QString empty = QStringLiteral("[%s]不能为空。");
    if (ETitle_FreedBack->text().isEmpty()) {
        balloon(ETitle_FreedBack, QStringLiteral("必录项"), Format(empty, {QStringLiteral("标题")}));
        return false;
    }
    if (EContext_FreedBack->toPlainText().isEmpty()) {
        balloon(EContext_FreedBack, QStringLiteral("必录项"), Format(empty, {QStringLiteral("内容")}));
        return false;
    }
    ComPtr<TFeedBackMessage> message(new TFeedBackMessage);
    IProgram* program = Program();
    ComPtr<ISqlAccountBookElement> book = m_window ? m_window->GetAccountBook() : nullptr;
    ComPtr<IAccountElement> user = book ? book->GetCurrentUser() : nullptr;
    if (program) {
        if (ComPtr<IComputer> computer = program->GetComputer()) message->ComputerHashCode = uint32_t(computer->GetHashCode());
        message->Client = program->GetVersionText();
        message->ProgIID = program->GetID();
    }
    if (user) message->UserIID = query<IUniqueObject>(user)->GetID();
    if (book)
        if (ComPtr<IAccountBookInfoElement> info = book->GetAccountBookInfo()) message->AccountBookIID = info->GetBookIID();
    message->Title = ETitle_FreedBack->text();
    message->Context = EContext_FreedBack->toPlainText();
    message->SignName = ESignName_FreedBack->text();
    // Kept beyond this call, so that the reply's state and text can still be read from it
    // afterwards.
    LastMessage = message;
    message->Send();
    return true;
}

// --- the bars -------------------------------------------------------------------------------

namespace {

// One tab of the task panel; what it does per operation is the kind's.
class TTaskBar : public Implements<TInterfacedObject, ITaskBar> {
public:
    ZELVO_CLASS(TTaskBar)
    struct TKind {
        // Caption and Content have to be given; the other functions may stay empty and are tested
        // before they are called. Within this class the name TKind hides the catalogue's TKind
        // that the searches above use.
        QString Caption;
        std::function<QWidget*()> Content;
        std::function<void()> Prepare{};  // before the content moves to a new page
        std::function<void()> After{};    // after it moved
        std::function<void()> Save{}, Restore{}, Changed{}, Detach{};
    };
    TTaskBar(int index, TKind kind) : m_index(index), m_kind(std::move(kind)) {}
    void Detach() override { if (m_kind.Detach) m_kind.Detach(); }
    void SaveState() override { if (m_kind.Save) m_kind.Save(); }
    void RestoreState() override { if (m_kind.Restore) m_kind.Restore(); }
    void CurrentElementChanged() override { if (m_kind.Changed) m_kind.Changed(); }
    int GetIndex() override { return m_index; }
    QString GetCaption() override { return m_kind.Caption; }
    void ShowOn(QWidget* page) override
    {
        // Asked for first, as this may build the widget that Prepare then fills. If the page
        // already shows the content, nothing is prepared again and typed text is kept; a move to
        // another page runs Prepare and After anew.
        QWidget* content = m_kind.Content();
        if (!page || !content || content->parentWidget() == page) return;
        if (m_kind.Prepare) m_kind.Prepare();
        showAsOnlyContent(page, content);
        if (m_kind.After) m_kind.After();
    }

private:
    int m_index;
    TKind m_kind;
};

class TZelvoBarList : public TBarList {
public:
    ZELVO_CLASS(TZelvoBarList)
    ~TZelvoBarList() override
    {
        // The bars reach these widgets only through guarded pointers, which turn null here, so a
        // bar that outlives the list finds no content instead of a deleted widget.
        delete m_navigator;
        delete m_panel;
        if (m_feedback) {
            delete m_feedback->Form;
            // Without the flag such a bar would make a new form that nobody deletes, since Get
            // builds one whenever Form is null.
            m_feedback->Closed = true;
        }
    }

protected:
    void CreateBars() override
    {
        m_bars.clear();
        // One panel serves the search, voucher and message bars. It gets its window at once,
        // because PrepareVoucherKeys at the end of this method reads the user's rights through it.
        m_panel = new TFrmTaskPanel;
        m_panel->SetWindow(m_window.get());
        m_navigator = new TFrmTaskPanel_Navagator;
        m_navigator->SetWindow(m_window.get());
        // The feedback form is made when its bar first shows.
        auto feedback = std::make_shared<TLazyFeedBack>();
        m_feedback = feedback;
        // The functions below copy these guarded pointers and the shared feedback holder, and do
        // not use this, so calling them does not depend on the list still being there.
        QPointer<TFrmTaskPanel_Navagator> nav = m_navigator;
        QPointer<TFrmTaskPanel> panel = m_panel;
        IAccountBookWindow* window = m_window.get();

        TTaskBar::TKind navigator{QStringLiteral("导航"), [nav]() -> QWidget* { return nav ? nav->View() : nullptr; }};
        // Runs when the view is already on its page. The tree is loaded first, since the current
        // element can only be selected among nodes that exist.
        navigator.After = [nav] {
            if (!nav) return;
            nav->LoadTree();
            nav->SelectCurrent();
        };
        navigator.Changed = [nav] { if (nav) nav->SelectCurrent(); };
        navigator.Detach = [nav] { if (nav) nav->Release(); };

        TTaskBar::TKind search{QStringLiteral("搜索"), [panel]() -> QWidget* { return panel ? panel->SearchPanel() : nullptr; }};
        search.Prepare = [panel] { if (panel) panel->PrepareSearchPanel(); };
        search.Save = [panel] { if (panel && Option()) Option()->SetCurrentSearchPageIndex(panel->SearchPage()); };
        search.Restore = [panel] {
            if (!panel) return;
            // The saved page is read and tested, but the panel always opens
            // on its first page.
            if (Option()) (void)Option()->GetCurrentSearchPageIndex();
            if (panel->PlSearch) panel->ShowSearchPage(0);
        };

        // PlButtons is there from the panel's constructor on, so this content needs no building at
        // its first showing; Prepare fills it with groups and buttons.
        TTaskBar::TKind input{QStringLiteral("制单"), [panel]() -> QWidget* { return panel ? panel->PlButtons : nullptr; }};
        input.Prepare = [panel] { if (panel) panel->PrepareVoucherButtons(); };

        TTaskBar::TKind back{QStringLiteral("反馈"), [feedback]() -> QWidget* {
            TFrmTaskPanel_FeedBack* form = feedback->Get();
            return form ? form->PlFeedBack : nullptr;
        }};
        // Content was asked for just before and has made the form, unless the list is gone. The
        // window is set before ResetForm, which takes the signature from its user.
        back.Prepare = [feedback, window] {
            if (!feedback->Form) return;
            feedback->Form->SetWindow(window);
            feedback->Form->ResetForm();
        };
        back.Detach = [feedback] { if (feedback->Form) feedback->Form->ReturnPanel(); };

        // The short messages have a bar of their own, last, so that the
        // others keep their places.
        TTaskBar::TKind message{QStringLiteral("短信"), [panel]() -> QWidget* { return panel ? panel->SmsPanel() : nullptr; }};
        message.Prepare = [panel] { if (panel) panel->LoadSmsOption(); };

        // A bar's index equals its place in this list, from 0 for navigation to 4 for the
        // messages. Putting a bar in between shifts both for those behind it, so their numbers
        // must be changed too.
        m_bars << ComPtr<ITaskBar>(new TTaskBar(0, navigator)) << ComPtr<ITaskBar>(new TTaskBar(1, search))
               << ComPtr<ITaskBar>(new TTaskBar(2, input)) << ComPtr<ITaskBar>(new TTaskBar(3, back))
               << ComPtr<ITaskBar>(new TTaskBar(4, message));
        // The make-voucher keys work from the log-in on, before the bar
        // shows; its buttons, hidden until then, are made as it shows.
        m_panel->PrepareVoucherKeys();
    }

private:
    // The feedback form of a bar, made at its first showing; none once the
    // list that deletes it is gone.
    struct TLazyFeedBack {
        QPointer<TFrmTaskPanel_FeedBack> Form;
        bool Closed = false;
        TFrmTaskPanel_FeedBack* Get()
        {
            // Makes the form at the first need, and again if it was deleted by other means, but
            // returns null once Closed is set.
            if (!Form && !Closed) Form = new TFrmTaskPanel_FeedBack;
            return Form;
        }
    };
    QPointer<TFrmTaskPanel_Navagator> m_navigator;
    QPointer<TFrmTaskPanel> m_panel;
    std::shared_ptr<TLazyFeedBack> m_feedback;
};

}  // namespace

void RegisterZelvoBarList()
{
    // Only stores the maker; no bar list exists until it is called with a window. The list gets
    // that window before it is handed out, so that its panels can be given the same one.
    SetBarListMaker([](IAccountBookWindow* window) {
        ComPtr<TZelvoBarList> list(new TZelvoBarList);
        list->SetWindow(window);
        return ComPtr<IBarList>(static_cast<IBarList*>(list.get()));
    });
}
