#pragma once

// What the machine information reads from Linux: processor identification,
// processor count, the first fixed disk's serial number, physical memory,
// host and user name, desktop programs and the kernel version. Every value
// comes from a source that reads the same for every user and every run, so
// that the computer's hash code stays put. Tests derive from the probe and
// put fixed readings in its place, or point it at a made-up /sys tree.

#include <array>
#include <cstdint>

#include <QString>
#include <QStringList>

namespace plat {

// The registers of processor-identification leaf 1, in the order EAX, EBX,
// ECX, EDX.
using CpuidRegisters = std::array<uint32_t, 4>;

struct KernelVersion {
    int major = 0;
    int minor = 0;
    int build = 0;
    QString description;  // the distribution's name and release
};

class MachineProbe {
public:
    // sysRoot and devRoot stand for "/sys" and "/dev"; rootDevice is the
    // "major:minor" of the device holding "/" (empty: read it from "/").
    explicit MachineProbe(QString sysRoot = QStringLiteral("/sys"), QString devRoot = QStringLiteral("/dev"),
                          QString rootDevice = QString());
    virtual ~MachineProbe() = default;

    // False when the registers could not be read. The number of the
    // processor that answered (EBX's top byte) reads 0, whichever answered.
    virtual bool ReadCpuid(CpuidRegisters& regs);
    virtual int ProcessorCount();
    virtual QString FirstDiskSerial();
    // Bytes; 0 when unknown.
    virtual qint64 PhysicalMemory();
    virtual QString HostName();
    virtual QString UserName();
    // A desktop program declares that it opens files of the MIME type.
    virtual bool HasProgramFor(const QString& mimeType);
    virtual KernelVersion Kernel();

    // The disk that the serial is read from: the disk holding the root file
    // system when that is a disk, else the fixed disk whose name sorts first;
    // empty when there is none.
    QString FirstFixedDisk();
    // The serial number of a disk as its drivers publish it; empty when
    // none is readable.
    QString DiskSerial(const QString& disk);

    // Whether a desktop entry in one of the folders lists the MIME type.
    static bool DesktopEntriesHandle(const QStringList& folders, const QString& mimeType);

private:
    QString blockDir(const QString& name) const;
    bool isFixedDisk(const QString& name) const;
    QString diskOfDevice(const QString& majorMinor, int depth) const;
    QString rootDevice() const;

    QString m_sys;
    QString m_dev;
    QString m_rootDevice;
};

}  // namespace plat
