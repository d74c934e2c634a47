#pragma once

// Page kind 0: the system's own HTML pages (an HTML text or an element that
// writes its HTML) in a text browser that runs no scripts and fetches
// nothing but the resource library's pictures ("res://...ui.dll/NAME").
// "zizorur:" links open the element they name (from the book, or with
// "self." from the element shown); a link to a voucher the user may not
// open is shown as its text, and a path that names nothing the user may see
// is told as not the user's to see; "edown:" links download a file of the
// makers' https download area into a private folder and open it only when
// the user agrees. Nothing else is followed.

#include <functional>
#include <memory>

#include <QTextBrowser>

#include "ui/ViewPages/FrmViewPage.h"

class QMenu;
class QPrinter;
class QUrl;

// The browser: the resource library's pictures, nothing from disk or net.
class TEmbeddedWB : public QTextBrowser {
    Q_OBJECT
public:
    explicit TEmbeddedWB(QWidget* parent);
    QVariant loadResource(int type, const QUrl& name) override;
    // Shows the page laid out once where it is shown: at the width the
    // window's pending layouts give the browser, beside the vertical bar
    // when the page is taller than the view.
    void SetPage(const QString& html);
};

class TFrmViewPage_Html : public TFrmViewPage {
    Q_OBJECT
public:
    TFrmViewPage_Html(QWidget* owner, IViewWindow* window);
    ~TFrmViewPage_Html() override;

    QWidget* MainControl() const override;
    void Clear() override;
    int ShowData(const Variant& data) override;
    QList<TGUID> Commands() const override;
    int ExecuteCommand(const TGUID& cmd) override;

    // Follows a page link as a click on it would.
    void FollowLink(const QString& link);
    // The menu the browser shows at pos (its own over selected text, else
    // the shown element's HTML commands); the caller owns it.
    QMenu* MakeContextMenu(const QPoint& pos);

    TEmbeddedWB* EmbedWB;
    QMenu* PpmVIewElement;
    // Fetches url into file: 0 on success. The program's web connection
    // unless a test puts another one here.
    std::function<int(const QString& url, const QString& file)> Download;
    // The folder of the last download.
    QString LastDownloadFolder;
    // The browser's own printer: its page setup, preview and print.
    QPrinter& Printer();

private:
    std::unique_ptr<QPrinter> m_printer;
    void printPage(QPrinter* printer);
    void download(ISqlAccountBookElement* book, const QString& link);
    // The page with each link to a voucher the user may not open as its text.
    QString withOpenLinksOnly(const QString& html);
    // The text of the shown page's link to href; href where none shows it.
    QString linkText(const QString& href) const;
};
