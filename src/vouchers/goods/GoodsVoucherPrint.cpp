/*
 * Prints a goods voucher, shows it as an HTML page, exports it as a spreadsheet, and edits the
 * per-user print options. The kind's TGoodsPrintKind decides which labels, options and parts
 * apply. TGoodsPrintState is made on first use and holds the options, the page setup and the
 * options frame of one voucher; options start from the kind's defaults, are overlaid with the
 * stored XML, and go back to the book through Save. PrintTo draws page by page until the ware
 * lines are used up, then adds totals, comments and signatures below the last lines. The frame
 * edits the same options record that printing reads.
 */
#include "vouchers/goods/GoodsVoucherPrint.h"

#include <cmath>

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "core/Errors.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "core/MoneyText.h"
#include "framework/opclass/ExcelXML.h"
#include "framework/opclass/FmExportToExcel.h"
#include "framework/opclass/ListSupport.h"
#include "interfaces/Program.h"
#include "platform/MsgBox.h"
#include "data/ColumnValues.h"
#include "data/DBCollection.h"
#include "product/WareRow.h"
#include "vouchers/goods/GoodsVoucher.h"
#include "vouchers/goods/MovementKinds.h"
#include "interfaces/UserRights.h"

// --- options as text ---------------------------------------------------------------

int GoodsGridFontPoints(const TGoodsPrintKind& kind, int index)
{
    // An index outside 0 to 4 falls back to 2, the middle size, so a stored size needs no check
    // before it comes here.
    return kind.FontPoints[index >= 0 && index < 5 ? index : 2];
}

namespace {

// These are the two words readBool takes back.
QString boolText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

// "True"/"False" in any case, or an integer (0 false); anything else keeps
// the field.
void readBool(const QXmlStreamAttributes& attrs, const char* name, bool& field)
{
    const QString key = QString::fromLatin1(name);
    if (!attrs.hasAttribute(key)) return;
    const QString text = attrs.value(key).toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) field = true;
    else if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) field = false;
    else {
        // Any integer but 0 counts as true, so 1 and -1 both switch the option on, while a word
        // such as yes leaves the field as it was.
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        if (ok) field = n != 0;
    }
}

}  // namespace

// The options that belong only to some kinds are written only for those, under the same conditions
// the reader uses. The attribute names are the stored format: renaming one here makes the reader
// miss values saved before and keep the default.
QString GoodsPrintOptionsToXml(const TGoodsPrintKind& kind, const TGoodsPrintOptions& o)
{
    QString xml;
    QXmlStreamWriter w(&xml);
    w.writeStartElement(kind.ClassName + QStringLiteral("_PrintLayer"));
    w.writeAttribute(QStringLiteral("PrintCaption"), o.PrintCaption);
    w.writeAttribute(QStringLiteral("GrideFontSize"), QString::number(o.GrideFontSize));
    w.writeAttribute(QStringLiteral("bPrintComments"), boolText(o.bPrintComments));
    w.writeAttribute(QStringLiteral("bPrintSumPerPage"), boolText(o.bPrintSumPerPage));
    w.writeAttribute(QStringLiteral("bPrintFoot"), boolText(o.bPrintFoot));
    if (kind.HasCompactFoot) w.writeAttribute(QStringLiteral("bCompactPageFoot"), boolText(o.bCompactPageFoot));
    if (kind.HasAdvertisement) {
        w.writeAttribute(QStringLiteral("AD"), o.AD);
        w.writeAttribute(QStringLiteral("bPrintAD"), boolText(o.bPrintAD));
    }
    if (kind.HasSign) w.writeAttribute(QStringLiteral("bPrintSign"), boolText(o.bPrintSign));
    w.writeEndElement();
    return xml;
}

// Overlays stored text on the options passed in: an attribute that is missing keeps the value the
// caller put there, normally the kind's default. The element's name is not checked.
void GoodsPrintOptionsFromXml(const TGoodsPrintKind& kind, const QString& xml, TGoodsPrintOptions& o)
{
    QXmlStreamReader r(xml);
    while (!r.atEnd() && !r.isStartElement()) r.readNext();
    if (!r.isStartElement()) return;
    // Only a text that is well-formed XML as a whole counts.
    const QXmlStreamAttributes attrs = r.attributes();
    // The attributes were copied above because reading on replaces the reader's current ones. The
    // depth finds the root's own end tag: with one child inside, the child's start makes it 1, its
    // end brings it back to 0, and the next end is the root's.
    int depth = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) ++depth;
        else if (r.isEndElement() && depth-- == 0) break;
    }
    while (!r.atEnd()) r.readNext();
    // Nothing has been written to the options yet, so a damaged text leaves them whole and not
    // half changed.
    if (r.hasError()) return;
    if (attrs.hasAttribute(QLatin1String("PrintCaption"))) o.PrintCaption = attrs.value(QLatin1String("PrintCaption")).toString();
    if (attrs.hasAttribute(QLatin1String("GrideFontSize"))) {
        bool ok = false;
        const int size = attrs.value(QLatin1String("GrideFontSize")).toString().trimmed().toInt(&ok);
        // The size is not held to 0 to 4 here; GoodsGridFontPoints and the frame both treat other
        // values as 2.
        if (ok) o.GrideFontSize = size;
    }
    readBool(attrs, "bPrintComments", o.bPrintComments);
    readBool(attrs, "bPrintSumPerPage", o.bPrintSumPerPage);
    readBool(attrs, "bPrintFoot", o.bPrintFoot);
    if (kind.HasCompactFoot) readBool(attrs, "bCompactPageFoot", o.bCompactPageFoot);
    if (kind.HasAdvertisement) {
        if (attrs.hasAttribute(QLatin1String("AD"))) o.AD = attrs.value(QLatin1String("AD")).toString();
        readBool(attrs, "bPrintAD", o.bPrintAD);
    }
    if (kind.HasSign) readBool(attrs, "bPrintSign", o.bPrintSign);
}

