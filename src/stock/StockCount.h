#pragma once

// Where a ware lies in each store room (its storage positions) and the stock
// count that corrects its stock to what was counted.

#include <QDialog>

#include "stock/StockShared.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The ware's positions are kept in one text, an element per store room
// "<{room}>position</{room}>"; the position is stored escaped, so any text
// the user types reads back as typed.
QString StockPositionOf(const QString& xml, const TGUID& room);
QString WithStockPosition(const QString& xml, const TGUID& room, const QString& position);

// The statement that writes the count's correcting journal row for one store
// room: the difference between counted and the stock on hand, computed when
// the statement runs, and no row when there is none.
QString AdjustStockSQL(IWareElement* ware, ISqlAccountBookElement* book, const TGUID& room, Currency counted);

// The position dialog: needs the wares' edit right; 0 when saved, 1 when
// nothing was, else the failure.
int ExecSetStockPositions(IWareElement* ware, ISqlAccountBookElement* book);
// The stock count: needs right 1 of the stock rights; 0 when the
// corrections were written, 1 when nothing was run, else the failure.
int ExecAdjustStock(IWareElement* ware, ISqlAccountBookElement* book);

class TFrmWareAbjustStockPostion : public QWidget {
public:
    TFrmWareAbjustStockPostion(const QString& room, const QString& position, QWidget* parent);
    QLabel* LbStoreRoom;
    QLineEdit* EPosition;
};

class TFmWareAbjustStockPos : public QDialog {
    Q_OBJECT
public:
    explicit TFmWareAbjustStockPos(const QString& wareName, QWidget* parent = nullptr);
    QLabel* LbTitle;
    QWidget* ScrollBox;
    QVBoxLayout* Frames;
    QPushButton* BtOK;
    QPushButton* BtCancel;
};

class TFrmWareInventory : public QWidget {
public:
    TFrmWareInventory(const QString& room, const TGUID& roomIID, Currency stock, QWidget* parent);
    // Each press flips the toggle and sets the count to the stock on hand.
    void Toggle();
    bool Adjusting() const { return m_on; }
    // The counted quantity typed (a number, full-width digits or a small
    // formula); nothing for a text that is none of these or a quantity the
    // book cannot store.
    std::optional<Currency> Counted() const;

    QLabel* LbStoreRoom;
    QLineEdit* EStock;
    QPushButton* BtAdjust;
    QLineEdit* ECount;
    const TGUID StoreRoomIID;

private:
    Currency m_stock;
    bool m_on = false;
};

class TFmWareInventory : public QDialog {
    Q_OBJECT
public:
    explicit TFmWareInventory(const QString& wareName, QWidget* parent = nullptr);
    // OK closes the dialog only when every room being corrected holds a
    // count that reads; the first that does not is refused at its box,
    // with what was typed kept.
    void accept() override;
    QLabel* LbTitle;
    QWidget* ScrollBox;
    QVBoxLayout* Frames;
    QPushButton* BtOK;
    QPushButton* BtCancel;
};
