#pragma once

// The department's edit dialog: number, name (unique), the manager picked
// among the contacts, the head count and remarks.

#include "basic/FmBaseEdit.h"
#include "basic/department/Department.h"
#include "controls/SmallEdits/IntEdit.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TElementEdit;
struct ISqlAccountBookElement;

class TFmDepartment : public TFmRecordEdit<TDepartmentElement, IDepartmentElement> {
    Q_OBJECT
public:
    explicit TFmDepartment(ISqlAccountBookElement* book, QWidget* parent = nullptr);
    ~TFmDepartment() override;

    QLineEdit *ESerialCode, *EDepartmentName;
    TIntEdit* EEmployeeNum;
    QLabel* LFullName;
    TElementEdit* ELinkManElement;
    QPushButton *BSerialCode, *BSelectLinkMan;
    QPlainTextEdit* EComments;

    // The contact the user picks as the manager; null when none is picked.
    ComPtr<IInterface> SelectLinkMan(const QString& text);

protected:
    void prepareNew(IInterface* record, quint32 holdMask) override;
    void showRecord(IInterface* record) override;
    void writeRecord(IInterface* record) override;
    bool checkInput() override;

private:
    ComPtr<TDepartmentElement> m_working;
};
