// nnc: the notation compiler. It reads notation text back into a capsule:
// the text nview writes (LLVM's textual IR), or the token definitions that
// the driver writes for its -T options.
//
//   nnc [-version] <input> <output>
//
//   <input>    notation text. Text whose first character past blanks is "("
//              holds token-definition forms (nnc/tokdef.h); any other text
//              is LLVM's textual IR, a capsule as nview shows it.
//   <output>   the capsule written; on any failure nothing is written.
//   -version   writes nnc's version line on standard error first; given
//              alone, that is all nnc does.
//
// IR becomes the capsule it describes, names, metadata and source locations
// kept, so that nview prints it again as the same text.
// Token definitions become a capsule that defines, for each token NAME, the
// constant host::token_symbol(NAME) with its value, in the type of its
// variety. Each capsule of a run is linked with it (nld), so every unit
// defines the constant alike: it is linkonce_odr, one value taken for all,
// and once the installer has folded its uses the constant itself is dropped.
//
// A syntax error is reported as a C compiler reports one, "file:line:col:
// error: message" with the line and a caret under the place; any other
// failure as "nnc: error: message".
#include <llvm/AsmParser/LLParser.h>
#include <llvm/IR/AutoUpgrade.h>
#include <llvm/IR/Constants.h>
#include <llvm/IR/GlobalVariable.h>
#include <llvm/IR/LLVMContext.h>
#include <llvm/IR/Module.h>
#include <llvm/IR/Verifier.h>
#include <llvm/Support/MemoryBuffer.h>
#include <llvm/Support/SourceMgr.h>
#include <llvm/Support/raw_ostream.h>

#include <memory>
#include <string>

#include "common/capsule.h"
#include "common/llvm_errors.h"
#include "common/message.h"
#include "common/token.h"
#include "common/version.h"
#include "nnc/tokdef.h"
#include "nnc/words.h"

namespace {

// The file the tool is working on, for LLVM's reports.
std::string current;

// Located messages, with the line and a caret, in colour only on a terminal.
llvm::SourceMgr sources;

void report(const char* at, llvm::SourceMgr::DiagKind kind, const std::string& message) {
    sources.PrintMessage(llvm::errs(), llvm::SMLoc::getFromPointer(at), kind, message,
                         /*Ranges=*/{}, /*FixIts=*/{}, llvm::errs().has_colors());
}

std::unique_ptr<llvm::Module> read_tokens(llvm::LLVMContext& ctx, llvm::StringRef text) {
    nnc::token_forms forms = nnc::read_token_forms({text.data(), text.size()});
    bool failed = false;
    for (const nnc::problem& p : forms.problems) {
        report(text.data() + p.at, p.warning ? llvm::SourceMgr::DK_Warning : llvm::SourceMgr::DK_Error, p.message);
        failed = failed || !p.warning;
    }
    if (failed) return nullptr;
    // Without a target: the definitions are the same for any, and nld gives
    // the capsule the target of what it is linked with.
    auto m = std::make_unique<llvm::Module>(current, ctx);
    for (const nnc::token_definition& d : forms.definitions) {
        auto* type = llvm::IntegerType::get(ctx, d.type->bits);
        new llvm::GlobalVariable(*m, type, /*isConstant=*/true, llvm::GlobalValue::LinkOnceODRLinkage,
                                 llvm::ConstantInt::getSigned(type, d.value), host::token_symbol(d.name));
    }
    return m;
}

std::unique_ptr<llvm::Module> read_ir(llvm::LLVMContext& ctx, const llvm::MemoryBuffer& text) {
    auto m = std::make_unique<llvm::Module>(current, ctx);
    llvm::SMDiagnostic problem;
    // The source locations are checked below, with the rest of the capsule,
    // so that a broken capsule is reported as such rather than as LLVM's
    // fatal error.
    if (llvm::LLParser(text.getBuffer(), sources, problem, m.get(), nullptr, ctx).Run(/*UpgradeDebugInfo=*/false)) {
        problem.print(nullptr, llvm::errs(), llvm::errs().has_colors());
        return nullptr;
    }
    std::string why;
    llvm::raw_string_ostream os(why);
    bool broken_debug_info = false;
    if (llvm::verifyModule(*m, &os, &broken_debug_info)) {
        os.flush();
        while (!why.empty() && why.back() == '\n') why.pop_back();
        host::error("%s is not a valid capsule: %s", current.c_str(), why.c_str());
        return nullptr;
    }
    // Source locations that do not hold are dropped with a warning, as
    // everywhere in LLVM.
    llvm::UpgradeDebugInfo(*m);
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    nnc::words w = host::start_tool(argc, argv, nnc::read_words, "notation compiler");

    current = w.input;
    llvm::LLVMContext& ctx = host::tool_context(current);

    auto read = llvm::MemoryBuffer::getFile(w.input, /*IsText=*/true);
    if (!read) host::fatal("cannot read %s: %s", w.input.c_str(), read.getError().message().c_str());
    const llvm::MemoryBuffer& text = **read;
    sources.AddNewSourceBuffer(std::move(*read), llvm::SMLoc());

    std::unique_ptr<llvm::Module> m = nnc::is_token_text({text.getBufferStart(), text.getBufferSize()})
                                          ? read_tokens(ctx, text.getBuffer())
                                          : read_ir(ctx, text);
    if (!m || host::error_count()) return 1;
    // Written as every tool of the tree writes a capsule, without a record of
    // the order of uses: read back, a capsule's uses come in the order that
    // its content gives, the order nview saw and wrote into the text. So the
    // capsule printed again is the same text. (Recorded, that order comes back
    // wrong for a value that one constant uses twice.)
    return host::write_capsule(*m.release(), w.output) ? 0 : 1;
}
