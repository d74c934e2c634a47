/*
 * Leads the user from a workbook or a catalogue server to a preview of import rows, then saves the
 * accepted rows into a folder. The pages hand on their results through members: openWorkbook sets
 * m_workbook, readSheet fills m_records and the column boxes, and buildPreview or queryCatalogue
 * makes m_rows, which showPreview displays. Long workbook reads run on a second thread in
 * runReading, while m_reading holds off the buttons. The wizard itself stores nothing;
 * ImportIntoFolder does so after the dialog has closed with its rows.
 */
#include "basic/FmBatchImportWizard.h"

#include <atomic>

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QStackedWidget>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include "basic/KindsNode.h"
#include "basic/linkman/FmLinkMan.h"
#include "controls/CellView/CellView.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "core/Format.h"
#include "core/InterfaceList.h"
#include "data/opclass/PathFolderOP.h"
#include "interfaces/DataInterfaces.h"
#include "interfaces/KindCatalogue.h"
#include "interfaces/Program.h"
#include "platform/MsgBox.h"
#include "platform/Workbook.h"
#include "product/GoodsInterfaces.h"

namespace {

QLabel* label(const QString& text, QWidget* parent, const char* name = nullptr)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    if (name) l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Adds a page at the end of the stack, so the order of the calls gives the page numbers that
// showPage uses. The caller's layout pointer is moved to the new page, and what is added next
// lands there.
QWidget* page(QStackedWidget* book, const char* name, QVBoxLayout*& layout)
{
    auto* w = new QWidget(book);
    w->setObjectName(QString::fromLatin1(name));
    layout = new QVBoxLayout(w);
    book->addWidget(w);
    return w;
}

void balloon(QWidget* at, const QString& title, const QString& text)
{
    if (IProgram* program = Program()) program->ShowBalloon(at, title, text);
}

// Long texts are cut to 200 characters for the grid on the sheet page only; the records read for
// the import do not pass through here.
QString cellText(const QVariant& v) { return v.isNull() ? QString() : v.toString().left(200); }

}  // namespace

