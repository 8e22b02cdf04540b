#include "common/llvm_errors.h"

#include <llvm/IR/DiagnosticHandler.h>
#include <llvm/IR/DiagnosticInfo.h>
#include <llvm/IR/DiagnosticPrinter.h>
#include <llvm/IR/LLVMContext.h>
#include <llvm/Support/ErrorHandling.h>
#include <llvm/Support/Signals.h>
#include <llvm/Support/raw_ostream.h>

#include <cstdlib>

#include "common/message.h"

namespace host {
namespace {

const std::string* current_file = nullptr;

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
    error("%s: %s", current_file ? current_file->c_str() : "", reason);
    llvm::sys::RunInterruptHandlers();
    std::_Exit(1);
}

}  // namespace

void route_llvm_errors(llvm::LLVMContext& ctx, const std::string& file) {
    route_fatal_errors(file);
    ctx.setDiagnosticHandler(std::make_unique<tool_diagnostics>());
}

void route_fatal_errors(const std::string& file) {
    current_file = &file;
    llvm::install_fatal_error_handler(fatal_handler);
}

}  // namespace host
