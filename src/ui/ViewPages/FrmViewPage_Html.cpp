#include "ui/ViewPages/FrmViewPage_Html.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QScrollBar>
#include <QImage>
#include <QLayout>
#include <QMenu>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include "app/ViewResolver.h"
#include "app/WebSVRConnection.h"
#include "controls/CellView/MenuItems.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "interfaces/KindCatalogue.h"
#include "interfaces/Program.h"
#include "platform/AppTitle.h"
#include "platform/MsgBox.h"
#include "platform/UiSetup.h"
#include "resources/ResourceLibrary.h"
#include "ui/ViewPages/PageLinks.h"

TEmbeddedWB::TEmbeddedWB(QWidget* parent) : QTextBrowser(parent)
{
    // Links are the program's to follow.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    // Light rules and some room in the cells rather than heavy black
    // borders with the text drawn tight against them (the tables' own
    // border attributes are for the spreadsheet programs they are also
    // copied into); captions on a shaded row; the voucher's state stands out.
    document()->setDefaultStyleSheet(QStringLiteral(
        "table { border-width: 1px; border-style: solid; border-color: #c4c4c4; border-collapse: collapse; } "
        "td, th { border-width: 1px; border-style: solid; border-color: #d4d4d4; padding: 3px 8px; } "
        "table.voucher, table.voucher td { border-style: none; } "
        "tr.th td { background-color: #f2f2f2; font-weight: bold; } "
        "p.state { color: #1d4f91; font-weight: bold; }"));
}

void TEmbeddedWB::SetPage(const QString& html)
{
    // A page laid out is laid out again whenever the browser's width
    // changes, and a table of a few dozen rows costs as much to lay out as
    // the rest of a window's first showing. The layouts that place a page
    // just made or just brought forward (and the panels around it that a
    // log-in has just shown) are pending until the next turn of events:
    // they are settled first, so that the page is laid out at the width it
    // is painted at.
    if (isVisible()) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // A page taller than the view is laid out, then gets the vertical bar,
    // then is laid out again beside it. Laid out with the bar already there
    // it is laid out once; one that fits the view is laid out again when
    // the bar goes, which costs at most a screen of text.
    const Qt::ScrollBarPolicy policy = verticalScrollBarPolicy();
    const bool besideBar = isVisible() && policy == Qt::ScrollBarAsNeeded && !verticalScrollBar()->isVisible();
    if (besideBar) {
        // The page shown so far is not laid out beside the bar in vain.
        clear();
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    setHtml(html);
    if (besideBar) setVerticalScrollBarPolicy(policy);
}

QVariant TEmbeddedWB::loadResource(int type, const QUrl& name)
{
    if (type != QTextDocument::ImageResource) return QVariant();
    const QString path = reslib::ResolveResUrl(name.toString());
    if (path.isEmpty()) return QVariant();
    QImage image(path);
    return image.isNull() ? QVariant() : QVariant(image);
}

TFrmViewPage_Html::TFrmViewPage_Html(QWidget* owner, IViewWindow* window) : TFrmViewPage(owner, window)
{
    EmbedWB = new TEmbeddedWB(this);
    EmbedWB->setObjectName(QStringLiteral("EmbedWB"));
    EmbedWB->setContextMenuPolicy(Qt::CustomContextMenu);
    layout()->addWidget(EmbedWB);
    PpmVIewElement = new QMenu(this);
    PpmVIewElement->setObjectName(QStringLiteral("PpmVIewElement"));
    connect(EmbedWB, &QTextBrowser::anchorClicked, this,
            // The link as written: QUrl keeps the braces of a GUID encoded.
            [this](const QUrl& url) { FollowLink(QUrl::fromPercentEncoding(url.toEncoded())); });
    connect(EmbedWB, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu* menu = MakeContextMenu(pos);
        if (menu != PpmVIewElement) menu->setAttribute(Qt::WA_DeleteOnClose);
        if (!menu->isEmpty()) menu->popup(EmbedWB->viewport()->mapToGlobal(pos));
    });
    Download = [this](const QString& url, const QString& file) {
        IProgram* program = Program();
        ComPtr<IWebSVRConnection> web = program ? program->GetWebConnection() : nullptr;
        if (!web) return -1;
        ComPtr<IProgressTaskCallback> progress = program->CreateProgressCallback();
        return web->DownloadSync(url, file, progress.get());
    };
}

