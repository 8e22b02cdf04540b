// xlat386: the installer. It optimises a target-dependent capsule and
// generates this machine's code for it, as assembly or as an object.
//
//   xlat386 [-version] [-H] [-E] [-c] [-O<level>]... <input> <output>
//   xlat386 [-version] [-H] [-E] [-c] [-O<level>]... -S <input> <object> <assembly>
//
//   <input> <output>   writes the assembly of the capsule, or with -c its
//                      object (the environment host asks for objects).
//   -S <input> <object> <assembly>
//                      writes both, from one optimisation of the capsule.
//   -H                 keeps the capsule's debugging information (the driver's
//                      -g); without it the information is dropped before
//                      anything else, so the output has none.
//   -E                 accepted and changes nothing: it says that the producer
//                      made no extra portability checks (the driver's -nepc),
//                      and the code generated for this machine is the same
//                      either way.
//   -O0 -O1 -O2 -O3 -Os -Oz
//                      the optimisation level (the driver's -Wt,-O3); -O2 when
//                      none is given, the last when several are.
//   -version           writes xlat386's version line on standard error first;
//                      given alone, that is all xlat386 does.
//   -target=<triple>   the target installed for (common/targets.h names the
//                      three); this machine when none is given. A capsule
//                      for another target is refused; a portable one is
//                      given this target and lowered to its ABI (portable.h).
//
// Any other word is an error; the files are the last words of the command.
// Everything that a C compiler's back end decides outside the IR is decided
// here as clang 14 decides it for Linux on x86-64 at the same level; the
// choices that the producer lists in the capsule ("wyc.codegen",
// host/common/codegen.h) are applied on top.
#include <llvm/ADT/Triple.h>
#include <llvm/Analysis/TargetLibraryInfo.h>
#include <llvm/Analysis/TargetTransformInfo.h>
#include <llvm/IR/DebugInfo.h>
#include <llvm/IR/LLVMContext.h>
#include <llvm/IR/LegacyPassManager.h>
#include <llvm/IR/Module.h>
#include <llvm/MC/TargetRegistry.h>
#include <llvm/Passes/PassBuilder.h>
#include <llvm/Support/TargetSelect.h>
#include <llvm/Target/TargetMachine.h>
#include <llvm/Target/TargetOptions.h>
#include <llvm/Transforms/Utils/Cloning.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/capsule.h"
#include "common/codegen.h"
#include "common/llvm_errors.h"
#include "common/message.h"
#include "common/outfile.h"
#include "common/retarget.h"
#include "common/target.h"
#include "common/targets.h"
#include "common/version.h"
#include "xlat386/portable.h"
#include "xlat386/words.h"

