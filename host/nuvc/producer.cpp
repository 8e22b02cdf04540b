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
//                 directories; a name that is no file but a code-generation
//                 flag of flags.h (-fPIC, -fno-common...) is that flag;
//                 -fportable makes a portable capsule, against the ANSI C
//                 API's headers alone (portable.h).
//   -e<name>      an end-up file, read after the source, found the same
//                 way (no flags).
//   -I<dir>       an include directory, searched in the order given,
//                 before the system's.
//   -s<file>      (nuvc only) the C spec file of intermodular checks
//                 (common/spec_file.h): the externals the unit defines,
//                 declares and uses, for the spec linker.
// Any other word is an error naming it. A preprocessed input (.i) is
// compiled as it stands: its start-up and end-up text was read when it was
// preprocessed, so -f and -e files are checked but not read again.
//
// The language is the system C compiler's default: C17 with the GNU
// extensions. The capsule is the compiler's IR as at -O2 before any
// optimisation pass runs (no optnone, type-based alias information and
// lifetime markers kept): the installer optimises.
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
#include <llvm/Support/MemoryBuffer.h>
#include <llvm/Support/VirtualFileSystem.h>
#include <llvm/Support/raw_ostream.h>
#include <llvm/Transforms/Utils/EntryExitInstrumenter.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/capsule.h"
#include "common/codegen.h"
#include "common/config.h"
#include "common/llvm_errors.h"
#include "common/message.h"
#include "nuvc/analysis.h"
#include "nuvc/assertions.h"
#include "nuvc/diagnostics.h"
#include "nuvc/flags.h"
#include "nuvc/portability.h"
#include "nuvc/portable.h"
#include "nuvc/pragmas.h"
#include "nuvc/system.h"
#include "nuvc/words.h"

