#pragma once

// The inbound voucher's entry form: number, date, provider, store room,
// movement kind, employee, remarks, the draft box and the goods lines.
// Saving checks, in this order, the number, the provider, the store room
// and the lines, each refusal a balloon at its control; saving a posted
// voucher with OK asks first.

#include "basic/FmBaseEdit.h"
#include "vouchers/goods/inbound/InStoreRoom.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TAdvDrawGrid;
class TElementEdit;
class TElmentListCombo;
struct ISqlAccountBookElement;
struct IWareSet;

class TFmInStoreRoom : public TFmRecordEdit<TInStoreRoomElement, IVoucherElement> {
    Q_OBJECT
public:
    explicit TFmInStoreRoom(ISqlAccountBookElement* book, QWidget* parent = nullptr);
    ~TFmInStoreRoom() override;

    QLineEdit* ESN;
    QPushButton* Lsn;
    QDateEdit* EVrDate;
    TElementEdit* EProviderElement;
    QPushButton* bSelectProvider;
    TElmentListCombo* EStoreRoomElement;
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

    // Saves as a draft / as posted without the confirmation.
    void SaveAsDraft();
    void SaveAsPosted();

protected:
    void prepareNew(IInterface* record, quint32 holdMask) override;
    void showRecord(IInterface* record) override;
    void writeRecord(IInterface* record) override;
    bool checkInput() override;

private:
    bool balloon(QWidget* control, const QString& title, const QString& text);
    ComPtr<IInterface> pickProvider(const QString& text);

    ComPtr<ISqlAccountBookElement> m_book;
    ComPtr<TInStoreRoomElement> m_working;
    ComPtr<IWareSet> m_lines;
    // False after the draft/post items: they save without asking.
    bool m_confirm = true;
};
