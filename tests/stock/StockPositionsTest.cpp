// A ware's storage positions in their stored text: each store room's own
// element, replaced in place, any typed text read back as typed.

#include <gtest/gtest.h>

#include "stock/StockCount.h"

namespace StockPositionsTestFile {

namespace {

const TGUID kA = TGUID::literal("{B1000000-0000-4000-8000-00000000000A}");
const TGUID kB = TGUID::literal("{B1000000-0000-4000-8000-00000000000B}");

TEST(StockPositions, SetReplacedAndReadBackPerStoreRoom)
{
    QString xml = WithStockPosition(QString(), kA, QStringLiteral("A-01"));
    EXPECT_EQ(xml, kA.toString().prepend('<') + QStringLiteral(">A-01</") + kA.toString() + QStringLiteral(">"));
    xml = WithStockPosition(xml, kB, QStringLiteral("架3"));
    xml = WithStockPosition(xml, kA, QStringLiteral("B-02"));
    EXPECT_EQ(StockPositionOf(xml, kA), QStringLiteral("B-02"));
    EXPECT_EQ(StockPositionOf(xml, kB), QStringLiteral("架3"));
    EXPECT_EQ(StockPositionOf(QString(), kA), QString());
    // Markup in a position is text, not structure: neither its own element
    // nor the neighbour's breaks.
    const QString odd = QStringLiteral("<A>&</") + kB.toString() + QStringLiteral(">");
    xml = WithStockPosition(xml, kA, odd);
    EXPECT_EQ(StockPositionOf(xml, kA), odd);
    EXPECT_EQ(StockPositionOf(xml, kB), QStringLiteral("架3"));
    // An element without its closing tag is left alone.
    const QString broken = kA.toString().prepend('<') + QStringLiteral(">X");
    EXPECT_EQ(WithStockPosition(broken, kA, QStringLiteral("Y")), broken);
    EXPECT_EQ(StockPositionOf(broken, kA), QString());
}

}  // namespace

}  // namespace StockPositionsTestFile