TFmBatchImportWizard::TFmBatchImportWizard(const TImportKind* import, ISqlPathFolder* folder, QWidget* parent)
    : QDialog(parent), m_import(import), m_folder(folder)
{
    setObjectName(QStringLiteral("FmBatchImportWizard"));
    setWindowTitle(QStringLiteral("批量数据导入向导"));
    auto* layout = new QVBoxLayout(this);
    Notebook = new QStackedWidget(this);
    Notebook->setObjectName(QStringLiteral("Notebook"));
    layout->addWidget(Notebook, 1);

    QVBoxLayout* l = nullptr;
    page(Notebook, "First", l);
    l->addWidget(label(QStringLiteral("欢迎使用“批量数据导入”向导"), this));
    l->addWidget(label(QStringLiteral("该向导帮助你大批量导入数据,减少数据录入的工作量"), this));
    l->addWidget(label(QStringLiteral("要继续,请单击下一步"), this));
    l->addStretch();

    page(Notebook, "SelectDs", l);
    auto* fileRow = new QHBoxLayout;
    EFileName = new QLineEdit(this);
    EFileName->setObjectName(QStringLiteral("EFileName"));
    BtSelectFile = new QPushButton(QStringLiteral("选择(&S)..."), this);
    BtSelectFile->setObjectName(QStringLiteral("BtSelectFile"));
    BtSelectFile->setAutoDefault(false);
    fileRow->addWidget(EFileName, 1);
    fileRow->addWidget(BtSelectFile);
    const QString excelText = QStringLiteral("数据源为 Microsoft Office Excel 文件");
    if (m_import->Catalogue) {
        l->addWidget(label(QStringLiteral("选择配件目录数据源"), this));
        RbExcel = new QRadioButton(excelText, this);
        RbExcel->setObjectName(QStringLiteral("RbExcel"));
        RbExcel->setChecked(true);
        l->addWidget(RbExcel);
    } else {
        l->addWidget(label(excelText, this));
        l->addWidget(label(m_import->SourceText, this));
    }
    l->addLayout(fileRow);
    if (m_import->Catalogue) {
        RbCatalogue = new QRadioButton(QStringLiteral("数据源为 Brightloom 配件目录服务器"), this);
        RbCatalogue->setObjectName(QStringLiteral("RbCatalogue"));
        l->addWidget(RbCatalogue);
        auto* serverRow = new QHBoxLayout;
        EServer = new QLineEdit(this);
        EServer->setObjectName(QStringLiteral("EServer"));
        auto* verify = new QPushButton(QStringLiteral("验证(&V)..."), this);
        verify->setObjectName(QStringLiteral("BtVerify"));
        verify->setAutoDefault(false);
        serverRow->addWidget(EServer, 1);
        serverRow->addWidget(verify);
        l->addLayout(serverRow);
        // The two radio buttons exclude each other, so following RbExcel alone catches both
        // changes. It was ticked before the connection was made, hence the direct call below to
        // set the first state.
        auto sourceChanged = [this, verify] {
            const bool excel = RbExcel->isChecked();
            EFileName->setVisible(excel);
            BtSelectFile->setVisible(excel);
            EServer->setVisible(!excel);
            verify->setVisible(!excel);
        };
        connect(RbExcel, &QRadioButton::toggled, this, sourceChanged);
        sourceChanged();
    }
    l->addStretch();

    page(Notebook, "AnasysExcel", l);
    l->addWidget(label(QStringLiteral("电子表格文件含有一个以上的工作表,选择合适工作表"), this));
    l->addWidget(label(QStringLiteral("工作表"), this));
    LbSheets = new QListWidget(this);
    LbSheets->setObjectName(QStringLiteral("LbSheets"));
    LbSheets->setMaximumHeight(90);
    l->addWidget(LbSheets);
    SheetGrid = new QTableWidget(this);
    SheetGrid->setObjectName(QStringLiteral("SheetGrid"));
    SheetGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->addWidget(SheetGrid, 1);

    page(Notebook, "FdAlign", l);
    l->addWidget(label(QStringLiteral("选择合适字段对应信息"), this));
    FieldGrid = new QTableWidget(0, 2, this);
    FieldGrid->setObjectName(QStringLiteral("FieldGrid"));
    FieldGrid->setHorizontalHeaderLabels({QStringLiteral("导入项"), QStringLiteral("工作表列")});
    FieldGrid->horizontalHeader()->setStretchLastSection(true);
    FieldGrid->verticalHeader()->hide();
    FieldGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->addWidget(FieldGrid, 1);
    auto* guidRow = new QHBoxLayout;
    CbGuid = new QCheckBox(QStringLiteral("导入全球识别码(GUID)"), this);
    CbGuid->setObjectName(QStringLiteral("CbGuid"));
    CbGuidColumn = new QComboBox(this);
    CbGuidColumn->setObjectName(QStringLiteral("CbGuidColumn"));
    CbGuidColumn->setVisible(false);
    connect(CbGuid, &QCheckBox::toggled, CbGuidColumn, &QWidget::setVisible);
    guidRow->addWidget(CbGuid);
    guidRow->addWidget(CbGuidColumn, 1);
    l->addLayout(guidRow);
    // The field exists only for kinds that need an organisation, and buildPreview takes its
    // presence as the sign that one must be chosen.
    if (m_import->NeedsOrgan) {
        auto* organRow = new QHBoxLayout;
        BtSelectOrgan = new QPushButton(QStringLiteral("所属单位...    "), this);
        BtSelectOrgan->setObjectName(QStringLiteral("AcSelectOrgan"));
        BtSelectOrgan->setAutoDefault(false);
        EOrganElement = new TElementEdit(this);
        EOrganElement->setObjectName(QStringLiteral("EOrganElement"));
        EOrganElement->SelectFun = [this](const QString& text) { return selectOrgan(text); };
        connect(BtSelectOrgan, &QPushButton::clicked, EOrganElement, &TElementEdit::SelectElement);
        organRow->addWidget(BtSelectOrgan);
        organRow->addWidget(EOrganElement, 1);
        l->addLayout(organRow);
    }

    page(Notebook, "RsToCellset", l);
    l->addWidget(label(QStringLiteral("数据导入预览"), this));
    l->addWidget(label(QStringLiteral("你已获得全部需要导入数据的信息,点击完成将进行数据导入"), this));
    PreviewView = new TCellView(this);
    PreviewView->setObjectName(QStringLiteral("PreviewView"));
    PreviewView->SetProgram(Program());
    l->addWidget(PreviewView, 1);
    LbPreviewCounts = label(QString(), this, "LbPreviewCounts");
    l->addWidget(LbPreviewCounts);
    CbAcceptBadNumbers = new QCheckBox(QStringLiteral("金额不是数字的行按 0 导入"), this);
    CbAcceptBadNumbers->setObjectName(QStringLiteral("CbAcceptBadNumbers"));
    l->addWidget(CbAcceptBadNumbers);
    // Without rows there is nothing to change yet, and the tick is not lost: showPreview passes
    // the box's state to the rows. With rows, both the view and the counts are refreshed, since
    // the tick can change what happens to a row.
    connect(CbAcceptBadNumbers, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_rows) return;
        m_rows->AcceptBadNumbers(on);
        PreviewView->viewport()->update();
        updateCounts();
    });

    // Pages 5 and 6 of the ware wizard are never shown; the catalogue's is 7.
    page(Notebook, "ImportProgress", l);
    // These pages stay empty but must be made, as they hold numbers 5 and 6 and so keep the
    // catalogue page at 7.
    page(Notebook, "Unused", l);
    page(Notebook, "CatalogQuery", l);
    if (m_import->Catalogue) {
        CatalogueBar = new QProgressBar(this);
        CatalogueBar->setObjectName(QStringLiteral("CatalogueBar"));
        // A range from 0 to 0 makes the bar a busy indicator without a percentage.
        CatalogueBar->setRange(0, 0);
        LbCatalogueStatus = label(QString(), this, "LbCatalogueStatus");
        l->addWidget(CatalogueBar);
        l->addWidget(LbCatalogueStatus);
        l->addStretch();
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BtPrior = new QPushButton(QStringLiteral("< 上一步(&B)"), this);
    BtPrior->setObjectName(QStringLiteral("BtPrior"));
    BtNext = new QPushButton(QStringLiteral("下一步(&N)"), this);
    BtNext->setObjectName(QStringLiteral("BtNext"));
    BtNext->setDefault(true);
    BtCancel = new QPushButton(QStringLiteral("取消"), this);
    BtCancel->setObjectName(QStringLiteral("BtCancel"));
    BtCancel->setAutoDefault(false);
    BtPrior->setAutoDefault(false);
    buttons->addWidget(BtPrior);
    buttons->addWidget(BtNext);
    buttons->addWidget(BtCancel);
    layout->addLayout(buttons);

    connect(BtNext, &QPushButton::clicked, this, &TFmBatchImportWizard::next);
    connect(BtPrior, &QPushButton::clicked, this, &TFmBatchImportWizard::prior);
    connect(BtCancel, &QPushButton::clicked, this, &TFmBatchImportWizard::reject);
    connect(BtSelectFile, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(
            this, QString(), EFileName->text(),
            QStringLiteral("Microsoft Office Excel 文件(*.xls *.xlsx);;所有文件(*.*)"));
        if (!file.isEmpty()) EFileName->setText(file);
    });
    connect(LbSheets, &QListWidget::currentRowChanged, this, &TFmBatchImportWizard::showSheet);
    // As large as the screen allows (a large font scale makes it small).
    QSize size(640, 480);
    // Leaves 40 pixels of width and 60 of height free: an available area of 800 x 500 gives 760 x
    // 440, and the wizard opens at 640 x 440.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(40, 60));
    resize(size);
    showPage(kFirst);
}

