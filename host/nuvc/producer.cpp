// nuvc: C source to capsule; nuvcpp: C source to preprocessed C. One
// program in two roles, told apart by the name it was started by.
//
//   nuvc   input capsule -r<error file> [words]
//   nuvcpp input output  -r<error file> [words]
//
// The words, as the driver gives them:
//   -r<file>      the error file: every diagnostic goes there as records
//                 (common/error_file.h), for zel_o to show; nothing is
//                 written to standard error. Required.
//   <path>        a third bare word: the portability file (portability.h),
//                 whose bounds the producer checks, warning past them.
//   -nepc         no portability checks (and no portability file).
//   -version      writes the producer's version line to the error file.
//   -not_ansi     allows the old, pre-standard forms (implicit int,
//                 functions used before they are declared, falling off
//                 the end of a function with a value) without a warning.
//   -wsl          string literals are writable: each its own object in
//                 writable data.
//   -g            debugging information in the capsule.
//   -H            lists every file included, one "header" record each.
//   -f<name>      a start-up file, read before the source, in the order
//                 given: the file as named, else found on the -I
//                 directories; a name that is no file is one of the
//                 producer's flags, else clang's option -f<name>:
//                 -fprofile-calls makes every function count its calls, for
//                 gprof; -fportable makes a portable capsule, against the
//                 ANSI C API's headers alone (portable.h).
//   -e<name>      an end-up file, read after the source, found the same
//                 way (no flags).
//   -I<dir>       an include directory, searched in the order given,
//                 before the system's.
//   -s<file>      (nuvc only) the C spec file of intermodular checks
//                 (common/spec_file.h): the externals the unit defines,
//                 declares and uses, for the spec linker; a word that
//                 clang knows (-std=..., -static) is clang's.
//   -object=<path> what the unit finally becomes, as the user named it:
//                 clang names the dependency file and its target (-MD) and
//                 the coverage files (--coverage) from it, as from -o.
//   -linked       with -object=: the unit is linked into that program in
//                 the same run (as "clang x.c -o prog", not "-c").
// Any other word is clang's: an option that clang's driver takes when it
// compiles C (clang_driver.h), with clang's meaning, in order; gcc's
// spellings that clang lacks mean what clang's equivalent means
// (-fmax-errors=N), and whole-program optimisation (-flto...) is none of
// the producer's. A word clang knows not is an error naming it.
//
// A preprocessed input (.i) is compiled as it stands: its start-up and
// end-up text was read when it was preprocessed, so -f and -e files are
// checked but not read again. nuvcpp with -M or -MM writes the rules into
// its output file, with -dM the macros.
//
// The language is clang's default: C17 with the GNU extensions. The capsule
// is the compiler's IR as at the optimisation level asked (-O2 when none
// is), before any optimisation pass runs: the installer optimises.
#include <clang/AST/ASTConsumer.h>
#include <clang/Basic/Diagnostic.h>
#include <clang/Basic/DiagnosticOptions.h>
#include <clang/CodeGen/CodeGenAction.h>
#include <clang/Frontend/CompilerInstance.h>
#include <clang/Frontend/CompilerInvocation.h>
#include <clang/Frontend/FrontendActions.h>
#include <clang/Frontend/MultiplexConsumer.h>
#include <clang/Lex/Preprocessor.h>
#include <clang/Lex/PreprocessorOptions.h>
#include <llvm/IR/Metadata.h>
#include <llvm/IR/Module.h>
#include <llvm/Passes/PassBuilder.h>
#include <llvm/Support/FileSystem.h>
#include <llvm/Support/MemoryBuffer.h>
#include <llvm/Support/Path.h>
#include <llvm/Support/VirtualFileSystem.h>
#include <llvm/Support/raw_ostream.h>
#include <llvm/Transforms/Utils/EntryExitInstrumenter.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/capsule.h"
#include "common/codegen.h"
#include "common/config.h"
#include "common/error_file.h"
#include "common/llvm_errors.h"
#include "common/message.h"
#include "common/version.h"
#include "nuvc/analysis.h"
#include "nuvc/assertions.h"
#include "nuvc/cc1.h"
#include "nuvc/clang_driver.h"
#include "nuvc/dependencies.h"
#include "nuvc/diagnostics.h"
#include "nuvc/portability.h"
#include "nuvc/portable.h"
#include "nuvc/pragmas.h"
#include "nuvc/stack.h"
#include "nuvc/system.h"
#include "nuvc/texts.h"
#include "nuvc/words.h"

