#pragma once

// TFmZelvoAccount: the dialog in which an administrator creates a user
// account or changes one's rights, contact person and store-room range. It
// fills a working account and copies it into the account it was given; the
// account's operations save it.

#include <memory>

#include <QDialog>

#include "core/ComObject.h"
#include "interfaces/AppInterfaces.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class TAdvDrawGrid;
class TAuthoritySet;
class TElementEdit;
class TElmentListEdit;
class TZelvoAccountElement;

class TFmZelvoAccountDialog : public QDialog {
    Q_OBJECT

public:
    explicit TFmZelvoAccountDialog(QWidget* parent = nullptr);
    ~TFmZelvoAccountDialog() override;

    void LoadFromAccount(TZelvoAccountElement& account);
    void SaveToAccount(TZelvoAccountElement& account);
    // The first failing check shows its balloon at its control; true when
    // all pass.
    bool CheckInput();
    // Template 0 all rights, 1..5 the "公用" groups and the ones named as
    // the item, others nothing.
    void ApplyTemplate(int index);
    void SetEditMode(bool edit);
    void SelectLinkMan(const QString& text);
    void AddStoreRooms();

    // The last balloon shown: control, title and text.
    QWidget* BalloonControl = nullptr;
    QString BalloonTitle, BalloonText;

    QLineEdit* EUserName;
    QLineEdit* EPassWord;
    QLineEdit* EPassWordConfim;
    TElementEdit* ELinkManElement;
    QCheckBox* RSpecalStoreRoom;
    QStackedWidget* NbStoreRoom;
    TElmentListEdit* EStoreRoomList;
    QComboBox* ComboBoxEx1;
    TAdvDrawGrid* DrawGrid1;
    QCheckBox* cbContinue;
    QPushButton* BtOK;
    QPushButton* BtCancel;

private:
    void balloon(QWidget* control, const QString& title, const QString& text);

    ComPtr<TZelvoAccountElement> m_work;
    ComPtr<TAuthoritySet> m_rights;
    bool m_editMode = false;
};

// The account's IEditUI over the dialog.
class TFmZelvoAccount : public Implements<TInterfacedObject, IEditUI> {
public:
    TFmZelvoAccount();
    ~TFmZelvoAccount() override;
    ZELVO_CLASS(TFmZelvoAccount)

    HRESULT SetEditElement(IInterface* element) override;
    HRESULT SaveToElement(IInterface* element) override;
    int EditModal() override;
    int NewModal() override;

    TFmZelvoAccountDialog* Dialog() { return m_dialog.get(); }

private:
    int run();
    std::unique_ptr<TFmZelvoAccountDialog> m_dialog;
};

