#pragma once

// TFmMain: the program's one window. It opens an account book after the
// event loop has started (log-in, the version refusals, then the window set
// up for the book), shows the elements of its history on one view page per
// page kind, offers the commands of its menus and tool bars, draws its
// status bar and is the progress display of long operations. The rest of
// the system reaches it through its counted face (IAccountBookWindow,
// IViewWindow, IProgressTaskCallback, IDataConnSink).

#include <functional>
#include <memory>
#include <vector>

#include <QElapsedTimer>
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

class QComboBox;
class TPrintPreview;
class TThumbnailPreview;
class TViewWindow_ViewElement_IdleAdviseSink_AD;
struct IPrintAble;
struct IViewElement;

#include "interfaces/AppInterfaces.h"
#include "app/AfterPaint.h"
#include "app/History.h"
#include "core/Interfaces.h"
#include "ui/HeldInput.h"
#include "ui/ViewPages/ViewPageFactory.h"

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QMenu;
class QSplitter;
class QStackedWidget;
class QTabBar;
class QTimer;
class QToolBar;
class QToolButton;
class TFmCopyRight;
class TFmMain;
class TIdleAdviseSink;
class TStatusBarFoot;

// The window as the rest of the system holds it; answers as a window
// without a book once the window has gone.
class TFmMainIntf;

// One view page per page kind, in the order the kinds were first shown;
// entry i lives on page i of the view notebook. Page is null for a kind
// without a page.
struct TViewPage {
    int Kind = 0;
    TFrmViewPage* Page = nullptr;
};

class TFmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFmMain(QWidget* parent = nullptr);
    ~TFmMain() override;

    // The counted face of the window (IAccountBookWindow and the others).
    IInterface* Intf() const;

    // --- start-up and the account book
    // Restores the saved position and the task-tab width.
    void LoadWindowPlacement();
    // What the queued start needs: the splash to free and the program's
    // arguments (without the program path).
    void SetStartUp(TFmCopyRight* splash, const QStringList& arguments);
    // The queued start: frees the splash and opens the first account book.
    void WMStart();
    int OpenAddress(const QString& address);
    // 0 when a book is open now, 1 otherwise.
    // A book whose log-in row is still being written is open, with the
    // user's doing held until its end is known (LoginPending).
    int OpenAccountBook(ComPtr<IAccountBookInfoElement> info);
    int CloseAccountBook();
    // The book shown waits for its log-in row's end.
    bool LoginPending() const { return m_heldInput != nullptr; }
    ComPtr<ISqlAccountBookElement> GetAccountBook() const { return m_book; }

    // --- showing elements
    ComPtr<IRoute> GetHistory() const { return m_history; }
    ComPtr<IRoute> GetAuxHistory() const { return m_auxHistory; }
    // Adds an element to the main history, which shows it.
    void ShowElement(IInterface* element);
    TFrmViewPage* GetViewPage(int kind);
    bool ActivateViewPage(TFrmViewPage* page);
    TFrmViewPage* GetCurrentViewPage() const;
    const std::vector<TViewPage>& ViewPages() const { return m_pages; }
    int UpdateView();
    int RefreshCurrent();
    ComPtr<IInterface> GetFocusedElement();

    // --- commands
    // Computes every action's enabled state from its rule (the window's one
    // updater; also run on a timer while the window is idle).
    void UpdateActions();
    QAction* Action(const QString& name) const;
    // The quick search of the search box.
    void QuickSearch();
    // Hints of back and forward: the element one step away, not moving.
    QString PriorHint();
    QString NextHint();
    // The items of the back and forward drop-downs, rebuilt on opening.
    void FillHistoryMenu(QMenu* menu, bool back);
    void FillSearchMenu();

    // --- status bar and progress
    void SetStatusText(const QString& text);
    void SetSumText(const QString& text);
    QString StatusText() const { return m_statusText; }
    QString SumText() const { return m_sumText; }
    void ConnectionStateChanged(bool lost);
    // The status bar's panel widths and what panels 1 and 4 say.
    QList<int> PanelWidths() const;
    QString UserPanelText() const;
    QString DatePanelText() const;
    void StatusPanelDoubleClicked(int panel);

    HRESULT BeginTask(const QString& caption);
    HRESULT SetProgress(int position, int total, const QString& text);
    HRESULT StepText(int count, const QString& text);
    HRESULT Step(const QString& text);
    bool IsStopped() const { return m_stopped; }
    void EndTask();
    bool IsBusy() const { return m_nesting > 0; }
    // The text the progress display shows, as drawn into panel 0.
    QString ProgressText() const;
    // Bar width in thousandths of the panel (total > 0), or -1 for the
    // marquee.
    int ProgressPermille() const;
    int MarqueePosition() const { return m_marquee; }
    void PaintProgress(QPainter& painter, const QRect& rect);
    void PaintStatusPanel(QPainter& painter, int panel, const QRect& rect);
    // The logo band's pictures: 0 idle, the others turn while a task runs.
    static QList<QImage> MakeLogoImages(int size);
    int LogoIndex() const { return m_logoIndex; }

    // --- task tabs
    void SetTaskTabsCollapsed(bool collapsed);
    // The bar of the open book's bar list; null without one.
    ComPtr<ITaskBar> TaskBar(int index) const;
    // Chooses the bar's tab and puts its content on its page.
    void ShowTaskBar(int index);
    // A note that needs no answer, at the window's lower right (icon kind
    // as IProgram::ShowBalloonAt).
    void ShowBalloonNote(const QString& title, const QString& text, int iconKind);
    bool TaskTabsCollapsed() const { return m_tabsCollapsed; }
    int TaskTabsWidth() const;

    // --- printing and the preview page
    // Renders the current element (or the current page) into the preview
    // page; prints it straight to the printer; the page setup.
    void PrintPreviewCurrent();
    void PrintCurrent();
    void PageSetupCurrent();
    // Prints the previewed document through the print dialog.
    void PrintFromPreview();
    // The previewed pages into a PDF file the user names.
    void PrintPreviewToPdf();
    // Asks where a PDF goes (folder, suggested name) and gives the file, or
    // nothing when cancelled; a file dialog unless replaced (tests).
    using TPdfFileChooser = std::function<QString(QWidget* parent, const QString& folder, const QString& name)>;
    static TPdfFileChooser SetPdfFileChooser(TPdfFileChooser chooser);
    // Leaves the preview page.
    void ClosePreview();
    bool PreviewShown() const;
    // The zoom box's entry: 0..3 percentages, 4 width, 5 height, 6 page.
    void SelectZoom(int item);
    // Prints several rows of the current list through the batch dialog.
    void BatchPrint();
    // The rows a batch prints for the dialog's range (from..to counted from 1).
    static QList<ComPtr<IInterface>> BatchElements(IInterfaceList* rows, IInterfaceList* selected, int range, int from,
                                                   int to);
    // Prints the elements straight to the printer, as one job.
    void PrintElements(const QList<ComPtr<IInterface>>& elements, IProgressTaskCallback* progress);
    // Hands the current list to the spreadsheet program.
    void ExportToExcel();
    // Fills the preview's context menu from the current element.
    QMenu* MakePreviewMenu();
    // Shows the current element's print-layer settings beside the preview
    // when the layout action is checked and the element has them; hides them
    // otherwise. Apply writes them back and renders again.
    void SetupPrintLayer();
    void ApplyPrintLayer();

    // Widgets by their names.
    QStackedWidget* NbGlob;
    TPrintPreview* PrintPreview;
    // The preview page's own widgets: made the first time the page is
    // needed (none until then).
    TThumbnailPreview* ThumbView = nullptr;
    QToolBar* ToolBar3 = nullptr;
    QComboBox* ZoomComboBox = nullptr;
    QMenu* PpmContext = nullptr;
    QWidget* PlPrintDocLayer = nullptr;
    QWidget* PlDocLayer = nullptr;
    QWidget* SpLayer = nullptr;
    QPushButton* BtPrintLayerApply = nullptr;
    QToolBar* Tbarmenu;
    QToolBar* TbarMain;
    QLineEdit* ESearchWord;
    QToolButton* btSearch;
    QTabBar* ETabs;
    QStackedWidget* PlTaskPanel;
    QSplitter* Splitetleft;
    QWidget* plView;
    QStackedWidget* NbView;
    TStatusBarFoot* SBarFoot;
    QLabel* ImgLogo;
    QMenu* PmMain;
    QMenu* mAccountBookTool;
    QMenu* pmPrior;
    QMenu* pmNext;
    QMenu* ppmSearch;
    QToolButton* TbCmd;
    QMenu* ppmCmd;

