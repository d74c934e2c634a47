#pragma once

// The page operations a recording page does not look at, answered plainly
// (whole millimetres as ten page units), so that a test page implements only
// the calls it records.

#include <QRect>
#include <QRectF>
#include <QString>

struct ICellSet;

template <class Base>
class TPagePaperStubs : public Base {
public:
    using Base::Base;
    void GetMarginRect(QRect&) override {}
    int MMToUnits(int mm) override { return mm * 10; }
    int UnitsToMM(int units) override { return units / 10; }
    void RectUnitsToMM(const QRect&, QRectF&) override {}
    int MMToUnitsF(double mm) override { return int(mm * 10); }
    int GetBaseFontSize() override { return 0; }
    void DrawStyledText(const QString&, QRectF&, int, int) override {}
    void DrawTextInRect(const QString&, QRectF&, int) override {}
    double TextWidthMM(const QString&) override { return 0; }
    double TableHeightMM(ICellSet*) override { return 0; }
};
