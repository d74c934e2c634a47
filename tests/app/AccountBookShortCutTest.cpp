/*
 * Checks the shortcut rows a program builds from its registered books: what a row shows, how its
 * menu removes the registration, how a book becomes the default and what a failed opening leaves
 * in the registry. Entries go in through the option object and come back as rows from the program,
 * so a test must write its entries before it asks for a row. Both sides work on one option file,
 * which the fixture empties before each test. Message boxes are answered by a script, so no test
 * waits for a user.
 */
#include <QtEndian>

#include <gtest/gtest.h>

#include "TestProgram.h"
#include "app/AccountBook.h"
#include "app/AccountBookShortCut.h"
#include "platform/MsgBox.h"
#include "platform/Registry.h"

namespace AccountBookShortCutTestFile {

namespace {

// A program whose option file holds exactly the registered books a test
// writes (the option file lives as long as the test program's run).
class ShortCuts : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_program = NewProgram<TTestProgam>();
        m_option = m_program->GetOption();
        // The list holds one address per line with a line break after the last one too; skipping
        // empty parts keeps that trailing break from becoming an empty address to delete.
        for (const QString& a : m_option->GetUNCList().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            m_option->DeleteUNCEntry(a);
        // The default is set apart from the entries. One left by an earlier test would give a book
        // with the same address status 1 where 0 is expected.
        m_option->SetDefaultUNC(QString());
    }

    // Asks for a new listing at each call and returns its row i, which must exist. The static cast
    // relies on the listing holding TAccountBookElementShortCut objects. The returned pointer
    // keeps the row alive after the local list is gone.
    ComPtr<TAccountBookElementShortCut> shortCutAt(int i)
    {
        ComPtr<IInterfaceList> list = m_program->GetAccountBookShortCuts();
        ComPtr<IShortCutElement> s = query<IShortCutElement>(list->Get(i));
        return ComPtr<TAccountBookElementShortCut>(static_cast<TAccountBookElementShortCut*>(s.get()));
    }

    // Takes the address as registered and encodes it itself; passing an encoded one would encode
    // it twice and name another key.
    QString visitKey(const QString& unc) const
    {
        return m_program->GetRegistryRoot() + QStringLiteral("\\AccountBook\\") +
               plat::Registry::encodeKeySegment(unc);
    }

    ComPtr<TTestProgam> m_program;
    ComPtr<IProgramOption> m_option;
};

}  // namespace

TEST_F(ShortCuts, RegisteredBooksAreListedInFileOrderWithTheirCaptions)
{
    m_option->WriteUNCEntry({QStringLiteral("SRV:db1,1433|Books"), QStringLiteral("总公司")});
    m_option->WriteUNCEntry({QStringLiteral("LITE:/data/branch.db"), QStringLiteral("分公司")});
    // Making the second book the default gives the two rows different states: 0 for the first, 1
    // for the second.
    m_option->SetDefaultUNC(QStringLiteral("LITE:/data/branch.db"));

    ComPtr<IInterfaceList> list = m_program->GetAccountBookShortCuts();
    ASSERT_EQ(list->Count(), 2);

    struct Row {
        QString caption, unc, bareUnc;
        int status;
    };
    // The bare address loses the "SRV:" prefix but keeps "LITE:", so "SRV:db1,1433|Books" becomes
    // "db1,1433|Books" while the file path comes back unchanged.
    const Row rows[] = {
        {QStringLiteral("总公司"), QStringLiteral("SRV:db1,1433|Books"), QStringLiteral("db1,1433|Books"), 0},
        {QStringLiteral("分公司"), QStringLiteral("LITE:/data/branch.db"), QStringLiteral("LITE:/data/branch.db"), 1},
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ComPtr<IPriorityListItem> row = query<IPriorityListItem>(list->Get(i));
        ASSERT_TRUE(row);
        ASSERT_EQ(row->GetColumnCount(), 2);
        EXPECT_EQ(row->GetColumnCaption(0), QStringLiteral("帐套名称"));
        EXPECT_EQ(row->GetColumnCaption(1), QStringLiteral("路径"));
        EXPECT_EQ(row->GetColumnValue(0).toString(), rows[i].caption);
        EXPECT_EQ(row->GetColumnValue(1).toString(), rows[i].unc);
        EXPECT_EQ(row->GetColumnOption(1), 0);
        EXPECT_EQ(row->GetColumnFlags(0), 0x10000000u);
        EXPECT_EQ(query<IUNCElement>(row)->GetUNC(), rows[i].bareUnc);
        ComPtr<IElement> element = query<IElement>(row);
        // The element's caption is the full address; the name given at registration appears in
        // column 0.
        EXPECT_EQ(element->GetCaption(), rows[i].unc);
        EXPECT_EQ(element->GetTypeCaption(), QStringLiteral("帐套快捷方式"));
        ComPtr<ITypedElement> typed = query<ITypedElement>(row);
        EXPECT_EQ(typed->GetTypeIID(), kAccountBookKindIID);
        EXPECT_EQ(typed->GetStatus(), rows[i].status);
        EXPECT_FALSE(element->GetID().isNull());
    }
    // Every listing makes new rows with fresh IDs.
    EXPECT_NE(query<IElement>(list->Get(0))->GetID(),
              query<IElement>(m_program->GetAccountBookShortCuts()->Get(0))->GetID());
}

