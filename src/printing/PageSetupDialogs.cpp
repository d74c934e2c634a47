/*
 * Lets the user choose paper, orientation and margins, in one base dialog with two forms: one is
 * filled from and read back into a setup record, the other works on the preview itself. A caller
 * fills the fields, runs the dialog and reads them only after it was accepted. The fields hold
 * centimetres as text, while the Read and Write methods exchange whole millimetres with the
 * callers. The base's accept checks every figure before the dialog may close, which is why the
 * readers afterwards need no error path.
 */
#include "printing/PageSetupDialogs.h"

#include <cmath>
#include <limits>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "interfaces/Program.h"
#include "core/Format.h"
#include "core/JCalc.h"
#include "platform/MsgBox.h"
#include "printing/Preview.h"

namespace {

const QString kUnit = QStringLiteral("厘米");
const QString kInvalid = QStringLiteral("数据无效");
// In the order of the entries the constructor adds to EPageSize, with the custom size last:
// EntryOf and TypeOfEntry translate by position, so both lists must change together.
const TPaperType kEntries[] = {pA3, pA4, pB4, pB5, pCustom};

// Gives the shared conversion the form the base dialog calls, with the screen's resolution filled
// in; the preview's dialog passes a conversion of its own.
int sharedConvert(int value, TUnits from, TUnits to) { return ConvertUnits(value, ScreenPixelsPerInch(), from, to); }

// A margin's edit, read when the dialog closes: a spin box took a
// hundredth of a centimetre that the millimetres kept rounded away (1.25
// became 1.2), dropped a digit typed past its bounds and put its old value
// back for a figure pasted with a comma, without a word.
QLineEdit* marginEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

// The most a margin can be, in centimetres.
constexpr int kMostMarginCM = 1000;

}  // namespace

