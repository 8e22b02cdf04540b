// xlat386: the installer. It optimises a target-dependent capsule and
// generates this machine's code for it, as assembly or as an object.
//
//   xlat386 [-version] [-H] [-E] [-c] [-O<level>]... [-Wa,<option>]... <input> <output>
//   xlat386 [-version] [-H] [-E] [-c] [-O<level>]... [-Wa,<option>]... -S <input> <object> <assembly>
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
//   -Wa,<option>[,<option>]...
//                      options of the integrated assembler, as a C compiler's
//                      driver hands them to its assembler (xlat386/words.h).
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
// host/common/codegen.h: target options, the pipeline's tuning, sanitizers,
// coverage and profiles) are applied on top, each where clang applies it.
#include <llvm/ADT/Triple.h>
#include <llvm/Analysis/TargetLibraryInfo.h>
#include <llvm/Analysis/TargetTransformInfo.h>
#include <llvm/IR/DebugInfo.h>
#include <llvm/IR/Instructions.h>
#include <llvm/IR/Intrinsics.h>
#include <llvm/IR/LLVMContext.h>
#include <llvm/IR/LegacyPassManager.h>
#include <llvm/IR/Module.h>
#include <llvm/MC/TargetRegistry.h>
#include <llvm/Passes/PassBuilder.h>
#include <llvm/ProfileData/InstrProfReader.h>
#include <llvm/Support/CommandLine.h>
#include <llvm/Support/FileSystem.h>
#include <llvm/Support/TargetSelect.h>
#include <llvm/Target/TargetMachine.h>
#include <llvm/Target/TargetOptions.h>
#include <llvm/Transforms/Instrumentation.h>
#include <llvm/Transforms/Instrumentation/AddressSanitizer.h>
#include <llvm/Transforms/Instrumentation/BoundsChecking.h>
#include <llvm/Transforms/Instrumentation/DataFlowSanitizer.h>
#include <llvm/Transforms/Instrumentation/GCOVProfiler.h>
#include <llvm/Transforms/Instrumentation/HWAddressSanitizer.h>
#include <llvm/Transforms/Instrumentation/InstrProfiling.h>
#include <llvm/Transforms/Instrumentation/MemorySanitizer.h>
#include <llvm/Transforms/Instrumentation/SanitizerCoverage.h>
#include <llvm/Transforms/Instrumentation/ThreadSanitizer.h>
#include <llvm/Transforms/Scalar/EarlyCSE.h>
#include <llvm/Transforms/Utils/Cloning.h>
#include <llvm/Transforms/Utils/EntryExitInstrumenter.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "common/capsule.h"
#include "common/codegen.h"
#include "common/config.h"
#include "common/llvm_errors.h"
#include "common/message.h"
#include "common/outfile.h"
#include "common/retarget.h"
#include "common/target.h"
#include "common/targets.h"
#include "common/version.h"
#include "xlat386/choices.h"
#include "xlat386/portable.h"
#include "xlat386/words.h"