// Turns any text into a single file name with no folder part. Reserved characters and controls
// become underscores, then leading dots and spaces and trailing spaces go. So " ..a/b.XML "
// becomes "a_b.XML", and a name of dots alone ends up as "_".
QString SafeExportFileName(const QString& name)
{
    static const QString reserved = QStringLiteral("\\/:*?\"<>|");
    QString safe;
    safe.reserve(name.size());
    for (QChar c : name) {
        const ushort u = c.unicode();
        // Covers the two Unicode control ranges, delete, and the line and paragraph separators,
        // which could otherwise break a name over two lines.
        const bool control = u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029;
        safe += control || reserved.contains(c) ? QLatin1Char('_') : c;
    }
    // This runs after the replacement, so a leading tab is already an underscore and stays.
    // Leading dots are dropped because "." and ".." name folders.
    int start = 0;
    while (start < safe.size() && (safe[start] == QLatin1Char('.') || safe[start].isSpace())) ++start;
    safe = safe.mid(start);
    while (!safe.isEmpty() && safe.back().isSpace()) safe.chop(1);
    return safe.isEmpty() ? QStringLiteral("_") : safe;
}

// --- the voucher's print state -------------------------------------------------------

TGoodsPrintState::~TGoodsPrintState() { delete frame; }

// The stored name is the user's ID, a backslash and the kind's word, so each user has separate
// options for each word. It is empty when there is no book, no user or no word, and callers take
// that as nothing to load or save. The word becomes part of the format string, so it must not
// contain a percent sign.
QString GoodsPrintLayerName(ISqlAccountBookElement* book, const TGoodsPrintKind& kind)
{
    ComPtr<IUniqueObject> user = book ? query<IUniqueObject>(book->GetCurrentUser()) : nullptr;
    if (!user || kind.OptionsWord.isEmpty()) return {};
    return Format(QStringLiteral("%s\\") + kind.OptionsWord, {user->GetID().toString()});
}

TGoodsPrintOptions& TGoodsPrintState::Options(ISqlAccountBookElement* book, const TGoodsPrintKind& kind)
{
    // Read once for each state: later calls return the same record whatever book or kind they
    // pass, so unsaved changes from the frame are kept.
    if (loaded) return options;
    loaded = true;
    options = kind.Defaults;
    const QString name = GoodsPrintLayerName(book, kind);
    if (name.isEmpty()) return options;
    // With false a missing entry gives null and the defaults stand; Save passes true because it
    // needs an entry to write to.
    if (ComPtr<IVarField> stored = book->GetVarFieldByName(name, false))
        GoodsPrintOptionsFromXml(kind, stored->GetXmlValue(), options);
    return options;
}

TPageSetupRecord& TGoodsPrintState::PageSettings()
{
    // Starts from 210 by 297 mm with margins of 15 and lets the program load its print options
    // over that. Without a program the starting values are used as they are.
    if (setupLoaded) return setup;
    setupLoaded = true;
    setup = TPageSetupRecord{};
    setup.PaperType = TPaperType(8);
    setup.PaperWidthMM = 210;
    setup.PaperHeightMM = 297;
    setup.Orientation = 0;
    setup.Left = setup.Top = setup.Right = setup.Bottom = 15;
    if (IProgram* program = Program()) program->LoadPrintOption(setup);
    return setup;
}

int TGoodsPrintState::Save(ISqlAccountBookElement* book, const TGoodsPrintKind& kind)
{
    const QString name = GoodsPrintLayerName(book, kind);
    // An empty name also covers a null book, so the book can be used below without another check.
    if (name.isEmpty()) return 1;
    ComPtr<IVarField> stored = book->GetVarFieldByName(name, true);
    // No row could be made: nothing is saved, as nothing is said.
    if (!stored) return 1;
    return stored->SetXmlValue(GoodsPrintOptionsToXml(kind, Options(book, kind))) == 0 ? 0 : 1;
}

// The frame is made once and belongs to this state, whose destructor deletes it. Controller and
// owner count only on the first call; later calls return the existing frame.
TFrmGoodsPrintLayer* TGoodsPrintState::Frame(ISqlAccountBookElement* book, const TGoodsPrintKind& kind,
                                             IInterface* controller, IPrintAble2* owner)
{
    TGoodsPrintOptions& o = Options(book, kind);
    if (!frame) frame = new TFrmGoodsPrintLayer(controller, owner, kind, o);
    return frame;
}

namespace {

const TGoodsPrintKind& printKindOf(const TGoodsVoucherKind* kind)
{
    // Callers receive a reference, so the fallback has to outlive the call. It stands in for a
    // missing kind or one without print settings, so that callers need no null check.
    static const TGoodsPrintKind none;
    return kind && kind->Print ? *kind->Print : none;
}

// To the cent as the voucher's page and the amount in words round it (a
// half away from zero): through a double 99.995 printed 99.99 beside
// 壹佰元整, and from some 10^11 on the cents were the double's.
QString moneyText(Currency value) { return FormatCurr(QStringLiteral("0.00"), value); }

}  // namespace

TGoodsVoucher::~TGoodsVoucher() { delete m_print; }

// Creates the print state on first use. Some callers use it only for that effect and read m_print
// directly afterwards, so the call must stay ahead of those lines.
TGoodsPrintOptions& TGoodsVoucher::PrintOptions()
{
    if (!m_print) m_print = new TGoodsPrintState;
    return m_print->Options(m_book.get(), printKindOf(m_goodsKind));
}

QString TGoodsVoucher::GetPrintLayerName() { return GoodsPrintLayerName(m_book.get(), printKindOf(m_goodsKind)); }

TPageSetupRecord& TGoodsVoucher::PageSettings()
{
    if (!m_print) m_print = new TGoodsPrintState;
    return m_print->PageSettings();
}