namespace {

// The producer's own warning words, before the command line's: clang
// mentions pragmas it does not know only when asked, and analyses
// unreachable code only when the command line asks for it (the checking
// modes then say where it is reported, pragmas.h); a gcc user's warning
// options that clang lacks (-Wlogical-op...) pass without a word, as gcc's
// own.
constexpr const char* own_warnings[] = {"-Wunknown-pragmas", "-Wunreachable-code", "-Wunreachable-code-break",
                                        "-Wunreachable-code-return", "-Wno-unknown-warning-option"};

// Diagnostics of the old forms that -not_ansi lets pass.
constexpr const char* not_ansi_words[] = {"-Wno-implicit-int", "-Wno-implicit-function-declaration", "-Wno-return-type",
                                          "-Wno-strict-prototypes"};

bool is_file(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int errors = 0;

// The tree's include directories, whose headers are the producer's own
// (dependencies.h).
std::string tree_include_dir;

void error(std::string_view message) {
    nuvc::report_unplaced(host::tool_name(), "error", message);
    ++errors;
}

nuvc::bounds read_portability(const nuvc::words& w) {
    nuvc::bounds b;
    if (w.nepc || w.portability.empty()) return b;
    auto text = llvm::MemoryBuffer::getFile(w.portability, /*IsText=*/true);
    if (!text) {
        error("cannot read portability file " + w.portability + ": " + text.getError().message());
        return b;
    }
    std::vector<std::string> problems;
    b = nuvc::read_bounds((*text)->getBuffer(), problems);
    for (const auto& problem : problems) error(w.portability + ": " + problem);
    return b;
}

// The words for clang's driver: the producer's choices first, so that the
// command line's own come after them and win.
std::vector<std::string> driver_words(const nuvc::words& w, const nuvc::settled& s) {
    // The level when none is asked: the installer optimises at its own.
    std::vector<std::string> words = {"-O2"};
    if (w.debug) words.emplace_back("-g");
    // A frame that the counting routine can walk; the calls themselves are
    // made here (insert_profile_calls).
    if (s.profile_calls) words.emplace_back("-pg");
    words.insert(words.end(), s.clang_words.begin(), s.clang_words.end());
    return words;
}

// Files as the compiler reads them, with the assertions applied
// (assertions.h) in the order of the text: the start-up texts first (read
// by texts.h), then the source and whatever it includes, then the end-up
// texts. A file they leave alone is handed on as it is.
class asserting_files final : public llvm::vfs::ProxyFileSystem {
public:
    explicit asserting_files(llvm::IntrusiveRefCntPtr<llvm::vfs::FileSystem> fs) : ProxyFileSystem(std::move(fs)) {}

    bool apply(std::string& text) { return nuvc::apply_assertions(text, state_); }

    llvm::ErrorOr<std::unique_ptr<llvm::vfs::File>> openFileForRead(const llvm::Twine& path) override;

private:
    nuvc::assertions state_;
};

class asserting_file final : public llvm::vfs::File {
public:
    asserting_file(std::unique_ptr<llvm::vfs::File> file, asserting_files& fs) : file_(std::move(file)), fs_(fs) {}

    llvm::ErrorOr<llvm::vfs::Status> status() override { return file_->status(); }
    llvm::ErrorOr<std::string> getName() override { return file_->getName(); }
    std::error_code close() override { return file_->close(); }

    llvm::ErrorOr<std::unique_ptr<llvm::MemoryBuffer>> getBuffer(const llvm::Twine& name, int64_t size, bool terminated,
                                                                 bool is_volatile) override {
        auto buffer = file_->getBuffer(name, size, terminated, is_volatile);
        if (!buffer) return buffer;
        std::string text((*buffer)->getBuffer());
        if (!fs_.apply(text)) return buffer;
        return llvm::MemoryBuffer::getMemBufferCopy(text, (*buffer)->getBufferIdentifier());
    }

private:
    std::unique_ptr<llvm::vfs::File> file_;
    asserting_files& fs_;
};

llvm::ErrorOr<std::unique_ptr<llvm::vfs::File>> asserting_files::openFileForRead(const llvm::Twine& path) {
    auto file = ProxyFileSystem::openFileForRead(path);
    if (!file) return file;
    return std::unique_ptr<llvm::vfs::File>(std::make_unique<asserting_file>(std::move(*file), *this));
}

// The source as read, then the lines that read each end-up text, in place
// of the source itself: its own lines keep their numbers.
bool read_endups(clang::CompilerInstance& ci, asserting_files& files, const nuvc::words& w,
                 const nuvc::unit_texts& texts) {
    if (texts.endups.empty()) return true;
    auto source = llvm::MemoryBuffer::getFile(w.input, /*IsText=*/true);
    if (!source) {
        error("cannot read " + w.input + ": " + source.getError().message());
        return false;
    }
    std::string text((*source)->getBuffer());
    files.apply(text);
    text += '\n' + nuvc::end_lines(texts);
    ci.getPreprocessorOpts().addRemappedFile(w.input, llvm::MemoryBuffer::getMemBufferCopy(text, w.input).release());
    return true;
}

// Every compile sets up the preprocessor the same way, whatever it makes.
struct watch {
    nuvc::checks* checks;  // null: the pragmas pass through as text (nuvcpp)
    bool headers;
    nuvc::bounds bounds;
    nuvc::unit_texts* texts;
    const clang::DiagnosticOptions* command_line;
    bool preprocessed;

    void operator()(clang::CompilerInstance& ci) const {
        clang::Preprocessor& pp = ci.getPreprocessor();
        nuvc::read_texts(pp, *texts);
        if (checks) {
            nuvc::add_pragma_handlers(pp, *checks, *command_line, preprocessed);
            // The parser takes each token a little deeper in the stack for
            // each level the code nests.
            pp.setTokenWatcher([&pp](const clang::Token& t) {
                if (!nuvc::parser_stack_spent()) return;
                auto& diags = pp.getDiagnostics();
                diags.Report(t.getLocation(),
                             diags.getCustomDiagID(clang::DiagnosticsEngine::Fatal,
                                                   "the code nests too deeply here for the producer to compile it"));
                nuvc::leave_too_deep();
            });
        }
        nuvc::watch_preprocessor(pp, headers, bounds);
    }
};

class produce_action final : public clang::EmitLLVMOnlyAction {
public:
    produce_action(watch w, const nuvc::words& words, bool portable) : watch_(w), words_(words), portable_(portable) {}

    bool spec_written = false;

protected:
    std::unique_ptr<clang::ASTConsumer> CreateASTConsumer(clang::CompilerInstance& ci, llvm::StringRef file) override {
        watch_(ci);
        if (portable_) nuvc::give_portable_layout(ci.getTarget());
        auto codegen = EmitLLVMOnlyAction::CreateASTConsumer(ci, file);
        if (!codegen) return codegen;
        std::vector<std::unique_ptr<clang::ASTConsumer>> all;
        all.push_back(std::move(codegen));
        if (auto names = nuvc::external_name_checker(ci.getDiagnostics(), watch_.bounds))
            all.push_back(std::move(names));
        all.push_back(nuvc::own_checks(ci, *watch_.checks));
        if (portable_) all.push_back(nuvc::portability_refusals(ci));
        if (!words_.spec_file.empty())
            all.push_back(nuvc::spec_writer(ci, words_.input, words_.spec_file, &spec_written));
        return std::make_unique<clang::MultiplexConsumer>(std::move(all));
    }

private:
    watch watch_;
    const nuvc::words& words_;
    bool portable_;
};

// The preprocessor's roles: the text (-E), or only what it reads (-M, -MM:
// clang writes the rules).
template <class Action>
class preprocess_action final : public Action {
public:
    explicit preprocess_action(watch w) : watch_(w) {}

protected:
    bool BeginSourceFileAction(clang::CompilerInstance& ci) override {
        watch_(ci);
        return Action::BeginSourceFileAction(ci);
    }

private:
    watch watch_;
};

// Where coverage notes and data go: as the compiler was told, else where
// the instrumentation puts them, beside the source's name in the current
// directory.
std::string gcov_file(const std::string& given, const std::string& main_file, const char* suffix) {
    if (!given.empty()) return given;
    llvm::SmallString<256> name(llvm::sys::path::filename(main_file));
    llvm::sys::path::replace_extension(name, suffix);
    llvm::SmallString<256> path;
    if (llvm::sys::fs::current_path(path)) return std::string(name);
    llvm::sys::path::append(path, name);
    return std::string(path);
}

// The directory of a raw profile as -fprofile-generate= named it: clang's
// driver has put its file name after it.
std::string profile_directory(llvm::StringRef file) {
    if (!file.consume_back("default_%m.profraw")) return file.str();
    file.consume_back("/");
    return file.str();
}

// The installer's words (common/codegen.h) for the choices the IR cannot
// carry.
std::vector<std::string> installer_words(const clang::CompilerInvocation& inv, const std::vector<std::string>& args,
                                         const std::vector<std::string>& given, const nuvc::cc1_job& job) {
    std::vector<std::string> words = nuvc::codegen_words(args, given);
    const clang::CodeGenOptions& cg = inv.getCodeGenOpts();
    // The level travels with the unit, so that it is installed as it was
    // produced wherever the installer is given no level of its own; -O2,
    // the installer's own default, needs no word.
    char level = cg.OptimizeSize == 2   ? 'z'
                 : cg.OptimizeSize == 1 ? 's'
                                        : static_cast<char>('0' + cg.OptimizationLevel);
    if (level != '2') words.push_back(std::string("opt-level=") + level);
    const std::string& main_file = cg.MainFileName;
    if (cg.EmitGcovNotes) words.push_back("coverage-notes=" + gcov_file(cg.CoverageNotesFile, main_file, "gcno"));
    if (cg.EmitGcovArcs) words.push_back("coverage-data=" + gcov_file(cg.CoverageDataFile, main_file, "gcda"));
    switch (cg.getProfileInstr()) {
    case clang::CodeGenOptions::ProfileIRInstr:
        words.push_back("profile-generate=" + profile_directory(cg.InstrProfileOutput));
        break;
    case clang::CodeGenOptions::ProfileCSIRInstr:
        words.push_back("cs-profile-generate=" + profile_directory(cg.InstrProfileOutput));
        break;
    case clang::CodeGenOptions::ProfileClangInstr:
        words.push_back("profile-instr-generate=" + cg.InstrProfileOutput);
        break;
    case clang::CodeGenOptions::ProfileNone: break;
    }
    // The installer reads the profile's kind itself: the front end's own
    // it leaves alone, as clang applies it before the IR.
    if (!cg.ProfileInstrumentUsePath.empty()) words.push_back("profile-use=" + cg.ProfileInstrumentUsePath);
    if (!cg.StackUsageOutput.empty()) words.push_back("stack-usage=" + cg.StackUsageOutput);
    if (job.vectorize_asked) words.emplace_back(cg.VectorizeLoop ? "vectorize-loops" : "no-vectorize-loops");
    if (job.slp_vectorize_asked) words.emplace_back(cg.VectorizeSLP ? "vectorize-slp" : "no-vectorize-slp");
    return words;
}

// Choices that the IR cannot carry travel to the installer by name.
void record_codegen(llvm::Module& m, const std::vector<std::string>& words) {
    if (words.empty()) return;
    llvm::NamedMDNode* node = m.getOrInsertNamedMetadata(llvm::StringRef(host::codegen_node));
    for (const auto& word : words)
        node->addOperand(llvm::MDNode::get(m.getContext(), llvm::MDString::get(m.getContext(), word)));
}

// The profiled build (-fprofile-calls): the compiler marks each function
// for a call of the counting routine at its entry, which its own pipeline
// inserts only after inlining and which the installer's pipeline knows
// nothing of. The calls are made here, so that every function the source
// defines counts its calls whatever the installer inlines.
void insert_profile_calls(llvm::Module& m) {
    constexpr llvm::StringLiteral mark = "instrument-function-entry-inlined";
    bool marked = false;
    for (const llvm::Function& f : m) marked = marked || f.hasFnAttribute(mark);
    if (!marked) return;
    llvm::PassBuilder pb;
    llvm::FunctionAnalysisManager fam;
    pb.registerFunctionAnalyses(fam);
    llvm::EntryExitInstrumenterPass pass(/*PostInlining=*/true);
    for (llvm::Function& f : m)
        if (!f.isDeclaration()) pass.run(f, fam);
}

// Puts the error file where standard error was: whatever the compiler or a
// crash would print lands in it too.
// The real standard error is kept for the one message the error file
// cannot take: that it could not be written (a full disk).
void open_error_file(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) host::fatal("cannot write error file %s: %s", path.c_str(), std::strerror(errno));
    host::set_fallback_fd(::fcntl(2, F_DUPFD_CLOEXEC, 3));
    if (::dup2(fd, 2) < 0) host::fatal("cannot write error file %s: %s", path.c_str(), std::strerror(errno));
    ::close(fd);
}

int compile(nuvc::role r, const nuvc::words& w, const nuvc::settled& s, const nuvc::bounds& bounds);

// What the run made before it failed goes, as after any failure: the
// dependency file and the spec file (the capsule is written last, whole or
// not at all).
int fail(const std::string& deps, const nuvc::words& w, bool spec_written) {
    if (!deps.empty() && deps != "-") llvm::sys::fs::remove(deps);
    if (spec_written) llvm::sys::fs::remove(w.spec_file);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    host::set_tool_name(argv[0]);
    tree_include_dir = nuvc::tree_includes(argv[0]);
    auto r = host::tool_name() == "nuvcpp" ? nuvc::role::preprocess : nuvc::role::produce;
    nuvc::words w = nuvc::read_words(r, {argv + 1, static_cast<std::size_t>(argc - 1)}, nuvc::clang_arity);
    if (w.error_file.empty()) {
        for (const auto& message : w.errors) host::error("%s", message.c_str());
        host::fatal("no error file given (-r<file>)");
    }
    open_error_file(w.error_file);
    // A fatal error of LLVM's (an output it cannot finish) is this tool's
    // error, not an abort.
    host::route_fatal_errors(w.output);
    if (w.version) nuvc::write_line(host::version_line("C producer", "clang"));
    for (const auto& message : w.errors) error(message);
    // clang's own headers are the one file of the LLVM installation the
    // producer reads at run time; without them every #include <stddef.h>
    // would fail with a message that names no package.
    if (::access(WYC_CLANG_RESOURCE_DIR "/include/stddef.h", R_OK) != 0)
        error("clang's headers are missing from " WYC_CLANG_RESOURCE_DIR "/include "
              "(Debian: libclang-common-14-dev)");
    if (errors) return 1;
    nuvc::settled s = nuvc::settle_words(w, nuvc::clang_arity, is_file);
    for (const auto& message : s.errors) error(message);
    nuvc::bounds bounds = read_portability(w);
    if (errors) return 1;
    return nuvc::run_on_deep_stack([&] { return compile(r, w, s, bounds); });
}

namespace {

// The compiler's invocation: clang's driver's words for the unit, merged
// with the producer's own.
bool make_invocation(clang::CompilerInstance& ci, nuvc::record_consumer& consumer, nuvc::role r, const nuvc::words& w,
                     const nuvc::settled& s, nuvc::cc1_job& job, nuvc::merged_words& merged) {
    nuvc::cc1_request request{r, w.input, driver_words(w, s), w.object, w.linked, w.output};
    std::optional<nuvc::cc1_job> made = nuvc::build_cc1(request, consumer);
    if (!made) return false;
    job = std::move(*made);
    nuvc::producer_words own;
    own.warnings.assign(std::begin(own_warnings), std::end(own_warnings));
    if (w.not_ansi) own.warnings.insert(own.warnings.end(), std::begin(not_ansi_words), std::end(not_ansi_words));
    own.system_words = nuvc::system_include_words;
    own.configured_words = nuvc::configured_include_words;
    own.include_dirs = w.include_dirs;
    own.writable_strings = w.wsl;
    merged = nuvc::merge_words(job.args, own);
    if (s.portable) nuvc::make_portable(merged.args);
    std::vector<const char*> args;
    for (const auto& word : merged.args) args.push_back(word.c_str());
    llvm::IntrusiveRefCntPtr<clang::DiagnosticIDs> ids(new clang::DiagnosticIDs());
    llvm::IntrusiveRefCntPtr<clang::DiagnosticOptions> opts(new clang::DiagnosticOptions());
    clang::DiagnosticsEngine setup(ids, opts, &consumer, /*ShouldOwnClient=*/false);
    if (!clang::CompilerInvocation::CreateFromArgs(ci.getInvocation(), args, setup)) return false;
    consumer.options = &ci.getDiagnosticOpts();
    consumer.portable = s.portable;
    ci.createDiagnostics(&consumer, /*ShouldOwnClient=*/false);
    ci.setVerboseOutputStream(llvm::nulls());
    ci.getFrontendOpts().DisableFree = true;
    if (r == nuvc::role::preprocess) ci.getFrontendOpts().OutputFile = w.output;
    return true;
}

// The command line's warning options alone, for where the source begins
// (pragmas.h).
llvm::IntrusiveRefCntPtr<clang::DiagnosticOptions> command_line_warnings(const clang::CompilerInstance& ci,
                                                                         const nuvc::merged_words& merged) {
    llvm::IntrusiveRefCntPtr<clang::DiagnosticOptions> options(new clang::DiagnosticOptions(ci.getDiagnosticOpts()));
    auto& warnings = options->Warnings;
    warnings.erase(warnings.begin(), warnings.begin() + static_cast<long>(merged.own_warnings));
    return options;
}

// The unit's texts besides the source: the start-up and end-up files, and
// clang's -imacros and -include files, which come after the start-up ones.
bool gather_texts(clang::CompilerInstance& ci, asserting_files& files, const nuvc::words& w, const nuvc::settled& s,
                  bool preprocessed, nuvc::unit_texts& texts) {
    texts.apply = [&files](std::string& text) { files.apply(text); };
    if (!preprocessed) {
        std::string problem;
        if (!nuvc::read_startups(texts, s.startups, problem)) {
            error(problem);
            return false;
        }
        texts.endups = s.endups;
    }
    auto& pp_options = ci.getPreprocessorOpts();
    texts.macro_includes = std::move(pp_options.MacroIncludes);
    texts.includes = std::move(pp_options.Includes);
    pp_options.MacroIncludes.clear();
    pp_options.Includes.clear();
    return read_endups(ci, files, w, texts);
}

// From clang's driver to the capsule or the preprocessed text.
int compile(nuvc::role r, const nuvc::words& w, const nuvc::settled& s, const nuvc::bounds& bounds) {
    std::string_view in = w.input;
    bool preprocessed = in.size() > 2 && in.ends_with(".i");
    nuvc::record_consumer consumer;
    consumer.tool = host::tool_name();
    clang::CompilerInstance ci;
    nuvc::cc1_job job;
    nuvc::merged_words merged;
    if (!make_invocation(ci, consumer, r, w, s, job, merged)) return 1;
    auto command_line = command_line_warnings(ci, merged);

    std::string deps = nuvc::take_dependencies(ci, tree_include_dir);
    std::vector<std::string> made;  // what a stack overflow must not leave
    if (!deps.empty() && deps != "-") made.push_back(deps);
    nuvc::on_stack_overflow(
        host::error_record(host::record_diagnostic,
                           {"error", w.input, "0", "0", "the code nests too deeply for the producer to compile it"}),
        made);

    auto files = llvm::makeIntrusiveRefCnt<asserting_files>(llvm::vfs::getRealFileSystem());
    nuvc::unit_texts texts;
    if (!gather_texts(ci, *files, w, s, preprocessed, texts)) return 1;
    ci.createFileManager(files);

    nuvc::checks checks;
    watch how{
        r == nuvc::role::produce ? &checks : nullptr, w.headers, bounds, &texts, command_line.get(), preprocessed};
    if (r == nuvc::role::preprocess) {
        bool ok = false;
        if (ci.getFrontendOpts().ProgramAction == clang::frontend::RunPreprocessorOnly) {
            preprocess_action<clang::PreprocessOnlyAction> act(how);
            ok = ci.ExecuteAction(act);
        } else {
            preprocess_action<clang::PrintPreprocessedAction> act(how);
            ok = ci.ExecuteAction(act);
        }
        return ok ? 0 : fail(deps, w, false);
    }
    // The action (with the IR's context) and the module stay until the
    // process ends, held by statics so that a leak checker sees them, as the
    // compiler keeps its AST: freeing a unit's IR costs a twentieth of its
    // compile and gains nothing.
    static auto* action = new produce_action(how, w, s.portable);
    produce_action& act = *action;
    if (!ci.ExecuteAction(act)) return fail(deps, w, act.spec_written);
    static llvm::Module* module = act.takeModule().release();
    if (!module) return fail(deps, w, act.spec_written);
    record_codegen(*module, installer_words(ci.getInvocation(), merged.args, s.clang_words, job));
    // Other marks made for after inlining (-finstrument-functions-after-
    // inlining) are the installer's to act on, after its inlining.
    if (s.profile_calls) insert_profile_calls(*module);
    if (!w.spec_file.empty() && !act.spec_written) return fail(deps, w, false);
    if (!host::write_capsule(*module, w.output)) return fail(deps, w, act.spec_written);
    return 0;
}

}  // namespace
