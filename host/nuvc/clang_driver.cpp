#include "nuvc/clang_driver.h"

#include <clang/Basic/DiagnosticIDs.h>
#include <clang/Basic/DiagnosticOptions.h>
#include <clang/Driver/Compilation.h>
#include <clang/Driver/Driver.h>
#include <clang/Driver/Job.h>
#include <clang/Driver/Options.h>
#include <clang/Frontend/CompilerInvocation.h>
#include <llvm/Option/ArgList.h>
#include <llvm/Option/OptTable.h>
#include <llvm/Support/VirtualFileSystem.h>

#include "nuvc/system.h"

namespace nuvc {
namespace {

namespace options = clang::driver::options;

// The options that clang's driver reads when it runs as clang (not as
// clang-cl or flang, not the compiler's own).
constexpr unsigned excluded_options = options::NoDriverOption | options::CLOption | options::FlangOnlyOption;

// Warnings of the driver that gcc never gives: it takes its own optimisation
// flags (-fno-ipa-cp...) and, when compiling, the options of the link
// without a word. The command line's -W words come after them.
constexpr const char* quiet_driver_words[] = {"-Wno-ignored-optimization-argument",
                                              "-Wno-unused-command-line-argument"};

// Options that choose what the driver makes and where: the producer's
// command line has said that already.
bool steers_driver(const llvm::opt::Option& o) {
    using llvm::opt::Option;
    return o.matches(options::OPT_Action_Group) || o.matches(options::OPT_o) ||
           o.matches(options::OPT__HASH_HASH_HASH) || o.matches(options::OPT_v) || o.matches(options::OPT_help) ||
           o.getKind() == Option::RemainingArgsClass || o.getKind() == Option::RemainingArgsJoinedClass;
}

llvm::opt::InputArgList parse(const std::vector<const char*>& argv) {
    unsigned missing_index = 0, missing_count = 0;
    return clang::driver::getDriverOptTable().ParseArgs(argv, missing_index, missing_count, 0, excluded_options);
}

// The suffixes by which clang's driver types a source as the producer's
// roles take it; any other name is C.
bool typed_by_suffix(std::string_view input) {
    for (std::string_view suffix : {".c", ".i", ".h", ".S"})
        if (input.size() > suffix.size() && input.ends_with(suffix)) return true;
    return false;
}

// What the compiler is asked to make, as the producer's role expects it.
bool makes_what_role_needs(const std::vector<std::string>& args, role r) {
    for (const auto& a : args) {
        if (r == role::produce && (a == "-emit-obj" || a == "-emit-pch")) return true;
        if (r == role::preprocess && (a == "-E" || a == "-Eonly")) return true;
    }
    return false;
}

void report(clang::DiagnosticsEngine& diags, const std::string& text) {
    diags.Report(diags.getCustomDiagID(clang::DiagnosticsEngine::Error, "%0")) << text;
}

}  // namespace

int clang_arity(std::string_view word) {
    std::string text(word);
    std::vector<const char*> argv = {text.c_str()};
    unsigned missing_index = 0, missing_count = 0;
    const auto& table = clang::driver::getDriverOptTable();
    auto args = table.ParseArgs(argv, missing_index, missing_count, 0, excluded_options);
    // An option whose values follow it: read it with stand-ins for them, to
    // see which option it is.
    unsigned more = missing_count;
    if (more) {
        argv.insert(argv.end(), more, "x");
        args = table.ParseArgs(argv, missing_index, missing_count, 0, excluded_options);
    }
    if (missing_count || args.size() != 1) return clang_unknown;
    const llvm::opt::Option& o = (*args.begin())->getOption();
    if (o.getKind() == llvm::opt::Option::UnknownClass || o.getKind() == llvm::opt::Option::InputClass)
        return clang_unknown;
    if (steers_driver(o)) return clang_driver;
    return static_cast<int>(more);
}

std::optional<cc1_job> build_cc1(const cc1_request& q, clang::DiagnosticConsumer& consumer) {
    std::vector<const char*> words;
    for (const auto& w : q.words) words.push_back(w.c_str());
    llvm::opt::InputArgList given = parse(words);

    // The driver's diagnostics, as clang's driver sets them up for itself.
    llvm::IntrusiveRefCntPtr<clang::DiagnosticOptions> diag_options(new clang::DiagnosticOptions());
    std::vector<const char*> diag_words(std::begin(quiet_driver_words), std::end(quiet_driver_words));
    diag_words.insert(diag_words.end(), words.begin(), words.end());
    llvm::opt::InputArgList diag_args = parse(diag_words);
    clang::ParseDiagnosticArgs(*diag_options, diag_args, nullptr, false);
    clang::DiagnosticsEngine diags(new clang::DiagnosticIDs(), diag_options, &consumer, /*ShouldOwnClient=*/false);
    clang::ProcessWarningOptions(diags, *diag_options, /*ReportDiags=*/false);

    std::vector<const char*> argv = {NUVC_CLANG};
    argv.insert(argv.end(), words.begin(), words.end());
    if (q.r == role::preprocess)
        argv.push_back("-E");
    else if (!q.linked)
        argv.push_back("-c");
    if (!given.hasArg(options::OPT_x) && !typed_by_suffix(q.input)) argv.insert(argv.end(), {"-x", "c"});
    argv.push_back(q.input.c_str());
    // Where clang would write: the dependency files and coverage notes are
    // named from it.
    const std::string& out =
        q.r == role::preprocess && given.hasArg(options::OPT_M, options::OPT_MM) ? q.rules_file : q.object;
    if (!out.empty()) argv.insert(argv.end(), {"-o", out.c_str()});

    clang::driver::Driver driver(NUVC_CLANG, NUVC_TRIPLE, diags, "clang LLVM compiler", llvm::vfs::getRealFileSystem());
    std::unique_ptr<clang::driver::Compilation> c(driver.BuildCompilation(argv));
    if (!c || c->containsError() || diags.hasErrorOccurred()) return std::nullopt;
    cc1_job job;
    int compiles = 0;
    for (const clang::driver::Command& command : c->getJobs()) {
        const auto& args = command.getArguments();
        if (args.empty() || std::string_view(args[0]) != "-cc1") continue;
        ++compiles;
        job.args.assign(args.begin() + 1, args.end());
    }
    if (compiles != 1 || !makes_what_role_needs(job.args, q.r)) {
        report(diags, "clang's driver makes no " + std::string(q.r == role::produce ? "compile" : "preprocessing") +
                          " of " + q.input + " from the options given");
        return std::nullopt;
    }
    job.vectorize_asked = given.hasArg(options::OPT_fvectorize, options::OPT_fno_vectorize);
    job.slp_vectorize_asked = given.hasArg(options::OPT_fslp_vectorize, options::OPT_fno_slp_vectorize);
    return job;
}

}  // namespace nuvc
