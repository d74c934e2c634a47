/*
 * Edits the server address of the default account book and passes it to the program object for
 * testing and storing. LoadOptions fills the field from the stored text and has to be called by
 * the form's user, since the constructor leaves the field empty. Test and Apply both go through
 * Address, so the address tested is built in the same way as the one stored. SelectAddress changes
 * just the field; storing waits for Apply, which the OK button also runs.
 */
#include "data/FmOption.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "interfaces/Program.h"

QString HalfWidthAddress(const QString& text)
{
    QString r = text;
    // Characters are replaced one for one in the copy, so the length never changes. The full-width
    // digits are contiguous, which lets one subtraction map them: U+FF13 minus 0xFF10 is 3, and
    // '0' + 3 gives '3'. Two different stops, U+3002 and U+FF0E, both become '.'.
    for (QChar& c : r) {
        const char16_t u = c.unicode();
        if (u == 0x3000) c = QLatin1Char(' ');
        else if (u == 0x3002 || u == 0xFF0E) c = QLatin1Char('.');
        else if (u == 0xFF0A) c = QLatin1Char('*');
        else if (u == 0xFF0B) c = QLatin1Char('+');
        else if (u == 0xFF0C) c = QLatin1Char(',');
        else if (u == 0xFF0D) c = QLatin1Char('-');
        else if (u == 0xFF0F) c = QLatin1Char('/');
        else if (u >= 0xFF10 && u <= 0xFF19) c = QChar(char16_t(u'0' + (u - 0xFF10)));
    }
    return r;
}

TFmOption::TFmOption(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FmOption"));
    setWindowTitle(QStringLiteral("属性"));

    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));
    auto* page = new QWidget(pages);
    page->setObjectName(QStringLiteral("TabConnection"));
    pages->addTab(page, QStringLiteral("连接"));

    auto* server = new QGroupBox(QStringLiteral("服务器设置"), page);
    EAddress = new QLineEdit(server);
    EAddress->setObjectName(QStringLiteral("EAddress"));
    BtAddress = new QPushButton(QStringLiteral("帐套地址..."), server);
    BtAddress->setObjectName(QStringLiteral("BtAddress"));
    BtTest = new QPushButton(QStringLiteral("测试(&T)"), server);
    BtTest->setObjectName(QStringLiteral("BtTest"));
    auto* serverLayout = new QHBoxLayout(server);
    serverLayout->addWidget(EAddress, 1);
    serverLayout->addWidget(BtAddress);
    serverLayout->addWidget(BtTest);
    // Room for a whole server address; the form opens with the focus in it.
    EAddress->setMinimumWidth(EAddress->fontMetrics().horizontalAdvance(QStringLiteral("0")) * 40);
    EAddress->setFocus(Qt::OtherFocusReason);

    // Where the settings are kept is not a choice here.
    auto* place = new QGroupBox(QStringLiteral("参数保存位置"), page);
    // Disabling the group box disables the radio buttons inside it as well, so the user cannot
    // change the preset choice.
    place->setEnabled(false);
    RbRegistry = new QRadioButton(QStringLiteral("Window注册表"), place);
    RbRegistry->setObjectName(QStringLiteral("RbRegistry"));
    RbRegistry->setChecked(true);
    RbIni = new QRadioButton(QStringLiteral("Ini配置文件"), place);
    RbIni->setObjectName(QStringLiteral("RbIni"));
    auto* placeLayout = new QHBoxLayout(place);
    placeLayout->addWidget(RbRegistry);
    placeLayout->addWidget(RbIni);

    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(server);
    pageLayout->addWidget(place);
    pageLayout->addStretch(1);

    BtApply = new QPushButton(QStringLiteral("应用(&A)"), this);
    BtApply->setObjectName(QStringLiteral("BtApply"));
    BtOk = new QPushButton(QStringLiteral("确定"), this);
    BtOk->setObjectName(QStringLiteral("BtOk"));
    BtOk->setDefault(true);
    BtCancel = new QPushButton(QStringLiteral("取消"), this);
    BtCancel->setObjectName(QStringLiteral("BtCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtOk);
    buttons->addWidget(BtCancel);
    buttons->addWidget(BtApply);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addLayout(buttons);

    connect(BtAddress, &QPushButton::clicked, this, [this] { SelectAddress(); });
    connect(BtTest, &QPushButton::clicked, this, [this] { Test(); });
    connect(BtApply, &QPushButton::clicked, this, [this] { Apply(); });
    // Apply runs before accept, so the new address is already stored when the dialog reports its
    // result.
    connect(BtOk, &QPushButton::clicked, this, [this] {
        Apply();
        accept();
    });
    // Cancel just closes the form; an address stored earlier with the apply button stays stored.
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFmOption::LoadOptions()
{
    IProgram* program = Program();
    const QString unc = program ? program->GetOption()->GetDefaultUNC() : QString();
    // The search is case-sensitive and gives -1 when the marker is missing, also for the empty
    // text used when there is no program. For "ab SRV:host" it gives 3, and the text from 3 + 4 =
    // 7 on is "host".
    const qsizetype at = unc.indexOf(QStringLiteral("SRV:"));
    EAddress->setText(at < 0 ? QString() : unc.mid(at + 4));
    // A longer stored address widens the box to show it whole.
    const int shown = EAddress->fontMetrics().horizontalAdvance(EAddress->text()) + 16;
    // The minimum width only grows: the constructor's width of forty zeros is the floor, and
    // loading a shorter address later does not shrink the box.
    if (shown > EAddress->minimumWidth()) EAddress->setMinimumWidth(shown);
}

// The conversion to half-width happens on each call and is not written back, so the box keeps
// showing what was typed.
QString TFmOption::Address() const
{
    IProgram* program = Program();
    return program ? program->FormatConnectionString(HalfWidthAddress(EAddress->text()), 2) : QString();
}

void TFmOption::Apply()
{
    if (IProgram* program = Program()) program->GetOption()->SetDefaultUNC(Address());
}

void TFmOption::Test()
{
    if (IProgram* program = Program()) program->TestAccountBook(Address());
}

void TFmOption::SelectAddress()
{
    IProgram* program = Program();
    if (!program) return;
    ComPtr<IInterface> range = program->CreateSelectedRange(program->GetAccountBookShortCuts().get(), nullptr);
    if (!range) return;
    // A picked element that does not offer IUNCElement counts as no pick, and the field keeps its
    // text.
    ComPtr<IUNCElement> picked = query<IUNCElement>(program->SelectElement(range.get(), QString()));
    if (picked) EAddress->setText(picked->GetUNC());
}