QWidget* TFrmViewPage_Html::MainControl() const { return EmbedWB; }

void TFrmViewPage_Html::Clear() { EmbedWB->setHtml(QStringLiteral("<html></html>")); }

int TFrmViewPage_Html::ShowData(const Variant& data)
{
    if (data.type() == VarType::String) {
        EmbedWB->SetPage(withOpenLinksOnly(HtmlWithoutScripts(data.toString())));
        return 0;
    }
    if (data.type() != VarType::Unknown) return 0;
    if (ComPtr<IHtmlAble> html = query<IHtmlAble>(data.toInterface())) {
        QString text;
        if (html->GetHtml(ViewWindow() ? ViewWindow()->GetProgressCallback().get() : nullptr, text) == 0)
            EmbedWB->SetPage(withOpenLinksOnly(HtmlWithoutScripts(text)));
    }
    return 0;
}

QList<TGUID> TFrmViewPage_Html::Commands() const
{
    return {cmdSelectAll, cmdCopy, cmdPageSetup, cmdPrintPreview, cmdPrint};
}

int TFrmViewPage_Html::ExecuteCommand(const TGUID& cmd)
{
    if (cmd == cmdSelectAll) {
        EmbedWB->selectAll();
    } else if (cmd == cmdCopy) {
        EmbedWB->copy();
    } else if (cmd == cmdPageSetup) {
        QPageSetupDialog dialog(&Printer(), this);
        dialog.setObjectName(QStringLiteral("BrowserPageSetup"));
        dialog.exec();
    } else if (cmd == cmdPrintPreview) {
        QPrintPreviewDialog dialog(&Printer(), this);
        dialog.setObjectName(QStringLiteral("BrowserPreview"));
        connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) { printPage(printer); });
        dialog.exec();
    } else if (cmd == cmdPrint) {
        QPrintDialog dialog(&Printer(), this);
        dialog.setObjectName(QStringLiteral("BrowserPrintDialog"));
        if (dialog.exec() == QDialog::Accepted) printPage(&Printer());
    }
    return 0;
}

TFrmViewPage_Html::~TFrmViewPage_Html() = default;

void TFrmViewPage_Html::printPage(QPrinter* printer)
{
    // A copy in the print font, the families the page names itself included
    // (the screen's font would leave the PDF's text wrong); its parent loads
    // the page's pictures.
    QTextDocument* shown = EmbedWB->document();
    const std::unique_ptr<QTextDocument> copy(shown->clone(shown));
    const QFont font = plat::PrintFont(copy->defaultFont());
    copy->setDefaultFont(font);
    QTextCharFormat format;
    if (!plat::PrintFamilies().isEmpty()) format.setFontFamilies(font.families());
    format.setFontStyleStrategy(font.styleStrategy());
    QTextCursor all(copy.get());
    all.select(QTextCursor::Document);
    all.mergeCharFormat(format);
    copy->print(printer);
}