namespace {

using xlat386::opt_level;
using xlat386::tuning;
namespace san = xlat386::san;
namespace cov = xlat386::cov;

// The file the tool is working on, for LLVM's reports.
std::string current;

// The words of the capsule's code-generation list, read; each word that
// cannot be honoured is an error naming it.
xlat386::choices read_choices(const llvm::Module& m) {
    std::vector<std::string_view> words;
    if (const llvm::NamedMDNode* node = m.getNamedMetadata(llvm::StringRef(host::codegen_node)))
        for (const llvm::MDNode* op : node->operands())
            for (const llvm::MDOperand& o : op->operands()) {
                auto* s = llvm::dyn_cast_or_null<llvm::MDString>(o.get());
                if (s)
                    words.emplace_back(s->getString());
                else
                    host::error("%s: the code-generation list holds something other than words", current.c_str());
            }
    xlat386::choices c = xlat386::read_choices(words);
    for (const std::string& e : c.errors) host::error("%s asks for %s", current.c_str(), e.c_str());
    return c;
}

bool at_least_o2(opt_level l) { return l != opt_level::O0 && l != opt_level::O1; }

// Whether some compile unit describes the program for a debugger (the
// units' iteration passes over those that describe nothing).
bool describes(const llvm::Module& m) { return !llvm::empty(m.debug_compile_units()); }

bool any_full_debug(const llvm::Module& m) {
    return llvm::any_of(m.debug_compile_units(), [](const llvm::DICompileUnit* cu) {
        return cu->getEmissionKind() == llvm::DICompileUnit::FullDebug;
    });
}

// A name that a pass gives its own global ("__llvm_gcov_ctr") takes the
// suffix that the module's count of clashing names comes to, and that count
// is not in a capsule: in the compiler that made the capsule it is where the
// front end's clashes (".str", ".str.1", ...) left it, which the highest
// suffix among the globals' names gives. The count is brought there by as
// many clashes, so that the passes name their globals as in that compiler;
// a suffix beyond the number of globals is not a count's, and a capsule
// cannot make the installer clash its names a billion times.
void continue_name_count(llvm::Module& m) {
    unsigned globals = 0, highest = 0;
    for (const llvm::GlobalValue& g : m.global_values()) {
        ++globals;
        llvm::StringRef name = g.getName();
        std::size_t dot = name.rfind('.');
        unsigned n = 0;
        if (dot != llvm::StringRef::npos && dot > 0 && !name.substr(dot + 1).getAsInteger(10, n))
            highest = std::max(highest, n);
    }
    highest = std::min(highest, globals);
    llvm::Type* byte = llvm::Type::getInt8Ty(m.getContext());
    std::vector<llvm::GlobalVariable*> clashes;
    for (unsigned i = 0; i <= highest; ++i)
        clashes.push_back(
            new llvm::GlobalVariable(m, byte, false, llvm::GlobalValue::PrivateLinkage, nullptr, "wyc.name.count"));
    for (llvm::GlobalVariable* g : clashes) g->eraseFromParent();
}

// -mno-red-zone, as the capsule's functions carry it: the instrumentation's
// own functions then keep off the red zone too.
bool no_red_zone(const llvm::Module& m) {
    return llvm::any_of(m, [](const llvm::Function& f) { return f.hasFnAttribute(llvm::Attribute::NoRedZone); });
}

llvm::DebugCompressionType compression(xlat386::compression c) {
    return c == xlat386::compression::zlib ? llvm::DebugCompressionType::Z : llvm::DebugCompressionType::None;
}

llvm::DebuggerKind debugger_kind(xlat386::debugger d) {
    switch (d) {
    case xlat386::debugger::lldb: return llvm::DebuggerKind::LLDB;
    case xlat386::debugger::sce: return llvm::DebuggerKind::SCE;
    case xlat386::debugger::dbx: return llvm::DebuggerKind::DBX;
    default: return llvm::DebuggerKind::GDB;
    }
}

llvm::TargetOptions target_options(const llvm::Module& m, const xlat386::words& w, const xlat386::choices& c) {
    llvm::TargetOptions o;
    o.UseInitArray = true;
    o.DebuggerTuning = debugger_kind(c.tuning_for);
    // Call sites described for the debugger, where optimised code needs
    // them and the capsule describes more than lines.
    o.EmitCallSiteInfo = w.debug && w.level != opt_level::O0 && any_full_debug(m);
    o.FunctionSections = c.function_sections;
    o.DataSections = c.data_sections;
    o.NoZerosInBSS = c.no_zeros_in_bss;
    o.UniqueSectionNames = c.unique_section_names;
    o.EmitStackSizeSection = c.stack_size_section;
    o.StackUsageOutput = c.stack_usage;
    o.EmulatedTLS = o.ExplicitEmulatedTLS = c.emulated_tls;
    o.ForceDwarfFrameSection = c.force_dwarf_frame;
    o.EnableMachineFunctionSplitter = c.split_machine_functions;
    o.LoopAlignment = c.align_loops;
    if (!c.binutils_version.empty()) o.BinutilsVersion = llvm::TargetMachine::parseBinutilsVersion(c.binutils_version);
    // The integrated assembler's options; -Wa, over the capsule's -gz.
    const xlat386::assembler_options& as = w.assembler;
    o.CompressDebugSections = compression(as.compress.value_or(c.compress.value_or(xlat386::compression::none)));
    o.RelaxELFRelocations = as.relax_relocations;
    o.MCOptions.MCNoExecStack = as.noexecstack;
    o.MCOptions.MCFatalWarnings = as.fatal_warnings;
    o.MCOptions.MCNoWarn = as.no_warn;
    o.MCOptions.IASSearchPaths = as.include_dirs;
    o.MCOptions.Dwarf64 = c.dwarf64;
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

// The processor and features of clang's target machine are those of its
// command line, which every function carries unless its source asks for
// others (a target attribute): those that all functions agree on, or
// else that most carry, the first of equals.
std::pair<std::string, std::string> subtarget(const llvm::Module& m) {
    std::vector<std::pair<std::pair<std::string, std::string>, unsigned>> seen;
    for (const llvm::Function& f : m) {
        if (f.isDeclaration() || !(f.hasFnAttribute("target-cpu") || f.hasFnAttribute("target-features"))) continue;
        std::pair<std::string, std::string> t{f.getFnAttribute("target-cpu").getValueAsString().str(),
                                              f.getFnAttribute("target-features").getValueAsString().str()};
        auto it = llvm::find_if(seen, [&](const auto& s) { return s.first == t; });
        if (it == seen.end())
            seen.emplace_back(std::move(t), 1);
        else
            ++it->second;
    }
    if (!seen.empty())
        return std::max_element(seen.begin(), seen.end(),
                                [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    // A capsule of data alone says nothing: another target's own defaults.
    const host::target* t = host::find_target(m.getTargetTriple());
    if (t && !host::same_target(llvm::StringRef(t->triple), llvm::StringRef(host::target_triple)))
        return {std::string(t->cpu), std::string(t->features)};
    return {"x86-64", ""};
}

std::unique_ptr<llvm::TargetMachine> target_machine(const llvm::Module& m, const xlat386::words& w,
                                                    const xlat386::choices& c) {
    std::string err;
    const llvm::Target* target = llvm::TargetRegistry::lookupTarget(m.getTargetTriple(), err);
    if (!target) host::fatal("%s: %s", current.c_str(), err.c_str());
    llvm::TargetOptions options = target_options(m, w, c);
    if (auto* abi = llvm::dyn_cast_or_null<llvm::MDString>(m.getModuleFlag("target-abi")))
        options.MCOptions.ABIName = abi->getString().str();
    auto reloc = m.getPICLevel() == llvm::PICLevel::NotPIC ? llvm::Reloc::Static : llvm::Reloc::PIC_;
    auto [cpu, features] = subtarget(m);
    return std::unique_ptr<llvm::TargetMachine>(target->createTargetMachine(
        m.getTargetTriple(), cpu, features, options, reloc, m.getCodeModel(), codegen_level(w.level)));
}

// ---- Instrumentation, where clang's back end puts it.

// Options of the sanitizer passes that LLVM reads from its own command
// line, where clang's driver puts them.
void set_llvm_options(const xlat386::choices& c) {
    std::vector<const char*> args = {"xlat386"};
    auto when = [&](bool on, const char* arg) {
        if (on) args.push_back(arg);
    };
    when(c.sanitizers & san::pointer_compare, "-asan-detect-invalid-pointer-cmp");
    when(c.sanitizers & san::pointer_subtract, "-asan-detect-invalid-pointer-sub");
    when(c.outline_instrumentation, "-asan-instrumentation-with-call-threshold=0");
    when(!c.thread_memory_access, "-tsan-instrument-memory-accesses=0");
    when(!c.thread_memory_access, "-tsan-instrument-memintrinsics=0");
    when(!c.thread_func_entry_exit, "-tsan-instrument-func-entry-exit=0");
    when(!c.thread_atomics, "-tsan-instrument-atomics=0");
    when(c.hwaddress_aliasing, "-hwasan-experimental-use-page-aliases=1");
    if (args.size() > 1) llvm::cl::ParseCommandLineOptions(static_cast<int>(args.size()), args.data());
}

llvm::SanitizerCoverageOptions coverage_options(const xlat386::choices& c) {
    llvm::SanitizerCoverageOptions o;
    o.CoverageType = static_cast<llvm::SanitizerCoverageOptions::Type>(c.coverage_type());
    auto has = [&](unsigned bit) { return (c.coverage & bit) != 0; };
    o.IndirectCalls = has(cov::indirect_calls);
    o.TraceBB = has(cov::trace_bb);
    o.TraceCmp = has(cov::trace_cmp);
    o.TraceDiv = has(cov::trace_div);
    o.TraceGep = has(cov::trace_gep);
    o.Use8bitCounters = has(cov::counters_8bit);
    o.TracePC = has(cov::trace_pc);
    o.TracePCGuard = has(cov::trace_pc_guard);
    o.NoPrune = has(cov::no_prune);
    o.Inline8bitCounters = has(cov::inline_8bit_counters);
    o.InlineBoolFlag = has(cov::inline_bool_flag);
    o.PCTable = has(cov::pc_table);
    o.StackDepth = has(cov::stack_depth);
    o.TraceLoads = has(cov::trace_loads);
    o.TraceStores = has(cov::trace_stores);
    return o;
}

// The lists of functions dataflow leaves uninstrumented: the system's,
// then the user's.
std::vector<std::string> abi_lists(const xlat386::choices& c) {
    std::vector<std::string> lists = c.system_ignorelists;
    if (c.default_system_ignorelist) lists.insert(lists.begin(), WYC_CLANG_RESOURCE_DIR "/share/dfsan_abilist.txt");
    lists.insert(lists.end(), c.ignorelists.begin(), c.ignorelists.end());
    return lists;
}

// The sanitizers' passes, last of the optimisation pipeline, in clang's order.
void add_sanitizers(llvm::ModulePassManager& mpm, llvm::OptimizationLevel level, const xlat386::choices& c,
                    bool data_sections) {
    if (c.has_coverage())
        mpm.addPass(
            llvm::ModuleSanitizerCoveragePass(coverage_options(c), c.coverage_allowlists, c.coverage_ignorelists));
    for (auto [bit, kernel] : {std::pair{san::memory, false}, std::pair{san::kernel_memory, true}}) {
        if (!(c.sanitizers & bit)) continue;
        llvm::MemorySanitizerOptions o(c.track_origins, (c.recover & bit) != 0, kernel, c.param_retval);
        mpm.addPass(llvm::ModuleMemorySanitizerPass(o));
        llvm::FunctionPassManager fpm;
        fpm.addPass(llvm::MemorySanitizerPass(o));
        // The shadow computations follow the code's own: a common
        // subexpression pass tidies them.
        if (level != llvm::OptimizationLevel::O0) fpm.addPass(llvm::EarlyCSEPass());
        mpm.addPass(llvm::createModuleToFunctionPassAdaptor(std::move(fpm)));
    }
    if (c.sanitizers & san::thread) {
        mpm.addPass(llvm::ModuleThreadSanitizerPass());
        mpm.addPass(llvm::createModuleToFunctionPassAdaptor(llvm::ThreadSanitizerPass()));
    }
    for (auto [bit, kernel] : {std::pair{san::address, false}, std::pair{san::kernel_address, true}}) {
        if (!(c.sanitizers & bit)) continue;
        llvm::AddressSanitizerOptions o;
        o.CompileKernel = kernel;
        o.Recover = (c.recover & bit) != 0;
        o.UseAfterScope = c.use_after_scope;
        o.UseAfterReturn = static_cast<llvm::AsanDetectStackUseAfterReturnMode>(c.after_return);
        mpm.addPass(llvm::RequireAnalysisPass<llvm::ASanGlobalsMetadataAnalysis, llvm::Module>());
        mpm.addPass(llvm::ModuleAddressSanitizerPass(o, c.globals_dead_stripping && data_sections, c.odr_indicator,
                                                     c.module_destructor ? llvm::AsanDtorKind::Global
                                                                         : llvm::AsanDtorKind::None));
    }
    for (auto [bit, kernel] : {std::pair{san::hwaddress, false}, std::pair{san::kernel_hwaddress, true}})
        if (c.sanitizers & bit)
            mpm.addPass(
                llvm::HWAddressSanitizerPass({kernel, (c.recover & bit) != 0, level == llvm::OptimizationLevel::O0}));
    if (c.sanitizers & san::dataflow) mpm.addPass(llvm::DataFlowSanitizerPass(abi_lists(c)));
}

// Drops the debugging information that only the instrumentation needed.
struct strip_debug_info : llvm::PassInfoMixin<strip_debug_info> {
    // NOLINTNEXTLINE(readability-convert-member-functions-to-static): the pass manager's interface
    llvm::PreservedAnalyses run(llvm::Module& m, llvm::ModuleAnalysisManager&) {
        return llvm::StripDebugInfo(m) ? llvm::PreservedAnalyses::none() : llvm::PreservedAnalyses::all();
    }
};

// The files that passes write as they run (coverage notes, stack usage),
// which a failed run removes: a file of the run's own that outlives its
// failure would be taken for the notes of an object that was never written.
std::vector<std::string> written_by_passes;

// The coverage's files are named per compile unit in the capsule, as clang's
// code generator names them from its options; a unit the capsule leaves
// unnamed (one that no front end described) takes the words' names.
void name_coverage_files(llvm::Module& m, const xlat386::choices& c) {
    llvm::NamedMDNode* units = m.getNamedMetadata("llvm.dbg.cu");
    if (!units) return;
    llvm::NamedMDNode* gcov = m.getOrInsertNamedMetadata("llvm.gcov");
    llvm::LLVMContext& ctx = m.getContext();
    // Every unit, those that describe nothing for a debugger too.
    for (llvm::MDNode* cu : units->operands()) {
        const llvm::MDNode* named = nullptr;
        for (const llvm::MDNode* n : gcov->operands())
            if (n->getNumOperands() == 3 && n->getOperand(2) == cu) named = n;
        if (!named) {
            llvm::Metadata* files[] = {llvm::MDString::get(ctx, c.coverage_notes.value_or("")),
                                       llvm::MDString::get(ctx, c.coverage_data.value_or("")), cu};
            gcov->addOperand(llvm::MDNode::get(ctx, files));
            named = gcov->getOperand(gcov->getNumOperands() - 1);
        }
        if (auto* notes = llvm::dyn_cast<llvm::MDString>(named->getOperand(0)); notes && c.coverage_notes)
            written_by_passes.push_back(notes->getString().str());
    }
}

// clang's profile options: -fprofile-generate, -fprofile-use of a profile of
// the IR (a profile of the front end's counters is the producer's to apply),
// -fcs-profile-generate.
llvm::Optional<llvm::PGOOptions> profile_options(const xlat386::choices& c) {
    llvm::Optional<llvm::PGOOptions> o;
    bool dip = c.debug_info_for_profiling;
    if (c.profile_generate) {
        o = llvm::PGOOptions(*c.profile_generate, "", "", llvm::PGOOptions::IRInstr, llvm::PGOOptions::NoCSAction, dip);
    } else if (c.profile_use) {
        std::string path = *c.profile_use;
        if (llvm::sys::fs::is_directory(path)) path += "/default.profdata";
        auto reader = llvm::IndexedInstrProfReader::create(path);
        if (!reader) {
            host::error("%s: cannot read the profile %s: %s", current.c_str(), path.c_str(),
                        llvm::toString(reader.takeError()).c_str());
            return o;
        }
        if ((*reader)->isIRLevelProfile())
            o = llvm::PGOOptions(
                path, "", c.profile_remapping, llvm::PGOOptions::IRUse,
                (*reader)->hasCSIRLevelProfile() ? llvm::PGOOptions::CSIRUse : llvm::PGOOptions::NoCSAction, dip);
    } else if (dip) {
        o = llvm::PGOOptions("", "", "", llvm::PGOOptions::NoAction, llvm::PGOOptions::NoCSAction, true);
    }
    if (c.cs_profile_generate) {
        if (o) {
            o->CSProfileGenFile = *c.cs_profile_generate;
            o->CSAction = llvm::PGOOptions::CSIRInstr;
        } else {
            o = llvm::PGOOptions("", *c.cs_profile_generate, "", llvm::PGOOptions::NoAction,
                                 llvm::PGOOptions::CSIRInstr, dip);
        }
    }
    return o;
}

// The calls of -finstrument-functions (the functions' "instrument-function-
// entry" and "-exit" attributes) go in before anything is inlined, and those
// of -finstrument-functions-after-inlining ("...-inlined") after the
// optimisation, before the sanitizers: where clang puts them, at every level.
void add_entry_exit_calls(llvm::PassBuilder& pb) {
    pb.registerPipelineStartEPCallback([](llvm::ModulePassManager& mpm, llvm::OptimizationLevel) {
        mpm.addPass(llvm::createModuleToFunctionPassAdaptor(llvm::EntryExitInstrumenterPass(/*PostInlining=*/false)));
    });
    pb.registerOptimizerLastEPCallback([](llvm::ModulePassManager& mpm, llvm::OptimizationLevel) {
        mpm.addPass(llvm::createModuleToFunctionPassAdaptor(llvm::EntryExitInstrumenterPass(/*PostInlining=*/true)));
    });
}

void add_instrumentation(llvm::PassBuilder& pb, llvm::Module& m, const xlat386::choices& c, bool strip,
                         bool data_sections) {
    if (c.sanitizers & san::local_bounds)
        pb.registerScalarOptimizerLateEPCallback(
            [](llvm::FunctionPassManager& fpm, llvm::OptimizationLevel) { fpm.addPass(llvm::BoundsCheckingPass()); });
    pb.registerOptimizerLastEPCallback([&c, data_sections](llvm::ModulePassManager& mpm, llvm::OptimizationLevel l) {
        add_sanitizers(mpm, l, c, data_sections);
    });
    bool red_zone = !no_red_zone(m);
    if (c.coverage_notes || c.coverage_data) {
        name_coverage_files(m, c);
        llvm::GCOVOptions o = llvm::GCOVOptions::getDefault();
        o.EmitNotes = c.coverage_notes.has_value();
        o.EmitData = c.coverage_data.has_value();
        o.NoRedZone = !red_zone;
        o.Atomic = c.atomic();
        o.Filter = c.profile_filter;
        o.Exclude = c.profile_exclude;
        pb.registerPipelineStartEPCallback([o, strip](llvm::ModulePassManager& mpm, llvm::OptimizationLevel) {
            mpm.addPass(llvm::GCOVProfilerPass(o));
            // The coverage reads the functions' lines from the debugging
            // information, which without -H goes right after.
            if (strip) mpm.addPass(strip_debug_info());
        });
    }
    if (c.instr_generate) {
        llvm::InstrProfOptions o;
        o.NoRedZone = !red_zone;
        o.Atomic = c.atomic();
        o.InstrProfileOutput = *c.instr_generate;
        pb.registerPipelineStartEPCallback([o](llvm::ModulePassManager& mpm, llvm::OptimizationLevel) {
            mpm.addPass(llvm::InstrProfiling(o, false));
        });
    }
}

bool tuned(tuning t, bool by_level) { return t == tuning::level ? by_level : t == tuning::on; }

// Code produced for optimisation (an -O2 capsule installed at -O0, the API
// library's bindings in an -O0 program) marks its variables' lifetimes, which
// only the optimising code generator uses; clang's own -O0 code has none
// (unless a sanitizer checks uses after a scope ends: then they stay). Left
// in, the unoptimised frame layout of LLVM 14's RISC-V back end gives such a
// variable no place and dies.
void drop_lifetime_markers(llvm::Module& m) {
    for (llvm::Intrinsic::ID id : {llvm::Intrinsic::lifetime_start, llvm::Intrinsic::lifetime_end})
        for (llvm::Function& f : m.functions())
            if (f.getIntrinsicID() == id)
                while (!f.use_empty()) llvm::cast<llvm::Instruction>(f.user_back())->eraseFromParent();
}

void optimise(llvm::Module& m, llvm::TargetMachine& tm, const llvm::TargetLibraryInfoImpl& tlii,
              const xlat386::words& w, const xlat386::choices& c, bool strip) {
    opt_level level = w.level;
    llvm::PipelineTuningOptions pto;
    pto.LoopUnrolling = tuned(c.unroll_loops, at_least_o2(level));
    pto.LoopInterleaving = pto.LoopUnrolling;
    pto.LoopVectorization = tuned(c.vectorize_loops, at_least_o2(level) && level != opt_level::Oz);
    pto.SLPVectorization = tuned(c.vectorize_slp, at_least_o2(level));
    pto.CallGraphProfile = true;

    llvm::LoopAnalysisManager lam;
    llvm::FunctionAnalysisManager fam;
    llvm::CGSCCAnalysisManager cgam;
    llvm::ModuleAnalysisManager mam;
    llvm::Optional<llvm::PGOOptions> pgo = profile_options(c);
    if (host::error_count()) return;
    llvm::PassBuilder pb(&tm, pto, pgo);
    add_entry_exit_calls(pb);
    add_instrumentation(pb, m, c, strip, tm.Options.DataSections);
    fam.registerPass([&] { return llvm::TargetLibraryAnalysis(tlii); });
    pb.registerModuleAnalyses(mam);
    pb.registerCGSCCAnalyses(cgam);
    pb.registerFunctionAnalyses(fam);
    pb.registerLoopAnalyses(lam);
    pb.crossRegisterProxies(lam, fam, cgam, mam);
    if (level == opt_level::O0 && !c.sanitizers) drop_lifetime_markers(m);
    llvm::ModulePassManager mpm = level == opt_level::O0 ? pb.buildO0DefaultPipeline(llvm::OptimizationLevel::O0)
                                                         : pb.buildPerModuleDefaultPipeline(pipeline_level(level));
    mpm.run(m, mam);
}

// Generates the code of m into out, which the caller commits.
bool generate(llvm::Module& m, llvm::TargetMachine& tm, const llvm::TargetLibraryInfoImpl& tlii, host::output_file& out,
              llvm::CodeGenFileType type, const xlat386::choices& c) {
    if (!out.is_open()) return false;
    // The table of address-taken functions lets the linker fold identical
    // code; the system assembler, which reads the assembly, knows no such
    // directive.
    tm.Options.EmitAddrsig = type == llvm::CGFT_ObjectFile && c.addrsig;
    // Nor does it take a line table's directory apart from the file's name
    // before DWARF 5: there each file is named whole.
    tm.Options.MCOptions.MCUseDwarfDirectory = m.getDwarfVersion() >= 5;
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

// The exit status, with the notes of a failed run gone.
int finish(bool ok) {
    if (ok) written_by_passes.clear();
    return ok ? 0 : 1;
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

    current = w.input;
    llvm::LLVMContext& ctx = host::tool_context(current);
    static xlat386::choices chosen;
    llvm::Module& m = *host::read_capsule(ctx, w.input, [](llvm::Module& mod) {
                           chosen = read_choices(mod);
                           // Values keep their names only where a sanitizer
                           // writes them into its reports, as in clang; no pass
                           // needs them otherwise, and uniquing them costs time.
                           constexpr unsigned named =
                               san::address | san::kernel_address | san::memory | san::kernel_memory;
                           mod.getContext().setDiscardValueNames(!(chosen.sanitizers & named));
                       }).release();
    // Without a level of its own the installer optimises as the unit was
    // produced: a capsule made at -O0 is installed at -O0, one made at -O2
    // (or an archive's, installed long after) at -O2.
    if (!w.level_given && !chosen.produced_level.empty())
        w.level = xlat386::level_named("-O" + chosen.produced_level).value_or(w.level);
    // The module is named for its source, as in the compiler that made it
    // (the sanitizers write the name into the object), not for the capsule.
    if (!m.getSourceFileName().empty()) m.setModuleIdentifier(m.getSourceFileName());

    const std::string target = w.target.empty() ? std::string(host::target_triple) : w.target;
    if (m.getTargetTriple().empty()) m.setTargetTriple(target);
    install_portable(m, target, w.input);
    if (!host::same_target(m.getTargetTriple(), target))
        host::fatal("%s is a capsule for %s, not for %s", w.input.c_str(), m.getTargetTriple().c_str(), target.c_str());

    // Opened before the long work, so that an output that cannot be written
    // is said at once.
    host::output_file out(w.output);
    std::optional<host::output_file> assembly;
    if (w.both) assembly.emplace(w.assembly);
    if (host::error_count()) return 1;

    set_llvm_options(chosen);
    // Without -H what the capsule describes for a debugger goes before
    // anything else, unless the coverage needs it first (which drops it
    // then). Compile units that describe nothing (the producer's for the
    // coverage, for stack usage by line, without -g) stay, as in clang.
    bool gcov = chosen.coverage_notes || chosen.coverage_data;
    bool strip = !w.debug && describes(m);
    if (strip && !gcov) llvm::StripDebugInfo(m);
    // Kept to the end of the process, as the context is (statics that a leak
    // checker sees): freeing an optimised program costs time and gains nothing.
    static llvm::TargetMachine* machine = target_machine(m, w, chosen).release();
    llvm::TargetMachine& tm = *machine;
    if (host::error_count()) return 1;
    m.setDataLayout(tm.createDataLayout());
    continue_name_count(m);
    static auto* libraries = new llvm::TargetLibraryInfoImpl(llvm::Triple(m.getTargetTriple()));
    const llvm::TargetLibraryInfoImpl& tlii = *libraries;

    std::atexit([] {
        for (const std::string& f : written_by_passes) llvm::sys::fs::remove(f);
    });
    if (!chosen.stack_usage.empty()) written_by_passes.push_back(chosen.stack_usage);
    optimise(m, tm, tlii, w, chosen, strip);
    if (host::error_count()) return 1;
    if (!w.both) {
        bool ok = generate(m, tm, tlii, out, w.object ? llvm::CGFT_ObjectFile : llvm::CGFT_AssemblyFile, chosen);
        return finish(ok && out.commit());
    }
    // Code generation changes the module it runs on: the object comes from
    // a copy of the optimised capsule, the assembly from the capsule itself.
    // Both files appear, or neither.
    std::unique_ptr<llvm::Module> copy = llvm::CloneModule(m);
    bool ok = generate(*copy.release(), tm, tlii, out, llvm::CGFT_ObjectFile, chosen) &&
              generate(m, tm, tlii, *assembly, llvm::CGFT_AssemblyFile, chosen);
    return finish(ok && out.commit() && assembly->commit());
}
