/*
 * Checks the product's program object: its fixed definition (identifiers, version, registry root,
 * database name), the single image list manager it hands out, and the icon index that manager
 * picks for an element. Each test builds a program of its own through NewProgram and questions it
 * directly. The icon test feeds the manager two small local element classes, one that answers a
 * kind and a status and one that has no kind, so the index rule runs without real vouchers or
 * records.
 */
#include <gtest/gtest.h>

#include "product/ZelvoProgam.h"

namespace ZelvoProgamTestFile {

namespace {

// An element whose kind and status are whatever the constructor was given, so that one row of the
// icon table becomes one object for the manager to judge.
class TTyped : public Implements<TInterfacedObject, ITypedElement> {
public:
    TTyped(const TGUID& kind, int status) : m_kind(kind), m_status(status) {}
    ZELVO_CLASS(TTyped)
    TGUID GetTypeIID() override { return m_kind; }
    int GetStatus() override { return m_status; }

private:
    TGUID m_kind;
    int m_status;
};

// Implements IUniqueObject without ITypedElement, so there is no kind to look up. The manager has
// to answer -1 for it, the same as for a null element.
class TUntyped : public Implements<TInterfacedObject, IUniqueObject> {
public:
    ZELVO_CLASS(TUntyped)
    TGUID GetID() override { return TGUID(); }
};

}  // namespace

TEST(ZelvoProgam, CarriesTheProductDefinition)
{
    ComPtr<TZelvoProgam> program = NewProgram<TZelvoProgam>();
    EXPECT_EQ(program->GetProgramIID(), TGUID::literal("{D0219D6A-879A-4A2E-97E7-953DB528DE41}"));
    EXPECT_EQ(program->GetID(), program->GetProgramIID());
    EXPECT_EQ(program->GetVersionText(), QStringLiteral("12.35"));
    EXPECT_EQ(program->GetVersionNumber(), Currency::fromDouble(12.35));
    EXPECT_EQ(program->GetRegistryRoot(), QStringLiteral("SOFTWARE\\Brightloom\\Zelvo\\12"));
    EXPECT_EQ(program->GetResourceLibName(), QStringLiteral("ZelvoUI.Dll"));
    EXPECT_EQ(program->ProgConst().DefaultDatabase, QStringLiteral("Zelvo12Data"));
    EXPECT_EQ(program->ProgConst().AccountBookTypeIID, TGUID::literal("{DB2A76CE-F88E-480F-985E-311E20218163}"));
    EXPECT_EQ(program->ProgConst().ElementKindIID, TGUID::literal("{D155AF75-3629-4382-8F26-8D406D527BFC}"));
    EXPECT_TRUE(program->ProgConst().UpgradeLogURL.endsWith(QStringLiteral("/zelvo/UpgradeLog/verupgrade.asp")));
    EXPECT_FALSE(program->GetProductName().isEmpty());
    EXPECT_EQ(program->GetCaption(), program->GetProductName());
    EXPECT_TRUE(program->GetDataDir().endsWith(QStringLiteral("/TZelvoProgam")));
    EXPECT_TRUE(program->HoldsInstanceLock());

}

TEST(ZelvoProgam, OneImageListManagerWithTheIconStrip)
{
    ComPtr<TZelvoProgam> program = NewProgram<TZelvoProgam>();
    // Held to the end of the test, this pointer is the second count in the RefCount check below,
    // next to the one of program itself. The temporaries of the two repeated calls are released at
    // the end of their own statements.
    ComPtr<IImageListManager> manager = program->GetImageListManager();
    ASSERT_TRUE(manager);
    EXPECT_EQ(program->GetImageListManager().get(), manager.get());
    EXPECT_EQ(program->GetImageListManagerEx(nullptr).get(), manager.get());
    // Counted through the program: it keeps the program alive, not itself.
    EXPECT_EQ(program->RefCount(), 2);

    const QList<QImage> icons = manager->GetImageList();
    // The highest index the icon table below expects is 45, and counting from zero that takes 46
    // images.
    ASSERT_GE(icons.size(), 46);  // every index the kinds use
    for (const QImage& icon : icons) EXPECT_EQ(icon.size(), QSize(16, 16));
    // White is the transparent colour of the strip.
    EXPECT_EQ(qAlpha(icons[1].pixel(0, 0)), 0);
}

TEST(ZelvoProgam, IconIndexByKindAndStatus)
{
    struct Case {
        TGUID kind;
        int status;
        int index;
    };
    const TGUID voucher = TGUID::literal("{25B911A6-4205-4F55-83A7-79FFBE1C9815}");
    const TGUID customer = TGUID::literal("{F4BF73ED-BE04-48A5-9A5A-0B2C5F62D044}");
    const TGUID ware = TGUID::literal("{659D579D-BF70-49B5-87C1-2B52FA2591A6}");
    const TGUID book = TGUID::literal("{CD7ECA74-B24C-4EFF-B904-DE0A667D95B9}");
    // Several statuses may share an icon: a voucher gives 12 for -2, -5 and -6, and 15 for both 10
    // and 11. A status without an icon, such as 2 for a voucher, gives -1, as do a fresh random
    // kind and the null kind. Index 0 is a real icon (the row with status 9), so a caller must
    // test for -1 and not for zero.
    const Case cases[] = {
        {voucher, -1, 8}, {voucher, 0, 9}, {voucher, 1, 10}, {voucher, -2, 12}, {voucher, -5, 12},
        {voucher, -6, 12}, {voucher, -3, 13}, {voucher, -4, 14}, {voucher, 10, 15}, {voucher, 11, 15},
        {voucher, 2, -1},
        {customer, 0, 35}, {customer, 1, 35}, {customer, 2, 36}, {customer, 3, 37},
        {ware, 1, 39}, {ware, 2, 40}, {ware, 3, 41}, {ware, 4, 38},
        {book, 0, 17}, {book, 1, 18}, {book, 2, -1},
        {TGUID::literal("{9F9F4EC1-C33F-486F-B3E9-4CD09AA1094D}"), 1, 32},
        {TGUID::literal("{9F9F4EC1-C33F-486F-B3E9-4CD09AA1094D}"), 0, 31},
        {TGUID::literal("{C8B69E49-CC94-4F00-990A-453AAB1DD078}"), 2, 44},
        {TGUID::literal("{C8B69E49-CC94-4F00-990A-453AAB1DD078}"), 0, 45},
        {TGUID::literal("{7F029719-9874-4D6E-8B6E-4C525A2D1CD2}"), 1, 43},
        {TGUID::literal("{7F029719-9874-4D6E-8B6E-4C525A2D1CD2}"), 5, 42},
        {TGUID::literal("{7E0C48DD-125C-421F-8A4F-5E024AD2DAA6}"), 9, 0},
        {TGUID::literal("{977426C5-7CAE-42C3-8A57-220E96E85220}"), 0, 20},
        {TGUID::literal("{D892C726-7911-45C4-B42D-0A2EB9C774E3}"), 0, 28},
        {TGUID::literal("{AF850B60-8BAB-4F5E-A7A1-DF9AC63F97EE}"), 0, 34},
        {TGUID::create(), 0, -1},
        {TGUID(), 0, -1},
    };
    ComPtr<TZelvoProgam> program = NewProgram<TZelvoProgam>();
    ComPtr<IImageListManager> manager = program->GetImageListManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.kind.toString()).arg(c.status).toStdString());
        ComPtr<ITypedElement> element(new TTyped(c.kind, c.status));
        EXPECT_EQ(manager->GetImageIndex(element.get()), c.index);
    }
    ComPtr<IUniqueObject> untyped(new TUntyped);
    EXPECT_EQ(manager->GetImageIndex(untyped.get()), -1);
    EXPECT_EQ(manager->GetImageIndex(nullptr), -1);
}

}  // namespace ZelvoProgamTestFile
