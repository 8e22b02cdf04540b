// nview: writes a capsule, target-independent (.j) or target-dependent (.t),
// as notation text (.p), which is LLVM's textual IR.
//
//   nview [-version] [-g] <input> <output>
//
//   -g         keeps the source locations (the debugging information);
//              without it they are dropped from the text.
//   -version   writes nview's version line on standard error first; given
//              alone, that is all nview does.
//
// Any other word is an error. The text is exact: it keeps the names, the
// metadata and the order of every value's uses, so that the notation
// compiler (nnc) reads it back into the same capsule, and that capsule
// printed again is the same text.
#include <llvm/IR/DebugInfo.h>
#include <llvm/IR/LLVMContext.h>
#include <llvm/IR/Module.h>

#include <string>

#include "common/capsule.h"
#include "common/llvm_errors.h"
#include "common/outfile.h"
#include "common/version.h"
#include "nview/words.h"

int main(int argc, char** argv) {
    nview::words w = host::start_tool(argc, argv, nview::read_words, "pretty printer");

    llvm::LLVMContext& ctx = host::tool_context(w.input);
    llvm::Module& m = *host::read_capsule(ctx, w.input).release();
    if (!w.debug) llvm::StripDebugInfo(m);
    // The text's first line names the module. A capsule does not keep that
    // name: read, it is the path it was read from, often a temporary one.
    // The source the capsule came from is what the reader wants there, and
    // it travels in the capsule, so a text printed again from the capsule
    // that nnc made of it is the same text.
    m.setModuleIdentifier(m.getSourceFileName());

    host::output_file out(w.output);
    if (!out.is_open()) return 1;
    // An unsealed capsule that LLVM's reader and verifier took may still hold
    // what only the printer trips over (a named node's broken name).
    std::string why;
    if (!host::run_recovering([&] { m.print(out.os(), nullptr, /*ShouldPreserveUseListOrder=*/true); }, why))
        host::damaged(w.input, why);
    return out.commit() ? 0 : 1;
}
