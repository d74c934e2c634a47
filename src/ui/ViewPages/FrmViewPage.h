#pragma once

// The frame every view page derives from: it keeps the window it was made
// for and hands itself out as a counted IViewPage / ICmdTarget (and, for the
// list page, IViewPage2). The counted face outlives the frame harmlessly: it
// answers as an empty page once the frame has gone.

#include <QFrame>
#include <QList>
#include <QPointer>

#include "interfaces/AppInterfaces.h"
#include "interfaces/ListInterfaces.h"
#include "ui/ViewPages/ViewPageInterfaces.h"

class TFrmViewPage;

class TViewPageIntf : public Implements<TInterfacedObject, IViewPage, ICmdTarget, IViewPage2, IPrintAble> {
public:
    explicit TViewPageIntf(TFrmViewPage* frame) : m_frame(frame) {}
    ZELVO_CLASS(TViewPageIntf)

    HRESULT QueryInterface(const TGUID& iid, void** out) override;

    bool HasFocus() override;
    void Clear() override;
    void ShowOn(QWidget* parent) override;
    int ShowData(const Variant& data) override;

    bool SupportsCommand(const TGUID& cmd) override;
    bool GetCommandState(const TGUID&) override { return false; }
    int ExecuteCommand(const TGUID& cmd) override;

    ComPtr<IInterface> GetFocusedElement() override;
    ComPtr<IInterfaceList> GetRows() override;
    ComPtr<IInterfaceList> GetSelectedElements() override;

    // Only pages that print (the charts) answer IPrintAble.
    QString GetPrintTitle() override { return QString(); }
    bool CanPrint() override;
    int PrintTo(IPrinter* dest) override;

    TFrmViewPage* Frame() const { return m_frame.data(); }

private:
    QPointer<TFrmViewPage> m_frame;
};

class TFrmViewPage : public QFrame {
    Q_OBJECT
public:
    TFrmViewPage(QWidget* owner, IViewWindow* window);
    ~TFrmViewPage() override;

    IViewPage* ViewPage() const { return m_intf.get(); }
    IViewWindow* ViewWindow() const { return m_window.get(); }

    // The control that shows the data.
    virtual QWidget* MainControl() const = 0;
    virtual void Clear() = 0;
    virtual int ShowData(const Variant& data) = 0;
    // The page commands this kind of page runs.
    virtual QList<TGUID> Commands() const = 0;
    virtual int ExecuteCommand(const TGUID& cmd) = 0;
    // The list page answers IViewPage2.
    virtual bool HasRows() const { return false; }
    virtual ComPtr<IInterface> GetFocusedElement() { return nullptr; }
    virtual ComPtr<IInterfaceList> GetRows() { return nullptr; }
    virtual ComPtr<IInterfaceList> GetSelectedElements() { return nullptr; }
    // A page that prints answers IPrintAble and draws itself onto dest.
    virtual bool CanPrint() const { return false; }
    virtual int PrintTo(IPrinter*) { return 0; }

    // Adds an element to the window's main history when it can be shown.
    void ShowElement(IInterface* element);
    // Shows the element a link cell of the set holds; other cells do nothing.
    void ShowLinkedElement(ICellSet* set, int column, int row);

private:
    ComPtr<TViewPageIntf> m_intf;
    ComPtr<IViewWindow> m_window;
};