// The view lets go of the rows first, because members such as m_rows are destroyed before the base
// class deletes the child widgets, and the view would otherwise outlast the wizard's hold on them.
TFmBatchImportWizard::~TFmBatchImportWizard() { PreviewView->SetCellSet(nullptr); }

int TFmBatchImportWizard::CurrentPage() const { return Notebook->currentIndex(); }

void TFmBatchImportWizard::showPage(int index)
{
    Notebook->setCurrentIndex(index);
    BtPrior->setEnabled(index != kFirst);
    BtNext->setText(index == kRsToCellset ? QStringLiteral("完成(&F)") : QStringLiteral("下一步(&N)"));
    // Only the catalogue page can block the button: it is off while nothing has been read and the
    // status is still empty. After a failed download the status has a text, so the button works
    // and next() tries again.
    BtNext->setEnabled(index != kCatalogue || m_catalogueRead || !LbCatalogueStatus ||
                       !LbCatalogueStatus->text().isEmpty());
}

void TFmBatchImportWizard::next()
{
    // Clicks can still arrive while a read handles events; a second step would then work on the
    // data being read.
    if (m_reading) return;
    const int at = CurrentPage();
    switch (at) {
    case kFirst: break;
    case kSelectDs:
        if (RbCatalogue && RbCatalogue->isChecked()) {
            // The page being left is remembered, because the way is not always one page at a time.
            // The catalogue way runs 1, 7, 4, and going back from the preview gives 7 and then 1,
            // which counting down could not do.
            m_history << at;
            showPage(kCatalogue);
            queryCatalogue();
            return;
        }
        if (!openWorkbook()) return;
        break;
    case kAnasysExcel:
        if (!readSheet()) return;
        break;
    // On this page a refusal or a stop leaves the history alone, so the page is not entered twice
    // when the user tries again.
    case kFdAlign:
        if (!buildPreview()) return;
        m_history << at;
        showPreview();
        return;
    case kCatalogue:
        // Reached after a failed download: the button repeats the query and stays on this page
        // until it succeeds.
        if (!m_catalogueRead) {
            queryCatalogue();
            return;
        }
        m_history << at;
        showPreview();
        return;
    case kRsToCellset:
        // Finishing only closes the workbook and accepts the dialog. The rows stay in m_rows for
        // ImportIntoFolder to collect.
        m_workbook.reset();
        accept();
        return;
    default: return;
    }
    // Left for the first three pages, whose successor is the next number; the other ways have
    // returned above.
    m_history << at;
    showPage(at + 1);
}

