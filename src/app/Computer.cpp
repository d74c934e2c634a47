#include "app/Computer.h"

#include <QDomDocument>
#include <QTextStream>

#include "core/Format.h"
#include "core/TextUtils.h"

namespace {
// The file types the program hands to the desktop's office programs.
const QString kSpreadsheetType = QStringLiteral("application/vnd.ms-excel");
const QString kDocumentType = QStringLiteral("application/msword");
// The platform code the machine XML has always carried for the NT family.
constexpr int kWin32PlatformNT = 2;
}  // namespace

TComputer::TComputer() : m_probe(std::make_shared<plat::MachineProbe>()) {}

TComputer::TComputer(std::shared_ptr<plat::MachineProbe> probe) : m_probe(std::move(probe)) {}

bool TComputer::IsExcelInstalled() { return m_probe->HasProgramFor(kSpreadsheetType); }
bool TComputer::IsWordInstalled() { return m_probe->HasProgramFor(kDocumentType); }

// The whole host name: it is the computer's code in the log-in log and the
// upgrade query, where a name cut short could stand for two machines.
QString TComputer::GetComputerName() { return m_probe->HostName(); }

QString TComputer::GetUserName() { return m_probe->UserName(); }

plat::CpuidRegisters TComputer::ReadRegisters()
{
    plat::CpuidRegisters regs{};
    if (!m_probe->ReadCpuid(regs)) regs = {};
    return regs;
}

TGUID TComputer::CPUIIDFromRegisters(const plat::CpuidRegisters& regs)
{
    TGUID id;
    id.D1 = regs[0];
    id.D2 = uint16_t(regs[1] & 0xFFFF);
    id.D3 = uint16_t(regs[1] >> 16);
    for (int i = 0; i < 4; ++i) {
        id.D4[i] = uint8_t(regs[2] >> (8 * i));
        id.D4[4 + i] = uint8_t(regs[3] >> (8 * i));
    }
    return id;
}

TGUID TComputer::GetCPUIID() { return CPUIIDFromRegisters(ReadRegisters()); }

QString TComputer::GetCPUText()
{
    const plat::CpuidRegisters regs = ReadRegisters();
    // Lower-case and without leading zeros, as the text has always been
    // stored ("%x" of Format would give upper case).
    QString text = QStringLiteral("%1-%2-%3-%4")
                       .arg(regs[0], 0, 16)
                       .arg(regs[1], 0, 16)
                       .arg(regs[2], 0, 16)
                       .arg(regs[3], 0, 16);
    const int count = GetCPUNum();
    if (count > 1) text = Format(QStringLiteral("%s:%d"), {text, count});
    return text;
}

int TComputer::GetCPUNum() { return m_probe->ProcessorCount(); }

QString TComputer::GetHDSN() { return m_probe->FirstDiskSerial(); }

// Wrapped to 32 bits: 3 GB reads negative, as the value has always been sent.
int32_t TComputer::GetRAMSize() { return int32_t(uint32_t(uint64_t(m_probe->PhysicalMemory()))); }

int32_t TComputer::GetHashCode()
{
    const QString text = Format(QStringLiteral("%s%d%s%d"),
                                {GetCPUIID().toString(), GetCPUNum(), GetHDSN(), GetRAMSize()});
    return HashText(text);
}

QString TComputer::GetComputerXml()
{
    QDomDocument doc;
    QDomElement computer = doc.createElement(QStringLiteral("Computer"));
    doc.appendChild(computer);

    QDomElement hardware = doc.createElement(QStringLiteral("HardWare"));
    hardware.setAttribute(QStringLiteral("CPUIID"), GetCPUIID().toString());
    hardware.setAttribute(QStringLiteral("CPUNum"), GetCPUNum());
    hardware.setAttribute(QStringLiteral("HDSN"), GetHDSN());
    hardware.setAttribute(QStringLiteral("RAMSize"), GetRAMSize());
    hardware.setAttribute(QStringLiteral("HashCode"), GetHashCode());
    computer.appendChild(hardware);

    // The system part keeps its attribute names; on Linux it carries the
    // kernel's version, packed as the system version always was (major in the
    // low byte, minor in the next, build in the high word).
    const plat::KernelVersion kernel = m_probe->Kernel();
    const uint32_t packed = uint32_t(kernel.major & 0xFF) | (uint32_t(kernel.minor & 0xFF) << 8)
                            | (uint32_t(kernel.build & 0x7FFF) << 16);
    QDomElement system = doc.createElement(QStringLiteral("Windows"));
    system.setAttribute(QStringLiteral("Version"), qint64(packed));
    system.setAttribute(QStringLiteral("Win32Platform"), kWin32PlatformNT);
    system.setAttribute(QStringLiteral("Win32MajorVersion"), kernel.major);
    system.setAttribute(QStringLiteral("Win32MinorVersion"), kernel.minor);
    system.setAttribute(QStringLiteral("Win32BuildNumber"), kernel.build);
    system.setAttribute(QStringLiteral("Win32CSDVersion"), kernel.description);
    system.setAttribute(QStringLiteral("ComputerName"), GetComputerName());
    system.setAttribute(QStringLiteral("UserName"), GetUserName());
    computer.appendChild(system);

    QString xml;
    QTextStream out(&xml);
    computer.save(out, -1);
    return xml;
}
