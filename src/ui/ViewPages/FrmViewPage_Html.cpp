#include "ui/ViewPages/FrmViewPage_Html.h"

#include <QLayout>
#include <QTextBrowser>
#include <QUrl>

#include "app/ViewResolver.h"

TFrmViewPage_Html::TFrmViewPage_Html(QWidget* owner, IViewWindow* window) : TFrmViewPage(owner, window)
{
    EmbedWB = new QTextBrowser(this);
    EmbedWB->setObjectName(QStringLiteral("EmbedWB"));
    // Links are the program's to follow: an element path, never a file or a
    // web address opened behind the user's back.
    EmbedWB->setOpenLinks(false);
    EmbedWB->setOpenExternalLinks(false);
    EmbedWB->setFrameShape(QFrame::NoFrame);
    layout()->addWidget(EmbedWB);
    connect(EmbedWB, &QTextBrowser::anchorClicked, this, &TFrmViewPage_Html::linkClicked);
}

QWidget* TFrmViewPage_Html::MainControl() const { return EmbedWB; }

void TFrmViewPage_Html::Clear() { EmbedWB->clear(); }

int TFrmViewPage_Html::ShowData(const Variant& data)
{
    if (data.type() == VarType::String) {
        EmbedWB->setHtml(data.toString());
        return 0;
    }
    if (ComPtr<IHtmlAble> html = query<IHtmlAble>(data.toInterface())) {
        QString text;
        if (html->GetHtml(ViewWindow() ? ViewWindow()->GetProgressCallback().get() : nullptr, text) == 0)
            EmbedWB->setHtml(text);
    }
    return 0;
}

QList<TGUID> TFrmViewPage_Html::Commands() const
{
    return {cmdSelectAll, cmdCopy, cmdPageSetup, cmdPrintPreview, cmdPrint};
}

int TFrmViewPage_Html::ExecuteCommand(const TGUID& cmd)
{
    if (cmd == cmdSelectAll) EmbedWB->selectAll();
    else if (cmd == cmdCopy) EmbedWB->copy();
    // Page set-up and printing come with the print preview.
    return 0;
}

void TFrmViewPage_Html::linkClicked(const QUrl& url)
{
    ComPtr<IAccountBookWindow> window = query<IAccountBookWindow>(ViewWindow());
    if (!window) return;
    ComPtr<ISqlAccountBookElement> book = window->GetAccountBook();
    // The path as written: QUrl keeps the braces of a GUID encoded.
    if (ComPtr<IInterface> target = ResolveViewLink(book.get(), QUrl::fromPercentEncoding(url.toEncoded())))
        ShowElement(target.get());
}
