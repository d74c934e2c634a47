/*
 * Asks where and how a list is to be exported and checks the answers; it writes no file itself.
 * The caller presets row count, name and folder, runs the dialog through RunExportWizard and reads
 * the getters after acceptance. The edit boxes hold the state: the getters parse their text on
 * each call, and updatePageCount recomputes the page total whenever a figure or the range choice
 * changes. Next is the gate that validates everything in turn and accepts only when all of it
 * passes.
 */
#include "framework/opclass/FmExportToExcel.h"

#include <algorithm>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "core/ExportText.h"
#include "core/WholeNumber.h"
#include "interfaces/Program.h"
#include "framework/opclass/ListSupport.h"
#include "platform/MsgBox.h"

namespace {
// While set, this stands in for the modal loop in RunExportWizard, so the wizard can be driven
// without a user.
TExportWizardRunner g_runner;

// The rows a sheet holds, and so the most a row number or a sheet's rows
// can be.
constexpr int kMaxRows = 65535;

// The box is created without a parent; adding it to a row of the page's layout gives it its parent
// and owner.
QLineEdit* rowsEdit(const char* name, int value)
{
    auto* box = new QLineEdit;
    box->setObjectName(QString::fromLatin1(name));
    box->setText(QString::number(value));
    box->setMaximumWidth(80);
    return box;
}
}  // namespace

TExportWizardRunner SetExportWizardRunner(TExportWizardRunner runner) { return std::exchange(g_runner, std::move(runner)); }

int RunExportWizard(TFmExportToExcel& wizard)
{
    if (g_runner) return g_runner(wizard);
    return wizard.exec();
}

TFmExportToExcel::TFmExportToExcel(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FmExportToExcel"));
    setWindowTitle(QStringLiteral("数据导出向导"));
    auto* layout = new QVBoxLayout(this);

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("SaveFile"));
    auto* pageLayout = new QVBoxLayout(page);
    auto* header = new QLabel(QStringLiteral("选择导出文件信息"));
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    pageLayout->addWidget(header);
    pageLayout->addWidget(new QLabel(QStringLiteral("保存为 Microsoft Office Xml 电子表格文件")));

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("文件名称")));
    m_fileName = new QLineEdit;
    m_fileName->setObjectName(QStringLiteral("EFileName"));
    nameRow->addWidget(m_fileName, 1);
    auto* choose = new QPushButton(QStringLiteral("选择(&S)..."));
    choose->setObjectName(QStringLiteral("bSelectFile"));
    nameRow->addWidget(choose);
    pageLayout->addLayout(nameRow);

    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(QStringLiteral("文件路径")));
    m_filePath = new QLineEdit;
    m_filePath->setObjectName(QStringLiteral("EFilePath"));
    pathRow->addWidget(m_filePath, 1);
    pageLayout->addLayout(pathRow);

    m_locate = new QCheckBox(QStringLiteral("导出后在资源管理器中定位"));
    m_locate->setObjectName(QStringLiteral("ELoc"));
    m_saveAndOpen = new QCheckBox(kOpenInSpreadsheetCaption);
    m_saveAndOpen->setObjectName(QStringLiteral("ESaveAndOpen"));
    m_saveAndOpen->setChecked(true);
    pageLayout->addWidget(m_locate);
    pageLayout->addWidget(m_saveAndOpen);

    auto* rangeRow = new QHBoxLayout;
    m_all = new QRadioButton(QStringLiteral("所有数据"));
    m_all->setObjectName(QStringLiteral("EAll"));
    m_all->setChecked(true);
    m_range = new QRadioButton(QStringLiteral("特定范围"));
    m_range->setObjectName(QStringLiteral("ERange"));
    // Whole-number edits read when the wizard goes on, not spin boxes: a
    // spin box dropped a sixth digit typed and put its old value back for
    // a number below its range or pasted with a comma, without a word.
    m_from = rowsEdit("EFrom", 1);
    m_to = rowsEdit("EToo", 100);
    // Hidden explicitly, so showing the dialog does not bring these two up; they appear only once
    // the range option is clicked.
    m_from->setVisible(false);
    m_to->setVisible(false);
    rangeRow->addWidget(m_all);
    rangeRow->addWidget(m_range);
    rangeRow->addWidget(m_from);
    rangeRow->addWidget(m_to);
    rangeRow->addStretch();
    pageLayout->addLayout(rangeRow);

    auto* sheetRow = new QHBoxLayout;
    sheetRow->addWidget(new QLabel(QStringLiteral("分页")));
    m_perPage = rowsEdit("ENumPerPage", kMaxRows);
    sheetRow->addWidget(m_perPage);
    sheetRow->addWidget(new QLabel(QStringLiteral("条记录,共")));
    m_pageCount = new QLineEdit;
    m_pageCount->setObjectName(QStringLiteral("EpageCnt"));
    m_pageCount->setReadOnly(true);
    sheetRow->addWidget(m_pageCount);
    sheetRow->addWidget(new QLabel(QStringLiteral("页")));
    sheetRow->addStretch();
    pageLayout->addLayout(sheetRow);
    layout->addWidget(page);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* back = new QPushButton(QStringLiteral("< 上一步(&B)"));
    back->setObjectName(QStringLiteral("bBack"));
    // The wizard has a single page, so there is nothing to go back to.
    back->setEnabled(false);
    auto* next = new QPushButton(QStringLiteral("下一步(&N)"));
    next->setObjectName(QStringLiteral("bNext"));
    next->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"));
    cancel->setObjectName(QStringLiteral("bCancel"));
    buttons->addWidget(back);
    buttons->addWidget(next);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(choose, &QPushButton::clicked, this, &TFmExportToExcel::chooseFile);
    connect(next, &QPushButton::clicked, this, [this] { Next(); });
    connect(cancel, &QPushButton::clicked, this, &TFmExportToExcel::CancelExport);
    // Shared by both radio buttons: they exclude each other under one parent, so reading m_range
    // covers a click on either. It hangs on clicked, which a setChecked call from code does not
    // emit.
    auto rangeClicked = [this] {
        m_from->setVisible(m_range->isChecked());
        m_to->setVisible(m_range->isChecked());
        updatePageCount();
    };
    connect(m_all, &QRadioButton::clicked, this, rangeClicked);
    connect(m_range, &QRadioButton::clicked, this, rangeClicked);
    // textChanged fires for setText as well as for typing, so the page count also follows values
    // set from code.
    for (QLineEdit* box : {m_from, m_to, m_perPage})
        connect(box, &QLineEdit::textChanged, this, &TFmExportToExcel::updatePageCount);
    updatePageCount();
    // Opens with room for the file row and the checks, not squeezed.
    resize(std::max(sizeHint().width(), 560), std::max(sizeHint().height(), 360));
}

