#pragma once

// Windows, rows and probes for the cell view tests.

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include "app/History.h"
#include "app/TestProgram.h"
#include "controls/CellView/CellView.h"
#include "controls/FmSelect/SelectTestSupport.h"

namespace cvtest {

using namespace seltest;

// The window a view reports to: histories, status and sum texts.
class TRecordingWindow : public Implements<TInterfacedObject, IViewWindow> {
public:
    ZELVO_CLASS(TRecordingWindow)
    ComPtr<IRoute> GetHistory() override { return history; }
    ComPtr<IRoute> GetAuxHistory() override { return aux; }
    void RefreshCurrent() override {}
    void UpdateView() override {}
    ComPtr<IProgram> GetProgram() override { return program; }
    ComPtr<IProgressTaskCallback> GetProgressCallback() override { return progress; }
    void SetStatusText(const QString& text) override { status = text; }
    void SetSumText(const QString& text) override { sum = text; }

    ComPtr<THistory> history{new THistory};
    ComPtr<THistory> aux{new THistory};
    ComPtr<IProgram> program;
    ComPtr<IProgressTaskCallback> progress;
    QString status;
    QString sum;
};

// A list row of any columns: captions, values, cell flags and rich values.
struct TColumn {
    QString caption;
    quint32 flags = 0;
};

class TGridRow : public Implements<TInterfacedObject, IRichListItem> {
public:
    TGridRow(const QList<TColumn>& columns, QList<Variant> values, QList<Variant> rich = {})
        : m_columns(columns), m_values(std::move(values)), m_rich(std::move(rich))
    {
    }
    ZELVO_CLASS(TGridRow)
    TGUID GetID() override { return m_id; }
    int GetColumnCount() override { return int(m_columns.size()); }
    QString GetColumnCaption(int column) override { return m_columns.value(column).caption; }
    Variant GetColumnValue(int column) override { return m_values.value(column); }
    int GetColumnOption(int) override { return 0; }
    quint32 GetColumnFlags(int column) override
    {
        // A cell may carry flags of its own in place of its column's.
        return m_cellFlags.value(column, m_columns.value(column).flags);
    }
    Variant GetColumnTitle(int column) override { return m_rich.value(column); }
    void SetValue(int column, const Variant& value) { m_values[column] = value; }
    void SetCellFlags(int column, quint32 flags)
    {
        while (m_cellFlags.size() <= column) m_cellFlags << m_columns.value(int(m_cellFlags.size())).flags;
        m_cellFlags[column] = flags;
    }

private:
    QList<TColumn> m_columns;
    QList<Variant> m_values;
    QList<Variant> m_rich;
    QList<quint32> m_cellFlags;
    TGUID m_id = TGUID::create();
};

inline IInterface* RowOf(TGridRow* row) { return static_cast<IPriorityListItem*>(row); }

// A list of rows made from the rows' values.
inline ComPtr<TFilterCollection> MakeGrid(const QList<TColumn>& columns, const QList<QList<Variant>>& rows,
                                          QList<ComPtr<TGridRow>>* made = nullptr)
{
    ComPtr<IInterfaceList> items = NewInterfaceList();
    for (const QList<Variant>& values : rows) {
        ComPtr<TGridRow> row(new TGridRow(columns, values));
        items->Add(RowOf(row.get()));
        if (made) *made << row;
    }
    ComPtr<TFilterCollection> list = TLIstItemCollection::CreateWithItems<TFilterCollection>(items.get());
    list->SetCaptionText(QStringLiteral("列表"));
    return list;
}

// The point of a cell in the view's client coordinates (the header on top).
inline QPoint ClientPointOf(TCellView& view, int column, int row, int dx = 2)
{
    const QRect cell = view.visualRect(view.model()->index(row, column));
    return QPoint(cell.left() + dx, view.horizontalHeader()->height() + cell.center().y());
}

// The view shown on screen as the active window, so that it can hold the
// focus and be grabbed as a person sees it.
inline void ShowActive(QWidget& widget)
{
    widget.show();
    QApplication::setActiveWindow(&widget);
    widget.activateWindow();
    (void)QTest::qWaitForWindowActive(&widget);
}

// The viewport as painted, in logical pixels' device pixels.
struct TShot {
    QImage image;
    qreal ratio = 1;
    explicit TShot(TCellView& view)
    {
        image = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ratio = image.devicePixelRatio();
    }
    QColor at(const QPoint& logical) const
    {
        const QPoint p(int(logical.x() * ratio), int(logical.y() * ratio));
        return image.valid(p) ? image.pixelColor(p) : QColor();
    }
    // Whether some pixel of the logical rectangle is near the colour.
    bool has(const QRect& logical, const QColor& colour, int tolerance = 24) const
    {
        const QRect r(int(logical.left() * ratio), int(logical.top() * ratio), int(logical.width() * ratio),
                      int(logical.height() * ratio));
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (image.valid(x, y) && near(image.pixelColor(x, y), colour, tolerance)) return true;
        return false;
    }
    // Whether some pixel of the logical rectangle is plainly blue (the
    // edges of thin blue strokes are blended with the background).
    bool hasBlue(const QRect& logical) const
    {
        for (int y = int(logical.top() * ratio); y <= int(logical.bottom() * ratio); ++y)
            for (int x = int(logical.left() * ratio); x <= int(logical.right() * ratio); ++x) {
                if (!image.valid(x, y)) continue;
                const QColor c = image.pixelColor(x, y);
                if (c.blue() - qMax(c.red(), c.green()) > 100) return true;
            }
        return false;
    }
    static bool near(const QColor& a, const QColor& b, int tolerance = 3)
    {
        return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
               qAbs(a.blue() - b.blue()) <= tolerance;
    }
    // Saved beside the others when a folder for pictures is named
    // (ZELVO_SHOT_DIR), to look at the list as a person would.
    void keep(const QString& name) const { Keep(image, name); }
    static void Keep(const QImage& picture, const QString& name)
    {
        const QString dir = qEnvironmentVariable("ZELVO_SHOT_DIR");
        if (!dir.isEmpty()) picture.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
};

// A view of the given size reporting to a recording window of a test
// program; shown as the active window when asked.
class CellViewFixture : public ::testing::Test {
protected:
    explicit CellViewFixture(QSize size, bool shown = false) : m_size(size), m_shown(shown) {}
    void SetUp() override
    {
        program = NewProgram<TTestProgam>();
        window = new TRecordingWindow;
        window->program = program;
        view.resize(m_size);
        view.SetViewWindow(window.get());
        if (m_shown) ShowActive(view);
    }

    ComPtr<TTestProgam> program;
    ComPtr<TRecordingWindow> window;
    TCellView view;

private:
    QSize m_size;
    bool m_shown;
};

}  // namespace cvtest
