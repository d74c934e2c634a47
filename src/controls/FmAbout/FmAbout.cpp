/*
 * Builds the about dialog in its constructor and runs it modally. The product, version and company
 * texts come from the running program object, and stay empty where there is none. The widgets sit
 * in a sunken panel above the button that closes the dialog, and the address line hands its link
 * to the desktop.
 */
#include "controls/FmAbout/FmAbout.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/FmCopyRight.h"
#include "interfaces/Program.h"
#include "core/Format.h"
#include "platform/Desktop.h"

// Serves as both the target and the visible text of the link.
const QString TFmAbout::kWebAddress = QStringLiteral("https://www.brightloom.example/zelvo");

namespace {
// The size is in pixels, so the text does not grow with the screen's font resolution.
QFont songti(int pixels, bool bold = false)
{
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}
}  // namespace

TFmAbout::TFmAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FmAbout"));
    setWindowTitle(QStringLiteral("关于"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Set on the dialog so that the children inherit it; two labels override it below.
    setFont(songti(12));

    // A local of type QFrame, as Panel1 is a plain QWidget pointer without the frame setters.
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Panel1"));
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Sunken);
    Panel1 = frame;

    ProgImage = new QLabel(Panel1);
    ProgImage->setObjectName(QStringLiteral("ProgImage"));
    ProgImage->setAlignment(Qt::AlignCenter);
    const QImage logo = LoadProgLogo(QStringLiteral("ProgLogo"));
    // The size is in logical pixels: an image 800 wide at a pixel ratio of 2 counts as 400. A
    // missing logo passes an empty size.
    ShowLogo(ProgImage, logo, logo.isNull() ? QSize() : logo.deviceIndependentSize().toSize());

    IProgram* program = Program();
    ProductName = new QLabel(Format(QStringLiteral("Brightloom for %s"), {program ? program->GetCaption() : QString()}),
                             Panel1);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    ProductName->setFont(songti(16, true));
    LbVersion = new QLabel(Format(QStringLiteral("Version  %s"), {program ? program->GetVersionText() : QString()}),
                           Panel1);
    LbVersion->setObjectName(QStringLiteral("LbVersion"));
    LbVersion->setFont(songti(14));
    Label3 = new QLabel(QStringLiteral("基于CorvaneBrightloom RidaZada 3.0 用户交互框架。"), Panel1);
    Label3->setObjectName(QStringLiteral("Label3"));
    auto* label4 = new QLabel(program ? program->GetCompanyText() : QString(), Panel1);
    label4->setObjectName(QStringLiteral("Label4"));
    Label6 = new QLabel(Format(QStringLiteral("<a href=\"%s\">%s</a>"), {kWebAddress, kWebAddress}), Panel1);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setTextFormat(Qt::RichText);
    Label6->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // QLabel emits this signal because opening external links by itself is off by default.
    connect(Label6, &QLabel::linkActivated, this,
            [](const QString& link) { OpenOnDesktopOrTell(QUrl(link), link); });
    // Plain text keeps a "<" in a program's caption from being read as markup. Label6 is left out,
    // as it needs its anchor tag.
    for (QLabel* l : {ProductName, LbVersion, Label3, label4}) l->setTextFormat(Qt::PlainText);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(16, 8, 16, 12);
    texts->setSpacing(6);
    for (QLabel* l : {ProductName, LbVersion, Label3, label4, Label6}) texts->addWidget(l);
    auto* panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(2, 2, 2, 2);
    panel->addWidget(ProgImage);
    panel->addLayout(texts);
    panel->addStretch(1);

    OKButton = new QPushButton(QStringLiteral("确定"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel1, 1);
    layout->addLayout(buttons);
    // 462 by 339 is the least size; a size hint of 500 by 300 would give 500 by 339.
    resize(QSize(462, 339).expandedTo(sizeHint()));
    OKButton->setFocus();
}

int ShowAboutBox()
{
    // The dialog lives on the stack and exec blocks until it closes, so it is gone before the
    // function returns.
    TFmAbout about(QApplication::activeWindow());
    about.exec();
    return 0;
}
