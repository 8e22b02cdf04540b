// LLVM's own reports (a link conflict, an inline assembly error, a fatal
// error deep in code generation) as this tool's messages, each naming the
// file being worked on. Left alone, LLVM prints them in its own form and a
// diagnosed error ends the process on the spot, past the tool's clean-up.
#pragma once

#include <llvm/ADT/STLFunctionalExtras.h>

#include <string>

namespace llvm {
class LLVMContext;
}

namespace host {

// From now on, errors and warnings of ctx are reported through error() and
// warning() as "<*file>: <text>"; remarks and notes are dropped. A fatal error
// of LLVM is reported the same way before the tool leaves with status 1 and
// its unfinished outputs (host/common/outfile.h) removed. file must outlive ctx; the tool changes it
// as it moves from one file to the next.
void route_llvm_errors(llvm::LLVMContext& ctx, const std::string& file);

// The context of a tool's whole run, its errors routed as above. It stays to
// the end of the process with the modules it owns, held by a static so that
// a leak checker sees it: freeing a program costs time and gains nothing.
llvm::LLVMContext& tool_context(const std::string& file);

// Only the fatal errors, for a tool whose LLVM context is not its own (the
// producer's is clang's).
void route_fatal_errors(const std::string& file);

// Runs work under LLVM's crash recovery, for LLVM code that meets bytes
// nothing vouches for: a crash (a signal), an abort, a fatal error of LLVM
// or an allocation that fails ends the work, and run_recovering returns
// false with what happened in what. The process is then in whatever state
// the work left it: the caller reports and leaves without destructors.
bool run_recovering(llvm::function_ref<void()> work, std::string& what);

}  // namespace host