TEST_F(ShortCuts, MenuRemovesTheRegistrationWithoutAskingAndWithoutAVisitRecord)
{
    const QString unc = QStringLiteral("SRV:gone|Books");
    m_option->WriteUNCEntry({unc, QStringLiteral("旧帐套")});
    ComPtr<TAccountBookElementShortCut> s = shortCutAt(0);

    TMenuItemDynArray items;
    EXPECT_EQ(s->GetMenuItems(items, TGUID(), {}), 0);
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0].Caption, QStringLiteral("设置为默认帐套(&F)..."));
    EXPECT_EQ(items[1].Caption, QStringLiteral("帐套测试(&T)"));
    EXPECT_TRUE(items[2].isSeparator());
    EXPECT_EQ(items[3].Caption, QStringLiteral("删除帐套注册(&D)..."));

    // No answers are scripted here, and the object must exist before the click so that a box would
    // be counted.
    plat::ScriptedMessageBoxes boxes;
    items[3].OnClick(items[3]);
    EXPECT_EQ(boxes.count(), 0);
    // The row fetched before the click reports the removal itself, without a new listing.
    EXPECT_EQ(s->GetColumnValue(0).toString(), QStringLiteral("已删除"));
    EXPECT_EQ(s->Detail().LastVisitStats, 2);
    EXPECT_EQ(m_option->GetUNCList(), QString());
    EXPECT_FALSE(plat::Registry(plat::RegistryHive::LocalMachine).keyExists(visitKey(unc)));
}

TEST_F(ShortCuts, SetAsDefaultOnlyWhenConfirmed)
{
    const QString unc = QStringLiteral("SRV:main|Books");
    m_option->WriteUNCEntry({unc, QStringLiteral("主帐套")});
    ComPtr<TAccountBookElementShortCut> s = shortCutAt(0);

    // The answers are used up in order: the first SetAsDefault is cancelled, the second confirmed.
    plat::ScriptedMessageBoxes boxes({IDCANCEL, IDOK});
    s->SetAsDefault();
    // Cancelling leaves the empty default from SetUp in place.
    EXPECT_EQ(m_option->GetDefaultUNC(), QString());
    EXPECT_EQ(s->GetStatus(), 0);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("确认将该帐套\r\n\r\n主帐套\r\nSRV:main|Books\r\n\r\n设置为默认帐套"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("确认设置为默认帐套"));
    EXPECT_EQ(boxes.last().flags, 33);

    s->SetAsDefault();
    EXPECT_EQ(m_option->GetDefaultUNC(), unc);
    EXPECT_EQ(s->GetStatus(), 1);
    // The comparison is exact: another spelling is another book.
    m_option->SetDefaultUNC(QStringLiteral("srv:main|Books"));
    // The default was changed behind the row's back, yet the same row object drops from 1 to 0:
    // the status is worked out from the option at each call and not stored with the row.
    EXPECT_EQ(s->GetStatus(), 0);
}

TEST_F(ShortCuts, AFailedOpeningLeavesAVisitRecordUnderOneKey)
{
    // A server instance brings a backslash into the address: the record
    // must still be one key below "AccountBook", not a tree of keys.
    const QString unc = QStringLiteral("SRV:host\\inst,1433|Books");
    m_option->WriteUNCEntry({unc, QStringLiteral("分店")});
    ComPtr<TAccountBookElementShortCut> s = shortCutAt(0);

    // The opening fails and yields null, and this same call writes the record checked below.
    EXPECT_EQ(s->GetTarget(), nullptr);

    plat::Registry reg(plat::RegistryHive::LocalMachine);
    ASSERT_TRUE(reg.openKey(m_program->GetRegistryRoot() + QStringLiteral("\\AccountBook"), false));
    EXPECT_EQ(reg.keyNames(), QStringList{plat::Registry::encodeKeySegment(unc)});
    // Decoding the key name must give back the address with its backslash, so the record can be
    // traced to its book.
    EXPECT_EQ(plat::Registry::decodeKeySegment(reg.keyNames().value(0)), unc);

    ASSERT_TRUE(reg.openKey(visitKey(unc), false));
    EXPECT_EQ(reg.readString(QStringLiteral("Caption")), QStringLiteral("分店"));
    EXPECT_EQ(reg.readString(QStringLiteral("Version")), QString());
    const std::optional<QByteArray> when = reg.readBinary(QStringLiteral("LastVisitDateTime"));
    ASSERT_TRUE(when);
    // The size is asserted first because the next line reads a whole double, 8 bytes in
    // little-endian order, from this buffer.
    ASSERT_EQ(when->size(), 8);
    EXPECT_EQ(qFromLittleEndian<double>(when->constData()), 0.0);
    // A failed opening is recorded as 1, while removal through the menu sets 2 in the row's
    // detail.
    EXPECT_EQ(reg.readInteger(QStringLiteral("LastVisitStats")), 1);
    EXPECT_EQ(reg.readInteger(QStringLiteral("Frenqency")), 0);
    // The book stays registered: only removing it takes it out of the list.
    EXPECT_EQ(m_option->GetUNCList(), unc + QStringLiteral("\r\n"));
}

}  // namespace AccountBookShortCutTestFile
