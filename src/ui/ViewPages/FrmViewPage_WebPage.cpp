/*
 * ShowData keeps the trimmed address in m_address, and the label shows only a short notice with
 * that address escaped for its rich text. Opening goes through openAddress, whether ShowData, the
 * notice's link or the synchronize command asks for it. That method tests the stored address
 * again, so a refused or cleared one opens nothing.
 */
#include "ui/ViewPages/FrmViewPage_WebPage.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLayout>
#include <QUrl>

#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "ui/ViewPages/PageLinks.h"

namespace {

// The host test refuses a text that has the right scheme but names no server. A bare host name
// without a scheme parses as a relative path and is refused too.
bool isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

}  // namespace

TFrmViewPage_WebPage::TFrmViewPage_WebPage(QWidget* owner, IViewWindow* window) : TFrmViewPage(owner, window)
{
    EmbedWB = new QLabel(this);
    EmbedWB->setObjectName(QStringLiteral("EmbedWB"));
    EmbedWB->setAlignment(Qt::AlignCenter);
    EmbedWB->setWordWrap(true);
    EmbedWB->setTextFormat(Qt::RichText);
    EmbedWB->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    EmbedWB->setFocusPolicy(Qt::StrongFocus);
    layout()->addWidget(EmbedWB);
    // Only the page's own "open again" link is followed, to the shown address.
    connect(EmbedWB, &QLabel::linkActivated, this, [this](const QString&) { openAddress(); });
}

QWidget* TFrmViewPage_WebPage::MainControl() const { return EmbedWB; }

void TFrmViewPage_WebPage::Clear()
{
    // This text has no host, so the synchronize command opens nothing after a Clear; the copy
    // command still copies it.
    m_address = QStringLiteral("about:Blank");
    EmbedWB->clear();
}

int TFrmViewPage_WebPage::ShowData(const Variant& data)
{
    // Other data changes nothing here, so an earlier notice stays unless Clear ran first.
    if (data.type() != VarType::String) return 0;
    m_address = data.toString().trimmed();
    const QUrl url(m_address);
    if (!isWebAddress(url)) {
        EmbedWB->setText(Format(QStringLiteral("<p>不能打开此地址: %s</p>"), {HtmlEscape(m_address)}));
        return 0;
    }
    EmbedWB->setText(Format(QStringLiteral("<p>此网页已在系统浏览器中打开:</p><p>%s</p><p><a href=\"#open\">再次打开</a></p>"),
                            {HtmlEscape(m_address)}));
    openAddress();
    return 0;
}

void TFrmViewPage_WebPage::openAddress()
{
    const QUrl url(m_address);
    if (isWebAddress(url)) OpenOnDesktopOrTell(url, m_address);
}

QList<TGUID> TFrmViewPage_WebPage::Commands() const
{
    return {cmdSelectAll, cmdCopy, cmdPageSetup, cmdPrintPreview, cmdPrint, cmdSynchronize};
}

int TFrmViewPage_WebPage::ExecuteCommand(const TGUID& cmd)
{
    if (cmd == cmdCopy) QApplication::clipboard()->setText(m_address);
    else if (cmd == cmdSynchronize) openAddress();
    return 0;
}
