#include "product/ZelvoStartup.h"

#include "core/Option.h"
#include "framework/opclass/FmDesignColumns.h"
#include "product/ZelvoProgam.h"

namespace {
bool g_initialized = false;
bool g_finalized = false;
}  // namespace

void InitializeZelvo()
{
    if (g_initialized) return;
    g_initialized = true;
    // The column sets' design command opens the column designer.
    InstallColumnDesigner();
    ComPtr<TZelvoProgam> program = NewProgram<TZelvoProgam>();
    SetProgram(program.get());
    program->StartBackgroundChecks();
    SetOption(std::make_unique<TOption>(Program()->GetRegistryRoot()));
}

void FinalizeZelvo()
{
    if (!g_initialized || g_finalized) return;
    g_finalized = true;
    if (auto* program = dynamic_cast<TBrightloomProgam*>(Program())) program->EndRun();
    SetProgram(nullptr);
    SetOption(nullptr);
}
