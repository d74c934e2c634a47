#pragma once

// Page kind 2: a list in the grid view. A link cell opens its element, a
// double click or Enter opens the current row's element; the count goes to
// the window's sum panel as on the list page.

#include "ui/ViewPages/FrmViewPage.h"

class TAdvGridView;

class TFrmViewPage_GridView : public TFrmViewPage {
    Q_OBJECT
public:
    TFrmViewPage_GridView(QWidget* owner, IViewWindow* window);

    QWidget* MainControl() const override;
    void Clear() override;
    int ShowData(const Variant& data) override;
    QList<TGUID> Commands() const override;
    int ExecuteCommand(const TGUID& cmd) override;

    bool HasRows() const override { return true; }
    ComPtr<IInterface> GetFocusedElement() override;
    ComPtr<IInterfaceList> GetRows() override;
    ComPtr<IInterfaceList> GetSelectedElements() override;

    TAdvGridView* GView;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void linkClicked(int column, int row);
    void openCurrentRow();
};