// Builds the fields of both dialogs. The conversion is stored first because ShowPaperType, called
// at the end, already uses it to fill in the paper's size.
TFmPageSetupBase::TFmPageSetupBase(QWidget* parent, TConvert convert) : QDialog(parent), m_convert(convert)
{
    setWindowTitle(QStringLiteral("页面设置"));
    setFont(QFont(QStringLiteral("宋体"), -1));
    QFont f = font();
    f.setPixelSize(12);
    setFont(f);

    // Four actions share two tool buttons: ShowPaperType puts the folding pair there for a
    // standard paper and the A4 and A3 pair for a custom size.
    AcDiv2 = new QAction(QStringLiteral("对折 (1/2 原高)"), this);
    AcDiv2->setObjectName(QStringLiteral("AcDiv2"));
    AcDiv3 = new QAction(QStringLiteral("对折 (1/3 原高)"), this);
    AcDiv3->setObjectName(QStringLiteral("AcDiv3"));
    AcPaperA4 = new QAction(QStringLiteral("A4"), this);
    AcPaperA4->setObjectName(QStringLiteral("AcPaperA4"));
    AcPaperA3 = new QAction(QStringLiteral("A3"), this);
    AcPaperA3->setObjectName(QStringLiteral("AcPaperA3"));
    connect(AcDiv2, &QAction::triggered, this, [this] { halve(2); });
    connect(AcDiv3, &QAction::triggered, this, [this] { halve(3); });
    connect(AcPaperA4, &QAction::triggered, this, [this] { ShowPaperType(pA4); });
    connect(AcPaperA3, &QAction::triggered, this, [this] { ShowPaperType(pA3); });

    auto* paperBox = new QGroupBox(QStringLiteral("纸张"), this);
    auto* paperForm = new QFormLayout(paperBox);
    EPageSize = new QComboBox(paperBox);
    EPageSize->setObjectName(QStringLiteral("EPageSize"));
    EPageSize->addItems({QStringLiteral("A3"), QStringLiteral("A4"), QStringLiteral("B4"), QStringLiteral("B5"),
                         QStringLiteral("自定义大小")});
    paperForm->addRow(QStringLiteral("纸张大小"), EPageSize);
    EPaperWidth = new QLineEdit(paperBox);
    EPaperWidth->setObjectName(QStringLiteral("EPaperWidth"));
    EPaperHight = new QLineEdit(paperBox);
    EPaperHight->setObjectName(QStringLiteral("EPaperHight"));
    paperForm->addRow(QStringLiteral("宽度"), EPaperWidth);
    paperForm->addRow(QStringLiteral("高度"), EPaperHight);
    auto* tools = new QHBoxLayout;
    BtTool1 = new QToolButton(paperBox);
    BtTool1->setObjectName(QStringLiteral("BtTool1"));
    BtTool2 = new QToolButton(paperBox);
    BtTool2->setObjectName(QStringLiteral("BtTool2"));
    tools->addWidget(BtTool1);
    tools->addWidget(BtTool2);
    tools->addStretch();
    paperForm->addRow(tools);
    // activated comes only from the user's choice, not from setCurrentIndex, so ShowPaperType can
    // set the entry without being called again.
    connect(EPageSize, &QComboBox::activated, this, [this](int entry) { ShowPaperType(TypeOfEntry(entry)); });

    auto* orientation = new QGroupBox(QStringLiteral("方向"), this);
    orientation->setObjectName(QStringLiteral("EOrientation"));
    auto* orientationLayout = new QHBoxLayout(orientation);
    EPortrait = new QRadioButton(QStringLiteral("纵向"), orientation);
    EPortrait->setObjectName(QStringLiteral("EOrientation0"));
    ELandscape = new QRadioButton(QStringLiteral("横向"), orientation);
    ELandscape->setObjectName(QStringLiteral("EOrientation1"));
    // Radio buttons under one parent exclude each other, so checking one is enough to clear the
    // other; SetLandscape relies on this too.
    EPortrait->setChecked(true);
    orientationLayout->addWidget(EPortrait);
    orientationLayout->addWidget(ELandscape);
    orientationLayout->addStretch();

    auto* margins = new QGroupBox(QStringLiteral("页边距(厘米)"), this);
    auto* marginGrid = new QFormLayout(margins);
    EMarginTop = marginEdit(margins, "EMarginTop");
    EMarginBottom = marginEdit(margins, "EMarginBottom");
    EMarginLeft = marginEdit(margins, "EMarginLeft");
    EMarginRight = marginEdit(margins, "EMarginRight");
    marginGrid->addRow(QStringLiteral("上"), EMarginTop);
    marginGrid->addRow(QStringLiteral("下"), EMarginBottom);
    marginGrid->addRow(QStringLiteral("左"), EMarginLeft);
    marginGrid->addRow(QStringLiteral("右"), EMarginRight);

    EAsDefault = new QCheckBox(QStringLiteral("设为系统默认值"), this);
    EAsDefault->setObjectName(QStringLiteral("EAsDefault"));
    EAsDefault->setChecked(true);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BtOk"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("BtCancel"));
    ok->setDefault(true);
    // Otherwise the cancel button would become the default one, and take the Enter key, as soon as
    // it had the focus.
    cancel->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(paperBox);
    left->addWidget(orientation);
    top->addLayout(left);
    top->addWidget(margins);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(EAsDefault);
    layout->addWidget(buttons);
    // The dialog keeps the size its contents ask for and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    EPageSize->setFocus();
    // Comes last, since it writes to the size fields and tool buttons made above.
    ShowPaperType(pA4);
}

int TFmPageSetupBase::EntryOf(TPaperType type)
{
    // The loop leaves out pCustom: a type that is not one of the four standard papers is shown as
    // a custom size.
    for (int i = 0; i < 4; ++i)
        if (kEntries[i] == type) return i;
    return 4;
}

// An index outside the list, such as the -1 of a combo box without a choice, counts as custom too.
TPaperType TFmPageSetupBase::TypeOfEntry(int entry) { return entry >= 0 && entry < 5 ? kEntries[entry] : pCustom; }

TPaperType TFmPageSetupBase::ChosenType() const { return TypeOfEntry(EPageSize->currentIndex()); }