void TFmExportToExcel::SetRowCount(int count)
{
    // The total counts only while all rows are chosen; a specific range is counted from its own
    // two bounds.
    m_rowCount = count;
    updatePageCount();
}

void TFmExportToExcel::SetFileName(const QString& name) { m_fileName->setText(name); }
void TFmExportToExcel::SetFilePath(const QString& folder) { m_filePath->setText(folder); }

QString TFmExportToExcel::GetFullFileName() const { return m_filePath->text() + m_fileName->text(); }
// The fallbacks here and in GetFrom and GetTo only matter for text that does not read as a number.
// Next refuses such text in the boxes that apply, so after acceptance the figures are the ones
// typed.
int TFmExportToExcel::GetRowsPerSheet() const { return ReadWholeNumber(m_perPage->text()).value_or(kMaxRows); }
bool TFmExportToExcel::IsAllRows() const { return m_all->isChecked(); }
int TFmExportToExcel::GetFrom() const { return ReadWholeNumber(m_from->text()).value_or(1); }
int TFmExportToExcel::GetTo() const { return ReadWholeNumber(m_to->text()).value_or(1); }
bool TFmExportToExcel::IsSaveAndOpen() const { return m_saveAndOpen->isChecked(); }
bool TFmExportToExcel::IsLocate() const { return m_locate->isChecked(); }
// A cleared count box converts to 0, so 0 also means that the count could not be worked out.
int TFmExportToExcel::GetPageCount() const { return m_pageCount->text().toInt(); }

void TFmExportToExcel::updatePageCount()
{
    // No count while a figure it is made of does not read as one.
    const auto read = [](QLineEdit* box) { return WholeNumberWithin(box->text(), 1, kMaxRows); };
    // The hidden range boxes are ignored while all rows are chosen. Passing this test also
    // guarantees at least 1 row per page, so the division below cannot be by zero.
    if (!read(m_perPage) || (m_range->isChecked() && !(read(m_from) && read(m_to)))) {
        m_pageCount->clear();
        return;
    }
    // Both bounds are included, so 1 to 100 is 100 rows. A reversed range such as 10 to 5 gives -4
    // and is held at 0, which shows as 0 pages.
    const qint64 rows = m_all->isChecked() ? m_rowCount : qMax(GetTo() - GetFrom() + 1, 0);
    const qint64 perPage = GetRowsPerSheet();
    // Rounds up so that a partly filled last sheet counts: 100 rows at 50 a page give 149 / 50 =
    // 2, and 101 rows give 150 / 50 = 3.
    m_pageCount->setText(QString::number((rows + perPage - 1) / perPage));
}

void TFmExportToExcel::balloon(QWidget* control, const QString& title, const QString& text)
{
    // Recorded before the program is asked to show it, so the last refusal is kept even when no
    // program object exists.
    m_balloon = TBalloon{control, title, text};
    if (IProgram* program = Program()) program->ShowBalloon(control, title, text);
}