bool TGoodsVoucher::SeesInPrices() { return SeesInPricesIn(m_book.get()); }

bool TGoodsVoucher::SeesInPricesIn(ISqlAccountBookElement* book)
{
    // Without a book the right is asked for a null user.
    ComPtr<IAccountElement> user = book ? book->GetCurrentUser() : nullptr;
    return UserMay(user, kInPriceRightsIID, 0);
}

QString TGoodsVoucher::GetPrintTitle()
{
    // A caption set by the user replaces the whole title, including the void or draft mark that
    // the default title would add.
    const QString own = PrintOptions().PrintCaption;
    if (!own.isEmpty()) return own;
    ComPtr<IElement> company = m_book ? m_book->GetMyCompany() : nullptr;
    QString title = (company ? company->GetCaption() : QString()) + GetTypeCaption();
    const int status = GetStatus();
    if (status == -5 || status == -2) title += QStringLiteral("废单");
    else if (status == kVoucherDraft) title += QStringLiteral("草稿");
    return title;
}

bool TGoodsVoucher::GetPrintLayer(ComPtr<ISynchronizationAble>& layer)
{
    // Called for its effect: it makes the frame if the kind has one. For a kind without print
    // settings there may be no state at all, hence the check of m_print as well.
    GetPrintLayerFrame();
    layer = m_print && m_print->frame ? ComPtr<ISynchronizationAble>(static_cast<ISynchronizationAble*>(m_print->frame))
                                      : nullptr;
    return bool(layer);
}

QWidget* TGoodsVoucher::GetPrintLayerFrame()
{
    // The check comes first so that the kind's print settings can be dereferenced below.
    if (!m_goodsKind || !m_goodsKind->Print) return nullptr;
    PrintOptions();
    return m_print->Frame(m_book.get(), *m_goodsKind->Print, Identity(), this);
}

int TGoodsVoucher::SavePrintLayer()
{
    // Makes sure m_print exists before it is used on the next line.
    PrintOptions();
    return m_print->Save(m_book.get(), printKindOf(m_goodsKind));
}

int TGoodsVoucher::PageSetup()
{
    IProgram* program = Program();
    TPageSetupRecord& setup = PageSettings();
    return program ? program->PageSetup(setup) : 1;
}

int TGoodsVoucher::AssignPageSettings(IPrinter* target)
{
    PrintOptions();
    if (target) target->SetPageSetup(PageSettings());
    return 0;
}

// Draws the block under the title and moves y below it, so the caller can put the table at y. Row
// heights are measured on the paper, so the font and text style have to be set before the call.
void TGoodsVoucher::PrintHeader(IPagePaper* paper, const QRectF& area, double& y)
{
    const TGoodsPrintKind& kind = printKindOf(m_goodsKind);
    ComPtr<IZelvoAccountBookElement> book = zelvoBook();
    ComPtr<IOrganElement> counterpart;
    if (book && !m_goodsKind->OrganColumn.isEmpty() && !ColumnGuid(Field(m_goodsKind->OrganColumn)).isNull())
        counterpart = book->GetOrgan(ColumnGuid(Field(m_goodsKind->OrganColumn)), m_goodsKind->OrganType);
    ComPtr<IElement> room = query<IElement>(StoreRoom(m_goodsKind->StoreRoomColumn));
    QString movement;
    // Not every kind has a movement column; for those the movement text stays empty.
    if (HasField(QStringLiteral("CatalogIID"))) GetCatalogName(Guid("CatalogIID"), movement);
    auto caption = [](IElement* e) { return e ? e->GetCaption() : QString(); };
    const double h = paper->TextHeightMM(QStringLiteral("Aa"));
    if (!m_goodsKind->ReceivingRoomColumn.isEmpty()) {
        // The two rooms at the left, date and number at the right.
        ComPtr<IElement> receiving = query<IElement>(StoreRoom(m_goodsKind->ReceivingRoomColumn));
        // Both texts share one line: the rectangles are equal copies, and only the alignment puts
        // one at the left and the other at the right.
        QRectF left(area.left(), y, area.width(), h + 1), right = left;
        paper->DrawText(Format(QStringLiteral("仓位:%s->%s"), {caption(room.get()), caption(receiving.get())}), left, 0);
        paper->DrawTextInRect(Format(QStringLiteral("日期:%0:s 单号:%1:s"), {DateToStr(GetVrDate()), GetSN()}), right,
                              DT_RIGHT);
        y += h + 2;
        return;
    }
    // Cells and style numbers are matched by position, six of each here and eight in the row
    // below. Adding a cell means adding its number as well.
    paper->DrawTabbedLine(QRectF(area.left(), y, area.width(), h + 1),
                          {kind.CounterpartLabel, counterpart ? counterpart->GetOrganName() : QString(),
                           QStringLiteral("电话:"), counterpart ? counterpart->GetOrganPhone() : QString(),
                           QStringLiteral("单号:"), GetSN()},
                          {4, 2, 0x1000004, 2, 0x2000004, 2});
    y += h + 4;
    paper->DrawTabbedLine(QRectF(area.left(), y, area.width(), h + 1),
                          {kind.KindLabel, movement, QStringLiteral("经办人:"), Text("EmployeeName"),
                           QStringLiteral("仓库:"), caption(room.get()), QStringLiteral("日期:"), DateToStr(GetVrDate())},
                          {4, 2, 0x8000004, 2, 0x4000004, 2, 0x200004, 2});
    y += h + 2;
}

