#include <gtest/gtest.h>

#include <sched.h>

#include <thread>
#include <vector>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include "app/Computer.h"
#include "core/Format.h"

namespace ComputerTestFile {

namespace {

// Fixed readings in place of the system's.
class FixedProbe : public plat::MachineProbe {
public:
    bool cpuidReadable = true;
    plat::CpuidRegisters regs{0x6FB, 0x800, 0x1, 0x0};
    int processors = 1;
    QString serial;
    qint64 memory = 0;
    QString host = QStringLiteral("host");
    QString user = QStringLiteral("user");
    QStringList programsFor;
    plat::KernelVersion kernel{6, 1, 76, QStringLiteral("Debian GNU/Linux 12 (bookworm)")};

    bool ReadCpuid(plat::CpuidRegisters& out) override
    {
        if (cpuidReadable) out = regs;
        return cpuidReadable;
    }
    int ProcessorCount() override { return processors; }
    QString FirstDiskSerial() override { return serial; }
    qint64 PhysicalMemory() override { return memory; }
    QString HostName() override { return host; }
    QString UserName() override { return user; }
    bool HasProgramFor(const QString& mimeType) override { return programsFor.contains(mimeType); }
    plat::KernelVersion Kernel() override { return kernel; }
};

// The hash exactly as the computer's hash is defined: over the UTF-8 bytes
// b, h := b * 0xD00000 xor (b + h * 25), 32-bit, from 0.
int32_t referenceHash(const QString& text)
{
    uint32_t h = 0;
    for (const char c : text.toUtf8()) {
        const uint32_t b = uint8_t(c);
        h = (b * 0xD00000u) ^ (b + h * 25u);
    }
    return int32_t(h);
}

struct Fixture {
    std::shared_ptr<FixedProbe> probe = std::make_shared<FixedProbe>();
    ComPtr<TComputer> computer{new TComputer(probe)};
};

TEST(Computer, ProcessorTextAndCount)
{
    struct Case {
        int processors;
        plat::CpuidRegisters regs;
        const char* text;
    };
    const Case cases[] = {
        {1, {0x6FB, 0x800, 0x1, 0x0}, "6fb-800-1-0"},
        {4, {0x6FB, 0x800, 0x1, 0x0}, "6fb-800-1-0:4"},
        {2, {0x000306C3, 0x01020800, 0x7FFAFBBF, 0xBFEBFBFF}, "306c3-1020800-7ffafbbf-bfebfbff:2"},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.probe->processors = c.processors;
        f.probe->regs = c.regs;
        EXPECT_EQ(f.computer->GetCPUText(), QString::fromLatin1(c.text));
        EXPECT_EQ(f.computer->GetCPUNum(), c.processors);
    }
}

TEST(Computer, ProcessorIdentificationLayout)
{
    Fixture f;
    f.probe->regs = {0x000306C3, 0x01020800, 0x7FFAFBBF, 0xBFEBFBFF};
    // EAX; EBX low word, high word; ECX then EDX bytes, least significant first.
    EXPECT_EQ(f.computer->GetCPUIID().toString(), QStringLiteral("{000306C3-0800-0102-BFFB-FA7FFFFBEBBF}"));

    // Registers that cannot be read give the null GUID.
    f.probe->cpuidReadable = false;
    EXPECT_TRUE(f.computer->GetCPUIID().isNull());
    EXPECT_EQ(f.computer->GetCPUText(), QStringLiteral("0-0-0-0"));
}

TEST(Computer, MemoryWrapsToSigned32Bits)
{
    Fixture f;
    const qint64 GB = qint64(1) << 30;
    f.probe->memory = 3 * GB;
    EXPECT_EQ(f.computer->GetRAMSize(), -1073741824);
    f.probe->memory = 2 * GB - 4096;
    EXPECT_EQ(f.computer->GetRAMSize(), 2147479552);
    f.probe->memory = 16 * GB + 12345 * 1024;
    EXPECT_EQ(f.computer->GetRAMSize(), 12345 * 1024);
}

TEST(Computer, HashCodeOfProcessorCountDiskAndMemory)
{
    Fixture f;
    f.probe->regs = {0x000306C3, 0x01020800, 0x7FFAFBBF, 0xBFEBFBFF};
    f.probe->processors = 4;
    f.probe->serial = QStringLiteral("WD-WCC4E1234567");
    f.probe->memory = qint64(3) << 30;
    const int32_t hash = f.computer->GetHashCode();
    EXPECT_EQ(hash, referenceHash(QStringLiteral("{000306C3-0800-0102-BFFB-FA7FFFFBEBBF}4WD-WCC4E1234567-1073741824")));
    // The same readings give the same code; any changed reading another.
    EXPECT_EQ(Fixture{f.probe}.computer->GetHashCode(), hash);
    f.probe->serial.clear();  // an unreadable disk: nothing between count and memory
    EXPECT_EQ(f.computer->GetHashCode(), referenceHash(QStringLiteral("{000306C3-0800-0102-BFFB-FA7FFFFBEBBF}4-1073741824")));
    EXPECT_NE(f.computer->GetHashCode(), hash);
    // Names are no part of the code.
    f.probe->serial = QStringLiteral("WD-WCC4E1234567");
    f.probe->host = QStringLiteral("renamed");
    f.probe->user = QStringLiteral("someone-else");
    EXPECT_EQ(f.computer->GetHashCode(), hash);
}

TEST(Computer, NamesAreGivenWhole)
{
    Fixture f;
    f.probe->host = QStringLiteral("build-server-07.accounts.example.internal");
    f.probe->user = QStringLiteral("sixteen-chars-xx");
    EXPECT_EQ(f.computer->GetComputerName(), f.probe->host);
    EXPECT_EQ(f.computer->GetUserName(), f.probe->user);
}

TEST(Computer, OfficeProgramsByFileType)
{
    Fixture f;
    EXPECT_FALSE(f.computer->IsExcelInstalled());
    EXPECT_FALSE(f.computer->IsWordInstalled());
    f.probe->programsFor = {QStringLiteral("application/vnd.ms-excel")};
    EXPECT_TRUE(f.computer->IsExcelInstalled());
    EXPECT_FALSE(f.computer->IsWordInstalled());
    f.probe->programsFor = {QStringLiteral("application/msword")};
    EXPECT_TRUE(f.computer->IsWordInstalled());
}

TEST(Computer, XmlOfHardwareAndSystem)
{
    Fixture f;
    f.probe->processors = 2;
    f.probe->serial = QStringLiteral("A<&\"B");
    f.probe->memory = qint64(3) << 30;
    f.probe->host = QStringLiteral("主机-1");
    const QString xml = f.computer->GetComputerXml();
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<Computer>"))) << xml.toStdString();
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(xml));
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.tagName(), QStringLiteral("Computer"));
    const QDomElement hw = root.firstChildElement();
    const QDomElement sys = hw.nextSiblingElement();
    ASSERT_EQ(hw.tagName(), QStringLiteral("HardWare"));
    ASSERT_EQ(sys.tagName(), QStringLiteral("Windows"));
    EXPECT_TRUE(sys.nextSiblingElement().isNull());
    EXPECT_EQ(hw.attribute("CPUIID"), f.computer->GetCPUIID().toString());
    EXPECT_EQ(hw.attribute("CPUNum"), QStringLiteral("2"));
    EXPECT_EQ(hw.attribute("HDSN"), QStringLiteral("A<&\"B"));
    EXPECT_EQ(hw.attribute("RAMSize"), QStringLiteral("-1073741824"));
    EXPECT_EQ(hw.attribute("HashCode"), QString::number(f.computer->GetHashCode()));
    EXPECT_EQ(sys.attribute("Version"), QString::number(6 | (1 << 8) | (76 << 16)));
    EXPECT_EQ(sys.attribute("Win32Platform"), QStringLiteral("2"));
    EXPECT_EQ(sys.attribute("Win32MajorVersion"), QStringLiteral("6"));
    EXPECT_EQ(sys.attribute("Win32MinorVersion"), QStringLiteral("1"));
    EXPECT_EQ(sys.attribute("Win32BuildNumber"), QStringLiteral("76"));
    EXPECT_EQ(sys.attribute("Win32CSDVersion"), QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
    EXPECT_EQ(sys.attribute("ComputerName"), QStringLiteral("主机-1"));
    EXPECT_EQ(sys.attribute("UserName"), QStringLiteral("user"));
}

// The machine this test runs on: every value read twice, and from several
// threads, is the same.
TEST(Computer, ThisMachineReadsTheSameEveryTime)
{
    ComPtr<TComputer> computer(new TComputer);
    ComPtr<TComputer> again(new TComputer);
    EXPECT_EQ(computer->GetCPUNum(), int(std::thread::hardware_concurrency()));
    EXPECT_GT(qint64(computer->GetRAMSize()) & 0xFFFFFFFF, 0);
    EXPECT_FALSE(computer->GetComputerName().isEmpty());
    EXPECT_EQ(computer->GetHashCode(), again->GetHashCode());
    EXPECT_EQ(computer->GetHDSN(), again->GetHDSN());
    EXPECT_EQ(computer->GetCPUText(), again->GetCPUText());
#if defined(__x86_64__) || defined(__i386__)
    EXPECT_FALSE(computer->GetCPUIID().isNull());
#endif
    // Threads on other processors, and this thread moved to each processor
    // it may run on, read one identification: the number of the processor
    // that answers is no part of it (a virtual machine's host renumbers its
    // processors at will).
    const TGUID first = computer->GetCPUIID();
    std::vector<TGUID> seen(16);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = ComPtr<TComputer>(new TComputer)->GetCPUIID(); });
    for (auto& t : threads) t.join();
    for (const TGUID& id : seen) EXPECT_EQ(id, first);
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed)) continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        const TGUID there = computer->GetCPUIID();
        sched_setaffinity(0, sizeof allowed, &allowed);
        EXPECT_EQ(there, first) << "on processor " << cpu;
    }
