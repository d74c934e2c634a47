#pragma once

// Page kind 3: an outside web page. Outside pages are not drawn inside the
// program: the page names the address and the desktop's browser opens it
// (http and https only), so an outside page can neither run in the
// program's process nor follow the program's own link schemes.

#include "ui/ViewPages/FrmViewPage.h"

class QLabel;

class TFrmViewPage_WebPage : public TFrmViewPage {
    Q_OBJECT
public:
    TFrmViewPage_WebPage(QWidget* owner, IViewWindow* window);

    QWidget* MainControl() const override;
    void Clear() override;
    int ShowData(const Variant& data) override;
    QList<TGUID> Commands() const override;
    int ExecuteCommand(const TGUID& cmd) override;

    QLabel* EmbedWB;
    QString Address() const { return m_address; }

private:
    void openAddress();
    QString m_address;
};
