#pragma once

// TComputer: the machine information behind IComputer. It keeps nothing:
// every value is read anew from its probe, which reads the system unless a
// test hands in fixed readings.

#include <memory>

#include "interfaces/AppInterfaces.h"
#include "app/MachineProbe.h"

class TComputer : public Implements<TInterfacedObject, IComputer> {
public:
    ZELVO_CLASS(TComputer)
    TComputer();
    explicit TComputer(std::shared_ptr<plat::MachineProbe> probe);

    bool IsExcelInstalled() override;
    bool IsWordInstalled() override;
    QString GetComputerName() override;
    QString GetUserName() override;
    TGUID GetCPUIID() override;
    QString GetCPUText() override;
    int GetCPUNum() override;
    QString GetHDSN() override;
    int32_t GetRAMSize() override;
    int32_t GetHashCode() override;
    QString GetComputerXml() override;

    // Identification leaf 1's registers in the GUID layout: EAX, then the low
    // and the high word of EBX, then the bytes of ECX and EDX, least
    // significant first.
    static TGUID CPUIIDFromRegisters(const plat::CpuidRegisters& regs);

private:
    // Null registers when they cannot be read.
    plat::CpuidRegisters ReadRegisters();

    std::shared_ptr<plat::MachineProbe> m_probe;
};
