/*
 * Carries out what a list row for a registered account book can do: open it, test it, make it the
 * default, remove it and note a failed opening. The address and caption given at construction
 * drive it all; the address is used whole, prefix included, as the key for the option file and the
 * program's calls, while GetUNC gives the shortened form. GetTarget writes the registry record
 * when the program returns no element, and the menu entries call back into the row's own methods.
 * Calls that need the program are skipped when the row has none.
 */
#include "app/AccountBookShortCut.h"

#include <QtEndian>

#include "app/AccountBook.h"
#include "core/Format.h"
#include "platform/MsgBox.h"
#include "platform/Registry.h"

TAccountBookElementShortCut::TAccountBookElementShortCut(IProgram* program, const QString& unc,
                                                         const QString& caption)
    : m_program(program)
{
    // The ID is new for each row, so two rows for the same address differ in ID; match rows by
    // address instead.
    m_detail.ID = TGUID::create();
    m_detail.UNC = unc;
    m_detail.Caption = caption;
}

TGUID TAccountBookElementShortCut::GetTypeIID() { return kAccountBookKindIID; }

const TListColumnTable<TAccountBookElementShortCut>& TAccountBookElementShortCut::ListColumns()
{
    using S = TAccountBookElementShortCut;
    // Built at the first call and shared by all rows; the cell functions receive the row as an
    // argument and so capture nothing.
    static const TListColumnTable<S> table{
        {QStringLiteral("帐套名称"), ListCell::Text, 0, [](S& s) { return Variant(s.m_detail.Caption); }},
        {QStringLiteral("路径"), ListCell::Text, 0, [](S& s) { return Variant(s.m_detail.UNC); }},
    };
    return table;
}

QString TAccountBookElementShortCut::GetUNC()
{
    const QLatin1String prefix("SRV:");
    // The prefix is looked for anywhere and case-sensitively: "SRV:host" has it at 0 and gives the
    // text from 4 on, "host". An address without it comes back whole.
    const int at = int(m_detail.UNC.indexOf(prefix));
    return at < 0 ? m_detail.UNC : m_detail.UNC.mid(at + prefix.size());
}

ComPtr<IInterface> TAccountBookElementShortCut::GetTarget()
{
    if (!m_program) return nullptr;
    ComPtr<IProgressTaskCallback> progress = m_program->CreateProgressCallback();
    ComPtr<IInterface> target(m_program->OpenAccountBookInfo(m_detail.UNC, progress.get()).get());
    if (!target) {
        // The opening reported the failure itself; the machine keeps a note.
        m_detail.LastVisitStats = 1;
        // Called after the state is set, because the record is written from m_detail.
        SaveVisitRecord();
    }
    return target;
}

int TAccountBookElementShortCut::GetMenuItems(TMenuItemDynArray& items, const TGUID&, const TNotifyEvent&)
{
    // The items keep the row alive while the menu is open.
    ComPtr<IInterface> self(AsInterface());
    auto item = [&](const char* caption, const char* name, void (TAccountBookElementShortCut::*run)()) {
        TMenuItem m;
        m.Caption = QString::fromUtf8(caption);
        m.Name = QString::fromLatin1(name);
        // The handler copies self, so every copy of the item holds its own reference to the row
        // that this points to.
        m.OnClick = [this, self, run](TMenuItem&) { (this->*run)(); };
        items.append(m);
    };
    item("设置为默认帐套(&F)...", "miSetAsDefault", &TAccountBookElementShortCut::SetAsDefault);
    item("帐套测试(&T)", "miTestAccountBook", &TAccountBookElementShortCut::TestAccountBook);
    items.append(TMenuItem::separator());
    item("删除帐套注册(&D)...", "miUnregister", &TAccountBookElementShortCut::Unregister);
    return 0;
}

bool TAccountBookElementShortCut::IsDefault()
{
    if (!m_program) return false;
    ComPtr<IProgramOption> option = m_program->GetOption();
    // Compared with the whole registered address, the same text SetAsDefault stores; GetUNC's
    // shortened form would not match a prefixed one.
    return option && option->GetDefaultUNC() == m_detail.UNC;
}

void TAccountBookElementShortCut::SetAsDefault()
{
    if (!m_program) return;
    const QString text = Format(QStringLiteral("确认将该帐套\r\n\r\n%s\r\n%s\r\n\r\n设置为默认帐套"),
                                {m_detail.Caption, m_detail.UNC});
    if (m_program->MessageBox(text, QStringLiteral("确认设置为默认帐套"), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    if (ComPtr<IProgramOption> option = m_program->GetOption()) option->SetDefaultUNC(m_detail.UNC);
}

void TAccountBookElementShortCut::TestAccountBook()
{
    if (m_program) m_program->TestAccountBook(m_detail.UNC);
}

void TAccountBookElementShortCut::Unregister()
{
    if (m_program) {
        if (ComPtr<IProgramOption> option = m_program->GetOption()) option->DeleteUNCEntry(m_detail.UNC);
    }
    // The row changes even without a program, and in memory alone: state 2 is not written to the
    // registry here. The address stays, so the row still shows which book it was.
    m_detail.Caption = QStringLiteral("已删除");
    m_detail.LastVisitStats = 2;
}

void TAccountBookElementShortCut::SaveVisitRecord()
{
    if (!m_program) return;
    // The address may hold backslashes (a server instance): it is encoded
    // so that it stays one key below "AccountBook".
    const QString key = m_program->GetRegistryRoot() + QStringLiteral("\\AccountBook\\") +
                        plat::Registry::encodeKeySegment(m_detail.UNC);
    plat::Registry reg(plat::RegistryHive::LocalMachine);
    if (!reg.openKey(key, true)) return;
    reg.writeString(QStringLiteral("Caption"), m_detail.Caption);
    reg.writeString(QStringLiteral("Version"), m_detail.Version);
    // A date-time value is the 8 bytes of its day count, little-endian, as
    // the platform's registry object stores one.
    QByteArray bytes(sizeof(double), '\0');
    // A day count of 1.0 is stored as 00 00 00 00 00 00 F0 3F, whatever the byte order of the
    // machine.
    qToLittleEndian(m_detail.LastVisitDateTime.value, bytes.data());
    reg.writeBinary(QStringLiteral("LastVisitDateTime"), bytes);
    reg.writeInteger(QStringLiteral("LastVisitStats"), m_detail.LastVisitStats);
    reg.writeInteger(QStringLiteral("Frenqency"), m_detail.Frequency);
}
