#pragma once

// The import wizard ("批量数据导入向导") of every kind that imports: the
// file, the sheet, the pairing of the kind's import cells with the sheet's
// columns (by caption, with the optional GUID column), the preview with
// each row's result, and "完成(&F)". Kinds with a second source (the ware
// catalogue) choose it on the file page and read it on a page of its own.

#include <functional>
#include <memory>

#include <QDialog>

#include "basic/BatchImport.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;
class TCellView;
class TElementEdit;
namespace plat {
class TWorkbook;
}

class TFmBatchImportWizard : public QDialog {
    Q_OBJECT
public:
    enum { kFirst = 0, kSelectDs = 1, kAnasysExcel = 2, kFdAlign = 3, kRsToCellset = 4, kCatalogue = 7 };

    TFmBatchImportWizard(const TImportKind* import, ISqlPathFolder* folder, QWidget* parent = nullptr);
    ~TFmBatchImportWizard() override;

    // The rows read, once the preview showed; null before.
    TImportCollection* Rows() const { return m_rows.get(); }
    int CurrentPage() const;

    QStackedWidget* Notebook;
    QPushButton* BtPrior;
    QPushButton* BtNext;
    QPushButton* BtCancel;
    QRadioButton* RbExcel = nullptr;
    QRadioButton* RbCatalogue = nullptr;
    QLineEdit* EFileName;
    QPushButton* BtSelectFile;
    QLineEdit* EServer = nullptr;
    QListWidget* LbSheets;
    QTableWidget* SheetGrid;
    QTableWidget* FieldGrid;
    QCheckBox* CbGuid;
    QComboBox* CbGuidColumn;
    TElementEdit* EOrganElement = nullptr;
    QPushButton* BtSelectOrgan = nullptr;
    TCellView* PreviewView;
    QCheckBox* CbAcceptBadNumbers;
    QLabel* LbPreviewCounts;
    QProgressBar* CatalogueBar = nullptr;
    QLabel* LbCatalogueStatus = nullptr;

protected:
    void reject() override;

private:
    void next();
    void prior();
    void showPage(int page);
    bool openWorkbook();
    void showSheet(int index);
    bool readSheet();
    bool buildPreview();
    void queryCatalogue();
    void showPreview();
    void updateCounts();
    QComboBox* pickBox(int row) const;
    // Runs work on a thread of its own under the program's progress window
    // (the rows read so far, and Stop) while this window keeps painting;
    // false when the user stopped it. work gets the read's progress.
    bool runReading(const QString& caption, const std::function<void(const std::function<bool(int)>& progress)>& work);
    ComPtr<IInterface> selectOrgan(const QString& text);

    const TImportKind* m_import;
    ComPtr<ISqlPathFolder> m_folder;
    ComPtr<TImportCollection> m_rows;
    std::unique_ptr<plat::TWorkbook> m_workbook;
    QList<QList<QVariant>> m_records;
    QStringList m_captions;
    QList<int> m_history;
    bool m_catalogueRead = false;
    // A read runs: the wizard cannot close under it.
    bool m_reading = false;
};