// Each pass of the loop draws one page: title, header, as many lines as fit, and the foot. What
// belongs after the lines is drawn once the loop ends, on the paper of the last page. Gives 1
// without a printer, otherwise 0, even when printing stopped early.
int TGoodsVoucher::PrintTo(IPrinter* dest)
{
    if (!dest) return 1;
    AssignPageSettings(dest);
    const TGoodsPrintKind& kind = printKindOf(m_goodsKind);
    // This is a copy, so the whole job uses one set of options even if the frame changes them
    // meanwhile.
    const TGoodsPrintOptions options = PrintOptions();
    const QString title = GetPrintTitle();
    ComPtr<ICellSet> table = query<ICellSet>(GetWareSet());
    ComPtr<IInterfaceList> items = table ? table->GetItems() : nullptr;
    const int lineCount = items ? items->Count() : 0;

    // A compact foot is still a foot: the option counts only when feet are printed, there is a
    // book to draw them, and the kind allows it.
    const bool foot = options.bPrintFoot && m_book;
    const bool compact = foot && kind.HasCompactFoot && options.bCompactPageFoot;
    int footHeight = 0;

    dest->BeginDoc();
    ComPtr<IPagePaper> paper;
    QRectF area;
    double y = 0;
    int first = 0;
    for (;;) {
        dest->GetPagePaper(paper);
        // Without paper the loop ends and the closing part is skipped, but EndDoc is still
        // reached.
        if (!paper) break;
        // The base size comes before any drawing on the page because the header and the foot
        // measure their text with it.
        paper->SetBaseFontSize(GoodsGridFontPoints(kind, options.GrideFontSize));
        paper->GetMarginRectMM(area);
        y = area.top() + 2;
        QRectF titleRect(area.left(), y, area.width(), 12);
        paper->DrawStyledText(title, titleRect, DT_CENTER, 1);
        y += 10;
        paper->SetTextStyle(2);
        PrintHeader(paper.get(), area, y);
        // The foot is drawn in the lines' text style.
        if (foot) footHeight = m_book->GetPageFootHeight(paper.get());

        // Stands for no line drawn. Without a table it stays that way, and with a line count of 0
        // the document ends after one page.
        int last = first - 1;
        if (table) {
            // The table stops 5 mm above the foot, or at the bottom margin when no foot is
            // printed. Both this rectangle and the row range are read back after drawing: they
            // tell where the table ended and which line was the last.
            QRectF tableArea(QPointF(area.left(), y), QPointF(area.right(), area.bottom() - (foot ? footHeight + 5 : 0)));
            QRect rows(0, first, 1, 0);  // top first, bottom first - 1: nothing drawn yet
            paper->DrawTable(table.get(), tableArea,
                             options.bPrintSumPerPage ? TABLE_PLAIN | TABLE_PAGE_SUM : TABLE_PLAIN, rows);
            last = rows.bottom();
            y = tableArea.bottom() + 3;
        }
        const bool more = last + 1 < lineCount && last >= first;
        // A compact foot stays at the bottom of every page that has a successor. On the final page
        // it is left out here and drawn after the closing texts instead.
        if (foot && (more || !compact)) {
            QRectF band(QPointF(area.left(), area.bottom() - footHeight), area.bottomRight());
            m_book->PrintPageFoot(paper.get(), band);
        }
        if (!more) {
            // A page that holds no line would be followed by the same page
            // for ever.
            if (last + 1 < lineCount)
                ListMessageBox(QStringLiteral("纸张的可打印区域放不下配件清单的一行，打印已停止。"), QStringLiteral("打印"),
                               MB_ICONWARNING);
            break;
        }
        first = last + 1;
        dest->NewPage();
    }
    if (paper) {
        // Draws one centred line and moves y past it, so the order of the calls below is the order
        // on paper.
        auto centred = [&](const QString& text, double gap) {
            QRectF r(area.left(), y, area.width(), paper->TextHeightMM(text) + 1);
            paper->DrawText(text, r, DT_CENTER);
            y += paper->TextHeightMM(text) + gap;
        };
        paper->SetTextStyle(2);
        // This is false only when the printer reports no pages in its total and the table prints
        // its sum per page.
        const bool totals = dest->GetTotalPages() > 0 || !options.bPrintSumPerPage;
        ComPtr<IColumnsAble> columns = query<IColumnsAble>(table);
        // Without a sum column in the table the totals come from the voucher's own amounts;
        // otherwise the table supplies its total text.
        if (!columns || columns->GetSumColumn() == -1) {
            const Currency rate = GetDiscountRate();
            const Currency amount = Money("WareAmount"), before = LinesBeforeDiscount();
            // A rate of exactly 1 means no discount. With 200.00 before and 180.00 after at a rate
            // of 0.9, the line shows 90%, 20.00 saved and 180.00 to pay.
            const bool discounted = rate != Currency::fromInt(1);
            if (discounted) {
                // The line is made of the pieces that apply; a rate of lines
                // that total nothing means nothing.
                const QString pieces =
                    Format(QStringLiteral("%0:s%1:s%2:s"),
                           {before.raw() != 0 ? QStringLiteral("本单折扣%0:d%%  ") : QString(),
                            QStringLiteral("优惠金额%1:s  "), QStringLiteral("折后金额%2:s")});
                // Formatted twice: the first pass joined the pieces and kept their own
                // placeholders, which this pass fills in, turning the doubled percent sign into
                // one. Rounding matters because 0.29 * 100 is slightly below 29 as a double, and
                // cutting it off would print 28.
                centred(Format(pieces, {int(std::lround(rate.toDouble() * 100)), moneyText(before - amount), moneyText(amount)}),
                        3);
            }
            // A discounted voucher gets its total line regardless of the page sum, so the amount
            // in words follows the discount line.
            if (discounted || totals)
                centred(Format(QStringLiteral("合计(金额大写):%s  合计(金额小写):%s元  "),
                               {MoneyToChineseUpper(amount), moneyText(amount)}),
                        3);
        } else if (totals) {
            centred(table->GetTotalSumText(), 3);
        }
        // The text is laid out twice: DT_CALCRECT only measures the wrapped height, then the
        // second call draws into a rectangle of that height plus 1 mm. y continues from the
        // measured bottom.
        if (options.bPrintComments && !GetComments().isEmpty()) {
            QRectF measured(area.left(), y, area.width(), area.bottom() - y);
            paper->DrawText(GetComments(), measured, DT_CALCRECT | DT_WORDBREAK);
            QRectF drawn(area.left(), y, area.width(), measured.height() + 1);
            paper->DrawText(GetComments(), drawn, DT_WORDBREAK);
            y = measured.bottom() + 3;
        }
        if (kind.HasAdvertisement && options.bPrintAD && !options.AD.isEmpty()) centred(options.AD, 3);
        // The row uses exactly four labels, so a kind with another number gets none. The maker's
        // name is filled in after the third label; the other three are left blank for signing.
        if (kind.HasSign && options.bPrintSign && kind.SignLabels.size() == 4) {
            const double h = paper->TextHeightMM(QStringLiteral("Aa"));
            paper->DrawTabbedLine(QRectF(area.left(), y, area.width(), h + 1),
                                  {kind.SignLabels[0], QString(), kind.SignLabels[1], QString(), kind.SignLabels[2],
                                   GetMakerName(), kind.SignLabels[3], QString()},
                                  {4, 2, 0x8000004, 2, 0x4000004, 2, 0x200004, 2});
            y += h + 6;
        }
        // The compact foot follows whatever was drawn last, using the height measured on the final
        // page. The flag already implies a book.
        if (compact) m_book->PrintPageFoot(paper.get(), QRectF(area.left(), y, area.width(), footHeight));
    }
    dest->EndDoc();
    return 0;
}

