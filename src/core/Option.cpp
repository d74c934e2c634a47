/*
 * Maps each setting to a registry key and value name. Simple getters go through readInteger or
 * readBool and setters through write, while the reads that fill caller variables open the key
 * themselves. Each path comes from key(), which joins the constructor's root to one of the suffix
 * constants. A Registry object lives for one call only, so a later read sees what the registry
 * holds then. The store shared by the whole process sits in globalOption(), filled by SetOption
 * and handed out by Option().
 */
#include "core/Option.h"

#include "platform/Registry.h"

using plat::Registry;
using plat::RegistryHive;

namespace {

// Each suffix starts with a backslash because key() adds no separator. kAutoSNRule and kSmsOption
// also end in one, since a rule key or user name is appended directly: root "R" and user "ann"
// give "R\SmsOption\ann".
const QString kDesktop = QStringLiteral("\\Desktop");
const QString kPrintOption = QStringLiteral("\\PrintOption");
const QString kMarginMM = QStringLiteral("\\PrintOption\\MarginMM");
const QString kColumnOption = QStringLiteral("\\ColumnOption");
const QString kHoldParam = QStringLiteral("\\HoldParam");
const QString kAutoSNRule = QStringLiteral("\\AutoSNRule\\");
const QString kPrintTitle = QStringLiteral("\\PrintTitle");
const QString kSmsOption = QStringLiteral("\\SmsOption\\");

// The default stands in both for a key that does not open and for a value that cannot be read, so
// the caller cannot tell either case from a stored value equal to def.
int readInteger(RegistryHive hive, const QString& path, const QString& name, int def)
{
    Registry reg(hive);
    if (!reg.openKeyReadOnly(path)) return def;
    return reg.readInteger(name).value_or(def);
}

bool readBool(RegistryHive hive, const QString& path, const QString& name, bool def)
{
    Registry reg(hive);
    if (!reg.openKeyReadOnly(path)) return def;
    return reg.readBool(name).value_or(def);
}

// Runs w only when the key opened, and before returning, which is why the setters' lambdas may
// capture their arguments by reference. The caller gets no sign of a skipped write.
template <class Write>
void write(RegistryHive hive, const QString& path, Write w)
{
    Registry reg(hive);
    if (reg.openKey(path, true)) w(reg);
}

std::unique_ptr<TOption>& globalOption()
{
    // Being local to the function, the pointer is constructed on first use, so calls made during
    // static initialization elsewhere still find it ready. It holds null until SetOption fills it.
    static std::unique_ptr<TOption> option;
    return option;
}

}  // namespace

TOption::TOption(const QString& root) : m_root(root) {}

QString TOption::key(const QString& sub) const { return m_root + sub; }

int TOption::GetCurrentPageIndex()
{
    return readInteger(RegistryHive::CurrentUser, key(kDesktop), QStringLiteral("CurrentPageIndex"), 0);
}

void TOption::SetCurrentPageIndex(int value)
{
    write(RegistryHive::CurrentUser, key(kDesktop),
          [&](Registry& r) { r.writeInteger(QStringLiteral("CurrentPageIndex"), value); });
}

void TOption::GetHomePage(QString& text)
{
    Registry reg(RegistryHive::CurrentUser);
    if (!reg.openKeyReadOnly(key(kDesktop))) return;
    if (auto v = reg.readString(QStringLiteral("HomePage"))) text = *v;
}

void TOption::SetHomePage(const QString& text)
{
    // Written as "Homepage", read as "HomePage": names compare without case.
    write(RegistryHive::CurrentUser, key(kDesktop), [&](Registry& r) { r.writeString(QStringLiteral("Homepage"), text); });
}

int TOption::GetCurrentSearchPageIndex()
{
    // The default -1 keeps "never saved" distinct from a stored index of 0.
    return readInteger(RegistryHive::CurrentUser, key(kDesktop), QStringLiteral("CurrentSearchPageIndex"), -1);
}

void TOption::SetCurrentSearchPageIndex(int value)
{
    write(RegistryHive::CurrentUser, key(kDesktop),
          [&](Registry& r) { r.writeInteger(QStringLiteral("CurrentSearchPageIndex"), value); });
}

bool TOption::GetPrintFoot()
{
    return readBool(RegistryHive::LocalMachine, key(kPrintOption), QStringLiteral("PrintFoot"), true);
}

void TOption::SetPrintFoot(bool value)
{
    write(RegistryHive::LocalMachine, key(kPrintOption), [&](Registry& r) { r.writeBool(QStringLiteral("PrintFoot"), value); });
}

bool TOption::GetPrintPageSum()
{
    return readBool(RegistryHive::LocalMachine, key(kPrintOption), QStringLiteral("PrintPageSum"), true);
}

void TOption::SetPrintPageSum(bool value)
{
    write(RegistryHive::LocalMachine, key(kPrintOption),
          [&](Registry& r) { r.writeBool(QStringLiteral("PrintPageSum"), value); });
}

