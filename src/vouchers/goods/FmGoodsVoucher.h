#pragma once

// The entry form every stock voucher shares: number, date, counterpart,
// store room, movement kind, employee, remarks, the draft box, the goods
// lines, and the save menu ("存为草稿(&D)", "单据过帐(&P)"). A kind describes
// its captions, names and the checks it makes before closing with OK, in
// their order (TGoodsFormKind); its form overrides only what differs (which
// counterpart it takes, the line prices, the rules over the lines).

#include <functional>

#include "basic/FmBaseEdit.h"
#include "vouchers/goods/GoodsVoucher.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TAdvDrawGrid;
class TElementEdit;
class TElmentListCombo;
struct ISqlAccountBookElement;
struct IWareSet;

// The checks before the form closes with OK. The draft box ends them after
// Lines: a draft is saved without the rules over its lines and unasked.
enum class TGoodsFormCheck {
    Number,       // a number is typed
    NumberInUse,  // no other voucher of the kind holds it
    Organ,        // a counterpart is chosen
    RoomsDiffer,  // a kind of two rooms: the giving and receiving rooms differ
    StoreRoom,    // the user may enter vouchers of the store room (each one)
    Lines,        // the goods lines are valid
    LineRules,    // the kind's rules over the lines (posting only)
    KindFields,   // the boxes a kind adds to the form (its own checks)
    Confirm,      // the posting question (OK only, not the save menu)
};

// The continue box's menu of the forms that issue goods to a customer
// (outbound voucher, settlement).
QStringList CustomerFormContinueMenu();

struct TGoodsFormKind {
    const TGoodsVoucherKind* Voucher = nullptr;
    QString ObjectName;
    QString Caption;
    // The bold heading above the boxes and its label's name; none when empty.
    QString Heading;
    QString HeadingName = QStringLiteral("lbl1");
    QString ContinueText;
    // The continue box's own menu: items that run nothing (the hold options
    // in force are the voucher's, under ">>"), shown greyed.
    QStringList ContinueMenu;
    QString NumberButtonName = QStringLiteral("Lsn");
    QString DraftBoxName = QStringLiteral("EisDraft");
    QString DateLabel;
    QString StoreRoomLabel;
    QString StoreRoomBoxName = QStringLiteral("EStoreRoomElement");
    // A kind of two rooms (TGoodsVoucherKind::ReceivingRoomColumn): the
    // receiving room's box below the giving one's.
    QString ReceivingRoomLabel;
    QString ReceivingRoomBoxName;
    QString CatalogLabel;
    QStringList CatalogCaptions;
    std::function<TGUID(int item)> CatalogOfItem;
    std::function<int(const TGUID& kind)> ItemOfCatalog;
    // The counterpart: its edit, its button, the manager it is chosen from,
    // the refusal text when none is chosen. A kind without a counterpart
    // (no OrganColumn) hides them; one without movement kinds (no
    // CatalogOfItem) hides the kind box.
    QString OrganEditName;
    QString OrganButtonName;
    QString OrganButtonCaption;
    TGUID OrganManagerIID;
    QString OrganMissingTitle = QStringLiteral("必录项");
    QString OrganMissingText;
    // The refusal of a number another voucher holds; empty: the family's.
    QString NumberInUseTitle;
    QString NumberInUseText;
    // The employee box's label; a kind without an EmployeeName column has
    // no box.
    QString EmployeeLabel = QStringLiteral("经办人");
    // Saved, never drafted or posted (quotations, orders): no draft box and
    // no save menu; the voucher keeps its status.
    bool SavedOnly = false;
    // The price rule label's first text.
    QString PriceLabel;
    // The column of the settled amount a form-entered voucher starts with 0.
    QString SettledColumn;
    // No store room chosen: the voucher goes to the built-in one.
    bool EmptyRoomIsBuiltIn = false;
    QString ConfirmText;
    QString ConfirmCaption;
    QList<TGoodsFormCheck> Checks;
    // The grid columns (from 1) of the quantity and the price in the kind's
    // lines.
    int QuantityColumn = 5;
    int PriceColumn = 6;
};

class TFmGoodsVoucher : public TFmRecordEdit<TGoodsVoucher, IVoucherElement> {
    Q_OBJECT
public:
    TFmGoodsVoucher(const TGoodsFormKind* kind, ISqlAccountBookElement* book, QWidget* parent = nullptr);
    ~TFmGoodsVoucher() override;