namespace {

using xlat386::opt_level;

// The file the tool is working on, for LLVM's reports.
std::string current;

// What each word of the producer's code-generation list changes.
struct codegen_action {
    std::string_view word;
    void (*apply)(llvm::TargetOptions&);
};

constexpr codegen_action codegen_actions[] = {
    {"function-sections", [](llvm::TargetOptions& o) { o.FunctionSections = true; }},
    {"data-sections", [](llvm::TargetOptions& o) { o.DataSections = true; }},
};

constexpr bool every_codegen_word_applied() {
    for (std::string_view word : host::codegen_words)
        if (std::none_of(std::begin(codegen_actions), std::end(codegen_actions),
                         [&](const codegen_action& a) { return a.word == word; }))
            return false;
    return true;
}
static_assert(every_codegen_word_applied(), "a word of host/common/codegen.h has no action here");

void apply_codegen_words(const llvm::Module& m, llvm::TargetOptions& options) {
    const llvm::NamedMDNode* node = m.getNamedMetadata(llvm::StringRef(host::codegen_node));
    if (!node) return;
    for (const llvm::MDNode* op : node->operands())
        for (const llvm::MDOperand& o : op->operands()) {
            auto* s = llvm::dyn_cast_or_null<llvm::MDString>(o.get());
            if (!s) {
                host::error("%s: the code-generation list holds something other than words", current.c_str());
                continue;
            }
            auto a = std::find_if(std::begin(codegen_actions), std::end(codegen_actions),
                                  [&](const codegen_action& c) { return c.word == std::string_view(s->getString()); });
            if (a == std::end(codegen_actions))
                host::error("%s asks for the code-generation choice \"%s\", which this installer does not know",
                            current.c_str(), s->getString().str().c_str());
            else
                a->apply(options);
        }
}

bool at_least_o2(opt_level l) { return l != opt_level::O0 && l != opt_level::O1; }

llvm::TargetOptions target_options(const xlat386::words& w) {
    llvm::TargetOptions o;
    o.UseInitArray = true;
    o.RelaxELFRelocations = true;
    o.DebuggerTuning = llvm::DebuggerKind::GDB;
    // Call sites described for the debugger, where optimised code needs them.
    o.EmitCallSiteInfo = w.debug && w.level != opt_level::O0;
    // Unoptimised code is for quick builds: every jump gets its long form
    // at once rather than after relaxation.
    o.MCOptions.MCRelaxAll = w.level == opt_level::O0;
    o.MCOptions.MCUseDwarfDirectory = true;
    o.MCOptions.AsmVerbose = true;
    o.MCOptions.PreserveAsmComments = true;
    return o;
}

llvm::CodeGenOpt::Level codegen_level(opt_level l) {
    switch (l) {
    case opt_level::O0: return llvm::CodeGenOpt::None;
    case opt_level::O1: return llvm::CodeGenOpt::Less;
    case opt_level::O3: return llvm::CodeGenOpt::Aggressive;
    default: return llvm::CodeGenOpt::Default;
    }
}

llvm::OptimizationLevel pipeline_level(opt_level l) {
    switch (l) {
    case opt_level::O0: return llvm::OptimizationLevel::O0;
    case opt_level::O1: return llvm::OptimizationLevel::O1;
    case opt_level::O3: return llvm::OptimizationLevel::O3;
    case opt_level::Os: return llvm::OptimizationLevel::Os;
    case opt_level::Oz: return llvm::OptimizationLevel::Oz;
    default: return llvm::OptimizationLevel::O2;
    }
}

// The processor the producer compiled for, as its functions say.
std::pair<std::string, std::string> subtarget(const llvm::Module& m) {
    for (const llvm::Function& f : m)
        if (!f.isDeclaration() && (f.hasFnAttribute("target-cpu") || f.hasFnAttribute("target-features")))
            return {f.getFnAttribute("target-cpu").getValueAsString().str(),
                    f.getFnAttribute("target-features").getValueAsString().str()};
    // A capsule of data alone says nothing: another target's own defaults.
    const host::target* t = host::find_target(m.getTargetTriple());
    if (t && !host::same_target(llvm::StringRef(t->triple), llvm::StringRef(host::target_triple)))
        return {std::string(t->cpu), std::string(t->features)};
    return {"x86-64", ""};
}

std::unique_ptr<llvm::TargetMachine> target_machine(const llvm::Module& m, const xlat386::words& w) {
    std::string err;
    const llvm::Target* target = llvm::TargetRegistry::lookupTarget(m.getTargetTriple(), err);
    if (!target) host::fatal("%s: %s", current.c_str(), err.c_str());
    llvm::TargetOptions options = target_options(w);
    apply_codegen_words(m, options);
    if (auto* abi = llvm::dyn_cast_or_null<llvm::MDString>(m.getModuleFlag("target-abi")))
        options.MCOptions.ABIName = abi->getString().str();
    auto reloc = m.getPICLevel() == llvm::PICLevel::NotPIC ? llvm::Reloc::Static : llvm::Reloc::PIC_;
    auto [cpu, features] = subtarget(m);
    return std::unique_ptr<llvm::TargetMachine>(target->createTargetMachine(
        m.getTargetTriple(), cpu, features, options, reloc, m.getCodeModel(), codegen_level(w.level)));
}

void optimise(llvm::Module& m, llvm::TargetMachine& tm, const llvm::TargetLibraryInfoImpl& tlii, opt_level level) {
    llvm::PipelineTuningOptions pto;
    pto.LoopUnrolling = at_least_o2(level);
    pto.LoopInterleaving = at_least_o2(level);
    pto.LoopVectorization = at_least_o2(level) && level != opt_level::Oz;
    pto.SLPVectorization = at_least_o2(level);
    pto.CallGraphProfile = true;

    llvm::LoopAnalysisManager lam;
    llvm::FunctionAnalysisManager fam;
    llvm::CGSCCAnalysisManager cgam;
    llvm::ModuleAnalysisManager mam;
    llvm::PassBuilder pb(&tm, pto);
    fam.registerPass([&] { return llvm::TargetLibraryAnalysis(tlii); });
    pb.registerModuleAnalyses(mam);
    pb.registerCGSCCAnalyses(cgam);
    pb.registerFunctionAnalyses(fam);
    pb.registerLoopAnalyses(lam);
    pb.crossRegisterProxies(lam, fam, cgam, mam);
    llvm::ModulePassManager mpm = level == opt_level::O0
                                      ? pb.buildO0DefaultPipeline(llvm::OptimizationLevel::O0)
                                      : pb.buildPerModuleDefaultPipeline(pipeline_level(level));
    mpm.run(m, mam);
}

// Generates the code of m into out, which the caller commits.
bool generate(llvm::Module& m, llvm::TargetMachine& tm, const llvm::TargetLibraryInfoImpl& tlii,
              host::output_file& out, llvm::CodeGenFileType type) {
    if (!out.is_open()) return false;
    // The table of address-taken functions lets the linker fold identical
    // code; the system assembler, which reads the assembly, knows no such
    // directive.
    tm.Options.EmitAddrsig = type == llvm::CGFT_ObjectFile;
    llvm::legacy::PassManager pm;
    pm.add(llvm::createTargetTransformInfoWrapperPass(tm.getTargetIRAnalysis()));
    pm.add(new llvm::TargetLibraryInfoWrapperPass(tlii));
    // An object is written with seeks; a pipe gets it through a buffer.
    std::optional<llvm::buffer_ostream> buffered;
    llvm::raw_pwrite_stream* os = &out.os();
    if (!out.os().supportsSeeking()) os = &buffered.emplace(out.os());
    if (tm.addPassesToEmitFile(pm, *os, nullptr, type)) {
        host::error("%s: cannot generate code for this target", current.c_str());
        return false;
    }
    pm.run(m);
    return !host::error_count();
}

// The back ends of the other targets that portable capsules install on.
void initialise_portable_targets() {
    LLVMInitializeAArch64TargetInfo();
    LLVMInitializeAArch64Target();
    LLVMInitializeAArch64TargetMC();
    LLVMInitializeAArch64AsmPrinter();
    LLVMInitializeRISCVTargetInfo();
    LLVMInitializeRISCVTarget();
    LLVMInitializeRISCVTargetMC();
    LLVMInitializeRISCVAsmPrinter();
}

// A portable capsule, or one nld linked for the target, becomes code of the
// target's ABI before anything else looks at it.
void install_portable(llvm::Module& m, const std::string& target, const std::string& path) {
    const host::target* t = host::find_target(target);
    bool portable = host::is_portable(m.getTargetTriple());
    if (!portable && !xlat386::has_portable_code(m)) return;
    if (!t) host::fatal("%s is a portable capsule, which cannot be installed for %s", path.c_str(), target.c_str());
    if (portable && !host::retarget(m, *t, path)) std::exit(1);
    if (!host::same_target(m.getTargetTriple(), target)) return;  // refused by the caller
    xlat386::lower_portable(m, *t, path);
    if (host::error_count()) std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    xlat386::words w = host::start_tool(argc, argv, xlat386::read_words, "installer");

    LLVMInitializeX86TargetInfo();
    LLVMInitializeX86Target();
    LLVMInitializeX86TargetMC();
    LLVMInitializeX86AsmPrinter();
    LLVMInitializeX86AsmParser();  // inline assembly
    initialise_portable_targets();

    // The context (with the modules it owns) and the target machine stay
    // until the process ends, held by statics so that a leak checker sees
    // them: freeing an optimised program costs time and gains nothing.
    static auto* context = new llvm::LLVMContext;
    llvm::LLVMContext& ctx = *context;
    ctx.setDiscardValueNames(true);  // no pass needs them; uniquing them costs time
    current = w.input;
    host::route_llvm_errors(ctx, current);
    llvm::Module& m = *host::read_capsule(ctx, w.input).release();

    const std::string target = w.target.empty() ? std::string(host::target_triple) : w.target;
    if (m.getTargetTriple().empty()) m.setTargetTriple(target);
    install_portable(m, target, w.input);
    if (!host::same_target(m.getTargetTriple(), target))
        host::fatal("%s is a capsule for %s, not for %s", w.input.c_str(), m.getTargetTriple().c_str(),
                    target.c_str());

    // Opened before the long work, so that an output that cannot be written
    // is said at once.
    host::output_file out(w.output);
    std::optional<host::output_file> assembly;
    if (w.both) assembly.emplace(w.assembly);
    if (host::error_count()) return 1;

    if (!w.debug) llvm::StripDebugInfo(m);
    static llvm::TargetMachine* machine = target_machine(m, w).release();
    llvm::TargetMachine& tm = *machine;
    if (host::error_count()) return 1;
    m.setDataLayout(tm.createDataLayout());
    static auto* libraries = new llvm::TargetLibraryInfoImpl(llvm::Triple(m.getTargetTriple()));
    const llvm::TargetLibraryInfoImpl& tlii = *libraries;

    optimise(m, tm, tlii, w.level);
    if (host::error_count()) return 1;
    if (!w.both) {
        bool ok = generate(m, tm, tlii, out, w.object ? llvm::CGFT_ObjectFile : llvm::CGFT_AssemblyFile);
        return ok && out.commit() ? 0 : 1;
    }
    // Code generation changes the module it runs on: the object comes from
    // a copy of the optimised capsule, the assembly from the capsule itself.
    // Both files appear, or neither.
    std::unique_ptr<llvm::Module> copy = llvm::CloneModule(m);
    bool ok = generate(*copy.release(), tm, tlii, out, llvm::CGFT_ObjectFile) &&
              generate(m, tm, tlii, *assembly, llvm::CGFT_AssemblyFile);
    return ok && out.commit() && assembly->commit() ? 0 : 1;
}
