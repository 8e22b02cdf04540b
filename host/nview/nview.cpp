// nview: writes a capsule, target-independent (.j) or target-dependent (.t),
// as notation text (.p), which is LLVM's textual IR.
//
//   nview [-g] <input> <output>
//
//   -g   keeps the source locations (the debugging information); without it
//        they are dropped from the text.
//
// Any other word is an error. The text is exact: it keeps the names, the
// metadata and the order of every value's uses, so that reading it back gives
// the capsule again.
#include <llvm/IR/DebugInfo.h>
#include <llvm/IR/LLVMContext.h>
#include <llvm/IR/Module.h>

#include <string>

#include "common/capsule.h"
#include "common/llvm_errors.h"
#include "common/message.h"
#include "common/outfile.h"
#include "nview/words.h"

int main(int argc, char** argv) {
    host::set_tool_name(argv[0]);
    nview::words w = nview::read_words({argv + 1, argv + argc});
    if (!w.error.empty()) host::fatal("%s", w.error.c_str());

    // Kept to the end of the process with the module it owns.
    static auto* context = new llvm::LLVMContext;
    llvm::LLVMContext& ctx = *context;
    host::route_llvm_errors(ctx, w.input);
    llvm::Module& m = *host::read_capsule(ctx, w.input).release();
    if (!w.debug) llvm::StripDebugInfo(m);

    host::output_file out(w.output);
    if (!out.is_open()) return 1;
    m.print(out.os(), nullptr, /*ShouldPreserveUseListOrder=*/true);
    return out.commit() ? 0 : 1;
}
