/*
 * Turns a list of labelled values into a bar or pie chart and ties the drawn shapes back to the
 * list's items. ShowData empties the chart through setUp, reads the items into points and calls
 * addSeries for each series, then adds axes for bars or spreads several pies. The signals
 * connected in addSeries carry an item and a series index, which hover and click look up in
 * m_items, so that list must remain the one the chart was built from.
 */
#include "ui/ViewPages/FrmViewPage_Chart.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QFontDatabase>
#include <QGraphicsLayout>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>

#include "interfaces/ElementInterfaces.h"
#include "interfaces/PrintInterfaces.h"

namespace {

// Slices smaller than this part of their pie are drawn as one "其它".
constexpr double kSmallSlice = 0.01;

}  // namespace

QColor TFrmViewPage_Chart::BarColor(int series)
{
    return series == 1 ? QColor(192, 80, 77) : QColor(79, 129, 189);
}

// The colours repeat after twelve points: point 13 gives 13 % 12 = 1, the second entry.
QColor TFrmViewPage_Chart::PieColor(int point)
{
    static const QColor palette[12] = {{64, 105, 156}, {158, 65, 62},  {127, 154, 72},  {105, 81, 133},
                                       {60, 141, 163}, {204, 123, 56}, {79, 129, 189},  {192, 80, 77},
                                       {155, 187, 89}, {128, 100, 162}, {75, 172, 198}, {247, 150, 70}};
    return palette[point % 12];
}

