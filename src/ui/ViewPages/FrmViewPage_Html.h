#pragma once

// Page kind 0: the system's own HTML pages (an HTML text or an element that
// writes its HTML) in a text browser. A "zizorur:" link opens the element
// it names in the window; nothing else is followed.

#include "ui/ViewPages/FrmViewPage.h"

class QTextBrowser;
class QUrl;

class TFrmViewPage_Html : public TFrmViewPage {
    Q_OBJECT
public:
    TFrmViewPage_Html(QWidget* owner, IViewWindow* window);

    QWidget* MainControl() const override;
    void Clear() override;
    int ShowData(const Variant& data) override;
    QList<TGUID> Commands() const override;
    int ExecuteCommand(const TGUID& cmd) override;

    QTextBrowser* EmbedWB;

private:
    void linkClicked(const QUrl& url);
};
