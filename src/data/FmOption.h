#pragma once

// The connection options form "属性": the server address of the default
// account book, tested and stored as a "SRV:" address.

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

// The address as typed with full-width digits, stops, comma, plus, minus,
// asterisk, slash and the ideographic space replaced by their ASCII forms
// (an input method easily leaves them in); every other character stays.
QString HalfWidthAddress(const QString& text);

class TFmOption : public QDialog {
    Q_OBJECT
public:
    explicit TFmOption(QWidget* parent = nullptr);

    // Fills the address field from the default account book: the text after
    // its first "SRV:", empty when it has none.
    void LoadOptions();
    // The field as a "SRV:" address.
    QString Address() const;
    // Stores the address as the default account book.
    void Apply();
    // Tests the address (IProgram::TestAccountBook).
    void Test();
    // Lets the user pick one of the registered books for the field.
    void SelectAddress();

    QLineEdit* EAddress;
    QPushButton* BtAddress;
    QPushButton* BtTest;
    QPushButton* BtApply;
    QPushButton* BtOk;
    QPushButton* BtCancel;
    QRadioButton* RbRegistry;
    QRadioButton* RbIni;
};
