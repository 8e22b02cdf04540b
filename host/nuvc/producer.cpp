// nuvc: C source to capsule; nuvcpp: C source to preprocessed C.
//
//   nuvc   input capsule -r<error file> [options]
//   nuvcpp input output  -r<error file> [options]
//
// Every diagnostic goes to the error file, for zel_o to show.
#include <clang/Basic/Diagnostic.h>
#include <clang/Basic/DiagnosticOptions.h>
#include <clang/CodeGen/CodeGenAction.h>
#include <clang/Frontend/CompilerInstance.h>
#include <clang/Frontend/CompilerInvocation.h>
#include <clang/Frontend/FrontendActions.h>
#include <clang/Frontend/TextDiagnosticPrinter.h>
#include <llvm/Support/FileSystem.h>
#include <llvm/Support/raw_ostream.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/message.h"

namespace {

struct producer_args {
    std::string input, output, error_file;
    std::vector<std::string> startups, includes;
    bool debug = false;
};

producer_args read_args(int argc, char** argv) {
    producer_args a;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string_view w = argv[i];
        if (w.substr(0, 2) == "-r")
            a.error_file = w.substr(2);
        else if (w.substr(0, 2) == "-f")
            a.startups.emplace_back(w.substr(2));
        else if (w.substr(0, 2) == "-I")
            a.includes.emplace_back(w.substr(2));
        else if (w == "-g")
            a.debug = true;
        else if (w.empty() || w[0] != '-')
            files.emplace_back(w);
    }
    if (files.size() < 2) host::fatal("usage: %s input output -rerrors [options]", argv[0]);
    a.input = files[0];
    a.output = files[1];
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    host::set_tool_name(argv[0]);
    bool preprocess = host::tool_name() == "nuvcpp";
    producer_args a = read_args(argc, argv);

    std::error_code ec;
    llvm::raw_fd_ostream errors(a.error_file.empty() ? "-" : a.error_file, ec, llvm::sys::fs::OF_Text);
    if (ec) host::fatal("cannot write %s: %s", a.error_file.c_str(), ec.message().c_str());

    std::vector<std::string> words = {
        "-triple", "x86_64-pc-linux-gnu", preprocess ? "-E" : "-emit-llvm-bc",
        "-O2", "-disable-llvm-passes", "-mrelocation-model", "pic", "-pic-level", "2", "-pic-is-pie",
        "-resource-dir", WYC_CLANG_RESOURCE_DIR,
        "-internal-isystem", std::string(WYC_CLANG_RESOURCE_DIR) + "/include",
        "-internal-isystem", "/usr/local/include",
        "-internal-externc-isystem", "/usr/include/x86_64-linux-gnu",
        "-internal-externc-isystem", "/usr/include",
        "-fgnuc-version=4.2.1", "-target-cpu", "x86-64", "-tune-cpu", "generic",
        "-funwind-tables=2", "-fmath-errno", "-ffp-contract=on", "-mconstructor-aliases",
        "-vectorize-loops", "-vectorize-slp", "-ferror-limit", "19", "-fno-caret-diagnostics"};
    if (a.debug) words.insert(words.end(), {"-debug-info-kind=constructor", "-dwarf-version=5", "-debugger-tuning=gdb"});
    for (auto& d : a.includes) words.insert(words.end(), {"-I", d});
    for (auto& f : a.startups) words.insert(words.end(), {"-include", f});
    words.insert(words.end(), {"-o", a.output, "-x", "c", a.input});
    std::vector<const char*> args;
    for (auto& w : words) args.push_back(w.c_str());

    auto ci = std::make_unique<clang::CompilerInstance>();
    llvm::IntrusiveRefCntPtr<clang::DiagnosticOptions> opts = new clang::DiagnosticOptions();
    auto* printer = new clang::TextDiagnosticPrinter(errors, opts.get());
    llvm::IntrusiveRefCntPtr<clang::DiagnosticIDs> ids(new clang::DiagnosticIDs());
    clang::DiagnosticsEngine diags(ids, opts, printer);
    if (!clang::CompilerInvocation::CreateFromArgs(ci->getInvocation(), args, diags)) return 1;
    ci->createDiagnostics(printer, /*ShouldOwnClient=*/false);
    ci->getFrontendOpts().DisableFree = true;
    bool ok;
    if (preprocess) {
        clang::PrintPreprocessedAction act;
        ok = ci->ExecuteAction(act);
    } else {
        clang::EmitBCAction act;
        ok = ci->ExecuteAction(act);
    }
    return ok ? 0 : 1;
}