void TFmBatchImportWizard::prior()
{
    if (m_history.isEmpty() || m_reading) return;
    showPage(m_history.takeLast());
}

void TFmBatchImportWizard::reject()
{
    // The read in progress uses the workbook; its own window offers Stop.
    if (m_reading) return;
    // Without a program to ask through, the wizard closes without a question.
    IProgram* program = Program();
    if (program && program->MessageBox(QStringLiteral("确认取消本次数据导入?"), QStringLiteral("数据导入"),
                                       MB_ICONQUESTION | MB_OKCANCEL) != IDOK)
        return;
    m_workbook.reset();
    QDialog::reject();
}

bool TFmBatchImportWizard::openWorkbook()
{
    const QString file = EFileName->text().trimmed();
    if (file.isEmpty()) {
        balloon(EFileName, QStringLiteral("请选择数据源文件"),
                QStringLiteral("请选择数据源文件,点击 选择 按钮选择合适的数据源文件"));
        return false;
    }
    if (!QFileInfo(file).isFile()) {
        balloon(EFileName, QStringLiteral("数据源文件不存在"),
                QStringLiteral("请确认数据源文件正确,点击 选择 按钮选择合适的数据源文件"));
        return false;
    }
    QString error;
    std::unique_ptr<plat::TWorkbook> book;
    // The earlier workbook goes before the new one is opened, so a stopped or failed opening
    // leaves none behind.
    m_workbook.reset();
    // The opening runs on the second thread and fills book and error there. Both are read only
    // after runReading has returned, when that thread has ended. A stop ends quietly, while a
    // failure is told in the balloon below.
    if (!runReading(QStringLiteral("打开电子表格"), [&](const std::function<bool(int)>& progress) {
            book = plat::TWorkbook::Open(file, error, progress);
        }))
        return false;
    m_workbook = std::move(book);
    if (!m_workbook) {
        balloon(EFileName, QStringLiteral("无效的Excel文件"), error.isEmpty() ? QStringLiteral("无效的Excel文件") : error);
        return false;
    }
    LbSheets->clear();
    LbSheets->addItems(m_workbook->SheetNames());
    // The grid may still show a sheet of the earlier file, so it is emptied until a sheet of this
    // one is selected.
    SheetGrid->clear();
    SheetGrid->setRowCount(0);
    SheetGrid->setColumnCount(0);
    return true;
}