#if defined(__x86_64__) || defined(__i386__)
    EXPECT_EQ(first.D3 >> 8, 0) << "the answering processor's number";
#endif
}

// --- the disk serial from a made-up /sys and /dev ------------------------------------------

class DiskTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        sys = dir.path() + "/sys";
        dev = dir.path() + "/dev";
        // Virtual devices: no "device" behind them.
        block("loop0", "7:0", "0", false);
        block("dm-0", "253:0", "0", false);
        write("sys/block/dm-0/slaves/sda2/dev", "8:2\n");
        // A SATA disk with two partitions; its serial in the VPD page.
        block("sda", "8:0", "0", true);
        partition("sda", "sda1", "8:1");
        partition("sda", "sda2", "8:2");
        QByteArray page("\x00\x80\x00\x14", 4);
        page += "     WD-WCC4E1234567";
        write("sys/block/sda/device/vpd_pg80", page);
        // A USB stick.
        block("sdb", "8:16", "1", true);
        write("sys/block/sdb/device/vpd_pg80", QByteArray("\x00\x80\x00\x04STCK", 8));
        // A disk known only by udev's names.
        block("sdc", "8:32", "0", true);
        write("dev/sdc", "");
        link("wwn-0x5002538d00000000", "../../sdc");
        link("ata-Samsung_SSD_850_EVO_250GB_S21NNXAG123456X-part1", "../../sdc1");
        link("ata-Samsung_SSD_850_EVO_250GB_S21NNXAG123456X", "../../sdc");
        // NVMe and virtio disks publish the serial as text.
        block("nvme0n1", "259:0", "0", true);
        partition("nvme0n1", "nvme0n1p1", "259:1");
        write("sys/block/nvme0n1/device/serial", QByteArray("S4EWNX0N123456      \n"));
        block("vda", "254:0", "0", true);
        write("sys/block/vda/serial", QByteArray("1026632095424342\0junk", 21));
        // A disk with no serial anywhere.
        block("sdd", "8:48", "0", true);
    }

    void write(const QString& rel, const QByteArray& data)
    {
        const QString path = dir.path() + "/" + rel;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    void block(const QString& name, const char* number, const char* removable, bool hasDevice)
    {
        write("sys/block/" + name + "/dev", QByteArray(number) + "\n");
        write("sys/block/" + name + "/removable", QByteArray(removable) + "\n");
        if (hasDevice) QDir().mkpath(sys + "/block/" + name + "/device");
    }
    void partition(const QString& disk, const QString& part, const char* number)
    {
        write("sys/block/" + disk + "/" + part + "/dev", QByteArray(number) + "\n");
        write("sys/block/" + disk + "/" + part + "/partition", "1\n");
    }
    void link(const QString& name, const QString& target)
    {
        QDir().mkpath(dev + "/disk/by-id");
        ASSERT_TRUE(QFile::link(target, dev + "/disk/by-id/" + name));
    }

    QTemporaryDir dir;
    QString sys, dev;
};