// Brings the combo box, size fields and tool buttons in line with a paper type. A standard paper
// fills in its size and locks the fields; the custom type unlocks them and leaves their text, so
// the size shown before is the starting point for editing.
void TFmPageSetupBase::ShowPaperType(TPaperType type)
{
    EPageSize->setCurrentIndex(EntryOf(type));
    if (type == pCustom) {
        EPaperWidth->setEnabled(true);
        EPaperHight->setEnabled(true);
        BtTool1->setDefaultAction(AcPaperA4);
        BtTool2->setDefaultAction(AcPaperA3);
        return;
    }
    const TPaperInfo& p = PaperInfo(type);
    const auto show = [&](QLineEdit* edit, int value) {
        // mmLoMetric counts tenths of a millimetre, a hundredth of a centimetre: A4's width of
        // 2100 becomes 21 and is shown with the unit behind it.
        const double cm = m_convert(value, p.Units, mmLoMetric) / 100.0;
        edit->setText(FormatFloat(QStringLiteral("0.##"), cm) + QLatin1Char(' ') + kUnit);
    };
    show(EPaperWidth, p.Width);
    show(EPaperHight, p.Height);
    EPaperWidth->setEnabled(false);
    EPaperHight->setEnabled(false);
    BtTool1->setDefaultAction(AcDiv2);
    BtTool2->setDefaultAction(AcDiv3);
}

// Gives 0 for a text that is no number or is too large. A negative figure comes back negative, so
// callers have to test for <= 0 and not just for 0.
int TFmPageSetupBase::ReadSizeMM(const QLineEdit* edit) const
{
    // The figure in front of the unit, or the figure alone as a clerk types
    // it, full-width digits too: "21" was refused for the unit it lacked.
    QString text = NormalizeFullWidth(edit->text());
    const qsizetype at = text.indexOf(kUnit);
    if (at >= 0) text.truncate(at);
    double cm = 0;
    if (!TryStrToFloat(text.trimmed(), cm) || !std::isfinite(cm)) return 0;
    // Beyond what the millimetres are counted in it would come back as
    // another size.
    if (std::abs(cm * 10) > std::numeric_limits<int>::max()) return 0;
    // A size finer than a millimetre is rounded, where ReadMarginMM refuses such a margin.
    return RoundHalfEven(cm * 10);
}

void TFmPageSetupBase::WriteSizeMM(QLineEdit* edit, int mm)
{
    // Writes the form ReadSizeMM takes back: 297 becomes 29.7 and the unit.
    edit->setText(FormatFloat(QStringLiteral("0.##"), mm / 10.0) + QLatin1Char(' ') + kUnit);
}

// Gives no value for whatever is not a margin: an empty or unreadable text, a negative figure, one
// above kMostMarginCM or one finer than a millimetre. 0 is a valid margin, so it cannot stand for
// an error as it does in ReadSizeMM.
std::optional<int> TFmPageSetupBase::ReadMarginMM(const QLineEdit* edit) const
{
    const QString text = NormalizeFullWidth(edit->text()).trimmed();
    double cm = 0;
    if (!TryStrToFloat(text, cm) || !std::isfinite(cm) || cm < 0 || cm > kMostMarginCM) return std::nullopt;
    // Millimetres are kept: a finer figure is refused, not rounded.
    const double mm = cm * 10;
    // Most tenths have no exact double, so a tiny difference is let through: 1.2 gives 12, while
    // 1.25 gives 12.5 and is refused.
    if (std::abs(mm - std::nearbyint(mm)) > 1e-6) return std::nullopt;
    return int(std::nearbyint(mm));
}

void TFmPageSetupBase::WriteMarginMM(QLineEdit* edit, int mm) { edit->setText(FormatFloat(QStringLiteral("0.#"), mm / 10.0)); }

bool TFmPageSetupBase::Landscape() const { return ELandscape->isChecked(); }

void TFmPageSetupBase::SetLandscape(bool landscape) { (landscape ? ELandscape : EPortrait)->setChecked(true); }

// Turns the paper into a custom one of the same width and a part of the height. The division drops
// the rest: A4's 297 halved is 148, shown as 14.8. The change to custom also swaps the tool
// buttons, so a second click does not fold again but goes to A4 or A3.
void TFmPageSetupBase::halve(int divisor)
{
    const int height = ReadSizeMM(EPaperHight);
    ShowPaperType(pCustom);
    WriteSizeMM(EPaperHight, height / divisor);
}