void TFmBatchImportWizard::showSheet(int index)
{
    // Emptied before any test, so that no selection, a stopped read or a failed one leaves a blank
    // grid instead of the rows of another sheet.
    SheetGrid->clear();
    SheetGrid->setRowCount(0);
    SheetGrid->setColumnCount(0);
    QList<plat::TSheetRow> rows;
    QString error;
    bool read = false;
    if (!m_workbook || index < 0 || m_reading) return;
    if (!runReading(QStringLiteral("读取工作表"), [&](const std::function<bool(int)>& progress) {
            read = m_workbook->ReadSheet(index, rows, error, 21, progress);
        }) ||
        !read)
        return;
    const QStringList captions = SheetCaptions(rows);
    SheetGrid->setColumnCount(int(captions.size()));
    SheetGrid->setHorizontalHeaderLabels(captions);
    // Row 0 gives the captions and is not shown again: 5 rows read make 4 grid rows, with sheet
    // row 1 in grid row 0. With nothing read, qMax turns -1 into 0.
    SheetGrid->setRowCount(qMax(0, int(rows.size()) - 1));
    // Rows can differ in length: cells beyond the last caption are left out, and short rows leave
    // their last cells empty.
    for (int r = 1; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size() && c < captions.size(); ++c)
            SheetGrid->setItem(r - 1, c, new QTableWidgetItem(cellText(rows[r][c])));
}

bool TFmBatchImportWizard::readSheet()
{
    const int sheet = LbSheets->currentRow();
    if (sheet < 0) {
        balloon(LbSheets, QStringLiteral("请选择工作表"), QStringLiteral("请选择工作表"));
        return false;
    }
    QString error;
    bool read = false;
    QList<plat::TSheetRow> records;
    // Cleared before the read, so a stopped or failed one does not leave the records of an earlier
    // sheet to be imported.
    m_records.clear();
    if (!runReading(QStringLiteral("读取工作表"), [&](const std::function<bool(int)>& progress) {
            read = m_workbook->ReadSheet(sheet, records, error, -1, progress);
        }))
        return false;
    // A sheet that cannot be read whole is not offered at all.
    if (!read) {
        balloon(LbSheets, QStringLiteral("无效的Excel文件"), error);
        return false;
    }
    m_records = std::move(records);
    m_captions = SheetCaptions(m_records);
    CbGuidColumn->clear();
    CbGuidColumn->addItems(m_captions);
    const int guid = MatchGuidColumn(m_captions);
    if (guid >= 0) CbGuidColumn->setCurrentIndex(guid);
    CbGuid->setChecked(guid >= 0);
    // Set directly as well, because the check box sends no toggled signal when its state does not
    // change, and the column box would then keep its old visibility.
    CbGuidColumn->setVisible(guid >= 0);
    const QList<TImportCell> cells = m_import->Cells(ImportBookOf(m_folder.get()).get());
    // Holds one sheet column for each import cell, in the order of cells. The grid rows keep that
    // order, and buildPreview reads the choices back by row.
    const QList<int> map = MatchColumns(cells, m_captions);
    FieldGrid->setRowCount(int(cells.size()));
    for (int i = 0; i < cells.size(); ++i) {
        FieldGrid->setItem(i, 0, new QTableWidgetItem(cells[i].Caption));
        // The user picks one of the sheet's columns or none.
        auto* box = new QComboBox(FieldGrid);
        box->setObjectName(QStringLiteral("CbField%1").arg(i));
        box->addItem(QString());
        box->addItems(m_captions);
        // The blank entry takes index 0 and shifts the columns by one: column 2 is entry 3, and
        // -1, no match, picks the blank. buildPreview subtracts the 1 again.
        box->setCurrentIndex(map[i] + 1);
        FieldGrid->setCellWidget(i, 1, box);
    }
    FieldGrid->resizeColumnToContents(0);
    return true;
}

QComboBox* TFmBatchImportWizard::pickBox(int row) const { return qobject_cast<QComboBox*>(FieldGrid->cellWidget(row, 1)); }

