#pragma once

// The task panel's bars of an account-book window: the navigator, the
// search bar, the make-voucher bar, the feedback bar and the short-message
// bar, listed by the bar list at log-in. The search, make-voucher and
// short-message bars share one frame. A bar's panel is made when the bar is
// first shown: the log-in shows one of them, and the others may never be
// opened.

#include <QFrame>
#include <QPointer>

#include "app/BarList.h"
#include "app/WebSVRConnection.h"
#include "interfaces/AppInterfaces.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QShortcut;
class QStackedWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class QLabel;
class TElmentListEdit;
class TElementEdit;
class TFolderView;

// The navigator: the book's tree in a folder view; it follows the window.
class TFrmTaskPanel_Navagator : public QFrame {
    Q_OBJECT
public:
    TFrmTaskPanel_Navagator();
    void SetWindow(IAccountBookWindow* window);
    void Release();
    void LoadTree();
    void SelectCurrent();
    void OpenNode(QTreeWidgetItem* node);
    TFolderView* View() const { return m_view; }

private:
    ComPtr<IAccountBookWindow> m_window;
    TFolderView* m_view;
};

// The search panel, the make-voucher buttons and the short-message panel.
class TFrmTaskPanel : public QFrame {
    Q_OBJECT
public:
    // Makes the make-voucher buttons' frame only.
    TFrmTaskPanel();
    // The search panel (PlSearch), made at the first call on its first page.
    QWidget* SearchPanel();
    // The short-message panel (PlSMS), made at the first call.
    QWidget* SmsPanel();
    // The make-voucher keys go with the panel.
    ~TFrmTaskPanel() override;
    void SetWindow(IAccountBookWindow* window) { m_window = window; }
    void PrepareSearchPanel();
    // The make-voucher keys of the kinds the user may make, on the main
    // window (the log-in makes them, the bar's buttons wait for its showing).
    void PrepareVoucherKeys();
    // The keys again and the bar's buttons, grouped by right group.
    void PrepareVoucherButtons();
    void MakeVoucher(const TGUID& kind);
    // Shows the search page n (0 basic data, 1 host, 2 number) with its
    // command on the search button.
    void ShowSearchPage(int page);
    // The page shown; 0 while the panel is not made.
    int SearchPage() const;
    // The captions of the book's voucher managers, in top-object order, as
    // the unticked items of the custom search range.
    void FillSearchRange(ISqlAccountBookElement* book);
    // On: the search by number takes only the ticked managers.
    void SetCustomRange(bool on);
    bool CustomRange() const;
    // The search panel's widgets: null until it is made; the panel itself
    // goes with the window's page it was shown on.
    QListWidget* clSearchRangeDesign = nullptr;
    QPushButton* LbSearchRange = nullptr;
    QPointer<QWidget> PlSearch;
    QWidget* PlButtons;

    // The short-message panel, shown by its own bar "短信". The gateway
    // settings are read when the bar shows and kept by "保存设置". Its
    // widgets are null until it is made.
    QPointer<QWidget> PlSMS;
    TElmentListEdit* ELinkManList = nullptr;
    QPlainTextEdit* EGSMTxt = nullptr;
    QLabel* LNum = nullptr;
    QLabel* LSpite = nullptr;
    QWidget* PlSMSOption = nullptr;
    QLineEdit* EServer = nullptr;
    QLineEdit* ECorpID = nullptr;
    QLineEdit* EUserName = nullptr;
    QLineEdit* EPassWrd = nullptr;
    // The checks before a message goes out (false with a balloon at the
    // offending control), then the post to the gateway; its reply shows as
    // a balloon note at the lower right of the main window.
    bool SendGSMM();
    // The gateway's form, each value encoded in the ANSI code page.
    static QString BuildSmsForm(const QString& corpID, const QString& userName, const QString& password,
                                const QString& numbers, const QString& text);
    struct TSmsReply {
        QString Title;
        QString Text;
        int Icon;
    };
    // What the user is told of a reply (null: no request could be made or
    // it did not complete) from the gateway host.
    static TSmsReply SmsReply(IXMLHTTPRequest* request, const QString& host);
    static void ShowSmsReply(IXMLHTTPRequest* request, const QString& host);
    // The gateway host of the setting: "host[:port]", also when typed as
    // an https address; empty for anything else.
    static QString SmsGatewayHost(const QString& setting);
    // How long the clerk may wait on the gateway: connecting (a host that
    // does not answer), and the whole post. Then the network text shows.
    static inline uint32_t SmsConnectLimitMs = 5000;
    static inline uint32_t SmsLimitMs = 20000;
    // "保存设置": the gateway settings of the logged-in user, the password
    // sealed; loaded again when the panel is shown.
    bool SaveSmsOption();
    void LoadSmsOption();
    // "联系人+" (replace false) adds the contacts the user picks from the
    // book's contact persons; ">>" (true) lists only them.
    void PickLinkMen(bool replace);