protected:
    void closeEvent(QCloseEvent* event) override;
    // The queued start posted before the event loop runs.
    void customEvent(QEvent* event) override;
    // The paint of a page just shown waits for the window's next turn.
    bool event(QEvent* event) override;

private:
    struct TActionRule;
    void buildActions();
    void buildLayout();
    void buildMenus();
    QAction* addAction(const QString& name, const QString& caption, const QKeySequence& shortcut,
                       std::function<void()> handler, std::function<bool()> enabled);
    bool hasBook() const { return bool(m_book); }
    // A book is open and no task runs: the book's commands may run.
    bool bookIdle() const { return m_book && !IsBusy(); }
    ComPtr<IInterface> current() const;
    bool currentIs(const TGUID& iid) const;
    bool pageSupports(const TGUID& cmd) const;
    bool textBoxFocused() const;
    void editCommand(const TGUID& cmd, const std::function<void(QLineEdit*)>& edit);
    void routeCommand(const TGUID& cmd);
    void currentChanged();
    void openHomePage();
    void setHomePage();
    void goBack(int steps);
    void goThroughHistory(int steps);  // back when negative
    // Whether a record come back to through the history was deleted since
    // it showed (the user told so); a changed one is read again.
    bool goneSinceShown(IInterface* element);
    void goForward(int steps);
    void repaintProgress();
    void savePlacement();
    void loginAsOther();
    void editCurrent();
    void recheckCurrent();
    void fillContextCommands();
    void buildPrintPreview(QWidget* page);
    void ensurePreviewPage();
    // The current element when it prints itself.
    ComPtr<IPrintAble> printableElement() const;
    // Renders the printable object into the preview; false without one.
    bool renderPreview(IPrintAble* printable);
    // Asks for a printer first. Without one the user may print to a PDF
    // file instead (named in a file dialog, `title` its suggested name);
    // false when there is neither.
    bool printerReady(const QString& title);
    // Sends the pages to a PDF file the user names; false when cancelled.
    bool choosePdfFile(const QString& title);
    // After a print run: a PDF output goes back to the printer and the
    // status bar says where the file went.
    void finishPdf();
    bool m_pdfChosen = false;
    void setElementCaption(IViewElement* element);
    // Hands the shown print-layer frame back to its element.
    void releasePrintLayer();

    ComPtr<TFmMainIntf> m_intf;
    ComPtr<ISqlAccountBookElement> m_book;
    ComPtr<THistory> m_history;
    ComPtr<THistory> m_auxHistory;
    // The user name the log-in keeps for the next one, once the book shows.
    TAfterPaint m_afterPaint;
    // While the log-in row's end is not known: what the user does, held,
    // and a short timer that asks for the end.
    std::unique_ptr<THeldInput> m_heldInput;
    QTimer* m_loginWatch = nullptr;
    // The end of the log-in (the row's end known or waited for); `release`
    // lets the held input go on a session that opened. 0 when it did.
    int endLogin(bool release);
    void watchLogin();
    std::unique_ptr<TViewWindow_ViewElement_IdleAdviseSink_AD> m_viewTask;
    std::unique_ptr<TIdleAdviseSink> m_focusTask;
    bool m_connectionLost = false;
    TViewPageFactory m_factory;
    std::vector<TViewPage> m_pages;
    std::vector<std::pair<QAction*, std::function<bool()>>> m_rules;
    QTimer* m_updater = nullptr;

    QString m_statusText;
    // The status text a task put up when it began.
    QString m_taskStatus;
    QString m_sumText;
    QStringList m_captions;
    int m_nesting = 0;
    bool m_stopped = true;
    // A page was shown: the next paint of the window is put off a turn.
    bool m_paintNextTurn = false;
    bool m_busy = false;
    bool m_closeWhenStopped = false;
    int m_position = 0;
    int m_total = 0;
    QString m_progressText;
    int m_marquee = 0;
    QElapsedTimer m_lastRepaint;
    QElapsedTimer m_lastMarquee;
    QList<QImage> m_logoImages;
    int m_logoIndex = 0;

    int m_taskWidth = 260;
    bool m_tabsCollapsed = false;

    QPointer<TFmCopyRight> m_splash;
    QPointer<QWidget> m_layerFrame;
    ComPtr<ISynchronizationAble> m_layer;
    QStringList m_arguments;
};