bool TOption::GetPrintMargins(TPrintMargins& margins)
{
    Registry reg(RegistryHive::CurrentUser);
    if (!reg.openKeyReadOnly(key(kMarginMM))) return false;
    // A missing value leaves its field alone: a caller passing 20 for all four margins, with only
    // Left stored as 10, gets 10, 20, 20, 20 and true.
    const auto read = [&](const char* name, int& field) {
        if (auto v = reg.readInteger(QString::fromLatin1(name))) field = *v;
    };
    read("Left", margins.Left);
    read("Top", margins.Top);
    read("Right", margins.Right);
    read("Bottom", margins.Bottom);
    return true;
}

bool TOption::ReadColumnOption(const QString& name, QString& text)
{
    Registry reg(RegistryHive::CurrentUser);
    if (!reg.openKeyReadOnly(key(kColumnOption))) return false;
    // The result is checked before text is assigned, so the caller's text is intact whenever false
    // is returned.
    const auto v = reg.readString(name);
    if (!v) return false;
    text = *v;
    return true;
}

void TOption::WriteColumnOption(const QString& name, const QString& text)
{
    write(RegistryHive::CurrentUser, key(kColumnOption), [&](Registry& r) { r.writeString(name, text); });
}

int TOption::DeleteColumnOption(const QString& name)
{
    Registry reg(RegistryHive::CurrentUser);
    if (reg.openKeyReadOnly(key(kColumnOption))) reg.deleteValue(name);
    return 0;
}

bool TOption::ReadHoldParam(const QString& name, int& mask)
{
    Registry reg(RegistryHive::CurrentUser);
    if (!reg.openKeyReadOnly(key(kHoldParam))) return false;
    const auto v = reg.readInteger(name);
    // This tests whether a value was read, not the mask itself, so a stored mask of 0 still
    // returns true.
    if (!v) return false;
    mask = *v;
    return true;
}

void TOption::WriteHoldParam(const QString& name, int mask)
{
    write(RegistryHive::CurrentUser, key(kHoldParam), [&](Registry& r) { r.writeInteger(name, mask); });
}

bool TOption::ReadAutoSNRule(const QString& ruleKey, QString& snPre, int& ruleStyle)
{
    Registry reg(RegistryHive::CurrentUser);
    if (!reg.openKeyReadOnly(key(kAutoSNRule + ruleKey))) return false;
    if (auto v = reg.readString(QStringLiteral("SNPre"))) snPre = *v;
    if (auto v = reg.readInteger(QStringLiteral("RuleStyle"))) ruleStyle = *v;
    return true;
}

void TOption::WriteAutoSNRule(const QString& ruleKey, const QString& snPre, int ruleStyle)
{
    // Both values are written under one opening of the key; if it does not open, neither is.
    write(RegistryHive::CurrentUser, key(kAutoSNRule + ruleKey), [&](Registry& r) {
        r.writeString(QStringLiteral("SNPre"), snPre);
        r.writeInteger(QStringLiteral("RuleStyle"), ruleStyle);
    });
}

void TOption::WritePrintTitle(const QString& name, const QString& title)
{
    write(RegistryHive::CurrentUser, key(kPrintTitle), [&](Registry& r) { r.writeString(name, title); });
}

// The pointer is borrowed: the store stays owned by globalOption(), so callers must not delete it.
TOption* Option() { return globalOption().get(); }

// The assignment destroys the store installed before, so a pointer obtained earlier from Option()
// must not be used after this call.
void SetOption(std::unique_ptr<TOption> option) { globalOption() = std::move(option); }

bool TOption::ReadSmsOption(const QString& user, TSmsOption& option)
{
    Registry reg(RegistryHive::CurrentUser);
    // An empty user is refused before the key is opened, because the path would then name the
    // parent of all the users' keys.
    if (user.isEmpty() || !reg.openKeyReadOnly(key(kSmsOption + user))) return false;
    const auto read = [&](const char* name, QString& field) {
        if (auto v = reg.readString(QString::fromLatin1(name))) field = *v;
    };
    read("Server", option.Server);
    read("CorpID", option.CorpID);
    read("UserName", option.UserName);
    // The sealed text passes through unchanged in both directions; sealing and unsealing are left
    // to the callers. The value name must stay spelled as in WriteSmsOption.
    read("PassWrd", option.SealedPassword);
    return true;
}

void TOption::WriteSmsOption(const QString& user, const TSmsOption& option)
{
    if (user.isEmpty()) return;
    write(RegistryHive::CurrentUser, key(kSmsOption + user), [&](Registry& r) {
        r.writeString(QStringLiteral("Server"), option.Server);
        r.writeString(QStringLiteral("CorpID"), option.CorpID);
        r.writeString(QStringLiteral("UserName"), option.UserName);
        r.writeString(QStringLiteral("PassWrd"), option.SealedPassword);
    });
}