// --- the page --------------------------------------------------------------------------

Variant TGoodsVoucher::GetPageData() { return GetHtml(); }

// Fills the kind's page template and puts the reply log after it. Without a program, ware lines or
// a template the page part stays empty and the replies are still shown.
QString TGoodsVoucher::GetHtml()
{
    const TGoodsPrintKind& kind = printKindOf(m_goodsKind);
    QString page;
    IProgram* program = Program();
    ComPtr<IHtmlAble> lines = query<IHtmlAble>(GetWareSet());
    // The total line added below the ware lines depends on the user for some kinds: where
    // TotalNeedsInPriceRight is set, it is left out for users who may not see purchase prices.
    if (program && lines && !kind.PageTemplate.isEmpty()) {
        QString linesHtml;
        lines->GetHtml(nullptr, linesHtml);
        // A kind without a discount has no total line.
        if (HasField(QStringLiteral("WareAmountbeforeDiscount")) && (!kind.TotalNeedsInPriceRight || SeesInPrices()))
            linesHtml += HtmlEscape(Format(QStringLiteral("总金额%0:s =%1:f * 配件款(%2:s)"),
                                           {FormatCurr(QStringLiteral(",0.00"), Money("WareAmount")),
                                            GetDiscountRate().toDouble(),
                                            FormatCurr(QStringLiteral(",0.00"), Money("WareAmountbeforeDiscount"))}));
        auto link = [](IElement* e) { return ElementPageLink(e); };
        ComPtr<IZelvoAccountBookElement> book = zelvoBook();
        ComPtr<IElement> counterpart, room;
        const TGUID organ = m_goodsKind->OrganColumn.isEmpty() ? TGUID() : ColumnGuid(Field(m_goodsKind->OrganColumn));
        if (book && !organ.isNull()) counterpart = query<IElement>(book->GetOrgan(organ, m_goodsKind->OrganType));
        room = query<IElement>(StoreRoom(m_goodsKind->StoreRoomColumn));
        QString movement, log;
        if (HasField(QStringLiteral("CatalogIID"))) GetCatalogName(Guid("CatalogIID"), movement);
        GetLogCaption(log);
        // A kind of two rooms: "giving -> receiving" in place of the
        // counterpart, nothing in place of the room, no movement kind.
        QList<Variant> args{HtmlEscape(GetSN()), HtmlEscape(DateToStr(GetVrDate())), HtmlEscape(GetComments())};
        // Templates refer to arguments by position, and the two branches differ in length.
        // Counting from 0, the ware lines are argument 7, the log 8 and the status 9 for a kind
        // with one room. A kind with two rooms has no movement argument, so these are 6, 7 and 8.
        // Text is escaped here, while the links, the lines and the log go in as HTML.
        if (m_goodsKind->ReceivingRoomColumn.isEmpty()) {
            args << link(counterpart.get()) << link(room.get()) << HtmlEscape(Text("EmployeeName")) << HtmlEscape(movement)
                 << linesHtml << log;
        } else {
            ComPtr<IElement> receiving = query<IElement>(StoreRoom(m_goodsKind->ReceivingRoomColumn));
            args << Format(QStringLiteral("%s -> %s"), {link(room.get()), link(receiving.get())}) << QString()
                 << HtmlEscape(Text("EmployeeName")) << linesHtml << log;
        }
        try {
            // The voucher's state (draft, posted, void) comes last: the
            // templates that show it name its number.
            args << VoucherStatusCaption(GetStatus());
            page = Format(program->LoadResourceText(kind.PageTemplate), args);
        } catch (...) {
            // Without its template the page shows the replies alone.
            page.clear();
        }
    }
    QString replies;
    GetReplyLogHtml(replies);
    return page + replies;
}

// --- the spreadsheet export --------------------------------------------------------------

