#pragma once

// The goods vouchers' engine. A goods-voucher kind (inbound, outbound,
// transfer, quotation, order...) is a TGoodsVoucherKind description: the
// voucher engine's table, columns, masks and statements, plus what its goods
// lines do to the stock journal. TGoodsVoucher reads it: the stock rows a
// posting writes, the may-post test over the lines, the discount factor and
// the cached line set. A kind's own class adds only what its statements
// spell differently.

#include <functional>

#include <QList>
#include <QStringList>

#include "interfaces/PrintInterfaces.h"
#include "product/ZelvoVoucher.h"

struct TGoodsPrintKind;
struct TGoodsPrintOptions;
// The header columns a stock voucher keeps of its store room and lines, in
// the order the kinds' select lists have them: StoreRoomIID, EmployeeName
// (50), WareSetXML, WareSetSummary (100), WareAmount,
// WareAmountbeforeDiscount, WareNumber, WaresetLineCnt.
QList<TVoucherColumn> GoodsLineColumns();

struct TGoodsVoucherKind : TVoucherKind {
    // Posting writes RWareIn rows (else RWareOut rows); no journal when
    // JournalRows is false (quotations, orders).
    bool JournalRows = true;
    bool Inbound = true;
    // The header column naming the counterpart of the rows and its type.
    QString OrganColumn;
    int OrganType = 0;
    // The rows' VSummyXML: one element of this name with these header
    // columns as attributes.
    QString SummaryElement;
    QStringList SummaryAttributes;
    // The row kind of the voucher's line sets.
    TGUID LinesRowKind;
    // The header column of the receiving (giving) store room: the user's
    // store-room range limits the lists by it.
    QString StoreRoomColumn = QStringLiteral("StoreRoomIID");
    // A kind that moves goods between two of the company's store rooms: the
    // header column of the receiving room, StoreRoomColumn then being the
    // giving one. Each line then writes an RWareIn row for the receiving
    // room and an RWareOut row for the giving one, each naming the other
    // room as its counterpart (type OrganStoreRoom) and the movement kinds
    // below; the two rooms must differ and be within the user's range, and
    // the lists show a voucher when either room is. Empty: one row per line,
    // the way Inbound says.
    QString ReceivingRoomColumn;
    TGUID ReceivingCatalog, GivingCatalog;
    // Posting checks, inside its transaction, that no room the rows take
    // goods from is left below zero, unless the user may take stock below
    // zero (the outbound rules' first right).
    bool GuardsStock = false;
    // The number of closed periods that get a folder of their own.
    int PeriodFolders = 3;
    // The drafts folder's caption and description.
    QString DraftsCaption;
    QString DraftsDescription;
    // The counterpart's folder of the kind's vouchers: its path under the
    // counterpart's own ("c_a_v"); empty: under the kind.
    QString OrganFolderView;
    // What the counterpart's sales folder reads instead of the table.
    QString SalesSource;
    // The header column of the host (customer's machine) the goods went to.
    QString HostColumn;
    // A voucher of the kind as a list row (unbound, without ID).
    std::function<class TGoodsVoucher*()> NewRow;
    // What the kind prints, shows and exports (GoodsVoucherPrint.h).
    const TGoodsPrintKind* Print = nullptr;
    // The manager's folders in order; empty: the folders the closings call
    // for (see TGoodsVoucherManager). Fixed folder IDs by folder number
    // (TGoodsFolder); a folder not named here gets the kind's derived ID.
    QList<int> Folders;
    QList<std::pair<int, TGUID>> FolderIDs;
    // No two vouchers of the kind share a number: every save checks it
    // inside its own transaction, typed numbers too (a drawn one is drawn
    // again by the engine, a typed one is refused).
    bool UniqueNumbers = false;
    // The movement-kind adjustment of a saved voucher: its dialog (null:
    // the kind offers none) and the title of the reply row it writes.
    std::function<class TFmAbjustVrCatalog*()> CatalogDialog;
    QString CatalogAdjustTitle;
    // The reply row's text of a kind adjustment: reason, old and new kind.
    QString CatalogAdjustLog;
};

// How a voucher generated from another one is shown to the user: in its
// entry form's edit mode, or in its import mode (a new voucher filled from
// the source, to be posted).
enum class TGeneratedForm { Edit, Import };
// Runs a generated voucher (prepared, bound to its book, with its ID)
// through edit, or else through its entry form, and saves it; logs gives the
// statements written with its first insert, in the same transaction (the
// source's reply and flow rows), so that they are written together or not
// at all. On success the book's window moves to the voucher; otherwise it
// leaves the book. 0 when saved; the form's or the save's result otherwise
// (E_FAIL without a form).
int SaveGeneratedVoucher(class TGoodsVoucher& target, std::function<QString(class TGoodsVoucher&)> logs,
                         const std::function<int(class TGoodsVoucher&)>& edit, TGeneratedForm form);