// The view owns Chart, and SubFoot is a child of the view outside any layout, hence the fixed
// position. setUp comes last because it uses both; it leaves the title alone.
TFrmViewPage_Chart::TFrmViewPage_Chart(QWidget* owner, IViewWindow* window, bool pie)
    : TFrmViewPage(owner, window), m_pie(pie)
{
    Chart = new QChart();
    Chart->setTitle(QStringLiteral("TChart"));
    Chart1 = new QChartView(Chart, this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setRenderHint(QPainter::Antialiasing);
    Chart1->setFocusPolicy(Qt::StrongFocus);
    layout()->addWidget(Chart1);
    SubFoot = new QLabel(Chart1);
    SubFoot->setObjectName(QStringLiteral("SubFoot"));
    SubFoot->setStyleSheet(QStringLiteral("QLabel { background: white; color: black; border: 1px solid gray;"
                                          " border-radius: 4px; padding: 2px; }"));
    SubFoot->move(5, 20);
    SubFoot->hide();
    setUp();
}

QWidget* TFrmViewPage_Chart::MainControl() const { return Chart1; }

// Title and m_items are left to the callers. removeAllSeries deletes the series itself, whereas
// removeAxis hands the axis back to the caller, so each one is deleted here or it would leak.
void TFrmViewPage_Chart::setUp()
{
    Chart->removeAllSeries();
    for (QAbstractAxis* axis : Chart->axes()) {
        Chart->removeAxis(axis);
        delete axis;
    }
    Chart->setBackgroundBrush(palette().color(QPalette::Base));
    Chart->legend()->setVisible(false);
    Chart->setAnimationOptions(QChart::NoAnimation);
    SubFoot->clear();
    SubFoot->hide();
}

void TFrmViewPage_Chart::Clear()
{
    setUp();
    m_items = nullptr;
    Chart->setTitle(QString());
}

QString TFrmViewPage_Chart::HintText() const { return SubFoot->isVisible() ? SubFoot->text() : QString(); }

// In pie form each call adds a finished series to the chart; in bar form it only adds a set to
// m_bars. tag is the series index that hover and click get back.
void TFrmViewPage_Chart::addSeries(int tag, const QString& title, const QList<QPair<QString, double>>& points)
{
    const QFont marks = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (m_pie) {
        auto* series = new QPieSeries();
        series->setName(title);
        double total = 0;
        for (const auto& point : points) total += qAbs(point.second);
        double rest = 0;
        for (int j = 0; j < points.size(); ++j) {
            // Shares go by magnitude, as QPieSlice makes a negative value positive. With 990, 5
            // and 5 the total is 1000, so both fives have a share of 0.005 and are gathered in
            // rest as 10. A total of 0 skips the division.
            if (total > 0 && qAbs(points[j].second) / total < kSmallSlice) {
                rest += points[j].second;
                continue;
            }
            QPieSlice* slice = series->append(points[j].first, points[j].second);
            // j counts the points, not the slices, so leaving out small ones shifts neither the
            // colours nor the items looked up.
            slice->setColor(PieColor(j));
            slice->setLabelFont(marks);
            slice->setLabelVisible(true);
            slice->setProperty("item", j);
            connect(slice, &QPieSlice::hovered, this, [this, j, tag](bool on) { hover(j, tag, on); });
            connect(slice, &QPieSlice::clicked, this, [this, j, tag] { click(j, tag); });
        }
        if (rest != 0) {
            QPieSlice* other = series->append(QStringLiteral("其它"), rest);
            other->setColor(QColor(255, 255, 225));
            other->setBorderColor(Qt::gray);
            other->setLabelVisible(true);
            other->setProperty("item", -1);
        }
        // The labels need a second pass because a percentage depends on the sum of all slices: 25
        // out of 200 reads 12.5%.
        for (QPieSlice* slice : series->slices())
            slice->setLabel(QStringLiteral("%1\n%2%").arg(slice->label()).arg(slice->percentage() * 100, 0, 'f', 1));
        Chart->addSeries(series);
        return;
    }
    // The bars join the chart once all their sets are in: a series added
    // first keeps an empty value range.
    if (!m_bars) {
        // Made by the first series of a ShowData run; later series add their sets to it, so an
        // item's bars stand together.
        m_bars = new QBarSeries();
        m_bars->setLabelsVisible(true);
        m_bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    }
    QBarSeries* series = m_bars;
    auto* set = new QBarSet(title);
    set->setColor(BarColor(tag));
    set->setBorderColor(BarColor(tag));
    set->setLabelFont(marks);
    set->setLabelColor(Qt::black);
    for (const auto& point : points) set->append(point.second);
    connect(set, &QBarSet::hovered, this, [this, tag](bool on, int index) { hover(index, tag, on); });
    connect(set, &QBarSet::clicked, this, [this, tag](int index) { click(index, tag); });
    series->append(set);
}

// Data that is no IChartSeriesElement, or a list that is null or empty, leaves a chart without
// series. The result is 0 in every case.
int TFrmViewPage_Chart::ShowData(const Variant& data)
{
    setUp();
    m_items = nullptr;
    ComPtr<IChartSeriesElement> element =
        data.type() == VarType::Unknown ? query<IChartSeriesElement>(data.toInterface()) : nullptr;
    if (!element) return 0;
    Chart->setTitle(element->GetSeriesTitle());
    m_items = element->GetSeriesItems();
    if (!m_items || m_items->Count() == 0) return 0;
    const int count = m_items->Count();
    QStringList labels;
    ComPtr<IInterface> first = m_items->Get(0);
    if (query<IChartValueItem>(first)) {
        QList<QPair<QString, double>> points;
        for (int n = 0; n < count; ++n)
            if (ComPtr<IChartValueItem> item = query<IChartValueItem>(m_items->Get(n))) {
                points.append({item->GetLabel(), item->GetValue()});
                labels << item->GetLabel();
            }
        addSeries(0, element->GetSeriesTitle(), points);
    } else if (ComPtr<IChartSeriesValueItem> head = query<IChartSeriesValueItem>(first)) {
        const int seriesCount = head->GetSeriesCount();
        for (int i = 0; i < seriesCount; ++i) {
            QList<QPair<QString, double>> points;
            QString caption;
            labels.clear();
            for (int n = 0; n < count; ++n)
                if (ComPtr<IChartSeriesValueItem> item = query<IChartSeriesValueItem>(m_items->Get(n))) {
                    caption = item->GetCaption(i);
                    points.append({item->GetLabel(), item->GetValue(i)});
                    labels << item->GetLabel();
                }
            addSeries(i, caption, points);
        }
        if (m_pie) {
            // Several pies side by side.
            const QList<QAbstractSeries*> pies = Chart->series();
            for (int i = 0; i < pies.size(); ++i) {
                auto* pie = static_cast<QPieSeries*>(pies[i]);
                // Each pie is centred in an equal share of the width: two pies sit at 0.25 and
                // 0.75 with size 0.45.
                pie->setHorizontalPosition((i + 0.5) / pies.size());
                pie->setPieSize(0.9 / pies.size());
            }
        } else {
            Chart->legend()->setVisible(true);
            Chart->legend()->setAlignment(Qt::AlignBottom);
        }
    }
    if (m_bars) {
        // The chart takes ownership here. The pointer is dropped because the next setUp deletes
        // this series, and a new one must be made.
        Chart->addSeries(m_bars);
        m_bars = nullptr;
    }
    if (!m_pie && !Chart->series().isEmpty()) {
        auto* x = new QBarCategoryAxis();
        x->append(labels);
        x->setGridLineVisible(false);
        auto* y = new QValueAxis();
        y->setGridLinePen(QPen(Qt::lightGray, 1));
        Chart->addAxis(x, Qt::AlignBottom);
        Chart->addAxis(y, Qt::AlignLeft);
        Chart->series().first()->attachAxis(x);
        Chart->series().first()->attachAxis(y);
        // Room above the highest bar for its value.
        y->setRange(qMin(0.0, y->min()), y->max() + (y->max() - qMin(0.0, y->min())) * 0.1);
        // The range now starts at 0 or the lowest negative value and ends a tenth of the span
        // above the top: -50 to 200 becomes -50 to 225. Rounding to even tick steps has to follow
        // setRange.
        y->applyNiceNumbers();
    }
    return 0;
}

// When the mouse leaves a shape, entered is false, so hint stays empty and the box is hidden. In
// pie form an item with several series gives no hint.
void TFrmViewPage_Chart::hover(int item, int series, bool entered)
{
    QString hint;
    if (entered && m_items && item >= 0 && item < m_items->Count()) {
        ComPtr<IInterface> row = m_items->Get(item);
        if (ComPtr<IChartValueItem> one = query<IChartValueItem>(row)) hint = one->GetHint();
        else if (ComPtr<IChartSeriesValueItem> many = query<IChartSeriesValueItem>(row); many && !m_pie)
            hint = many->GetHint(series);
    }
    SubFoot->setText(hint);
    SubFoot->adjustSize();
    SubFoot->setVisible(!hint.isEmpty());
}

// An item with several series opens the element of the clicked series; any other opens something
// only if it is an IShortCutElement.
void TFrmViewPage_Chart::click(int item, int series)
{
    if (!m_items || item < 0 || item >= m_items->Count()) return;
    ComPtr<IInterface> row = m_items->Get(item);
    if (ComPtr<IChartSeriesValueItem> many = query<IChartSeriesValueItem>(row)) {
        ShowElement(many->GetElement(series).get());
    } else if (ComPtr<IShortCutElement> shortcut = query<IShortCutElement>(row)) {
        ShowElement(shortcut->GetTarget().get());
    }
}

QList<TGUID> TFrmViewPage_Chart::Commands() const
{
    return {cmdSelectAll, cmdCopy, cmdPageSetup, cmdPrintPreview, cmdPrint};
}

int TFrmViewPage_Chart::ExecuteCommand(const TGUID& cmd)
{
    if (cmd == cmdCopy) QApplication::clipboard()->setPixmap(Chart1->grab());
    // Printing goes through the print preview, which asks IPrintAble.
    return 0;
}

// BeginDoc and EndDoc stay paired even without a paper or canvas. A view of 800 x 600 gives a
// picture of 1600 x 1200, which fills 1000 x 750 of an area 1000 units square, from its top left
// corner.
int TFrmViewPage_Chart::PrintTo(IPrinter* dest)
{
    if (!dest) return 0;
    dest->BeginDoc();
    ComPtr<IPagePaper> paper;
    dest->GetPagePaper(paper);
    if (paper && paper->GetCanvas()) {
        QRectF mm;
        paper->GetMarginRectMM(mm);
        QRect area;
        paper->RectMMToUnits(mm, area);
        // The chart as the page shows it, at twice the screen's resolution,
        // fitted to the margins with its proportions kept: drawing the scene
        // straight into the page's recording loses the page's scale.
        // Freshly shown data is laid out on the next event turn: now.
        if (Chart->layout()) Chart->layout()->activate();
        const QSize shown = Chart1->viewport()->size().expandedTo(QSize(400, 300));
        QImage picture(shown * 2, QImage::Format_RGB32);
        picture.fill(Qt::white);
        {
            // The inner block ends this painter before the picture is drawn below.
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            Chart1->scene()->render(&painter, QRectF(picture.rect()), Chart->sceneBoundingRect());
        }
        QSizeF fitted = QSizeF(picture.size()).scaled(QSizeF(area.size()), Qt::KeepAspectRatio);
        paper->GetCanvas()->drawImage(QRectF(QPointF(area.topLeft()), fitted), picture);
    }
    dest->EndDoc();
    return 0;
}
