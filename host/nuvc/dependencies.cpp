#include "nuvc/dependencies.h"

#include <clang/Frontend/CompilerInstance.h>
#include <clang/Frontend/Utils.h>
#include <clang/Lex/Preprocessor.h>
#include <llvm/Support/FileSystem.h>
#include <llvm/Support/Path.h>

#include <memory>

namespace nuvc {
namespace {

// Sees every file the unit reads and hands on to clang's writer those that
// are not the tree's, for it to keep by its own rules (system headers or
// not, missing ones with -MG).
class tree_filter final : public clang::DependencyCollector {
public:
    tree_filter(std::shared_ptr<clang::DependencyFileGenerator> writer, std::string tree, bool missing)
        : writer_(std::move(writer)), tree_(std::move(tree)), missing_(missing) {}

    void attachToPreprocessor(clang::Preprocessor& pp) override {
        // What clang's writer does for -MG when it watches for itself.
        if (missing_) pp.SetSuppressIncludeNotFoundError(true);
        DependencyCollector::attachToPreprocessor(pp);
    }

    bool needSystemDependencies() override { return true; }

    bool sawDependency(llvm::StringRef file, bool from_module, bool system, bool module_file, bool missing) override {
        if (!missing && !tree_.empty() && in_tree(file)) return false;
        writer_->maybeAddDependency(file, from_module, system, module_file, missing);
        return false;
    }

    void finishedMainFile(clang::DiagnosticsEngine& diags) override { writer_->finishedMainFile(diags); }

private:
    bool in_tree(llvm::StringRef file) const {
        llvm::SmallString<256> path(file);
        llvm::sys::fs::make_absolute(path);
        llvm::sys::path::remove_dots(path, /*remove_dot_dot=*/true);
        return llvm::StringRef(path).startswith(tree_);
    }

    std::shared_ptr<clang::DependencyFileGenerator> writer_;
    std::string tree_;  // ends with a slash
    bool missing_;
};

}  // namespace

std::string take_dependencies(clang::CompilerInstance& ci, const std::string& tree) {
    clang::DependencyOutputOptions& options = ci.getDependencyOutputOpts();
    std::string file = options.OutputFile;
    if (file.empty()) return file;
    auto writer = std::make_shared<clang::DependencyFileGenerator>(options);
    bool missing = options.AddMissingHeaderDeps;
    ci.addDependencyCollector(std::make_shared<tree_filter>(writer, tree, missing));
    options.OutputFile.clear();
    return file;
}

std::string tree_includes(const char* argv0) {
    static int here;
    std::string exe = llvm::sys::fs::getMainExecutable(argv0, &here);
    if (exe.empty()) return {};
    llvm::SmallString<256> tree(exe);
    for (int up = 0; up < 3; ++up) llvm::sys::path::remove_filename(tree);  // nuvc, bin, lin_i386
    llvm::sys::path::append(tree, "nuv", "include");
    llvm::sys::path::remove_dots(tree, /*remove_dot_dot=*/true);
    return std::string(tree) + "/";
}

}  // namespace nuvc
