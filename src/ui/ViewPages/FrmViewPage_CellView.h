#pragma once

// Page kind 1: a list in the cell view. A link cell opens its element, a
// double click or Enter opens the focused row's element (or a shortcut's
// target); the list's sum and count go to the window's sum panel.

#include "ui/ViewPages/FrmViewPage.h"

class TCellView;

class TFrmViewPage_CellView : public TFrmViewPage {
    Q_OBJECT
public:
    TFrmViewPage_CellView(QWidget* owner, IViewWindow* window);

    QWidget* MainControl() const override;
    void Clear() override;
    int ShowData(const Variant& data) override;
    QList<TGUID> Commands() const override;
    int ExecuteCommand(const TGUID& cmd) override;

    bool HasRows() const override { return true; }
    ComPtr<IInterface> GetFocusedElement() override;
    ComPtr<IInterfaceList> GetRows() override;
    ComPtr<IInterfaceList> GetSelectedElements() override;

    TCellView* LView;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A list the user no longer sees is read no further (shown again, it
    // is read anew).
    void hideEvent(QHideEvent* event) override;

private:
    void linkClicked(int column, int row);
    void openFocusedRow();
    IProgressTaskCallback* progress() const;
    void showCount();

    QString m_sumText;  // the element's sum, shown before the count
    quint64 m_countsShown = 0;  // counts shown so far: a sum that a newer count overtook is dropped
    bool m_readFailed = false;  // the list's last read failed: its rows are not all there
};