    // The search by host page: a host model and a serial number.
    TElementEdit* EModelElement = nullptr;
    QLineEdit* EHost_serial_number = nullptr;
    QPlainTextEdit* EHostMorinfo = nullptr;
    void SearchVoucherByHost();
    void MoreHostInfo();
    // "<<": model and serial number of the host the window's focused
    // element is.
    void TakeFocusedHost();
    void SetSmsOptionOpen(bool open);

private:
    void searchBaseInfo();
    void searchVoucher();
    void showResult(IInterfaceList* items, const QString& caption);
    ComPtr<IInterface> pickModel(const QString& text);
    // The host of the two edits; null with the balloon of what is missing
    // or (showBalloons) that no such host is stored.
    ComPtr<IInterface> findHost(bool showBalloons);
    QString smsUserKey() const;

    ComPtr<IAccountBookWindow> m_window;
    QComboBox* ComboBox1 = nullptr;
    QStackedWidget* Notebook2 = nullptr;
    QLineEdit* EIndexWord = nullptr;
    QComboBox* EBaseRange = nullptr;
    QLineEdit* EVoucherSN = nullptr;
    QComboBox* CbOP = nullptr;
    QPushButton* btBeginSearch = nullptr;
    QVBoxLayout* m_buttons;
    // The make-voucher keys, on the main window.
    QList<QPointer<QShortcut>> m_shortcuts;
    struct TMakeableKind;
    QList<TMakeableKind> makeableKinds() const;
    void makeVoucherKeys(const QList<TMakeableKind>& kinds);
};

// One feedback note on its way to the makers' service.
class TFeedBackMessage : public Implements<TInterfacedObject, IUniqueObject> {
public:
    ZELVO_CLASS(TFeedBackMessage)
    TGUID GetID() override { return IID; }
    TGUID IID = TGUID::create();
    uint32_t ComputerHashCode = 0;
    TGUID ProgIID;
    TGUID AccountBookIID;
    TGUID UserIID;
    QString UserName;
    QString Client;
    QString SignName;
    int MsgType = 0;
    QString Title;
    QString Context;
    // 0 before the reply, 1 accepted, 2 failed.
    int ReplyState = 0;
    QString ReplyText;

    QString BuildForm() const;
    // https on the makers' host of the settings; empty without one.
    static QString GetPostURL();
    // The same for any path (and query) of the feedback service.
    static QString ServiceURL(const QString& pathAndQuery);
    // Posts once; the completion keeps the message alive. False when there
    // is no host or web client (the state is then failed at once).
    bool Send(std::function<void(TFeedBackMessage*)> done = nullptr);
    void ReplyArrived(IXMLHTTPRequest* request);
};

// The feedback form.
class TFrmTaskPanel_FeedBack : public QFrame {
    Q_OBJECT
public:
    TFrmTaskPanel_FeedBack();
    void SetWindow(IAccountBookWindow* window) { m_window = window; }
    void ReturnPanel();
    void ResetForm();
    // False when a field is missing (a balloon tells which).
    bool SendFeedBack();
    // Reads the user's earlier feedback back from the service and lists it;
    // false (the list as it was) when the query failed or was stopped.
    bool ViewFeedBackLog();
    // Back from the list to the form.
    void ToFeedBackPage();
    // The selected entry's content to the clipboard.
    void CopyEntry();
    // Shows the service's page of the selected entry in the main window.
    void OpenEntry();
    QWidget* PlFeedBack;
    QListWidget* LBoxFeedBack;
    QPushButton* BtViewFeedBack;
    QPushButton* BtFeedBack;
    // The last message sent, for its outcome.
    ComPtr<TFeedBackMessage> LastMessage;
    // The entries of the last successful query.
    QList<TFeedBackData> Entries;

private:
    ComPtr<ISqlAccountBookElement> book() const;
    ComPtr<IAccountBookWindow> m_window;
    QWidget* m_form;
    QWidget* plProgress;
    QLineEdit* ETitle_FreedBack;
    QPlainTextEdit* EContext_FreedBack;
    QLineEdit* ESignName_FreedBack;
    bool m_stop = false;
};

// Registers the product's bar list as the maker of every window's bars.
void RegisterZelvoBarList();
