// xlat386: installs a target-dependent capsule as host assembly or object.
//
//   xlat386 [-H] [-E] [options] input output
//   xlat386 [-H] [-E] [options] -S input object assembly
#include <llvm/IR/LLVMContext.h>
#include <llvm/IR/LegacyPassManager.h>
#include <llvm/IR/Module.h>
#include <llvm/MC/TargetRegistry.h>
#include <llvm/Passes/PassBuilder.h>
#include <llvm/Support/FileSystem.h>
#include <llvm/Support/TargetSelect.h>
#include <llvm/Support/ToolOutputFile.h>
#include <llvm/Target/TargetMachine.h>
#include <llvm/Target/TargetOptions.h>

#include <string>
#include <vector>

#include "common/capsule.h"
#include "common/message.h"

namespace {

void optimise(llvm::Module& m, llvm::TargetMachine& tm) {
    llvm::LoopAnalysisManager lam;
    llvm::FunctionAnalysisManager fam;
    llvm::CGSCCAnalysisManager cgam;
    llvm::ModuleAnalysisManager mam;
    llvm::PipelineTuningOptions pto;
    pto.LoopVectorization = true;
    pto.SLPVectorization = true;
    llvm::PassBuilder pb(&tm, pto);
    pb.registerModuleAnalyses(mam);
    pb.registerCGSCCAnalyses(cgam);
    pb.registerFunctionAnalyses(fam);
    pb.registerLoopAnalyses(lam);
    pb.crossRegisterProxies(lam, fam, cgam, mam);
    pb.buildPerModuleDefaultPipeline(llvm::OptimizationLevel::O2).run(m, mam);
}

bool emit(llvm::Module& m, llvm::TargetMachine& tm, const std::string& path, llvm::CodeGenFileType type) {
    std::error_code ec;
    llvm::ToolOutputFile out(path, ec, llvm::sys::fs::OF_None);
    if (ec) {
        host::error("cannot write %s: %s", path.c_str(), ec.message().c_str());
        return false;
    }
    {
        // The printer flushes into the stream as it goes away: before the close.
        llvm::legacy::PassManager pm;
        if (tm.addPassesToEmitFile(pm, out.os(), nullptr, type)) {
            host::error("cannot make %s for this target", path.c_str());
            return false;
        }
        pm.run(m);
    }
    out.os().close();
    if (out.os().has_error()) {
        host::error("cannot write %s: %s", path.c_str(), out.os().error().message().c_str());
        out.os().clear_error();
        return false;
    }
    out.keep();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    host::set_tool_name(argv[0]);
    std::vector<std::string> files;
    bool both = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view w = argv[i];
        if (w == "-S")
            both = true;
        else if (!w.empty() && w[0] != '-')
            files.emplace_back(w);
    }
    if (files.size() != (both ? 3u : 2u)) host::fatal("usage: xlat386 [options] [-S] input output [assembly]");

    LLVMInitializeX86TargetInfo();
    LLVMInitializeX86Target();
    LLVMInitializeX86TargetMC();
    LLVMInitializeX86AsmPrinter();
    llvm::LLVMContext ctx;
    auto m = host::read_capsule(ctx, files[0]);
    std::string err;
    const llvm::Target* target = llvm::TargetRegistry::lookupTarget(m->getTargetTriple(), err);
    if (!target) host::fatal("%s: %s", files[0].c_str(), err.c_str());
    llvm::TargetOptions to;
    std::unique_ptr<llvm::TargetMachine> tm(target->createTargetMachine(
        m->getTargetTriple(), "x86-64", "", to, llvm::Reloc::PIC_, llvm::None, llvm::CodeGenOpt::Default));
    m->setDataLayout(tm->createDataLayout());
    optimise(*m, *tm);
    const std::string& out = files[1];
    bool object = both || out.size() < 2 || out.compare(out.size() - 2, 2, ".s") != 0;
    bool ok = emit(*m, *tm, out, object ? llvm::CGFT_ObjectFile : llvm::CGFT_AssemblyFile);
    if (ok && both) ok = emit(*m, *tm, files[2], llvm::CGFT_AssemblyFile);
    return ok ? 0 : 1;
}
