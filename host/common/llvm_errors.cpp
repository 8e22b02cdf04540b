#include "common/llvm_errors.h"

#include <llvm/IR/DiagnosticHandler.h>
#include <llvm/IR/DiagnosticInfo.h>
#include <llvm/IR/DiagnosticPrinter.h>
#include <llvm/IR/LLVMContext.h>
#include <llvm/Support/CrashRecoveryContext.h>
#include <llvm/Support/ErrorHandling.h>
#include <llvm/Support/Signals.h>
#include <llvm/Support/raw_ostream.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "common/message.h"

namespace host {
namespace {

const std::string* current_file = nullptr;
// While work runs under recovery: where to say what ended it.
std::string* recovering = nullptr;

[[noreturn]] void end_recovering(const char* reason) {
    *recovering = reason;
    llvm::CrashRecoveryContext::GetCurrent()->HandleExit(1);
}

struct tool_diagnostics final : llvm::DiagnosticHandler {
    bool handleDiagnostics(const llvm::DiagnosticInfo& di) override {
        auto severity = di.getSeverity();
        if (severity != llvm::DS_Error && severity != llvm::DS_Warning) return true;
        std::string text;
        llvm::raw_string_ostream os(text);
        llvm::DiagnosticPrinterRawOStream printer(os);
        di.print(printer);
        os.flush();
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        const char* file = current_file ? current_file->c_str() : "";
        if (severity == llvm::DS_Error)
            error("%s: %s", file, text.c_str());
        else
            warning("%s: %s", file, text.c_str());
        return true;
    }
};

// Returning would let LLVM abort, which a driver takes for a crash: leave as
// from any error instead, without the unfinished outputs (registered for
// removal on a signal) and without running destructors in a state that LLVM
// just gave up on.
[[noreturn]] void fatal_handler(void*, const char* reason, bool) {
    if (recovering) end_recovering(reason);
    error("%s: %s", current_file ? current_file->c_str() : "", reason);
    llvm::sys::RunInterruptHandlers();
    std::_Exit(1);
}

// Installed only while work runs under recovery; without it LLVM aborts.
[[noreturn]] void bad_alloc_handler(void*, const char*, bool) { end_recovering("out of memory"); }

}  // namespace

void route_llvm_errors(llvm::LLVMContext& ctx, const std::string& file) {
    route_fatal_errors(file);
    ctx.setDiagnosticHandler(std::make_unique<tool_diagnostics>());
}

llvm::LLVMContext& tool_context(const std::string& file) {
    static auto* context = new llvm::LLVMContext;
    route_llvm_errors(*context, file);
    return *context;
}

void route_fatal_errors(const std::string& file) {
    current_file = &file;
    llvm::install_fatal_error_handler(fatal_handler);
}

bool run_recovering(llvm::function_ref<void()> work, std::string& what) {
    bool routed = current_file != nullptr;
    if (!routed) llvm::install_fatal_error_handler(fatal_handler);
    llvm::install_bad_alloc_error_handler(bad_alloc_handler);
    // operator new, which LLVM's containers use, says so as LLVM's own
    // allocations do.
    std::new_handler new_handler = std::set_new_handler([] { llvm::report_bad_alloc_error("out of memory"); });
    llvm::CrashRecoveryContext::Enable();
    recovering = &what;
    llvm::CrashRecoveryContext recovery;
    bool finished = recovery.RunSafely(work);
    recovering = nullptr;
    llvm::CrashRecoveryContext::Disable();
    std::set_new_handler(new_handler);
    llvm::remove_bad_alloc_error_handler();
    if (!routed) llvm::remove_fatal_error_handler();
    // A signal ends the work with its number above 128.
    if (!finished && what.empty())
        what = std::string("it crashes LLVM (") +
               (recovery.RetCode > 128 ? strsignal(recovery.RetCode - 128) : "an abort") + ")";
    return finished;
}

}  // namespace host
