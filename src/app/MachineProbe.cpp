#include "app/MachineProbe.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <thread>
#include <utility>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace plat {
namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

QString readLine(const QString& path) { return QString::fromLatin1(readFile(path)).trimmed(); }

// Serial texts end at the first NUL; drivers pad with blanks on either side
// and some put other bytes in: only the printable ASCII is kept, so that the
// text goes safely into the hash and into XML.
QString cleanSerial(const QByteArray& raw)
{
    QString text;
    for (const char c : raw) {
        if (c == '\0') break;
        if (c >= 0x20 && c < 0x7F) text += QLatin1Char(c);
    }
    return text.trimmed();
}

bool runCpuid(CpuidRegisters& regs)
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    regs = {a, b, c, d};
    return true;
#else
    (void)regs;
    return false;
#endif
}

}  // namespace

MachineProbe::MachineProbe(QString sysRoot, QString devRoot, QString rootDevice)
    : m_sys(std::move(sysRoot)), m_dev(std::move(devRoot)), m_rootDevice(std::move(rootDevice))
{
}

bool MachineProbe::ReadCpuid(CpuidRegisters& regs)
{
    if (!runCpuid(regs)) return false;
    // EBX's top byte is the number (initial APIC ID) of the processor that
    // answered, not a property of the machine: it differs from processor to
    // processor, and a virtual machine's host may renumber its processors
    // while the program runs. Processor 0 of a real machine reads 0 there,
    // so zero keeps the identification such machines always had.
    regs[1] &= 0x00FFFFFFu;
    return true;
}

int MachineProbe::ProcessorCount() { return int(std::thread::hardware_concurrency()); }

qint64 MachineProbe::PhysicalMemory()
{
    static const QRegularExpression total(QStringLiteral("^MemTotal:\\s*(\\d+)\\s*kB"),
                                          QRegularExpression::MultilineOption);
    const auto m = total.match(QString::fromLatin1(readFile(QStringLiteral("/proc/meminfo"))));
    return m.hasMatch() ? m.captured(1).toLongLong() * 1024 : 0;
}

QString MachineProbe::HostName() { return QSysInfo::machineHostName(); }

QString MachineProbe::UserName()
{
    const passwd* pw = getpwuid(geteuid());
    return pw && pw->pw_name ? QString::fromLocal8Bit(pw->pw_name) : QString();
}

bool MachineProbe::HasProgramFor(const QString& mimeType)
{
    return DesktopEntriesHandle(QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation), mimeType);
}

bool MachineProbe::DesktopEntriesHandle(const QStringList& folders, const QString& mimeType)
{
    for (const QString& folder : folders) {
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString text = QString::fromUtf8(readFile(it.next()));
            for (QStringView line : QStringView(text).split(u'\n')) {
                line = line.trimmed();
                if (!line.startsWith(u"MimeType=")) continue;
                for (QStringView type : line.mid(9).split(u';'))
                    if (type.trimmed() == mimeType) return true;
            }
        }
    }
    return false;
}

KernelVersion MachineProbe::Kernel()
{
    KernelVersion v;
    utsname u{};
    if (uname(&u) == 0) {
        // "6.1.0-13-amd64": the three leading numbers.
        static const QRegularExpression numbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
        const auto m = numbers.match(QString::fromLatin1(u.release));
        v.major = m.captured(1).toInt();
        v.minor = m.captured(2).toInt();
        v.build = m.captured(3).toInt();
    }
    v.description = QSysInfo::prettyProductName();
    return v;
}

// --- disks -------------------------------------------------------------------------------

QString MachineProbe::FirstDiskSerial()
{
    const QString disk = FirstFixedDisk();
    return disk.isEmpty() ? QString() : DiskSerial(disk);
}

QString MachineProbe::blockDir(const QString& name) const { return m_sys + QStringLiteral("/block/") + name; }