bool TFmBatchImportWizard::buildPreview()
{
    if (EOrganElement && !EOrganElement->HasElement()) {
        balloon(EOrganElement, QStringLiteral("必录项"),
                Format(QStringLiteral("[%s]不能为空。\r\n点击 %s... 标签按钮可进行选择输入。"),
                       {QStringLiteral("所属单位"), QStringLiteral("所属单位")}));
        return false;
    }
    // Each pass builds a new collection, so rows made with an earlier mapping or organisation do
    // not mix with these.
    m_rows = ComPtr<TImportCollection>(new TImportCollection(m_import, m_folder.get()));
    if (EOrganElement) m_rows->SetOrgan(EOrganElement->Element().get());
    QList<int> map;
    // Entry 0, the blank, becomes -1 and entry 3 becomes column 2. A row without a box also counts
    // as not mapped.
    for (int i = 0; i < FieldGrid->rowCount(); ++i) map << (pickBox(i) ? pickBox(i)->currentIndex() - 1 : -1);
    const int guid = CbGuid->isChecked() ? CbGuidColumn->currentIndex() : -1;
    IProgram* program = Program();
    ComPtr<IProgressTaskCallback> progress = program ? program->CreateProgressCallback() : nullptr;
    // LoadRows works on this thread, unlike the workbook reads, but the flag is needed here too:
    // it keeps the buttons from starting another step if events are handled meanwhile.
    m_reading = true;
    const bool loaded = m_rows->LoadRows(m_records, map, guid, progress.get());
    m_reading = false;
    // Stopped: the user stays on the column page.
    if (!loaded) m_rows = nullptr;
    return loaded;
}

// Runs the work on a second thread and returns once it has ended. The result tells only whether it
// ran without a stop, not whether the file could be read, so callers check their own result as
// well. The work must not touch widgets, which belong to the calling thread.
bool TFmBatchImportWizard::runReading(const QString& caption,
                                      const std::function<void(const std::function<bool(int)>& progress)>& work)
{
    // Shared by both threads, hence atomic: the worker writes the row count and reads the stop
    // flag. The worker holds them by reference, so this method may not return before the thread
    // has ended.
    std::atomic<int> rows{0};
    std::atomic<bool> stop{false};
    // Called by the reader with its row count; false is its sign to stop.
    const std::function<bool(int)> report = [&](int n) {
        rows = n;
        return !stop.load();
    };
    std::unique_ptr<QThread> thread(QThread::create([&] {
        // An exception may not leave a thread's function, as that would end the whole program
        // instead of reaching the caller.
        try {
            work(report);
        } catch (const std::exception&) {
            // What the readers do not catch (memory) ends the read as stopped.
            stop = true;
        }
    }));
    IProgram* program = Program();
    ComPtr<IProgressTaskCallback> progress = program ? program->CreateProgressCallback() : nullptr;
    m_reading = true;
    if (progress) progress->BeginTask(caption);
    thread->start();
    // Waits at most 30 milliseconds at a time, so the count is renewed and a stop noticed about
    // that often. A stop only sets the flag; the loop goes on until the reader has really
    // finished, since it still uses the caller's variables.
    while (!thread->wait(QDeadlineTimer(30))) {
        if (progress) {
            progress->Step(Format(QStringLiteral("已读取 %d 行"), {rows.load()}));
            if (progress->IsStopped()) stop = true;
        } else {
            // Without a progress window the events are handled here, so that the wizard still
            // repaints during a long read.
            QCoreApplication::processEvents();
        }
    }
    if (progress) progress->EndTask();
    m_reading = false;
    return !stop.load();
}

void TFmBatchImportWizard::queryCatalogue()
{
    // The old result, the button and the status are reset together, matching the state in which
    // showPage keeps the button off. The query itself runs on this thread, and the method returns
    // with its outcome known.
    m_catalogueRead = false;
    BtNext->setEnabled(false);
    LbCatalogueStatus->setText(QString());
    m_rows = ComPtr<TImportCollection>(new TImportCollection(m_import, m_folder.get()));
    QString error;
    m_catalogueRead = m_import->Catalogue(m_rows.get(), EServer->text().trimmed(), error);
    LbCatalogueStatus->setText(m_catalogueRead ? QStringLiteral("数据下载成功，点击下一步查看")
                                               : QStringLiteral("数据下载失败，请重新下载"));
    // Rows of a failed download are dropped, so a partial list cannot reach the preview.
    if (!m_catalogueRead) m_rows = nullptr;
    // Enabled in either case: after a success the button leads to the preview, after a failure it
    // repeats the download.
    BtNext->setEnabled(true);
}

