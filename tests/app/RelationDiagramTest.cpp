/*
 * Checks where TClueOp::BuildParts places the boxes and arrows around one target element, and how
 * those parts paint and answer hit tests. The tests fill fake elements with companions, a source
 * link and destinations, build, and read the parts back by index. That index is also the painting
 * order: companions from the last to the first, the target, the source arrow and box, an arrow and
 * box for each linked destination, then a bare box for each direct one. The title band of the
 * target gets its height in Paint, so hit tests on it must come after painting.
 */
#include <gtest/gtest.h>

#include <array>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include "app/RelationDiagram.h"
#include "core/InterfaceList.h"

namespace RelationDiagramTestFile {

namespace {

using Edges = std::array<int, 4>;  // left, top, right, bottom
// Right and bottom are one past the last pixel, because QRect::right() and bottom() give the last
// pixel itself. A box at x 88 with width 220 reads 88 to 308.
Edges edges(const QRect& r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

// An element whose answers the tests set through its fields. The lists and the source link start
// as null, so a fresh one has no relations, and each relation getter leaves a mark in calls, if
// there is one, before it answers.
class Elem : public Implements<TInterfacedObject, IClueElement> {
public:
    ZELVO_CLASS(Elem)
    explicit Elem(QString caption = QStringLiteral("单据"), QStringList* calls = nullptr)
        : caption(std::move(caption)), calls(calls) {}

    TGUID GetID() override { return id; }
    QString GetCaption() override { return caption; }
    QString GetDescription() override { return description; }
    QString GetTypeCaption() override { return QStringLiteral("销售单"); }
    ComPtr<IInterfaceList> GetCompanions(IProgressTaskCallback*) override { note("companions"); return companions; }
    ComPtr<IClueLink> GetSourceLink() override { note("source"); return source; }
    ComPtr<IInterfaceList> GetLinkedDestinations(IProgressTaskCallback*) override { note("linked"); return linked; }
    ComPtr<IInterfaceList> GetDestinations(IProgressTaskCallback*) override { note("direct"); return direct; }

    void note(const char* what) { if (calls) calls->append(QLatin1String(what)); }

    TGUID id = TGUID::create();
    QString caption;
    QString description;
    // Borrowed, not owned: the string list must outlive the element.
    QStringList* calls;
    // companions and direct hold the elements themselves, while linked holds links whose GetDest
    // leads to the element.
    ComPtr<IInterfaceList> companions, linked, direct;
    ComPtr<IClueLink> source;
};

// A link with both ends fixed at construction and kept by reference. The tests leave the unused
// end null: source boxes are found through GetSource, destination boxes through GetDest.
class Link : public Implements<TInterfacedObject, IClueLink> {
public:
    ZELVO_CLASS(Link)
    Link(IInterface* from, IInterface* to) : from(from), to(to) {}
    ComPtr<IInterface> GetSource() override { return from; }
    ComPtr<IInterface> GetDest() override { return to; }
    ComPtr<IInterface> from, to;
};

// Something in a list that is no element.
class NotAnElement : public Implements<TInterfacedObject, IUniqueObject> {
public:
    ZELVO_CLASS(NotAnElement)
    TGUID GetID() override { return TGUID(); }
};

// Captions run from 0 to n - 1, so a caption tells which list position a part came from. With n =
// 0 the list is empty, not null.
ComPtr<IInterfaceList> elements(int n)
{
    auto list = NewInterfaceList();
    for (int i = 0; i < n; ++i) list->Add(static_cast<IClueElement*>(new Elem(QString::number(i))));
    return list;
}

ComPtr<IInterfaceList> links(IInterface* from, int n)
{
    auto list = NewInterfaceList();
    for (int i = 0; i < n; ++i)
        list->Add(static_cast<IClueLink*>(new Link(from, static_cast<IClueElement*>(new Elem(QString::number(i))))));
    return list;
}

ComPtr<ICluePart> part(const ComPtr<IInterfaceList>& parts, int i) { return query<ICluePart>(parts->Get(i)); }

// The static_cast holds only because the parts in these lists are TCluePart objects; the
// dynamic_cast then gives null for a part of another class, which is how the tests check its kind.
template <class T>
T* as(const ComPtr<ICluePart>& p) { return dynamic_cast<T*>(static_cast<TCluePart*>(p.get())); }

struct Diagram {
    ComPtr<Elem> target{new Elem(QStringLiteral("目标"))};
    ComPtr<IInterfaceList> parts;
    QRect size;
    void build(int unit = 110) { TClueOp::BuildParts(target.get(), parts, size, unit, nullptr); }
};

// Without companions the top of the target is half the unit, 55. The size still leaves room for
// one destination column: 396 + 110 + 27 = 533 across, and 3 * 132 + (55 - 56) = 395 down.
TEST(RelationDiagram, NothingRelated)
{
    Diagram d;
    d.build();
    ASSERT_EQ(d.parts->Count(), 1);
    EXPECT_NE(as<TCluePart_Target>(part(d.parts, 0)), nullptr);
    EXPECT_EQ(edges(part(d.parts, 0)->GetRect()), (Edges{88, 55, 308, 319}));
    EXPECT_EQ(edges(d.size), (Edges{0, 0, 533, 395}));
}

// A source link moves the target from 88 to 242: gap 22, source box 110, arrow 110. Both arrows
// are level because the heights agree: 55 + 132, 121 + 66 and 131 + 56 are all 187.
TEST(RelationDiagram, SourceAndOneLinkedDestination)
{
    Diagram d;
    ComPtr<Elem> source(new Elem(QStringLiteral("来源")));
    // A link back to the target would make a cycle of references.
    d.target->source = new Link(static_cast<IClueElement*>(source.get()), nullptr);
    d.target->linked = links(nullptr, 1);
    d.build();
    ASSERT_EQ(d.parts->Count(), 5);
    EXPECT_EQ(edges(part(d.parts, 0)->GetRect()), (Edges{242, 55, 462, 319}));
    auto* sourceArrow = as<TCluePart_Arr>(part(d.parts, 1));
    ASSERT_NE(sourceArrow, nullptr);
    EXPECT_EQ(sourceArrow->Start(), QPoint(132, 187));
    EXPECT_EQ(sourceArrow->End(), QPoint(242, 187));
    ASSERT_NE(as<TCluePart_Source>(part(d.parts, 2)), nullptr);
    EXPECT_EQ(edges(part(d.parts, 2)->GetRect()), (Edges{22, 121, 132, 253}));
    EXPECT_TRUE(SameObject(part(d.parts, 2)->ElementAt(QPoint(30, 130)).get(), static_cast<IClueElement*>(source.get())));
    auto* destArrow = as<TCluePart_Arr>(part(d.parts, 3));
    ASSERT_NE(destArrow, nullptr);
    EXPECT_EQ(destArrow->Start(), QPoint(462, 187));
    EXPECT_EQ(destArrow->End(), QPoint(550, 187));
    // Straight and horizontal: one segment, then the two barbs of the head.
    EXPECT_EQ(destArrow->Lines(), (QList<QLine>{QLine(462, 187, 550, 187), QLine(550, 187, 542, 191),
                                                QLine(550, 187, 542, 183)}));
    ASSERT_NE(as<TCluePart_Dest>(part(d.parts, 4)), nullptr);
    EXPECT_EQ(edges(part(d.parts, 4)->GetRect()), (Edges{550, 131, 660, 243}));
    EXPECT_EQ(edges(d.size), (Edges{0, 0, 687, 527}));
}

// Even indexes go left and odd ones right, two to a level. Each level lies 22 further out and 27
// further up: companion 0 at level 1 sits at 88 - 22 = 66 and 98 - 27 = 71.
TEST(RelationDiagram, CompanionsAlternateAndTheNearestLieOnTop)
{
    Diagram d;
    d.target->companions = elements(4);
    d.build();
    ASSERT_EQ(d.parts->Count(), 5);
    // Made from the last: companions 3, 2, 1, 0, then the target over them.
    // Y0 = 44 + ceil(4 / 2) * 27 = 98.
    const Edges expected[] = {
        {88 + 110 + 44, 98 - 54, 88 + 220 + 44, 98 - 54 + 132},  // 3: right, level 2
        {88 - 44, 98 - 54, 88 - 44 + 110, 98 - 54 + 132},        // 2: left, level 2
        {220, 71, 330, 203},                                     // 1: right, level 1
        {66, 71, 176, 203},                                      // 0: left, level 1
        {88, 98, 308, 362},                                      // target
    };
    for (int i = 0; i < 5; ++i) EXPECT_EQ(edges(part(d.parts, i)->GetRect()), expected[i]) << i;
    for (int i = 0; i < 4; ++i) {
        auto* f = as<TCluePart_Friend>(part(d.parts, i));
        ASSERT_NE(f, nullptr);
        // The parts run from the last companion to the first, so part 0 carries caption 3. The
        // point (0, 0) lies outside these boxes, but they name their element all the same.
        EXPECT_EQ(f->ElementAt(QPoint())->GetCaption(), QString::number(3 - i));
    }

    // The two-companion case: Y0 = 44 + 27 = 71.
    d.target->companions = elements(2);
    d.build();
    EXPECT_EQ(edges(part(d.parts, 0)->GetRect()), (Edges{220, 44, 330, 176}));
    EXPECT_EQ(edges(part(d.parts, 1)->GetRect()), (Edges{66, 44, 176, 176}));
    EXPECT_EQ(edges(part(d.parts, 2)->GetRect()), (Edges{88, 71, 308, 335}));
}

// Boxes fill downward, three to a column, with columns and rows both 132 apart. The seventh does
// not open a third column but lies over the second.
TEST(RelationDiagram, SevenLinkedDestinationsCascade)
{
    Diagram d;
    d.target->linked = links(nullptr, 7);
    d.build();
    ASSERT_EQ(d.parts->Count(), 1 + 2 * 7);
    // More than two destinations: Y0 = 66; DX = 88 + 220 + 88 = 396; DY = 66 - 56 = 10.
    const Edges boxes[] = {
        {396, 10, 506, 122},  {396, 142, 506, 254}, {396, 274, 506, 386},  // first column
        {528, 10, 638, 122},  {528, 142, 638, 254}, {528, 274, 638, 386},  // second column
        {550, 32, 660, 144},                                               // over box 3, 22 right and down
    };
    for (int i = 0; i < 7; ++i) {
        auto* arrow = as<TCluePart_Arr>(part(d.parts, 1 + 2 * i));
        ASSERT_NE(arrow, nullptr) << i;
        EXPECT_EQ(arrow->Start(), QPoint(308, 198));
        // The arrow ends at the middle of the row, not of the shifted box: for i = 6 that is 10 +
        // 0 + 56 = 66, and the box spans 32 to 144, so the tip still meets its left edge.
        EXPECT_EQ(arrow->End(), QPoint(boxes[i][0], 10 + 132 * (i % 3) + 56)) << i;
        EXPECT_EQ(edges(part(d.parts, 2 + 2 * i)->GetRect()), boxes[i]) << i;
    }
    // Box 7 would sit at (550, 164, 660, 276): right 660 + 27; bottom 2 * 22 + 396 + 10.
    EXPECT_EQ(edges(d.size), (Edges{0, 0, 687, 450}));
}

// Linked and direct destinations are counted apart when the column top is chosen, so one linked
// box starts at 131 while two direct ones start at 55, all at x 396.
TEST(RelationDiagram, DirectDestinationsHaveNoArrowsAndTheirOwnColumnTop)
{
    Diagram d;
    d.target->linked = links(nullptr, 1);
    d.target->direct = elements(2);
    d.build();
    ASSERT_EQ(d.parts->Count(), 1 + 2 + 2);
    EXPECT_NE(as<TCluePart_Arr>(part(d.parts, 1)), nullptr);
    EXPECT_EQ(edges(part(d.parts, 2)->GetRect()), (Edges{396, 55 + 66 + 10, 506, 55 + 66 + 10 + 112}));
    // Two direct destinations: DY = Y0.
    EXPECT_EQ(edges(part(d.parts, 3)->GetRect()), (Edges{396, 55, 506, 167}));
    EXPECT_EQ(edges(part(d.parts, 4)->GetRect()), (Edges{396, 187, 506, 299}));
    EXPECT_NE(as<TCluePart_Dest>(part(d.parts, 4)), nullptr);
    // M = 2: box 2 of a column whose top is Y0.
    EXPECT_EQ(edges(d.size), (Edges{0, 0, 506 + 27, 3 * 132 + 55}));
}

// An item that shows no box still uses up its number: the layout goes by positions in the input
// lists, not by the boxes drawn. Companion c keeps index 2, and so level 2 on the left, though
// index 1 gives nothing.
TEST(RelationDiagram, ItemsThatAreNoElementsKeepTheOthersInPlace)
{
    Diagram d;
    d.target->companions = NewInterfaceList();
    d.target->companions->Add(static_cast<IClueElement*>(new Elem(QStringLiteral("a"))));
    d.target->companions->Add(static_cast<IUniqueObject*>(new NotAnElement));
    d.target->companions->Add(static_cast<IClueElement*>(new Elem(QStringLiteral("c"))));
    d.target->linked = NewInterfaceList();
    d.target->linked->Add(static_cast<IClueLink*>(new Link(nullptr, static_cast<IUniqueObject*>(new NotAnElement))));
    d.target->linked->Add(static_cast<IUniqueObject*>(new NotAnElement));  // not even a link
    d.target->linked->Add(static_cast<IClueLink*>(new Link(nullptr, static_cast<IClueElement*>(new Elem))));
    ComPtr<IInterface> noSource(static_cast<IUniqueObject*>(new NotAnElement));
    d.target->source = new Link(noSource.get(), nullptr);
    d.build();
    // Companion 2 (left, level 2), companion 0 (left, level 1), the target,
    // then only destination 2, arrow and box. The source link still moves
    // the target right although its element shows no box.
    ASSERT_EQ(d.parts->Count(), 5);
    EXPECT_EQ(part(d.parts, 0)->ElementAt(QPoint())->GetCaption(), QStringLiteral("c"));
    EXPECT_EQ(part(d.parts, 0)->GetRect().left(), 242 - 44);
    EXPECT_EQ(part(d.parts, 1)->GetRect().left(), 242 - 22);
    EXPECT_EQ(part(d.parts, 2)->GetRect().left(), 242);
    // Three companions: Y0 = 44 + 2 * 27; three destinations: DY = Y0 - 56.
    EXPECT_EQ(edges(part(d.parts, 4)->GetRect()).at(1), 98 - 56 + 132 * 2);
}

// Writes the start and end of the task into the same string list as the element, so the test sees
// both in one order. The step calls go unrecorded, and IsStopped stays false so that nothing asks
// the build to stop.
class RecordingProgress : public Implements<TInterfacedObject, IProgressTaskCallback> {
public:
    ZELVO_CLASS(RecordingProgress)
    explicit RecordingProgress(QStringList* calls) : calls(calls) {}
    HRESULT BeginTask(const QString& caption) override { calls->append("begin " + caption); return S_OK; }
    HRESULT SetProgress(int, int, const QString&) override { return S_OK; }
    HRESULT StepText(int, const QString&) override { return S_OK; }
    HRESULT Step(const QString&) override { return S_OK; }
    bool IsStopped() override { return false; }
    bool IsEnabled() override { return true; }
    void EndTask() override { calls->append("end"); }
    QStringList* calls;
};

TEST(RelationDiagram, AsksTheElementInOrderInsideOneTaskAndReusesTheList)
{
    QStringList calls;
    ComPtr<Elem> target(new Elem(QStringLiteral("t"), &calls));
    ComPtr<RecordingProgress> progress(new RecordingProgress(&calls));
    ComPtr<IInterfaceList> parts = NewInterfaceList();
    // A leftover item that the build has to remove: the target alone gives one part.
    parts->Add(static_cast<IUniqueObject*>(new NotAnElement));
    const ComPtr<IInterfaceList> before = parts;
    QRect size;
    TClueOp::BuildParts(target.get(), parts, size, 110, progress.get());
    EXPECT_EQ(calls, (QStringList{"begin 关系", "companions", "source", "linked", "direct", "end"}));
    EXPECT_EQ(parts, before);  // emptied, not replaced
    EXPECT_EQ(parts->Count(), 1);

    ComPtr<IInterfaceList> none;
    TClueOp::BuildParts(target.get(), none, size, 110, nullptr);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->Count(), 1);
}

// Unit 17 makes the fractions leave remainders: four fifths are 13.6 and become 13, not 14, and
// half is 8.5 and becomes 8. The target is then 2 * 17 = 34 wide and 2 * 20 = 40 high.
TEST(RelationDiagram, OtherUnitsRoundDown)
{
    Diagram d;
    d.build(17);  // W 17, H 20, g 3, q 4, e 13
    EXPECT_EQ(edges(part(d.parts, 0)->GetRect()), (Edges{13, 8, 47, 48}));
    // DX = 13 + 34 + 13 = 60; DY = 8 - 0; size: 4 + 60 + 17, 60 + 8.
    EXPECT_EQ(edges(d.size), (Edges{0, 0, 81, 68}));
}

// The path turns at the middle x, 50 in the first case; with equal y it is a single segment. The
// barbs run from the tip 8 back along the last segment and 4 to each side, so a tip at (100, 50)
// gives (92, 54) and (92, 46). For an arrow to the left the order of the sides turns too, 36
// before 44.
TEST(CluePartArr, SegmentsAndHead)
{
    struct Case {
        QPoint start, end;
        QList<QLine> lines;
    };
    const Case cases[] = {
        // Over, down, over; the head along the last segment.
        {{0, 0}, {100, 50}, {QLine(0, 0, 50, 0), QLine(50, 0, 50, 50), QLine(50, 50, 100, 50),
                             QLine(100, 50, 92, 54), QLine(100, 50, 92, 46)}},
        // The middle truncates toward zero: -101 div 2 = -50.
        {{100, 0}, {-1, 40}, {QLine(100, 0, 50, 0), QLine(50, 0, 50, 40), QLine(50, 40, -1, 40),
                              QLine(-1, 40, 7, 36), QLine(-1, 40, 7, 44)}},
        // A last segment without length draws no head.
        {{10, 0}, {10, 30}, {QLine(10, 0, 10, 0), QLine(10, 0, 10, 30), QLine(10, 30, 10, 30)}},
        {{5, 5}, {5, 5}, {QLine(5, 5, 5, 5)}},
    };
    for (const Case& c : cases) {
        TCluePart_Arr arrow(c.start, c.end);
        EXPECT_EQ(arrow.Lines(), c.lines) << c.end.x() << "," << c.end.y();
    }
    // The base behaviour for everything but painting.
    ComPtr<TCluePart_Arr> arrow(new TCluePart_Arr({0, 0}, {100, 0}));
    EXPECT_FALSE(arrow->ContainsPoint({50, 0}));
    // The rectangle covers the whole line, yet the answer is false: an arrow takes no part in hit
    // tests.
    EXPECT_FALSE(arrow->Intersects(QRect(0, -5, 200, 10)));
    EXPECT_TRUE(arrow->GetRect().isEmpty());
    EXPECT_FALSE(arrow->ElementAt({50, 0}));
    EXPECT_EQ(arrow->HitCodeAt({50, 0}), 0);
    EXPECT_NE(arrow->GetID(), ComPtr<TCluePart_Arr>(new TCluePart_Arr({}, {}))->GetID());
}

// An inner part that answers in the lower half of the target.
class Inner : public Implements<TInterfacedObject, IClueInnerPart> {
public:
    ZELVO_CLASS(Inner)
    void Paint(QPainter* canvas, const QRect& rect) override { painted = rect; canvas->fillRect(rect, Qt::green); }
    // y is in diagram coordinates, not relative to the box, so the limit of 200 suits only a
    // layout where the target spans it.
    ComPtr<IElement> ElementAt(const QPoint& p) override { return p.y() > 200 ? element : nullptr; }
    int HitCodeAt(const QPoint& p) override { return p.y() > 200 ? 7 : 0; }
    QRect painted;
    ComPtr<IElement> element;
};

// Passes a request for IClueInnerPart on to inner and leaves the rest to Elem. The interface
// returned belongs to inner, which does not know the element, so QueryInterface gives no way back.
class ElemWithInner : public Elem {
public:
    ZELVO_CLASS(ElemWithInner)
    HRESULT QueryInterface(const TGUID& iid, void** out) override
    {
        if (iid == IClueInnerPart::IID) return inner->QueryInterface(iid, out);
        return Elem::QueryInterface(iid, out);
    }
    ComPtr<Inner> inner{new Inner};
};

// Sets the alpha byte to 255, as qRgb and QColor::rgb give it, so that comparisons turn on colour
// alone.
QRgb pixel(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000u; }
QRgb rgb(const QColor& c) { return c.rgb(); }

TEST(RelationDiagram, PaintingAndHitTests)
{
    ComPtr<ElemWithInner> target(new ElemWithInner);
    target->inner->element = new Elem(QStringLiteral("行"));
    ComPtr<Elem> source(new Elem(QStringLiteral("来源")));
    source->description = QStringLiteral("一段很长的说明文字 ") .repeated(20);
    target->source = new Link(static_cast<IClueElement*>(source.get()), nullptr);
    target->linked = links(nullptr, 1);
    target->companions = elements(1);
    ComPtr<IInterfaceList> parts;
    QRect size;
    TClueOp::BuildParts(target.get(), parts, size, 110, nullptr);
    ASSERT_EQ(parts->Count(), 6);  // companion, target, arrow, source, arrow, dest
    auto* companion = as<TCluePart_Friend>(part(parts, 0));
    auto* box = as<TCluePart_Target>(part(parts, 1));
    auto* dest = as<TCluePart_Dest>(part(parts, 5));
    ASSERT_TRUE(companion && box && dest);
    // One companion puts the top at 44 + 27 = 71 and the source link puts the left at 242, so the
    // target spans 242 to 462 and 71 to 335. A hit near its top goes to the inner part until
    // painting has set the band.
    const QRect t = box->GetRect();

    // Before painting the title band has no height.
    EXPECT_EQ(box->HitCodeAt(t.topLeft() + QPoint(10, 2)), 0);

    QImage image(size.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setBrush(QColor(0xF0, 0xF0, 0xC0));
    painter.setPen(Qt::black);
    // List order puts later parts over earlier ones, so the target covers the companion where they
    // overlap. Only part 5, the destination, is highlighted.
    for (int i = 0; i < parts->Count(); ++i) part(parts, i)->Paint(&painter, i == 5);
    // Read before end(), while the painter still has its font. With a height of 20 the title band
    // below comes to 5 + 20 + 23 = 48.
    const int th = QFontMetrics(painter.font()).height();
    painter.end();

    const QPalette pal = QGuiApplication::palette();
    // Title band: 5 pixels, the type caption, the caption, a quarter less.
    EXPECT_EQ(box->TitleHeight(), 5 + th + (115 * th) / 100);
    EXPECT_EQ(pixel(image, t.left() + 1, t.top() + box->TitleHeight()), rgb(pal.color(QPalette::WindowText)));
    EXPECT_EQ(pixel(image, t.left(), t.top() + 5), rgb(pal.color(QPalette::WindowText)));      // frame
    EXPECT_EQ(pixel(image, t.left() + 2, t.top() + 2), qRgb(0xF0, 0xF0, 0xC0));          // canvas brush
    EXPECT_EQ(pixel(image, t.right() + 2, t.bottom() + 2), rgb(pal.color(QPalette::Dark)));    // shadow
    // The caption of the target is blue (antialiased glyphs: bluish pixels).
    const auto bluish = [&](int top) {
        for (int y = top; y < top + th; ++y)
            for (int x = t.left(); x <= t.right(); ++x) {
                const QRgb p = pixel(image, x, y);
                if (qBlue(p) > 150 && qRed(p) < 100 && qGreen(p) < 100) return true;
            }
        return false;
    };
    EXPECT_FALSE(bluish(t.top() + 5));  // the type caption is not
    EXPECT_TRUE(bluish(t.top() + 5 + th));
    // The inner part fills the rest of the box in place of the description.
    EXPECT_EQ(target->inner->painted, QRect(t.left() + 5, t.top() + box->TitleHeight() + th / 4, t.width() - 10,
                                            t.bottom() - 5 - (t.top() + box->TitleHeight() + th / 4) + 1));
    EXPECT_EQ(pixel(image, t.center().x(), t.bottom() - 6), qRgb(0, 0xFF, 0));
    // Highlighted destination, companion in the button face, both framed.
    const QRect dr = dest->GetRect();
    EXPECT_EQ(pixel(image, dr.right() - 1, dr.bottom() - 1), qRgb(0xE3, 0xED, 0xFA));
    EXPECT_EQ(pixel(image, dr.right(), dr.bottom()), rgb(pal.color(QPalette::WindowText)));
    const QRect cr = companion->GetRect();
    // The companion starts 22 left of the target, so its first columns stay uncovered.
    EXPECT_EQ(pixel(image, cr.left() + 2, cr.bottom() - 2), rgb(pal.color(QPalette::Button)));
    // The arrow to the destination, in the canvas pen.
    EXPECT_EQ(pixel(image, (t.right() + dr.left()) / 2, t.top() + 132), qRgb(0, 0, 0));

    // Hit tests of the target: the title band, else the inner part.
    const QPoint inBand = t.topLeft() + QPoint(10, box->TitleHeight() - 1);
    EXPECT_EQ(box->HitCodeAt(inBand), 2);
    EXPECT_TRUE(SameObject(box->ElementAt(inBand).get(), static_cast<IClueElement*>(target.get())));
    // The band ends before TitleHeight, so this point goes to the inner part, which has no answer
    // up to y 200. That needs a band of at most 129 pixels: 71 + 129 = 200.
    const QPoint below = t.topLeft() + QPoint(10, box->TitleHeight());
    EXPECT_EQ(box->HitCodeAt(below), 0);
    EXPECT_FALSE(box->ElementAt(below));
    EXPECT_EQ(box->HitCodeAt({t.left() + 10, 250}), 7);
    EXPECT_EQ(box->ElementAt({t.left() + 10, 250})->GetCaption(), QStringLiteral("行"));
    EXPECT_TRUE(box->ContainsPoint(t.topLeft()));
    EXPECT_FALSE(box->ContainsPoint(t.topLeft() + QPoint(t.width(), 0)));

    // Boxes: 1 inside, 0 outside; the element whatever the point.
    EXPECT_EQ(dest->HitCodeAt(dr.topLeft()), 1);
    EXPECT_EQ(dest->HitCodeAt(dr.topLeft() - QPoint(1, 0)), 0);
    EXPECT_EQ(dest->HitCodeAt(QPoint(dr.left() + dr.width(), dr.top())), 0);
    // ElementAt does not test the point; whether the box was hit is told by HitCodeAt.
    EXPECT_TRUE(dest->ElementAt(QPoint(-100, -100)));
    // One shared corner pixel is enough, as right() and bottom() still belong to the box. A
    // rectangle that starts at right() + 1 only touches it.
    EXPECT_TRUE(dest->Intersects(QRect(dr.right(), dr.bottom(), 5, 5)));
    EXPECT_FALSE(dest->Intersects(QRect(dr.right() + 1, dr.top(), 5, 5)));
}

}  // namespace

}  // namespace RelationDiagramTestFile
