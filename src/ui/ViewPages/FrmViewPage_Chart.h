#pragma once

// Page kinds 5 and 6: a list that feeds a chart (IChartSeriesElement) drawn
// as bars or as pies. The first item decides the form: one value per item
// (IChartValueItem) gives one series, one value per series
// (IChartSeriesValueItem) gives a series each. Hovering a bar or slice
// shows its hint in the box at the top left, clicking it opens the element
// it stands for; the chart prints as one page.

#include "ui/ViewPages/FrmViewPage.h"

class QBarSeries;
class QChart;
class QChartView;
class QLabel;

class TFrmViewPage_Chart : public TFrmViewPage {
    Q_OBJECT
public:
    TFrmViewPage_Chart(QWidget* owner, IViewWindow* window, bool pie = false);

    QWidget* MainControl() const override;
    void Clear() override;
    int ShowData(const Variant& data) override;
    QList<TGUID> Commands() const override;
    int ExecuteCommand(const TGUID& cmd) override;
    bool CanPrint() const override { return true; }
    int PrintTo(IPrinter* dest) override;

    bool IsPie() const { return m_pie; }
    // The hint box (the chart's sub-footer).
    QString HintText() const;

    QChartView* Chart1;
    QChart* Chart;
    QLabel* SubFoot;

    static QColor BarColor(int series);
    static QColor PieColor(int point);

private:
    void setUp();
    void addSeries(int tag, const QString& title, const QList<QPair<QString, double>>& points);
    void hover(int item, int series, bool entered);
    void click(int item, int series);

    bool m_pie;
    ComPtr<IInterfaceList> m_items;
    QBarSeries* m_bars = nullptr;
};

class TFrmViewPage_Pie : public TFrmViewPage_Chart {
    Q_OBJECT
public:
    TFrmViewPage_Pie(QWidget* owner, IViewWindow* window) : TFrmViewPage_Chart(owner, window, true) {}
};
