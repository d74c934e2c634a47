#pragma once

// TFmSelect: the one dialog in which the user picks an element (a customer,
// a ware, a store room...) or several. It shows a folder or collection as a
// list, opens sub-lists, moves back and forward among the lists shown,
// searches and filters by text, and refuses disabled basic data. It is
// reached through the program object (IProgram.SelectElement and
// SelectElements); while it loads lists it shows their progress in its own
// status bar.

#include <functional>

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include "interfaces/AppInterfaces.h"
#include "app/History.h"

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolButton;
class QWidget;
class TBackgroundTextEdit;
class TCellView;
class TFmSelectIntf;

// A basic-data record, and one the user has disabled (never chosen).
bool IsBasicData(IInterface* element);
bool IsDisabledBasicData(IInterface* element);

// A list offered for picking could not be read: its read's code failed, or
// its loader says its last read failed (state 2), and the user did not stop
// it. A list that is merely empty was read.
bool ListReadFailed(ISynchronizationAble* loader, int code, bool stoppedByUser);
// Tells the user that the list (named by its caption) could not be read and
// why (the reader's words; without them the bare fact): nothing is picked
// from it.
void TellListUnread(IInterface* list, const QString& why);
class TSelectStatusPanel;

class TFmSelect : public QDialog {
    Q_OBJECT

public:
    explicit TFmSelect(QWidget* parent = nullptr);
    ~TFmSelect() override;

    // --- the caller's sequence --------------------------------------------------
    void SetProgram(IProgram* program);
    // Loads the sub-folder lists of the folder tree with the progress and
    // asks for the folders' images; the folder becomes the dialog's source
    // for "过滤".
    void LoadFolderTree(IInterface* folder, IProgressTaskCallback* progress);
    // Shows the candidates of a search first, as a filter result.
    void ShowFilterResult(IInterfaceList* list);
    // Null when no row is selected; else the selected rows' elements.
    ComPtr<IInterfaceList> GetSelectedElements();
    // The element of the list's current row.
    ComPtr<IInterface> GetSelectedElement();

    // --- the dialog as a window and a progress display -------------------------
    IViewWindow* ViewWindow() const;
    IProgressTaskCallback* Progress() const;
    // Shows the current element of the current history.
    void UpdateView();
    void RefreshCurrent();
    void SetStatusText(const QString& text);

    // --- state, for the callers and tests ---------------------------------------
    ComPtr<IRoute> CurrentHistory() const;
    THistory* SelectionHistory() const { return m_selectionHistory.get(); }
    THistory* ViewHistory() const { return m_viewHistory.get(); }
    THistory* FilterHistory() const { return m_filterHistory.get(); }
    THistory* AuxHistory() const { return m_auxHistory.get(); }
    bool Viewing() const { return m_viewing; }
    bool FilterShown() const { return m_filterShown; }
    ComPtr<IInterface> Source() const { return m_source; }
    bool Stopped() const { return m_stopped; }
    TCellView* LView() const { return m_view; }
    TBackgroundTextEdit* ESearch() const { return m_search; }
    QAction* Action(const QString& name) const;
    // The text status panel 0 shows now (the progress text while busy).
    QString StatusPanelText() const;

    // A click on a link cell of the list (the list shown is the cell's rich
    // value when that is a list).
    void OpenLinkCell(int column, int row);
    // The rows menu of "操作" for the current element, as the button shows it.
    void FillCommandMenu();
    // The search box's text changed (the first matching row becomes current)
    // and a key was released in it (filters).
    void SearchTextChanged(const QString& text);
    void SearchKeyReleased();

    // The actions' enabled states follow the dialog's state.
    void UpdateActions();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TFmSelectIntf;
    friend class TSelectStatusPanel;
    QAction* makeAction(const QString& name, const QString& caption);
    void buildForm();
    void doSelect();
    void doPrior();
    void doNext();
    void doToSelectModel();
    void doFilterCurrent();
    void doFilter();
    // Filters the given list by the search text and shows what it found.
    void filterBySearchText(IInterface* source);
    void doViewImg();
    void showContextMenu(const QPoint& pos);
    // Shows the current element of the current history, reading its list
    // first when it needs it (load) and telling when that read fails.
    void showCurrent(bool load);
    // Runs a read of a list (read: its code); when it fails, the user is
    // told why, the status panel says so and false is answered.
    bool readList(IInterface* list, ISynchronizationAble* loader, const std::function<int()>& read);
    void startDrag();
    // Focus to the list; without a current row the first becomes current.
    void focusList();
    void repaintStatus();
    QString progressPrefix() const;

    // Progress state (IProgressTaskCallback of the dialog).
    HRESULT beginTask(const QString& caption);
    HRESULT setProgress(int pos, int max, const QString& text);
    HRESULT stepText(int pos, const QString& text);
    HRESULT step(const QString& text);
    void endTask();

    ComPtr<TFmSelectIntf> m_intf;
    ComPtr<IProgram> m_program;
    ComPtr<THistory> m_selectionHistory;
    ComPtr<THistory> m_viewHistory;
    ComPtr<THistory> m_filterHistory;
    ComPtr<THistory> m_auxHistory;
    ComPtr<IInterface> m_source;
    bool m_viewing = false;
    bool m_filterShown = false;

    bool m_stopped = true;
    // How often the user asked to stop: a read the user stopped is no failure.
    int m_stopRequests = 0;
    bool m_busy = false;
    QStringList m_captions;
    int m_depth = 0;
    int m_pos = 0;
    int m_max = 0;
    QString m_progressText;
    int m_phase = 0;
    uint32_t m_lastTick = 0;
    QString m_statusText;

    QWidget* m_coolBar = nullptr;
    QToolBar* m_toolBar = nullptr;
    QToolButton* m_tbSelect = nullptr;
    QToolButton* m_tbOp = nullptr;
    QWidget* m_blank = nullptr;
    TBackgroundTextEdit* m_search = nullptr;
    TCellView* m_view = nullptr;
    QStatusBar* m_statusBar = nullptr;
    TSelectStatusPanel* m_panel = nullptr;
    QMenu* m_pmPrior = nullptr;
    QMenu* m_pmNext = nullptr;
    QMenu* m_ppmCmd = nullptr;
    QList<QAction*> m_actions;
};

// Runs the dialog modally and answers its result (QDialog::Accepted or
// Rejected). Tests install a runner that drives the dialog and answers
// without an event loop of its own. Returns the previous runner.
using TSelectDialogRunner = std::function<int(TFmSelect& dialog)>;
TSelectDialogRunner SetSelectDialogRunner(TSelectDialogRunner runner);
int RunSelectDialog(TFmSelect& dialog);