// The store room the user's entry form of the voucher's kind holds for the
// next voucher: the room it last saved one in this session, while the kind's
// "保持库房" option is on. Null when none is held. A generated voucher whose
// source names no room opens in it; without one the form offers the user's
// first room.
TGUID HeldStoreRoom(class TGoodsVoucher& v);
void HoldStoreRoom(class TGoodsVoucher& v, const TGUID& room);

// Host vouchers among the goods kinds (repair settlements, outbound vouchers
// made from them) name their host in a Host_IID column; the others have none.
class TGoodsVoucher : public Implements<TZelvoHostVoucher, IPrintAble2, IStoreRoomRangeGuard> {
public:
    explicit TGoodsVoucher(const TGoodsVoucherKind* kind);
    ~TGoodsVoucher() override;
    ZELVO_CLASS(TGoodsVoucher)

    const TGoodsVoucherKind* GoodsKind() const { return m_goodsKind; }

    // Only drafts and posted vouchers are saved: any other status gives
    // no statement.
    QString GetInsertSQL() override;
    QString GetUpdateSQL() override;
    // Statements that must be written in the same transaction as the
    // voucher's first insert (the logs of the voucher it was made from);
    // asked each time the insert is built, so they see the number as the
    // voucher carries it then.
    void SetInsertTail(std::function<QString(TGoodsVoucher&)> tail) { m_insertTail = std::move(tail); }
    // A voucher a closing settled meanwhile is not voided from a copy read
    // before: the closing leaves the voucher's modification time alone.
    QString GetInvalidateSQL() override;
    // The journal rows of the goods lines (one, or two for a kind of two
    // rooms, per line), joined, with the stock guard of a guarding kind;
    // empty without lines or book.
    QString GetStockRowsSQL() override;
    // The rows' voucher summary.
    QString GetSummaryXml();
    // WareAmount / WareAmountbeforeDiscount to four decimals; 1 without a
    // lines' total.
    Currency GetDiscountRate();
    // The engine's test, then the lines must read whole and every line
    // naming a ware must find it.
    bool CanPost(QString& reason) override;
    // Lines that do not read whole are never stored as if they were the
    // lines entered, drafts included; a posted voucher's wares must exist.
    // A kind of two rooms never stores one room as both, and posts only
    // between two rooms the user may enter vouchers of.
    bool CanSave(QString& reason) override;
    // Voiding, rechecking, undoing it, deleting and red reversal need every
    // room of the voucher in the user's range, then the engine's test.
    bool CanDo(uint8_t kind, QString& reason) override;
    // Shown to the user as its lists show it: where the user's range holds
    // either of its rooms.
    bool InUserStoreRoomRange() override;
    // The store room in the column; null without the column or the room.
    ComPtr<IStoreRoomElement> StoreRoom(const QString& column);
    // The lines' cost at the wares' cost prices of the voucher's period
    // (the moving average while it has none); worked out once per text. A
    // list's row (which holds no lines) costs the lines the book stores.
    Currency GetLinesCost();
    // The same lines at the wares' present cost prices; the period's cost
    // while the voucher is in no closed period.
    Currency GetPresentLinesCost();
    // The amount against the cost of the lines, by one kind's texts: the
    // short text (cost, difference, rate) while the present cost is the
    // period's; else the dated text (cost, difference, rate, voucher
    // date), the present-cost text (the same three) and the change from
    // the voucher's date to today (dates, change, rate), the two groups
    // a blank line apart. A cost not above 0 gives the rate "*0%".
    struct TCostTexts {
        QString Short;
        QString Dated;
        QString Present;
    };
    QString CostComparisonText(const TCostTexts& texts, Currency amount, Currency cost, Currency present);
    // "%s成本核算": the amount against the lines' cost, in a box.
    QString CostChangeText();
    void ShowCostChange();
    // The lines of WareSetXML as a cell set, kept while the text stays.
    ComPtr<IWareSet> GetWareSet();
    // The editable lines of WareSetXML, of the edit row kind.
    ComPtr<IWareSet> CreateEditRowset();

    QString Text(const char* column) const { return Field(column).toString(); }
    TGUID Guid(const char* column) const;
    Currency Money(const char* column) const { return Field(column).toCurrency(); }