// A disk of the machine: it has a device behind it (loop, zram, device-mapper
// and RAID devices have none) and its medium cannot be taken out.
bool MachineProbe::isFixedDisk(const QString& name) const
{
    const QString dir = blockDir(name);
    return QFileInfo::exists(dir + QStringLiteral("/device")) && readLine(dir + QStringLiteral("/removable")) == u"0";
}

QString MachineProbe::rootDevice() const
{
    if (!m_rootDevice.isNull()) return m_rootDevice;
    struct stat st {};
    if (stat("/", &st) != 0) return QString();
    return QStringLiteral("%1:%2").arg(major(st.st_dev)).arg(minor(st.st_dev));
}

// The disk under a block device number: the disk itself, the disk of a
// partition, or for a mapped device (LVM, encryption, RAID) the disk of the
// first device it is built on.
QString MachineProbe::diskOfDevice(const QString& majorMinor, int depth) const
{
    if (majorMinor.isEmpty() || depth > 8) return QString();
    const QStringList names = QDir(m_sys + QStringLiteral("/block")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QString dir = blockDir(name);
        if (readLine(dir + QStringLiteral("/dev")) == majorMinor) {
            if (isFixedDisk(name)) return name;
            const QStringList slaves =
                QDir(dir + QStringLiteral("/slaves")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
            for (const QString& slave : slaves) {
                // A slave is a disk or a partition (whose folder lies in its disk's).
                QString number = readLine(dir + QStringLiteral("/slaves/") + slave + QStringLiteral("/dev"));
                const QString found = diskOfDevice(number, depth + 1);
                if (!found.isEmpty()) return found;
            }
            return QString();
        }
        const QStringList parts = QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& part : parts)
            if (QFileInfo::exists(dir + u'/' + part + QStringLiteral("/partition"))
                && readLine(dir + u'/' + part + QStringLiteral("/dev")) == majorMinor)
                return isFixedDisk(name) ? name : QString();
    }
    return QString();
}

QString MachineProbe::FirstFixedDisk()
{
    // Device names can change from boot to boot; the disk of the root file
    // system cannot. In a container "/" lies on no disk: then the first name.
    const QString root = diskOfDevice(rootDevice(), 0);
    if (!root.isEmpty()) return root;
    const QStringList names = QDir(m_sys + QStringLiteral("/block")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names)
        if (isFixedDisk(name)) return name;
    return QString();
}

QString MachineProbe::DiskSerial(const QString& disk)
{
    const QString dir = blockDir(disk);
    // virtio and NVMe disks publish the serial as text.
    for (const QString& file : {dir + QStringLiteral("/serial"), dir + QStringLiteral("/device/serial")}) {
        const QString serial = cleanSerial(readFile(file));
        if (!serial.isEmpty()) return serial;
    }
    // SCSI and SATA disks: the unit-serial-number page (0x80) of the vital
    // product data; the serial follows a four-byte header giving its length.
    const QByteArray page = readFile(dir + QStringLiteral("/device/vpd_pg80"));
    if (page.size() > 4 && uint8_t(page[1]) == 0x80) {
        const int length = (uint8_t(page[2]) << 8) | uint8_t(page[3]);
        const QString serial = cleanSerial(page.mid(4, length));
        if (!serial.isEmpty()) return serial;
    }
    // udev's names of the disk: "<bus>-<model>_<serial>" or "<bus>-<serial>".
    // World-wide names and EUI identifiers are no serial numbers.
    const QDir byId(m_dev + QStringLiteral("/disk/by-id"));
    const QStringList links = byId.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& link : links) {
        if (link.startsWith(u"wwn-") || link.contains(u"-eui.") || link.contains(u"-part")) continue;
        if (QFileInfo(byId.filePath(link)).symLinkTarget().section(u'/', -1) != disk) continue;
        const QString rest = link.section(u'-', 1);
        const QString serial = cleanSerial(rest.section(u'_', -1).toLatin1());
        if (!serial.isEmpty()) return serial;
    }
    return QString();
}

}  // namespace plat
