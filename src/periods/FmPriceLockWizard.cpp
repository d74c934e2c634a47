/*
 * Walks the user through three pages to choose the title, description and month of a closing, and
 * ends in accept(); the closing itself is not run here. Leaving the first page fills the second
 * through InitInfo(), and leaving the second needs CheckInput() to pass. Both read the time
 * through Clock, which sets the suggested month as well as the limits on the chosen one.
 * m_proposedTitle holds the last title the dialog wrote itself, which is how followMonth() tells
 * it from a typed one.
 */
#include "periods/FmPriceLockWizard.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/Format.h"
#include "core/TextUtils.h"
#include "interfaces/Program.h"
#include "platform/MsgBox.h"
#include "product/Periods.h"
#include "product/ZelvoInterfaces.h"

namespace {
// These values are the pages' indexes in NbWizard, so they must keep the order of the addWidget()
// calls in the constructor; back() relies on it too when it subtracts 1.
enum Page { First, Mid, End };
const QString kRunText = QStringLiteral("点击运行按钮执行结帐程序。");
}  // namespace

// Returns the reason a month can't be closed, or an empty text if it can. The distance is counted
// from the month's first day: 1 March is accepted from 11 March (10 days) to 2 May (62 days). A
// month still ahead is accepted when it begins at most 5 days from now.
QString ClosingMonthRefusal(TDateTime now, TDateTime month, bool closed)
{
    if (closed) return QStringLiteral("该月度 已经结帐。");
    const int n = DaysBetween(now, month);
    const bool ok = now >= month ? (n >= 10 && n <= 62) : n <= 5;
    return ok ? QString() : QStringLiteral("该月度 时间差异过大。");
}