bool TFmPageSetupBase::refuse(QWidget* field, const QString& title, const QString& text)
{
    IProgram* program = Program();
    // The balloon at the field is preferred; the message box steps in when there is no program
    // object or it did not show the balloon.
    if (!program || !program->ShowBalloon(field, title, text)) plat::messageBox(title + text, windowTitle(), MB_ICONWARNING);
    field->setFocus();
    // The result is the same each time; accept drops it with void() and returns, which leaves the
    // dialog open with the focus on the field at fault.
    return false;
}

bool TFmPageSetupBase::refuseSize(QWidget* field, const QString& caption)
{
    return refuse(field, Format(QStringLiteral("%0:s 不是合法的数值。"), {caption}),
                  Format(QStringLiteral("\r\n\r\n提示:在本系统中,%0:s 需为大于 0 的厘米数,如 21 或 21 厘米"), {caption}));
}

void TFmPageSetupBase::accept()
{
    // A size that does not read would become a paper of nothing, and
    // margins that leave no room would make a table ask for the same row
    // on every new page: both are refused here.
    int width, height;
    // Only a custom size is read from the fields; a standard one comes from the paper table, in
    // tenths of a millimetre, so A4's 2100 becomes 210.
    if (ChosenType() == pCustom) {
        width = ReadSizeMM(EPaperWidth);
        height = ReadSizeMM(EPaperHight);
        if (width <= 0) return void(refuseSize(EPaperWidth, QStringLiteral("宽度")));
        if (height <= 0) return void(refuseSize(EPaperHight, QStringLiteral("高度")));
    } else {
        const QSize s = PaperSizeIn(ChosenType(), mmLoMetric);
        width = s.width() / 10;
        height = s.height() / 10;
    }
    // A standard paper is listed upright and is turned for landscape, A4 to 297 by 210. A custom
    // size is taken as typed, whatever the orientation.
    if (Landscape() && ChosenType() != pCustom) std::swap(width, height);
    const std::pair<QLineEdit*, const char*> margins[] = {
        {EMarginTop, "上边距"}, {EMarginBottom, "下边距"}, {EMarginLeft, "左边距"}, {EMarginRight, "右边距"}};
    // Every margin has to read before the sums below, which dereference the results of
    // ReadMarginMM without another test.
    for (const auto& [edit, caption] : margins)
        if (!ReadMarginMM(edit))
            return void(refuse(edit, Format(QStringLiteral("%0:s 不是合法的数值。"), {QString::fromUtf8(caption)}),
                               Format(QStringLiteral("\r\n\r\n提示:在本系统中,%0:s 需为 0 至 %1:d 之间的厘米数,"
                                                     "小数最多 1 位"),
                                      {QString::fromUtf8(caption), kMostMarginCM})));
    // A sum equal to the width is refused too, as it leaves no room: on upright A4, 100 and 110
    // make 210.
    if (*ReadMarginMM(EMarginLeft) + *ReadMarginMM(EMarginRight) >= width)
        return void(refuse(EMarginLeft, kInvalid, QStringLiteral("\r\n\r\n提示:左右页边距之和需小于纸张的宽度")));
    if (*ReadMarginMM(EMarginTop) + *ReadMarginMM(EMarginBottom) >= height)
        return void(refuse(EMarginTop, kInvalid, QStringLiteral("\r\n\r\n提示:上下页边距之和需小于纸张的高度")));
    // Only here does the dialog close as accepted; each refusal above returned before it.
    QDialog::accept();
}

// --- the program object's dialog ---------------------------------------------------------

TFmCommPageSetup::TFmCommPageSetup(QWidget* parent) : TFmPageSetupBase(parent, sharedConvert)
{
    setObjectName(QStringLiteral("FmCommPageSetup"));
}