    // --- page, printing and export (GoodsVoucherPrint.cpp) ---
    // The user's options of the kind, loaded once: defaults, then the
    // user's stored value.
    TGoodsPrintOptions& PrintOptions();
    QString GetPrintLayerName();
    TPageSetupRecord& PageSettings();
    // The user may see purchase prices (the book's user, for the second).
    bool SeesInPrices();
    static bool SeesInPricesIn(ISqlAccountBookElement* book);
    QString GetPrintTitle() override;
    bool CanPrint() override { return true; }
    int PrintTo(IPrinter* dest) override;
    bool GetPrintLayer(ComPtr<ISynchronizationAble>& layer) override;
    QWidget* GetPrintLayerFrame() override;
    int SavePrintLayer() override;
    int PageSetup() override;
    int AssignPageSettings(IPrinter* target) override;
    Variant GetPageData() override;
    QString GetHtml();
    // 0 written, 1 cancelled, E_FAIL not written.
    HRESULT SaveAsExcelXml();
    // The export's rows between the title and the goods lines: the
    // counterpart, the store room, the movement kind (the two rooms of a
    // kind of two rooms), number, date and employee.
    virtual QStringList ExportHeadRows();
    // One row of cells of the styles (4 a label, 2 a value).
    static QString ExportRow(const QList<std::pair<int, QString>>& cells);
    // The printed header under the title, from y on (moved past it), in
    // the lines' text style: counterpart, movement kind, employee, store
    // room, number and date, or the two rooms.
    virtual void PrintHeader(IPagePaper* paper, const QRectF& area, double& y);
    // The lines' total before the discount the amount gives: the kind's
    // column, the amount itself for a kind without one.
    virtual Currency LinesBeforeDiscount();
    int GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange) override;
    // The kind's own items of a menu kind, after the base items (the
    // page's before its export); 0 when it made some.
    virtual int OwnMenuItems(TMenuItemDynArray&, const TGUID&, const TNotifyEvent&) { return 1; }
    // A command item of the kind's own menus: the handler runs `run` on
    // the voucher (kept alive by the item) and calls onChange when it
    // returns 0.
    TMenuItem CommandItem(const QString& caption, const QString& name, bool enabled, std::function<int()> run,
                          const TNotifyEvent& onChange);
    // "配件清单": the goods lines' column items ("显示列"), "-" and the
    // lines' own items for the menu kind.
    TMenuItem PartsMenu(const TGUID& kind, const TNotifyEvent& onChange);

    // --- commands on a saved voucher (GoodsVoucherCommands.cpp) ---
    // A reply row of the current user on the voucher (HandlingStatus 2);
    // InfoTxt and Comments are written only when given.
    QString ReplyRowSQL(const QString& title, const QString& infoHtml, const QString& infoTxt = QString(),
                        const QString& comments = QString());
    // What a command's update adds to its condition: the voucher is still
    // in the status and the period it was read in.
    QString AsReadCondition();
    // The statements as one transaction whose first statement must change
    // exactly one row. 0 done; 1 refused (unless silent with a message):
    // the voucher was changed by someone else meanwhile, or a closing
    // stopped it (closedText); E_FAIL when the database refused it.
    int RunCommandBatch(const QStringList& statements, const QString& caption, bool silent,
                        const QString& closedText = QString());
    // The kind's movement-kind dialog, then AdjustCatalogTo; 1 when
    // cancelled.
    int AdjustCatalog();
    // The voucher's and its stock rows' movement kind and the reply row in
    // one transaction, while the voucher is as it was read. The element's
    // own kind is left to the caller's re-read.
    int AdjustCatalogTo(const TGUID& kind, const QString& reason, bool silent);

protected:
    // The row kind of the entry form's lines: the kind's.
    virtual TGUID EditRowKind() { return m_goodsKind->LinesRowKind; }

private:
    // The statements followed by the number check of a kind with unique
    // numbers.
    QString numberGuarded(const QString& statements);
    // The first line (from 1) that did not read whole or (wares) names a
    // ware the book does not have; -1 when the text itself does not read
    // whole; 0 when all is well (or there is no book to ask).
    int badLine(bool wares);
    // The refusal of a kind of two rooms, empty when the rooms may stand.
    QString roomsRefusal();
    // The lines' text; read from the book for a list's row.
    QString storedLinesXml();
    // The refusal for a room of the voucher outside the user's range (both
    // rooms of a kind of two); empty when the user may touch them.
    QString rangeRefusal();
    // The stock guard over the rows' net issue per room and ware.
    QString stockGuards(IInterfaceList* lines);

    const TGoodsVoucherKind* m_goodsKind;
    // Made on first use; owned (GoodsVoucherPrint.cpp).
    struct TGoodsPrintState* m_print = nullptr;
    ComPtr<IWareSet> m_cellset;
    Currency m_cost;
    Currency m_presentCost;
    QString m_presentCostOf;
    QString m_costOf;
    // The wares' cost prices by ware and period asked by a list's rows (this
    // voucher their cursor), for the read's rows.
    IZelvoAccountBookElement::TWarePrices m_linePrices;
    // The wares named by the lines of the rows read with the row shown
    // last: their prices are read together.
    QList<TGUID> m_aheadWares;
    std::function<QString(TGoodsVoucher&)> m_insertTail;
};