// The window hints leave a title bar without a close button, so the user cancels by BtCancel or
// Escape, which both reach reject(). The book may be null; InitInfo() and CheckInput() test for
// it.
TFmPriceLockWizard::TFmPriceLockWizard(IZelvoAccountBookElement* book, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_book(book)
{
    Clock = [] { return Now(); };
    setObjectName(QStringLiteral("FmPriceLockWizard"));
    setWindowTitle(QStringLiteral("结帐向导"));
    setFixedSize(446, 326);

    NbWizard = new QStackedWidget(this);
    NbWizard->setObjectName(QStringLiteral("NbWizard"));
    auto* first = new QWidget;
    auto* fl = new QVBoxLayout(first);
    auto* welcome = new QLabel(QStringLiteral("欢迎使用“结帐”向导"));
    QFont big = welcome->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    welcome->setFont(big);
    fl->addWidget(welcome);
    auto* help = new QLabel(QStringLiteral("该向导帮助你核定当期配件成本，减少数据核算的工作量"));
    help->setWordWrap(true);
    fl->addWidget(help);
    fl->addStretch();
    fl->addWidget(new QLabel(QStringLiteral("要继续,请单击下一步")));
    NbWizard->addWidget(first);

    auto* mid = new QWidget;
    auto* form = new QFormLayout(mid);
    ETitle = new QLineEdit;
    ETitle->setObjectName(QStringLiteral("ETitle"));
    EDescription = new QPlainTextEdit;
    EDescription->setObjectName(QStringLiteral("EDescription"));
    EDescription->setFixedHeight(60);
    EMonth = new QComboBox;
    EMonth->setObjectName(QStringLiteral("EMonth"));
    // The order counts: followMonth() and GetSelectedMonth() take the item's index plus 1 as the
    // month number.
    EMonth->addItems({QStringLiteral("一月"), QStringLiteral("二月"), QStringLiteral("三月"), QStringLiteral("四月"),
                      QStringLiteral("五月"), QStringLiteral("六月"), QStringLiteral("七月"), QStringLiteral("八月"),
                      QStringLiteral("九月"), QStringLiteral("十月"), QStringLiteral("十一月"), QStringLiteral("十二月")});
    UpDown1 = new QSpinBox;
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setRange(1700, 9999);
    UpDown1->setGroupSeparatorShown(false);
    // The year is stepped, not typed: a typed year past the range went back
    // to the old one without a word, and a fifth digit was dropped.
    UpDown1->findChild<QLineEdit*>()->setReadOnly(true);
    auto* monthRow = new QHBoxLayout;
    monthRow->addWidget(UpDown1);
    monthRow->addWidget(new QLabel(QStringLiteral("年")));
    monthRow->addWidget(EMonth, 1);
    EPriorTitle = new QLineEdit;
    EPriorTitle->setObjectName(QStringLiteral("EPriorTitle"));
    EPriorTitle->setReadOnly(true);
    EPriorDateTime = new QLineEdit;
    EPriorDateTime->setObjectName(QStringLiteral("EPriorDateTime"));
    EPriorDateTime->setReadOnly(true);
    form->addRow(QStringLiteral("本次结帐标题"), ETitle);
    form->addRow(QStringLiteral("本次结帐说明"), EDescription);
    form->addRow(QStringLiteral("本次结帐月度"), monthRow);
    form->addRow(QStringLiteral("上次结帐信息"), EPriorTitle);
    form->addRow(QStringLiteral("上次结帐时间"), EPriorDateTime);
    NbWizard->addWidget(mid);

    auto* end = new QWidget;
    auto* el = new QVBoxLayout(end);
    StaticText11 = new QLabel(kRunText);
    StaticText11->setObjectName(QStringLiteral("StaticText11"));
    StaticText11->setWordWrap(true);
    el->addWidget(StaticText11);
    el->addStretch();
    NbWizard->addWidget(end);

    BtBack = new QPushButton(QStringLiteral("< 上一步(&B)"));
    BtBack->setObjectName(QStringLiteral("BtBack"));
    BtNext = new QPushButton(QStringLiteral("下一步(&N)"));
    BtNext->setObjectName(QStringLiteral("BtNext"));
    BtNext->setDefault(true);
    BtCancel = new QPushButton(QStringLiteral("取消"));
    BtCancel->setObjectName(QStringLiteral("BtCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtBack);
    buttons->addWidget(BtNext);
    buttons->addWidget(BtCancel);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(NbWizard, 1);
    outer->addLayout(buttons);

    connect(BtNext, &QPushButton::clicked, this, &TFmPriceLockWizard::next);
    connect(BtBack, &QPushButton::clicked, this, &TFmPriceLockWizard::back);
    connect(BtCancel, &QPushButton::clicked, this, &TFmPriceLockWizard::reject);
    // The proposed title names the chosen month; a title the user typed stays.
    connect(EMonth, &QComboBox::currentIndexChanged, this, &TFmPriceLockWizard::followMonth);
    connect(UpDown1, &QSpinBox::valueChanged, this, &TFmPriceLockWizard::followMonth);
    // Comes last because showPage() uses the page stack and both buttons.
    showPage(First);
}

TFmPriceLockWizard::~TFmPriceLockWizard() = default;

void TFmPriceLockWizard::showPage(int page)
{
    NbWizard->setCurrentIndex(page);
    BtBack->setEnabled(page != First);
    BtNext->setText(page == End ? QStringLiteral("完成") : QStringLiteral("下一步(&N)"));
}

// Replaces the title only while it still equals the last proposal. After "2024 年 3 月 结帐", choosing
// April writes "2024 年 4 月 结帐", but a title edited by hand stays, even when the month changes
// again.
void TFmPriceLockWizard::followMonth()
{
    if (ETitle->text() != m_proposedTitle) return;
    m_proposedTitle = Format(QStringLiteral("%d 年 %d 月 结帐"), {UpDown1->value(), EMonth->currentIndex() + 1});
    ETitle->setText(m_proposedTitle);
}

TDateTime TFmPriceLockWizard::GetSelectedMonth() const
{
    return EncodeDate(UpDown1->value(), EMonth->currentIndex() + 1, 1);
}

// Runs each time the first page is left, so going back to it and on again resets the title and
// month; the description is kept.
void TFmPriceLockWizard::InitInfo()
{
    int y = 0, m = 0, d = 0;
    DecodeDate(Clock(), y, m, d);
    // In January the month before is December of the prior year: 2025-01 gives 2024-12.
    if (--m == 0) {
        m = 12;
        --y;
    }
    // Both are emptied so that they are equal and followMonth() takes the title as its own,
    // dropping one typed earlier.
    m_proposedTitle.clear();
    ETitle->clear();
    EMonth->setCurrentIndex(m - 1);
    UpDown1->setValue(y);
    // The two setters above signal only when the value changes; if the month and year already
    // stood right, this call is what writes the title.
    followMonth();
    ComPtr<IPeriodElement> last = m_book ? m_book->GetLastPeriod() : nullptr;
    // The cast gives null when there is no book or no last period, and the two fields then stay as
    // they are.
    if (auto* p = dynamic_cast<TPeriodElement*>(last.get())) {
        EPriorTitle->setText(p->GetTitle());
        EPriorDateTime->setText(DateTimeToStr(p->GetEstablishTime()));
    }
}

bool TFmPriceLockWizard::CheckInput()
{
    IProgram* program = Program();
    if (ETitle->text().isEmpty()) {
        if (program) program->ShowBalloon(ETitle, QStringLiteral("必录项"), QStringLiteral("标题 不能为空。"));
        return false;
    }
    const TDateTime month = GetSelectedMonth();
    // Without a book no month counts as closed, and only the distance in days decides. The refusal
    // holds even when there is no program object to show the balloon.
    const QString refusal = ClosingMonthRefusal(Clock(), month, m_book && m_book->IsDateClosed(month));
    if (refusal.isEmpty()) return true;
    if (program) program->ShowBalloon(EMonth, QStringLiteral("数据无效"), refusal);
    return false;
}

void TFmPriceLockWizard::next()
{
    switch (NbWizard->currentIndex()) {
    case First:
        InitInfo();
        showPage(Mid);
        break;
    case Mid: {
        if (!CheckInput()) return;
        TGUID id;
        StaticText11->setText(TryStringToGUID(EDescription->toPlainText(), id) ? EDescription->toPlainText() : kRunText);
        showPage(End);
        break;
    }
    default: accept();
    }
}

void TFmPriceLockWizard::back()
{
    if (NbWizard->currentIndex() > First) showPage(NbWizard->currentIndex() - 1);
}

// Only OK closes the dialog; any other answer leaves it open with its page and input unchanged.
void TFmPriceLockWizard::reject()
{
    if (plat::messageBox(QStringLiteral("确认取消本次结帐操作?"), QStringLiteral("结帐操作"),
                         MB_OKCANCEL | MB_ICONQUESTION) == IDOK)
        QDialog::reject();
}