void TFmCommPageSetup::SetPageSetup(const TPageSetupRecord& setup)
{
    ShowPaperType(setup.PaperType);
    // Asks for the type shown, not the record's: a type the list does not know is shown as custom
    // and needs the record's size as well.
    if (ChosenType() == pCustom) {
        WriteSizeMM(EPaperWidth, setup.PaperWidthMM);
        WriteSizeMM(EPaperHight, setup.PaperHeightMM);
    }
    SetLandscape(setup.Orientation != 0);
    WriteMarginMM(EMarginLeft, setup.Left);
    WriteMarginMM(EMarginTop, setup.Top);
    WriteMarginMM(EMarginRight, setup.Right);
    WriteMarginMM(EMarginBottom, setup.Bottom);
    // Goes in with the record but does not come back through GetPageSetup; ShowCommPageSetup hands
    // the box's state out in asDefault.
    EAsDefault->setChecked(setup.AsDefault);
}

void TFmCommPageSetup::GetPageSetup(TPageSetupRecord& setup) const
{
    setup.Orientation = Landscape() ? 1 : 0;
    setup.PaperType = ChosenType();
    // Read for standard papers as well, whose locked fields hold the size. It is the upright size
    // even for landscape, so Orientation has to be read along with it.
    setup.PaperWidthMM = ReadSizeMM(EPaperWidth);
    setup.PaperHeightMM = ReadSizeMM(EPaperHight);
    // Read once the dialog took them (accept).
    setup.Left = ReadMarginMM(EMarginLeft).value_or(0);
    setup.Top = ReadMarginMM(EMarginTop).value_or(0);
    setup.Right = ReadMarginMM(EMarginRight).value_or(0);
    setup.Bottom = ReadMarginMM(EMarginBottom).value_or(0);
}

// Returns 0 when the user accepted and 1 when not; in the second case setup and asDefault keep the
// values they came with.
int ShowCommPageSetup(TPageSetupRecord& setup, bool& asDefault)
{
    TFmCommPageSetup dialog;
    dialog.SetPageSetup(setup);
    if (dialog.exec() != QDialog::Accepted) return 1;
    dialog.GetPageSetup(setup);
    asDefault = dialog.EAsDefault->isChecked();
    return 0;
}

// --- the preview's dialog ----------------------------------------------------------------

TFmPageSetup::TFmPageSetup(QWidget* parent) : TFmPageSetupBase(parent, TPrintPreview::ConvertUnits)
{
    setObjectName(QStringLiteral("FmPageSetup"));
}

// Shows the preview's present settings and applies the accepted ones. Returns 0 when they were
// applied, or 1 with the preview unchanged when the dialog was cancelled.
int TPrintPreview::ShowPageSetup()
{
    TFmPageSetup dialog(this);
    dialog.ShowPaperType(m_paperType);
    // For a standard paper ShowPaperType has already filled in the size; only a custom one has to
    // come from the preview's own paper, converted from page units.
    if (dialog.ChosenType() == pCustom) {
        dialog.WriteSizeMM(dialog.EPaperWidth, UnitsToMM(m_paperWidth));
        dialog.WriteSizeMM(dialog.EPaperHight, UnitsToMM(m_paperHeight));
    }
    dialog.SetLandscape(m_orientation == poLandscape);
    dialog.WriteMarginMM(dialog.EMarginLeft, MarginLeft);
    dialog.WriteMarginMM(dialog.EMarginTop, MarginTop);
    dialog.WriteMarginMM(dialog.EMarginRight, MarginRight);
    dialog.WriteMarginMM(dialog.EMarginBottom, MarginBottom);
    if (dialog.exec() != QDialog::Accepted) return 1;
    SetOrientation(dialog.Landscape() ? poLandscape : poPortrait);
    MarginLeft = dialog.ReadMarginMM(dialog.EMarginLeft).value_or(0);
    MarginRight = dialog.ReadMarginMM(dialog.EMarginRight).value_or(0);
    MarginTop = dialog.ReadMarginMM(dialog.EMarginTop).value_or(0);
    MarginBottom = dialog.ReadMarginMM(dialog.EMarginBottom).value_or(0);
    // The type goes first and the custom size after it, since the type alone does not carry the
    // typed width and height.
    SetPaperType(dialog.ChosenType());
    if (dialog.ChosenType() == pCustom)
        SetPaperSizeMM(dialog.ReadSizeMM(dialog.EPaperWidth), dialog.ReadSizeMM(dialog.EPaperHight));
    return 0;
}
