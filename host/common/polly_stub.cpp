// clang's back end registers every statically linked pass plug-in, and Debian
// builds its loop optimiser plug-in as a shared library only: stand in for
// its entry point with a plug-in that registers nothing.
#include <llvm/Passes/PassBuilder.h>
#include <llvm/Passes/PassPlugin.h>

llvm::PassPluginLibraryInfo getPollyPluginInfo() {
    return {LLVM_PLUGIN_API_VERSION, "none", "0", [](llvm::PassBuilder&) {}};
}