    QLineEdit* ESN;
    QPushButton* Lsn;
    QDateEdit* EVrDate;
    TElementEdit* OrganEdit;
    QPushButton* OrganButton;
    TElmentListCombo* EStoreRoomElement;
    // A kind of two rooms' receiving room; null otherwise.
    TElmentListCombo* EToStoreRoom = nullptr;
    QComboBox* ECatalog;
    QComboBox* EEmployee_Name;
    QPlainTextEdit* EComments;
    QCheckBox* EisDraft;
    TAdvDrawGrid* DrawGrid1;
    QLabel* LbPriceRate;
    QPushButton* SbSave;

    // The last refusal shown (title and text), for whoever drives the form.
    QString LastBalloonTitle, LastBalloonText;
    QWidget* LastBalloonControl = nullptr;

    // Saves as a draft / as posted, without the posting question.
    void SaveAsDraft();
    void SaveAsPosted();
    // The ware look-up of the grid's ware cell: a ware whose number (or,
    // 13 characters long, bar code) is the text is taken at once; otherwise
    // the wares matching the text are chosen in the selection dialog and
    // set into the rows from the current one on.
    void SelectWares();

    // The store room the voucher goes to: the chosen one, else the
    // built-in one when the kind says so.
    TGUID ChosenStoreRoom() const;

    // Shows a voucher another one generated (bound by SetEditElement): to
    // be posted, asked before posting, never continued with a new one.
    // 2 when it closed with OK, else 0.
    int ImportModal();

    // The line editor's hint at a grid cell (column and row from 1): the
    // stock of the line's ware over the store rooms at its quantity, the
    // ware's price reference for the chosen counterpart at its price.
    QString EditorHint(int col, int row);

protected:
    IInterface* asRecord(IInterface* element) override;
    void prepareNew(IInterface* record, quint32 holdMask) override;
    void showRecord(IInterface* record) override;
    void writeRecord(IInterface* record) override;
    bool checkInput() override;
    // Lines typed or changed since the voucher was shown are asked about;
    // on a generated voucher a room changed too.
    QString unsavedWorkQuestion() override;

    // The counterpart the voucher shows; none by default.
    virtual ComPtr<IElement> organOf(TGoodsVoucher* voucher);
    // A picked element as the counterpart, or null when it is none.
    virtual ComPtr<IInterface> acceptOrgan(const ComPtr<IInterface>& picked) = 0;
    // After the voucher is shown (labels that depend on the user or it,
    // the boxes the kind adds).
    virtual void shown(TGoodsVoucher* voucher) { (void)voucher; }
    // The working copy has the form's fields; the kind writes the boxes it
    // adds (or changes what the form wrote) before it goes to the voucher.
    virtual void written(TGoodsVoucher* working) { (void)working; }
    // The checks of the boxes the kind adds, in their order.
    virtual bool kindFieldsPass() { return true; }
    // The voucher takes the grid's lines; false: it is saved without lines
    // and they are not checked.
    virtual bool linesUsed() const { return true; }
    // The price a line takes when its ware is chosen; false: the line's own.
    virtual bool linePrice(IWareElement* ware, Currency& price);
    // The kind's rules over the lines: false with the refused row (from 0)
    // and its text.
    virtual bool lineRulesPass(int& row, QString& text);
    // The number is held by another voucher of the kind.
    virtual bool numberInUse(const QString& sn);

    bool balloon(QWidget* control, const QString& title, const QString& text);
    // A refusal at one cell of the grid (column and row from 1).
    bool cellBalloon(int col, int row, const QString& title, const QString& text);
    TGoodsVoucher* working() const { return m_working.get(); }

    // The rows of number, counterpart, store room, kind, date and employee;
    // a kind adds its own or hides one.
    QFormLayout* Fields;
    const TGoodsFormKind* m_kind;
    ComPtr<ISqlAccountBookElement> m_book;
    ComPtr<IWareSet> m_lines;

private:
    bool runCheck(TGoodsFormCheck check);
    // The lines' quantities typed read; else refused at the quantity cell.
    bool quantitiesRead();
    // The refusal of a figure at a line's cell (grid coordinates), with
    // the bounds and, for a figure typed there, the decimals kept.
    bool refuseFigure(int col, int row, const QString& caption, bool typed);
    // The lines' prices, amounts and total are amounts the book stores;
    // else refused at a price cell.
    bool amountsHeld();
    ComPtr<IInterface> pickOrgan(const QString& text);
    QString linesText() const;

    ComPtr<TGoodsVoucher> m_working;
    // False after the draft/post items: they save without asking.
    bool m_confirm = true;
    // The lines and the rooms as the voucher was shown.
    QString m_shownLines;
    TGUID m_shownRoom, m_shownToRoom;
    // Shown as generated from another voucher: nothing of it is stored yet.
    bool m_generated = false;
};

// The form handed out as the kind's entry form: IEditUI, and IEditUI2 for
// a voucher generated from another one.
ComPtr<IInterface> NewGoodsEditUI(TFmGoodsVoucher* form);
