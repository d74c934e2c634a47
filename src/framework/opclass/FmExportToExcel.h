#pragma once

// The export wizard "数据导出向导": file name, folder, the rows to export and
// the rows per sheet, with the checks that keep a bad name, a missing folder
// or a file in use from being written.

#include <functional>

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFmExportToExcel : public QDialog {
    Q_OBJECT
public:
    explicit TFmExportToExcel(QWidget* parent = nullptr);

    // The rows of the whole list; the sheet count follows.
    void SetRowCount(int count);
    void SetFileName(const QString& name);
    void SetFilePath(const QString& folder);
    // Folder text followed by file name text.
    QString GetFullFileName() const;
    int GetRowsPerSheet() const;
    bool IsAllRows() const;
    int GetFrom() const;
    int GetTo() const;
    bool IsSaveAndOpen() const;
    bool IsLocate() const;
    // The sheet count shown.
    int GetPageCount() const;

    // "下一步(&N)": the checks in order; the first failure shows its balloon
    // and keeps the wizard open. True when the wizard closed with OK.
    bool Next();
    // "取消": asks, and closes with Cancel when the user agrees.
    void CancelExport();

    // The last balloon shown (control, title, text), for the checks' callers.
    struct TBalloon {
        QWidget* control = nullptr;
        QString title;
        QString text;
    };
    const TBalloon& LastBalloon() const { return m_balloon; }

private:
    void updatePageCount();
    void balloon(QWidget* control, const QString& title, const QString& text);
    void chooseFile();

    int m_rowCount = 0;
    TBalloon m_balloon;
    QLineEdit* m_fileName;
    QLineEdit* m_filePath;
    QCheckBox* m_locate;
    QCheckBox* m_saveAndOpen;
    QRadioButton* m_all;
    QRadioButton* m_range;
    QLineEdit* m_from;
    QLineEdit* m_to;
    QLineEdit* m_perPage;
    QLineEdit* m_pageCount;
};

// Runs the wizard modally. Tests install a runner that fills the wizard and
// answers without showing it. Returns the previous runner.
using TExportWizardRunner = std::function<int(TFmExportToExcel& wizard)>;
TExportWizardRunner SetExportWizardRunner(TExportWizardRunner runner);
int RunExportWizard(TFmExportToExcel& wizard);