QStringList TGoodsVoucher::ExportHeadRows()
{
    // Gives three rows of six cells, matching the six columns SaveAsExcelXml assumes when the
    // table reports none. The numbers are cell styles: 4 for labels and 2 for values.
    const TGoodsPrintKind& kind = printKindOf(m_goodsKind);
    ComPtr<IZelvoAccountBookElement> book = zelvoBook();
    ComPtr<IOrganElement> counterpart;
    const TGUID organ = m_goodsKind->OrganColumn.isEmpty() ? TGUID() : ColumnGuid(Field(m_goodsKind->OrganColumn));
    if (book && !organ.isNull()) counterpart = book->GetOrgan(organ, m_goodsKind->OrganType);
    ComPtr<IElement> room = query<IElement>(StoreRoom(m_goodsKind->StoreRoomColumn));
    QString movement;
    if (HasField(QStringLiteral("CatalogIID"))) GetCatalogName(Guid("CatalogIID"), movement);
    auto caption = [](IElement* e) { return e ? e->GetCaption() : QString(); };
    const QString date = DateToStr(GetVrDate());
    // A transfer between rooms shows the giving and the receiving room and leaves out counterpart
    // and movement. The empty cells keep the labels at the right in the same columns for each row.
    if (!m_goodsKind->ReceivingRoomColumn.isEmpty()) {
        ComPtr<IElement> receiving = query<IElement>(StoreRoom(m_goodsKind->ReceivingRoomColumn));
        return {ExportRow({{4, QStringLiteral("调出库房:")}, {2, caption(room.get())}, {2, {}}, {2, {}},
                           {4, QStringLiteral("单号:")}, {2, GetSN()}}),
                ExportRow({{4, QStringLiteral("调入库房:")}, {2, caption(receiving.get())}, {2, {}}, {2, {}},
                           {4, QStringLiteral("日期:")}, {2, date}}),
                ExportRow({{4, {}}, {2, {}}, {2, {}}, {2, {}}, {4, QStringLiteral("经办人:")}, {2, Text("EmployeeName")}})};
    }
    return {ExportRow({{4, kind.ExportCounterpartLabel}, {2, counterpart ? counterpart->GetOrganName() : QString()},
                       {2, counterpart ? counterpart->GetOrganPhone() : QString()}, {2, {}}, {4, QStringLiteral("单号:")},
                       {2, GetSN()}}),
            ExportRow({{4, QStringLiteral("库房:")}, {2, caption(room.get())}, {2, {}}, {2, {}}, {4, QStringLiteral("日期:")},
                       {2, date}}),
            ExportRow({{4, kind.ExportKindLabel}, {2, movement}, {2, {}}, {2, {}}, {4, QStringLiteral("经办人:")},
                       {2, Text("EmployeeName")}})};
}

QString TGoodsVoucher::ExportRow(const QList<std::pair<int, QString>>& cells)
{
    QStringList made;
    for (const auto& [style, text] : cells) made << TExcelXML::MakeCell(style, text, 0);
    return TExcelXML::MakeRow(made);
}

// Runs the wizard, then writes one worksheet and opens or shows it if asked. Gives 1 when the
// wizard is not accepted, E_FAIL when the file cannot be placed or written, and S_OK otherwise.
HRESULT TGoodsVoucher::SaveAsExcelXml()
{
    ComPtr<ICellSet> table = query<ICellSet>(GetWareSet());
    ComPtr<IInterfaceList> items = table ? table->GetItems() : nullptr;
    const int lineCount = items ? items->Count() : 0;
    TFmExportToExcel wizard;
    wizard.SetFileName(SafeExportFileName(Format(QStringLiteral("导出%s-%s.XML"), {GetTypeCaption(), GetCaption()})));
    wizard.SetFilePath(TExcelXML::GetExportFolder());
    // The range controls are hidden because all ware lines are exported, from 0 to the count less
    // one.
    for (const char* choice : {"EAll", "ERange", "EFrom", "EToo"})
        if (QWidget* w = wizard.findChild<QWidget*>(QString::fromLatin1(choice))) w->hide();
    wizard.SetRowCount(lineCount);
    if (RunExportWizard(wizard) != QDialog::Accepted) return 1;

    // The file goes into the chosen folder and nowhere else, whatever the
    // name holds.
    auto* nameEdit = wizard.findChild<QLineEdit*>(QStringLiteral("EFileName"));
    auto* folderEdit = wizard.findChild<QLineEdit*>(QStringLiteral("EFilePath"));
    if (!nameEdit || !folderEdit) return E_FAIL;
    const QDir folder(folderEdit->text());
    // The suggested name was already cleaned, but the clerk may have typed another, so the final
    // text goes through the same step again.
    const QString file = folder.absoluteFilePath(SafeExportFileName(nameEdit->text()));
    if (QFileInfo(file).absolutePath() != folder.absolutePath()) return E_FAIL;

    ComPtr<IColumnsAble> columns = query<IColumnsAble>(table);
    // Six is the number of cells in a head row, used when the table cannot tell its visible
    // columns.
    const int n = columns ? columns->GetVisibleCount() : 6;
    auto label = [](const QString& text) { return TExcelXML::MakeCell(4, text, 0); };
    auto value = [](const QString& text) { return TExcelXML::MakeCell(2, text, 0); };
    try {
        ComPtr<IProgressTaskCallback> progress = NewProgressWindow();
        QString lineRows;
        if (table) TExcelXML::CellsetRows(GetTypeCaption(), table.get(), lineRows, true, progress.get(), 0, lineCount - 1);
        // A table narrow enough would make these numbers negative, so they are held at 0: with
        // three visible columns the foot below asks for 3 - 4 = -1 and gets 0.
        const QString title = TExcelXML::MakeRow({TExcelXML::MakeCell(1, GetTypeCaption(), std::max(n - 1, 0))});
        const QString foot = TExcelXML::MakeRow({TExcelXML::MakeCell(2, QString(), std::max(n - 4, 0)),
                                                 label(QStringLiteral("制单:")), value(GetMakerName())});
        QStringList rows{title};
        // The rows go down the sheet in this order: title, three head rows, ware lines, a blank
        // row and the foot with the maker.
        rows << ExportHeadRows() << lineRows << TExcelXML::MakeRow({value(QString())}) << foot;
        TExcelXML::SaveToFile(file, TExcelXML::MakeWorksheet(QStringLiteral("Sheet1"), TExcelXML::MakeTable(rows)),
                              progress.get());
    } catch (const Exception& e) {
        ListMessageBox(e.message(), QStringLiteral("数据导出"), MB_ICONSTOP);
        return E_FAIL;
    }
    // Reached only after the file was written, since each failure returned above.
    if (wizard.IsSaveAndOpen()) OpenDocument(file);
    if (wizard.IsLocate()) ShowDocumentInFolder(file);
    return S_OK;
}

