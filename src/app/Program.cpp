#include "app/Program.h"

namespace {
// The one reference the run keeps; cleared at finalisation.
ComPtr<IProgram>& globalProgram()
{
    static ComPtr<IProgram> program;
    return program;
}
}  // namespace

IProgram* Program() { return globalProgram().get(); }

void SetProgram(IProgram* program) { globalProgram() = program; }

TScopedProgram::TScopedProgram(IProgram* program) : m_previous(Program()) { SetProgram(program); }

TScopedProgram::~TScopedProgram() { SetProgram(m_previous.get()); }