QPrinter& TFrmViewPage_Html::Printer()
{
    if (!m_printer) m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

QString TFrmViewPage_Html::withOpenLinksOnly(const QString& html)
{
    ComPtr<IAccountBookWindow> window = query<IAccountBookWindow>(ViewWindow());
    ComPtr<ISqlAccountBookElement> book = window ? window->GetAccountBook() : nullptr;
    if (!book) return html;
    // A page names vouchers of every store room and kind (a receipt the
    // sale it settles): a voucher the user may not open is no link.
    static const QRegularExpression anchor(
        QStringLiteral("<a\\s+href\\s*=\\s*([\"'])zizorur:((\\{[0-9a-f-]{36}\\})\\.items\\[\\{[0-9a-f-]{36}\\}\\])\\1[^>]*>"
                       "(.*?)</a\\s*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QString out;
    qsizetype at = 0;
    for (QRegularExpressionMatchIterator it = anchor.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const TKindRow* kind = FindKindRow(TGUID::fromString(m.captured(3)).value_or(TGUID()));
        if (!kind || kind->Family != TKindFamily::Voucher || ResolveViewPath(book.get(), m.captured(2))) continue;
        out += html.mid(at, m.capturedStart(0) - at) + m.captured(4);
        at = m.capturedEnd(0);
    }
    return at == 0 ? html : out + html.mid(at);
}

QString TFrmViewPage_Html::linkText(const QString& href) const
{
    for (QTextBlock b = EmbedWB->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (!it.fragment().charFormat().isAnchor() ||
                QUrl::fromPercentEncoding(QUrl(it.fragment().charFormat().anchorHref()).toEncoded()) != href)
                continue;
            // A folder row's picture sits inside its link, before the text.
            const QString text = it.fragment().text().remove(QChar::ObjectReplacementCharacter).trimmed();
            if (!text.isEmpty()) return text;
        }
    return href;
}

void TFrmViewPage_Html::FollowLink(const QString& link)
{
    ComPtr<IAccountBookWindow> window = query<IAccountBookWindow>(ViewWindow());
    ComPtr<ISqlAccountBookElement> book = window ? window->GetAccountBook() : nullptr;
    if (!book) return;
    static const QString scheme = QStringLiteral("zizorur:");
    static const QString self = QStringLiteral("self.");
    if (link.startsWith(scheme)) {
        const QString rest = link.mid(scheme.size()).trimmed();
        ComPtr<IInterface> target;
        if (rest.startsWith(self)) {
            ComPtr<IRoute> history = ViewWindow()->GetHistory();
            ComPtr<IInterface> current = history ? history->GetCurrent() : nullptr;
            if (current) target = book->ResolvePathFrom(current.get(), rest.mid(self.size()));
        } else if (!rest.isEmpty()) {
            target = book->ResolvePath(rest);
        }
        // What the user may not see, or what is gone since the page was
        // drawn, is told, whether the path starts at the book or at the page.
        OpenLinkTarget(ViewWindow(), book.get(), target.get(), linkText(link));
        return;
    }
    if (link.startsWith(QLatin1String("edown:"), Qt::CaseInsensitive)) download(book.get(), link);
}

void TFrmViewPage_Html::download(ISqlAccountBookElement* book, const QString& link)
{
    TDownloadLink parts;
    if (!ParseDownloadLink(link, parts)) {
        if (link.contains(QLatin1Char('|')) && ViewWindow())
            ViewWindow()->SetStatusText(Format(QStringLiteral("拒绝下载: %s"), {link}));
        return;
    }
    ComPtr<ISimpleAccountBookElement> simple = query<ISimpleAccountBookElement>(book);
    const QString valueName = DownloadBaseValueName(simple ? simple->GetConnectionString() : QString(), false);
    ComPtr<IVarField> value = book->GetVarFieldByName(valueName, false);
    if (!value) return;
    const QString address = DownloadAddress(value->GetStrValue(), parts.Path);
    if (address.isEmpty()) return;
    // A fresh folder only this user can read; the file stays after the
    // download so that the program it opens in can keep reading it.
    QTemporaryDir folder;
    if (!folder.isValid()) return;
    folder.setAutoRemove(false);
    LastDownloadFolder = folder.path();
    const QString file = folder.filePath(parts.FileName);
    if (Download(address, file) != 0) return;
    const QString question = Format(QStringLiteral("是否打开从 %s 下载的文件 \"%s\"?"),
                                    {QUrl(address).host(), parts.FileName});
    if (plat::messageBox(question, QStringLiteral("下载"), MB_YESNO | MB_ICONQUESTION) == IDYES)
        OpenOnDesktopOrTell(QUrl::fromLocalFile(file), parts.FileName);
}

QMenu* TFrmViewPage_Html::MakeContextMenu(const QPoint& pos)
{
    // Over selected text the browser's own menu (copy, select all).
    if (EmbedWB->textCursor().hasSelection()) return EmbedWB->createStandardContextMenu(pos);
    PpmVIewElement->clear();
    ComPtr<IRoute> history = ViewWindow() ? ViewWindow()->GetHistory() : nullptr;
    ComPtr<IContextMenuAble> able = query<IContextMenuAble>(history ? history->GetCurrent() : nullptr);
    if (able) {
        TMenuItemDynArray items;
        ComPtr<IViewWindow> window(ViewWindow());
        const bool synchronized = Supports<ISynchronizationAble>(able.get());
        // After a command the page shows the element as it is now: a
        // synchronised element re-reads itself, any other one is shown anew.
        able->GetMenuItems(items, IHtmlAble::IID, [window, synchronized] {
            window->RefreshCurrent();
            if (!synchronized) window->UpdateView();
        });
        AddMenuItems(PpmVIewElement, items);
    }
    return PpmVIewElement;
}