int TGoodsVoucher::GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange)
{
    // A result of 0 means that there are items to show. The kind's own items can turn a failure of
    // the base into success on the print page, but their absence never undoes the base's success.
    int result = TZelvoVoucher::GetMenuItems(items, kind, onChange);
    // The print page has no base items; the kind's own may be all it has.
    if (result == 0 || kind == IPrintAble::IID)
        if (OwnMenuItems(items, kind, onChange) == 0) result = 0;
    if (result != 0 || kind != IHtmlAble::IID || !m_goodsKind || !m_goodsKind->Print ||
        !m_goodsKind->Print->SpreadsheetExport)
        return result;
    // The menu may outlive the caller's reference. The click handler works on the raw this
    // pointer, so the captured reference keeps the voucher alive as long as the handler exists.
    ComPtr<IInterface> keep(Identity());
    TMenuItem save;
    // S is the outbound voucher's 现结(&S) in the same menu.
    save.Caption = QStringLiteral("保存为Excel Xml电子表格(&X)");
    save.OnClick = [this, keep](TMenuItem&) { SaveAsExcelXml(); };
    items << TMenuItem::separator() << save;
    return 0;
}

// Wraps a command as a menu item. Only a run that gives 0 marks the book's lists as stale and then
// tells the caller; after any other result nothing is read again.
TMenuItem TGoodsVoucher::CommandItem(const QString& caption, const QString& name, bool enabled, std::function<int()> run,
                                     const TNotifyEvent& onChange)
{
    // Held by the click handler for the same reason as in GetMenuItems: the voucher must still
    // exist when the item is chosen.
    ComPtr<IInterface> keep(Identity());
    TMenuItem item;
    item.Caption = caption;
    item.Name = name;
    item.Enabled = enabled;
    item.OnClick = [this, keep, run = std::move(run), onChange](TMenuItem&) {
        if (run() != 0) return;
        // A settlement writes a receipt, an adjustment stock rows: the lists
        // that hold them are read again when the clerk goes back to them.
        StaleBookLists(m_book.get());
        if (onChange) onChange();
    };
    return item;
}

// Builds the submenu of the ware lines: first the column chooser, then the items the ware set
// offers itself. Either part stays empty when the set lacks the matching interface.
TMenuItem TGoodsVoucher::PartsMenu(const TGUID& kind, const TNotifyEvent& onChange)
{
    TMenuItem parts;
    parts.Caption = QStringLiteral("配件清单");
    TMenuItem columns;
    columns.Caption = QStringLiteral("显示列");
    ComPtr<IWareSet> set = GetWareSet();
    if (ComPtr<IColumnsAble> c = query<IColumnsAble>(set)) c->BuildColumnMenu(columns.Items, onChange);
    parts.Items << columns << TMenuItem::separator();
    if (ComPtr<IContextMenuAble> menu = query<IContextMenuAble>(set)) menu->GetMenuItems(parts.Items, kind, onChange);
    return parts;
}

// --- the frame -------------------------------------------------------------------------

