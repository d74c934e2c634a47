#pragma once

// The task panel's bars of an account-book window: the navigator, the
// search bar, the make-voucher bar and the feedback bar, made by the bar
// list at log-in. The search and make-voucher bars share one frame.

#include <QFrame>
#include <QPointer>

#include "app/BarList.h"
#include "app/WebSVRConnection.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class QLabel;
class TElmentListEdit;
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

// The search panel and the make-voucher buttons.
class TFrmTaskPanel : public QFrame {
    Q_OBJECT
public:
    TFrmTaskPanel();
    void SetWindow(IAccountBookWindow* window) { m_window = window; }
    void PrepareSearchPanel();
    void PrepareVoucherButtons();
    void MakeVoucher(const TGUID& kind);
    // Shows the search page n (0 basic data, 1 host, 2 number) with its
    // command on the search button.
    void ShowSearchPage(int page);
    int SearchPage() const;
    QWidget* PlSearch;
    QWidget* PlButtons;

    // The short-message panel: no bar shows it. The gateway settings live
    // only in its edits while the frame exists.
    QWidget* PlSMS;
    TElmentListEdit* ELinkManList;
    QPlainTextEdit* EGSMTxt;
    QLabel* LNum;
    QLabel* LSpite;
    QWidget* PlSMSOption;
    QLineEdit* ECorpID;
    QLineEdit* EUserName;
    QLineEdit* EPassWrd;
    // The checks before a message goes out; false with a balloon at the
    // offending control.
    bool SendGSMM();
    void SetSmsOptionOpen(bool open);

private:
    void searchBaseInfo();
    void searchVoucher();
    void showResult(IInterfaceList* items, const QString& caption);

    ComPtr<IAccountBookWindow> m_window;
    QComboBox* ComboBox1;
    QStackedWidget* Notebook2;
    QLineEdit* EIndexWord;
    QComboBox* EBaseRange;
    QLineEdit* EVoucherSN;
    QComboBox* CbOP;
    QPushButton* btBeginSearch;
    QVBoxLayout* m_buttons;
    bool m_rangeFilled = false;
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
    QWidget* PlFeedBack;
    // The last message sent, for its outcome.
    ComPtr<TFeedBackMessage> LastMessage;

private:
    ComPtr<IAccountBookWindow> m_window;
    QLineEdit* ETitle_FreedBack;
    QPlainTextEdit* EContext_FreedBack;
    QLineEdit* ESignName_FreedBack;
};

// Registers the product's bar list as the maker of every window's bars.
void RegisterZelvoBarList();