// Needs m_rows, so both callers come here only after their rows were loaded. The tick is applied
// first, because the view and the counts depend on it.
void TFmBatchImportWizard::showPreview()
{
    m_rows->AcceptBadNumbers(CbAcceptBadNumbers->isChecked());
    PreviewView->SetCellSet(query<ICellSet>(static_cast<ICollection*>(m_rows.get())).get());
    updateCounts();
    showPage(kRsToCellset);
}

// Counts afresh from each row's present action, so it has to be called again whenever the choice
// about bad numbers changes.
void TFmBatchImportWizard::updateCounts()
{
    int added = 0, updated = 0, refused = 0;
    for (TImportRow* row : m_rows->Rows()) {
        switch (row->Action()) {
        case TImportAction::Add: ++added; break;
        case TImportAction::Update: ++updated; break;
        case TImportAction::Refuse: ++refused; break;
        }
    }
    LbPreviewCounts->setText(Format(QStringLiteral("新增 %d 行，更新 %d 行，不导入 %d 行"), {added, updated, refused}));
}

ComPtr<IInterface> TFmBatchImportWizard::selectOrgan(const QString& text)
{
    return SelectOrgan(ImportBookOf(m_folder.get()).get(), TKind::OrgansWithStoreRooms, text);
}

// ---------------------------------------------------------------------------

int ImportIntoFolder(ISqlPathFolder* folder, const TImportKind* import)
{
    // Returns 0 when at least one row was saved and 1 otherwise: not permitted, cancelled or
    // nothing saved. AddImportMenuItem relies on this to decide whether to report a change.
    ComPtr<ISqlAccountBookElement> book = ImportBookOf(folder);
    if (!MayReorderRecords(folder, book.get(), QStringLiteral("批量数据导入"))) return 1;
    ComPtr<TImportCollection> rows;
    {
        // The inner block destroys the wizard before the saving starts; the counted pointer
        // outside it keeps the rows alive.
        TFmBatchImportWizard wizard(import, folder);
        if (wizard.exec() != QDialog::Accepted || !wizard.Rows()) return 1;
        rows = wizard.Rows();
    }
    const TImportCollection::TSummary summary = rows->SaveAll();
    // The folder lists the rows it did not list before (its list, once
    // read, is not read again by itself), and so do the views showing it.
    auto* target = dynamic_cast<TSpecificDBPathFolder*>(folder);
    // Each step passes a null on, so items is set only if the folder is a TSpecificDBPathFolder
    // with a list. That is why target can be used below without another test.
    ComPtr<IFolderChildCollection> docs = target ? target->SqlPathFolderOp()->GetDocuments() : nullptr;
    ComPtr<ICollection> listed = query<ICollection>(docs);
    ComPtr<IInterfaceList> items = listed ? listed->GetItems() : nullptr;
    if (items) {
        // Saved also names updated rows, which the folder may list already. If A was listed and
        // updated and B is new, only B is loaded and attached, and A does not appear twice.
        QSet<TGUID> ids;
        for (int i = 0; i < items->Count(); ++i)
            if (ComPtr<IUniqueObject> u = query<IUniqueObject>(items->Get(i))) ids.insert(u->GetID());
        ComPtr<IInterfaceList> added = NewInterfaceList();
        for (const TGUID& id : summary.Saved)
            if (!ids.contains(id))
                if (ComPtr<IInterface> element = folder->LoadElement(id)) added->Add(element.get());
        target->AttachDocuments(added.get());
    }
    if (IProgram* program = Program())
        program->MessageBox(TImportCollection::SummaryText(summary), QStringLiteral("数据导入"), MB_ICONINFORMATION);
    return summary.Saved.isEmpty() ? 1 : 0;
}

void AddImportMenuItem(TMenuItemDynArray& items, ISqlPathFolder* folder, const TImportKind* import,
                       const TNotifyEvent& onChange)
{
    TMenuItem item;
    item.Caption = QStringLiteral("批量数据导入...(&I)");
    // The menu item can be clicked after the caller has let go of the folder, so the handler holds
    // a counted reference instead of the bare pointer.
    ComPtr<ISqlPathFolder> keep(folder);
    item.OnClick = [keep, import, onChange](TMenuItem&) {
        // The change is reported only when something was saved; a cancelled import causes no
        // refresh.
        if (ImportIntoFolder(keep.get(), import) == 0 && onChange) onChange();
    };
    items << TMenuItem::separator() << item;
}