namespace {

// What the words come to once the files they name have been found.
struct plan {
    std::vector<std::string> startups, endups;  // paths, in order
    std::vector<std::string> flags;             // -f words taken as flags
    nuvc::bounds bounds;
    bool preprocessed = false;  // the input is a .i file
    bool portable = false;      // -fportable
};

// Diagnostics of the old forms that -not_ansi lets pass.
constexpr const char* not_ansi_words[] = {
    "-Wno-implicit-int", "-Wno-implicit-function-declaration", "-Wno-return-type", "-Wno-strict-prototypes"};

bool is_file(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int errors = 0;

void error(std::string_view message) {
    nuvc::report_unplaced(host::tool_name(), "error", message);
    ++errors;
}

plan make_plan(const nuvc::words& w) {
    plan p;
    std::string_view in = w.input;
    p.preprocessed = in.size() > 2 && in.ends_with(".i");
    for (const auto& word : w.startups) {
        auto found = nuvc::resolve_startup(word, w.include_dirs, true, is_file);
        if (found.kind == nuvc::startup_kind::file)
            p.startups.push_back(found.path);
        else if (found.kind == nuvc::startup_kind::flag)
            p.flags.push_back(found.path);
        else
            error("cannot find start-up file " + word + " (-f" + word + ")");
    }
    p.portable = std::find(p.flags.begin(), p.flags.end(), "-fportable") != p.flags.end();
    for (const auto& word : w.endups) {
        auto found = nuvc::resolve_startup(word, w.include_dirs, false, is_file);
        if (found.kind == nuvc::startup_kind::file)
            p.endups.push_back(found.path);
        else
            error("cannot find end-up file " + word + " (-e" + word + ")");
    }
    for (const auto& path : p.startups)
        if (path.find_first_of("\"\n") != std::string::npos) error("cannot read a start-up file named " + path);
    for (const auto& path : p.endups)
        if (path.find_first_of("\"\n") != std::string::npos) error("cannot read an end-up file named " + path);
    if (!w.nepc && !w.portability.empty()) {
        auto text = llvm::MemoryBuffer::getFile(w.portability, /*IsText=*/true);
        if (!text) {
            error("cannot read portability file " + w.portability + ": " + text.getError().message());
        } else {
            std::vector<std::string> problems;
            p.bounds = nuvc::read_bounds((*text)->getBuffer(), problems);
            for (const auto& problem : problems) error(w.portability + ": " + problem);
        }
    }
    return p;
}

std::vector<std::string> compiler_words(nuvc::role r, const nuvc::words& w, const plan& p,
                                        const nuvc::codegen_choice& choice) {
    std::vector<std::string> words = {
        "-triple", NUVC_TRIPLE, "-O2", "-disable-llvm-passes", "-disable-llvm-verifier",
        "-discard-value-names", "-fgnuc-version=4.2.1", "-target-cpu", "x86-64", "-tune-cpu", "generic",
        "-mconstructor-aliases", "-fno-rounding-math", "-faddrsig", "-ferror-limit", "19",
        // clang leaves pragmas it does not know unmentioned unless asked.
        "-Wunknown-pragmas",
        // clang analyses unreachable code only if the command line asks;
        // the checking modes then say where it is reported (pragmas.h).
        "-Wunreachable-code", "-Wunreachable-code-break", "-Wunreachable-code-return",
        "-resource-dir", WYC_CLANG_RESOURCE_DIR};
    for (auto word : nuvc::system_include_words) words.emplace_back(word);
    words.insert(words.end(), choice.words.begin(), choice.words.end());
    if (w.wsl) words.emplace_back("-fwritable-strings");
    if (w.debug) {
        // The compile unit is named by the source's last component, joined
        // to its directory.
        std::string_view in = w.input;
        words.insert(words.end(), {"-debug-info-kind=constructor", "-dwarf-version=5", "-debugger-tuning=gdb",
                                   "-main-file-name", std::string(in.substr(in.rfind('/') + 1))});
    }
    if (w.not_ansi) words.insert(words.end(), std::begin(not_ansi_words), std::end(not_ansi_words));
    for (const auto& dir : w.include_dirs) words.insert(words.end(), {"-I", dir});
    if (!p.preprocessed)
        for (const auto& file : p.startups) words.insert(words.end(), {"-include", file});
    if (r == nuvc::role::preprocess) words.insert(words.end(), {"-E", "-o", w.output});
    words.insert(words.end(), {"-x", p.preprocessed ? "cpp-output" : "c", w.input});
    if (p.portable) nuvc::make_portable(words);
    return words;
}

// Files as the compiler reads them, with the assertions applied
// (assertions.h) in the order of the text: the start-up files first,
// although the compiler opens the source before them, then the source and
// whatever it includes, then the end-up files. A file they leave alone is
// handed on as it is.
class asserting_files final : public llvm::vfs::ProxyFileSystem {
public:
    explicit asserting_files(llvm::IntrusiveRefCntPtr<llvm::vfs::FileSystem> fs) : ProxyFileSystem(std::move(fs)) {}

    // Applies the assertions to the start-up files now, keeping what they
    // become for when the compiler opens them.
    void read_ahead(const std::vector<std::string>& paths) {
        for (const auto& path : paths) {
            auto buffer = getUnderlyingFS().getBufferForFile(path);
            if (!buffer) continue;  // the compiler reports it
            std::string text((*buffer)->getBuffer());
            if (apply(text)) done_.emplace_back(path, std::move(text));
        }
    }

    bool apply(std::string& text) { return nuvc::apply_assertions(text, state_); }

    llvm::ErrorOr<std::unique_ptr<llvm::vfs::File>> openFileForRead(const llvm::Twine& path) override;

private:
    friend class asserting_file;
    nuvc::assertions state_;
    std::vector<std::pair<std::string, std::string>> done_;  // start-up files already applied
};

class asserting_file final : public llvm::vfs::File {
public:
    asserting_file(std::unique_ptr<llvm::vfs::File> file, asserting_files& fs, const std::string* done)
        : file_(std::move(file)), fs_(fs), done_(done) {}

    llvm::ErrorOr<llvm::vfs::Status> status() override { return file_->status(); }
    llvm::ErrorOr<std::string> getName() override { return file_->getName(); }
    std::error_code close() override { return file_->close(); }

    llvm::ErrorOr<std::unique_ptr<llvm::MemoryBuffer>> getBuffer(const llvm::Twine& name, int64_t size,
                                                                 bool terminated, bool is_volatile) override {
        if (done_) return llvm::MemoryBuffer::getMemBufferCopy(*done_, name);
        auto buffer = file_->getBuffer(name, size, terminated, is_volatile);
        if (!buffer) return buffer;
        std::string text((*buffer)->getBuffer());
        if (!fs_.apply(text)) return buffer;
        return llvm::MemoryBuffer::getMemBufferCopy(text, (*buffer)->getBufferIdentifier());
    }

private:
    std::unique_ptr<llvm::vfs::File> file_;
    asserting_files& fs_;
    const std::string* done_;
};

llvm::ErrorOr<std::unique_ptr<llvm::vfs::File>> asserting_files::openFileForRead(const llvm::Twine& path) {
    auto file = ProxyFileSystem::openFileForRead(path);
    if (!file) return file;
    std::string name = path.str();
    const std::string* done = nullptr;
    for (const auto& [p, text] : done_)
        if (p == name) done = &text;
    return std::unique_ptr<llvm::vfs::File>(std::make_unique<asserting_file>(std::move(*file), *this, done));
}

// The source as read, then an #include of each end-up file, in place of the
// source itself: its own lines keep their numbers.
bool read_endups(clang::CompilerInstance& ci, asserting_files& files, const nuvc::words& w, const plan& p) {
    if (p.endups.empty() || p.preprocessed) return true;
    auto source = llvm::MemoryBuffer::getFile(w.input, /*IsText=*/true);
    if (!source) {
        error("cannot read " + w.input + ": " + source.getError().message());
        return false;
    }
    std::string text((*source)->getBuffer());
    files.apply(text);
    text += '\n';
    for (const auto& file : p.endups) text += "#include \"" + file + "\"\n";
    ci.getPreprocessorOpts().addRemappedFile(w.input, llvm::MemoryBuffer::getMemBufferCopy(text, w.input).release());
    return true;
}

// Every compile sets up the preprocessor the same way, whatever it makes.
struct watch {
    nuvc::checks* checks;  // null: the pragmas pass through as text (nuvcpp)
    bool headers;
    nuvc::bounds bounds;

    void operator()(clang::CompilerInstance& ci) const {
        clang::Preprocessor& pp = ci.getPreprocessor();
        if (checks) nuvc::add_pragma_handlers(pp, *checks);
        nuvc::watch_preprocessor(pp, headers, bounds);
    }
};

class produce_action final : public clang::EmitLLVMOnlyAction {
public:
    produce_action(watch w, const nuvc::words& words, bool portable)
        : watch_(w), words_(words), portable_(portable) {}

    bool spec_written = false;

protected:
    std::unique_ptr<clang::ASTConsumer> CreateASTConsumer(clang::CompilerInstance& ci,
                                                          llvm::StringRef file) override {
        watch_(ci);
        auto codegen = EmitLLVMOnlyAction::CreateASTConsumer(ci, file);
        if (!codegen) return codegen;
        std::vector<std::unique_ptr<clang::ASTConsumer>> all;
        all.push_back(std::move(codegen));
        if (auto names = nuvc::external_name_checker(ci.getDiagnostics(), watch_.bounds)) all.push_back(std::move(names));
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

class preprocess_action final : public clang::PrintPreprocessedAction {
public:
    explicit preprocess_action(watch w) : watch_(w) {}

protected:
    bool BeginSourceFileAction(clang::CompilerInstance& ci) override {
        watch_(ci);
        return PrintPreprocessedAction::BeginSourceFileAction(ci);
    }

private:
    watch watch_;
};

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

}  // namespace

int main(int argc, char** argv) {
    host::set_tool_name(argv[0]);
    auto r = host::tool_name() == "nuvcpp" ? nuvc::role::preprocess : nuvc::role::produce;
    nuvc::words w = nuvc::read_words(r, {argv + 1, static_cast<std::size_t>(argc - 1)});
    if (w.error_file.empty()) {
        for (const auto& message : w.errors) host::error("%s", message.c_str());
        host::fatal("no error file given (-r<file>)");
    }
    open_error_file(w.error_file);
    // A fatal error of LLVM's (an output it cannot finish) is this tool's
    // error, not an abort.
    host::route_fatal_errors(w.output);
    if (w.version)
        nuvc::write_line(std::string(host::tool_name()) + ": version " WYC_HOST_VERSION
                         " (C producer of wyc, on clang " WYC_LLVM_VERSION ")");
    for (const auto& message : w.errors) error(message);
    // clang's own headers are the one file of the LLVM installation the
    // producer reads at run time; without them every #include <stddef.h>
    // would fail with a message that names no package.
    if (::access(WYC_CLANG_RESOURCE_DIR "/include/stddef.h", R_OK) != 0)
        error("clang's headers are missing from " WYC_CLANG_RESOURCE_DIR "/include "
              "(Debian: libclang-common-14-dev)");
    if (errors) return 1;
    plan p = make_plan(w);
    if (errors) return 1;
    auto choice = nuvc::settle_flags(p.flags);

    std::vector<std::string> words = compiler_words(r, w, p, choice);
    std::vector<const char*> args;
    for (const auto& word : words) args.push_back(word.c_str());

    nuvc::record_consumer consumer;
    consumer.tool = host::tool_name();
    consumer.portable = p.portable;
    clang::CompilerInstance ci;
    llvm::IntrusiveRefCntPtr<clang::DiagnosticIDs> ids(new clang::DiagnosticIDs());
    llvm::IntrusiveRefCntPtr<clang::DiagnosticOptions> opts(new clang::DiagnosticOptions());
    clang::DiagnosticsEngine setup(ids, opts, &consumer, /*ShouldOwnClient=*/false);
    if (!clang::CompilerInvocation::CreateFromArgs(ci.getInvocation(), args, setup)) return 1;
    ci.createDiagnostics(&consumer, /*ShouldOwnClient=*/false);
    ci.setVerboseOutputStream(llvm::nulls());
    ci.getFrontendOpts().DisableFree = true;
    auto files = llvm::makeIntrusiveRefCnt<asserting_files>(llvm::vfs::getRealFileSystem());
    if (!p.preprocessed) files->read_ahead(p.startups);
    if (!read_endups(ci, *files, w, p)) return 1;
    ci.createFileManager(files);

    nuvc::checks checks;
    watch how{r == nuvc::role::produce ? &checks : nullptr, w.headers, p.bounds};
    if (r == nuvc::role::preprocess) {
        preprocess_action act(how);
        return ci.ExecuteAction(act) ? 0 : 1;
    }
    produce_action act(how, w, p.portable);
    if (!ci.ExecuteAction(act)) return 1;
    std::unique_ptr<llvm::Module> module = act.takeModule();
    if (!module) return 1;
    record_codegen(*module, choice.codegen);
    insert_profile_calls(*module);
    if (!host::write_capsule(*module, w.output)) return 1;
    if (!w.spec_file.empty() && !act.spec_written) {
        std::remove(w.output.c_str());
        return 1;
    }
    return 0;
}