void TFmExportToExcel::chooseFile()
{
    // The default folder may not exist yet: the dialog starts in its nearest
    // existing parent, or in the documents (or home) folder, never in the
    // working one.
    QString folder = m_filePath->text().trimmed();
    // Climbs one level per pass: "/data/export/" becomes "/data" if only that exists. A root is
    // its own parent and a bare relative name has the parent "."; both empty the text, which ends
    // the loop and leads to the fallback below.
    while (!folder.isEmpty() && !QDir(folder).exists()) {
        const QString parent = QFileInfo(QDir::cleanPath(folder)).path();
        folder = parent == QDir::cleanPath(folder) || parent == QStringLiteral(".") ? QString() : parent;
    }
    if (folder.isEmpty() || QDir::isRelativePath(folder)) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!QDir(folder).exists()) folder = QDir::homePath();
    }
    QFileDialog dialog(this, QStringLiteral("另存为"), folder, QStringLiteral("XML电子表格文件(*.XML);;所有文件(*.*)"));
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Qt's own dialog, in the program's language.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.selectFile(m_fileName->text());
    // Cancelling leaves both the name and the folder box untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    QString file = dialog.selectedFiles().first();
    // A name without an extension gets one, "report" becoming "report.XML"; any extension typed is
    // kept, whichever filter is selected.
    if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".XML");
    const QFileInfo info(file);
    m_fileName->setText(info.fileName());
    // The trailing separator is needed because GetFullFileName joins folder and name with nothing
    // in between.
    m_filePath->setText(QDir::toNativeSeparators(info.absolutePath()) + QDir::separator());
}

bool TFmExportToExcel::Next()
{
    // Path separators are among these characters, so the name cannot smuggle in a folder that
    // differs from the path box.
    static const QString invalid = QStringLiteral("\\/:*?\"<>|");
    const QString name = m_fileName->text();
    const bool badName = name.trimmed().isEmpty() ||
                         std::any_of(name.begin(), name.end(), [](QChar c) { return invalid.contains(c); });
    if (badName) {
        balloon(m_fileName, QStringLiteral("无效文件名称"), QStringLiteral("无效文件名称，请检查文件名是否正确"));
        return false;
    }
    // The empty case needs its own test: QDir takes an empty path as the working directory, which
    // would pass as existing.
    if (m_filePath->text().isEmpty() || !QDir(m_filePath->text()).exists()) {
        balloon(m_filePath, QStringLiteral("无效路径"), QStringLiteral("无效路径，请检查路径是否正确"));
        return false;
    }
    // The figures as typed, each within what a sheet holds, or refused at
    // its box naming the bounds.
    const struct {
        QLineEdit* box;
        const char* caption;
    } figures[] = {{m_from, "起始记录"}, {m_to, "结束记录"}, {m_perPage, "每页记录数"}};
    // The first bad figure stops the check, with a balloon and the focus at its box. The range
    // bounds are skipped while all rows are chosen, since the user cannot see those boxes then.
    for (const auto& f : figures) {
        if (f.box != m_perPage && !m_range->isChecked()) continue;
        if (WholeNumberWithin(f.box->text(), 1, kMaxRows)) continue;
        const QString caption = QString::fromUtf8(f.caption);
        balloon(f.box, WholeNumberRefusalTitle(caption), WholeNumberRefusalHint(caption, 1, kMaxRows));
        f.box->setFocus();
        return false;
    }
    // Placed after the loop because only then are both bounds known to be real numbers and not the
    // getters' fallback. Equal bounds pass and mean a single row.
    if (m_range->isChecked() && GetTo() < GetFrom()) {
        balloon(m_to, QStringLiteral("无效数据"), QStringLiteral("数据过小"));
        return false;
    }
    const QString file = GetFullFileName();
    if (QFileInfo::exists(file)) {
        QFile probe(file);
        // ReadWrite opens the file without truncating it, so the probe leaves the content intact
        // if the user then declines to overwrite. It fails when the file cannot be written, for
        // example while another program holds it locked.
        if (!probe.open(QIODevice::ReadWrite)) {
            balloon(m_fileName, QStringLiteral("不能创建该文件"), QStringLiteral("该文件名已存在，并且已被打开，不能创建文件"));
            return false;
        }
        // Closed before the question is asked, so the wizard holds no handle on the file when the
        // export comes to replace it.
        probe.close();
        // Anything but OK returns to the open wizard with the entries kept, so another name can be
        // chosen.
        if (ListMessageBox(QStringLiteral("该文件名已存在，确认覆盖!"), QStringLiteral("确认覆盖"),
                           MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return false;
    }
    accept();
    return true;
}

void TFmExportToExcel::CancelExport()
{
    // The wizard closes only when the question is answered with OK; otherwise it stays open as it
    // was.
    if (ListMessageBox(QStringLiteral("确认取消本次数据导出?"), QStringLiteral("数据导出"), MB_OKCANCEL | MB_ICONQUESTION) ==
        IDOK)
        reject();
}