TFrmGoodsPrintLayer::TFrmGoodsPrintLayer(IInterface* controller, IPrintAble2* owner, const TGoodsPrintKind& kind,
                                         TGoodsPrintOptions& options)
    : QFrame(nullptr), Implements(controller), m_owner(owner), m_kind(kind), m_options(options)
{
    // Drops the first letter of the class name and the word Element: TSampleElement would give
    // FrmSamplePrintLayer.
    setObjectName(QStringLiteral("Frm") + kind.ClassName.mid(1).replace(QStringLiteral("Element"), QString()) +
                  QStringLiteral("PrintLayer"));
    auto* layout = new QVBoxLayout(this);

    auto* captions = new QGroupBox(QStringLiteral("打印标题设置"), this);
    captions->setObjectName(QStringLiteral("GroupBox1"));
    auto* captionsLayout = new QGridLayout(captions);
    EIsDefaultCaption = new QRadioButton(QStringLiteral("默认标题"), captions);
    EIsDefaultCaption->setObjectName(QStringLiteral("EIsDefaultCaption"));
    EIsCustCaption = new QRadioButton(QStringLiteral("自定义"), captions);
    EIsCustCaption->setObjectName(QStringLiteral("EIsCustCaption"));
    auto* label = new QLabel(QStringLiteral("标题"), captions);
    label->setObjectName(QStringLiteral("Label1"));
    EPrintCaption = new QLineEdit(captions);
    EPrintCaption->setObjectName(QStringLiteral("EPrintCaption"));
    // Lets eventFilter see the focus arriving, which switches the choice to a custom caption.
    EPrintCaption->installEventFilter(this);
    captionsLayout->addWidget(EIsDefaultCaption, 0, 0);
    captionsLayout->addWidget(EIsCustCaption, 0, 1);
    captionsLayout->addWidget(label, 1, 0);
    captionsLayout->addWidget(EPrintCaption, 1, 1);
    layout->addWidget(captions);

    auto* sizes = new QGroupBox(QStringLiteral("正文字体大小"), this);
    sizes->setObjectName(QStringLiteral("EGridFontSize"));
    auto* sizesLayout = new QHBoxLayout(sizes);
    EGridFontSize = new QButtonGroup(this);
    const QStringList names = {QStringLiteral("最大"), QStringLiteral("较大"), QStringLiteral("中"), QStringLiteral("较小"),
                               QStringLiteral("最小")};
    // The button's id is also the index into the kind's font sizes and the stored value, so the
    // order of these names must not change.
    for (int i = 0; i < names.size(); ++i) {
        auto* b = new QRadioButton(names[i], sizes);
        b->setObjectName(QStringLiteral("EGridFontSize%1").arg(i));
        EGridFontSize->addButton(b, i);
        sizesLayout->addWidget(b);
    }
    // The signal comes from a click only, not from setChecked, so Synchronize updates the sample
    // text itself after loading.
    connect(EGridFontSize, &QButtonGroup::idClicked, this, [this](int id) { fontChosen(id); });
    layout->addWidget(sizes);

    StaticText1 = new QLabel(QStringLiteral("Corvane软件"), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setAlignment(Qt::AlignCenter);
    StaticText1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    StaticText1->setMinimumHeight(32);
    layout->addWidget(StaticText1);

    // Makes one check box and adds it to the layout, so the boxes appear in the order of the
    // calls. The initial tick lasts only until Synchronize(0) loads the options.
    auto box = [&](const char* name, const QString& caption) {
        auto* b = new QCheckBox(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setChecked(true);
        layout->addWidget(b);
        return b;
    };
    EbPrintSumPerPage = box("EbPrintSumPerPage", QStringLiteral("表格分页打印该页合计数"));
    EPrintComents = box("EPrintComents", QStringLiteral("打印备注"));
    EbPrintFoot = box("EbPrintFoot", QStringLiteral("打印页脚"));
    // Boxes for options the kind lacks are not created; Synchronize tests each pointer before
    // using it.
    if (kind.HasCompactFoot) EbCompactPageFoot = box("EbCompactPageFoot", QStringLiteral("页脚紧跟正文"));
    if (kind.HasSign) EbPrintSign = box("EbPrintSign", QStringLiteral("打印预留签名栏"));
    if (kind.HasAdvertisement) {
        EbPrintExtAD = box("EbPrintExtAD", QStringLiteral("打印单据广告"));
        EExtAD = new QPlainTextEdit(this);
        EExtAD->setObjectName(QStringLiteral("EExtAD"));
        layout->addWidget(EExtAD);
        connect(EbPrintExtAD, &QCheckBox::clicked, EExtAD, [this] { EExtAD->setVisible(EbPrintExtAD->isChecked()); });
    }

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(kind.DefaultButton);
    SpeedButton1->setAutoRaise(true);
    // The widgets have to be copied into the options first, because SavePrintLayer writes the
    // options record and knows nothing of the widgets.
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        Synchronize(1, nullptr);
        m_owner->SavePrintLayer();
    });
    layout->addWidget(SpeedButton1);
    layout->addStretch();
}

bool TFrmGoodsPrintLayer::eventFilter(QObject* watched, QEvent* event)
{
    // Typing a title makes sense only with the custom choice, so entering the field selects it.
    // The event is passed on and the field gets its focus as usual.
    if (watched == EPrintCaption && event->type() == QEvent::FocusIn) EIsCustCaption->setChecked(true);
    return QFrame::eventFilter(watched, event);
}

// Shows the chosen size on the sample text at once; the option itself changes only in
// Synchronize(1).
void TFrmGoodsPrintLayer::fontChosen(int index)
{
    QFont f = StaticText1->font();
    f.setPointSize(GoodsGridFontPoints(m_kind, index));
    StaticText1->setFont(f);
}

// Direction 0 loads the options into the widgets and 1 stores them back; both give 0. Any other
// direction changes nothing and gives 1.
int TFrmGoodsPrintLayer::Synchronize(int direction, IProgressTaskCallback*)
{
    // Ties each check box to its option so that loading and storing walk the same list. A new box
    // needs one entry here to work in both directions.
    const auto pairs = [this] {
        return QList<std::pair<QCheckBox*, bool*>>{{EbPrintSumPerPage, &m_options.bPrintSumPerPage},
                                                   {EPrintComents, &m_options.bPrintComments},
                                                   {EbPrintFoot, &m_options.bPrintFoot},
                                                   {EbCompactPageFoot, &m_options.bCompactPageFoot},
                                                   {EbPrintSign, &m_options.bPrintSign},
                                                   {EbPrintExtAD, &m_options.bPrintAD}};
    };
    if (direction == 0) {
        // There is no separate flag for a custom title: having a caption is what selects that
        // choice.
        const bool custom = !m_options.PrintCaption.isEmpty();
        (custom ? EIsCustCaption : EIsDefaultCaption)->setChecked(true);
        EPrintCaption->setText(m_options.PrintCaption);
        // The same fallback as in GoodsGridFontPoints, so the button ticked matches the size that
        // is printed.
        const int size = m_options.GrideFontSize >= 0 && m_options.GrideFontSize < 5 ? m_options.GrideFontSize : 2;
        if (QAbstractButton* b = EGridFontSize->button(size)) b->setChecked(true);
        fontChosen(size);
        for (const auto& [box, field] : pairs())
            if (box) box->setChecked(*field);
        if (EExtAD) {
            EExtAD->setPlainText(m_options.AD);
            // Setting the box from code sends no clicked signal, so the visibility of the text
            // field is brought in line here.
            EExtAD->setVisible(EbPrintExtAD->isChecked());
        }
        return 0;
    }
    if (direction == 1) {
        // Choosing the default title clears the stored caption, which makes GetPrintTitle compose
        // the title again. Text left in the field is not kept in that case.
        m_options.PrintCaption = EIsDefaultCaption->isChecked() ? QString() : EPrintCaption->text();
        // The id is -1 while no button is ticked; the stored size then stays as it was.
        if (EGridFontSize->checkedId() >= 0) m_options.GrideFontSize = EGridFontSize->checkedId();
        for (const auto& [box, field] : pairs())
            if (box) *field = box->isChecked();
        if (EExtAD) m_options.AD = EExtAD->toPlainText();
        return 0;
    }
    return 1;
}
