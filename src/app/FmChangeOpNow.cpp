#include "app/FmChangeOpNow.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include "core/Format.h"
#include "platform/AppTitle.h"

namespace {
TFmChangeOpNow::TRunner& runner()
{
    static TFmChangeOpNow::TRunner r;
    return r;
}
}  // namespace

TFmChangeOpNow::TRunner TFmChangeOpNow::SetRunner(TRunner r) { return std::exchange(runner(), std::move(r)); }

TFmChangeOpNow::TFmChangeOpNow(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FmChangeOpNow"));
    setWindowTitle(QStringLiteral("修改业务日期"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(397, 315);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    setFont(f);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(8, 8, 381, 264);
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("业务日期"));

    EMonth = new QComboBox(TabSheet1);
    EMonth->setObjectName(QStringLiteral("EMonth"));
    EMonth->setEditable(false);
    EMonth->addItems({QStringLiteral("一月"), QStringLiteral("二月"), QStringLiteral("三月"), QStringLiteral("四月"),
                      QStringLiteral("五月"), QStringLiteral("六月"), QStringLiteral("七月"), QStringLiteral("八月"),
                      QStringLiteral("九月"), QStringLiteral("十月"), QStringLiteral("十一月"),
                      QStringLiteral("十二月")});
    EMonth->setGeometry(8, 8, 120, 22);

    EYear = new QLineEdit(TabSheet1);
    EYear->setObjectName(QStringLiteral("EYear"));
    EYear->setReadOnly(true);
    EYear->setGeometry(232, 8, 100, 22);

    // Only the arrows of the spin box show: it is the year edit's up-down.
    UpDown1 = new QSpinBox(TabSheet1);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setRange(1700, 9999);
    UpDown1->setGeometry(332, 8, 18, 22);
    // The year is stepped, not typed: a typed year past the range went back
    // to the old one without a word, and a fifth digit was dropped.
    UpDown1->findChild<QLineEdit*>()->setReadOnly(true);

    EOpnow = new QCalendarWidget(TabSheet1);
    EOpnow->setObjectName(QStringLiteral("EOpnow"));
    EOpnow->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    EOpnow->setMinimumDate(QDate(1, 1, 1));
    EOpnow->setMaximumDate(QDate(9999, 12, 31));
    EOpnow->setGeometry(8, 38, 360, 190);

    BtOk = new QPushButton(QStringLiteral("确定"), this);
    BtOk->setObjectName(QStringLiteral("BtOk"));
    BtOk->setDefault(true);
    BtOk->setGeometry(226, 282, 75, 25);
    BtCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BtCancel->setObjectName(QStringLiteral("BtCancel"));
    BtCancel->setGeometry(312, 282, 75, 25);
    connect(BtOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);

    connect(EMonth, &QComboBox::currentIndexChanged, this, [this] { EMonthChange(); });
    connect(UpDown1, &QSpinBox::valueChanged, this, [this] { UpDown1Click(); });
    // Keyboard moves through the calendar count as clicks too.
    connect(EOpnow, &QCalendarWidget::selectionChanged, this, [this] { EOpnowClick(); });
    // The calendar's arrows and its own month and year turn the page: the
    // day goes with it, so the date taken, the page and the boxes agree.
    connect(EOpnow, &QCalendarWidget::currentPageChanged, this, [this](int year, int month) { pageTurned(year, month); });

    EMonth->setFocus();
    FormCreate();
}

void TFmChangeOpNow::FormCreate()
{
    setWindowTitle(Format(QStringLiteral("业务时间修改-%s"), {plat::AppTitle()}));
}

void TFmChangeOpNow::SetDate(TDateTime date)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    m_following = true;
    EOpnow->setSelectedDate(QDate(y, m, d));
    m_following = false;
    followCalendar();
}

TDateTime TFmChangeOpNow::GetDate() const
{
    const QDate d = EOpnow->selectedDate();
    TDateTime out;
    TryEncodeDate(d.year(), d.month(), d.day(), out);
    return out;
}

void TFmChangeOpNow::EMonthChange() { applyMonthAndYear(); }

void TFmChangeOpNow::UpDown1Click()
{
    EYear->setText(QString::number(UpDown1->value()));
    applyMonthAndYear();
}

void TFmChangeOpNow::EOpnowClick() { followCalendar(); }

void TFmChangeOpNow::applyMonthAndYear()
{
    if (m_following) return;
    const int month = EMonth->currentIndex() + 1;
    const int year = UpDown1->value();
    if (month < 1 || year < 1 || year > 9999) return;
    m_following = true;
    EOpnow->setSelectedDate(sameDayIn(year, month));
    m_following = false;
}

QDate TFmChangeOpNow::sameDayIn(int year, int month) const
{
    // A day the month lacks (the 31st in February) becomes the month's last
    // day rather than spilling into the next month.
    return QDate(year, month, std::min(EOpnow->selectedDate().day(), QDate(year, month, 1).daysInMonth()));
}

void TFmChangeOpNow::pageTurned(int year, int month)
{
    const QDate shown = EOpnow->selectedDate();
    if (shown.year() == year && shown.month() == month) return;
    // Not one of the boxes' own moves: the boxes follow the new day.
    EOpnow->setSelectedDate(sameDayIn(year, month));
}

void TFmChangeOpNow::followCalendar()
{
    if (m_following) return;
    const QDate d = EOpnow->selectedDate();
    m_following = true;
    EMonth->setCurrentIndex(d.month() - 1);
    UpDown1->setValue(d.year());
    EYear->setText(QString::number(d.year()));
    m_following = false;
}

bool TFmChangeOpNow::Execute(TDateTime& date)
{
    TFmChangeOpNow form(QApplication::activeWindow());
    form.SetDate(date);
    const int result = runner() ? runner()(form) : form.exec();
    if (result != QDialog::Accepted) return false;
    date = form.GetDate();
    return true;
}