TEST_F(DiskTree, SerialOfEachKindOfDisk)
{
    plat::MachineProbe probe(sys, dev, QStringLiteral("0:0"));
    const std::pair<const char*, const char*> cases[] = {
        {"sda", "WD-WCC4E1234567"},   // VPD page, leading blanks dropped
        {"nvme0n1", "S4EWNX0N123456"},  // padding dropped
        {"vda", "1026632095424342"},    // ends at the NUL
        {"sdc", "S21NNXAG123456X"},     // udev's name, not the world-wide name
        {"sdd", ""},
    };
    for (const auto& [disk, serial] : cases) EXPECT_EQ(probe.DiskSerial(disk), QString::fromLatin1(serial)) << disk;
}

TEST_F(DiskTree, TheDiskOfTheRootFileSystemElseTheFirstFixedDisk)
{
    const std::pair<const char*, const char*> cases[] = {
        {"8:2", "sda"},        // root on a partition
        {"253:0", "sda"},      // root on a mapped device built on sda2
        {"254:0", "vda"},      // root on a whole disk
        {"259:1", "nvme0n1"},
        {"0:27", "nvme0n1"},   // an overlay in a container: the first fixed disk by name
        {"8:16", "nvme0n1"},   // a removable medium is no fixed disk
        {"7:0", "nvme0n1"},    // a loop device has no disk under it
    };
    for (const auto& [root, disk] : cases) {
        plat::MachineProbe probe(sys, dev, QString::fromLatin1(root));
        EXPECT_EQ(probe.FirstFixedDisk(), QString::fromLatin1(disk)) << root;
    }
    plat::MachineProbe probe(sys, dev, QStringLiteral("8:2"));
    EXPECT_EQ(probe.FirstDiskSerial(), QStringLiteral("WD-WCC4E1234567"));
    EXPECT_EQ(plat::MachineProbe(dir.path() + "/none", dev, "8:2").FirstDiskSerial(), QString());
}

TEST(MachineProbe, DesktopEntriesDeclareTheirFileTypes)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/apps/sub");
    QFile a(dir.path() + "/apps/sub/calc.desktop");
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    a.write("[Desktop Entry]\nName=Calc\nMimeType=text/csv; application/vnd.ms-excel;\n");
    a.close();
    QFile b(dir.path() + "/apps/notes.txt");
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write("MimeType=application/msword;\n");  // not a desktop entry
    b.close();
    const QStringList folders{dir.path() + "/missing", dir.path() + "/apps"};
    EXPECT_TRUE(plat::MachineProbe::DesktopEntriesHandle(folders, "application/vnd.ms-excel"));
    EXPECT_FALSE(plat::MachineProbe::DesktopEntriesHandle(folders, "application/msword"));
    EXPECT_FALSE(plat::MachineProbe::DesktopEntriesHandle(folders, "application/vnd.ms"));
}

}  // namespace

}  // namespace ComputerTestFile
