// nld: the capsule linker. It links a capsule with its capsule libraries into
// the target-dependent capsule the installer reads, and merges several
// capsules into one.
//
//   nld [-version] [-target=<triple>] [-L<dir>]... [-l<name>]... [-a] [-k tag <name>]... -o <output> <input>...
//
//   -version       writes nld's version line on standard error first; given
//                  alone, that is all nld does.
//   -target=<triple>
//                  the target linked for (this tree's when none is given).
//   <input>...     capsules linked whole, in order: the capsule and the token
//                  definitions compiled for it, or all the capsules of a merge.
//                  An external defined by two of them is an error naming both.
//   -L<dir>        a directory searched for capsule libraries, in order.
//   -l<name>       the capsule library lib<name>.nuv, from the first directory
//                  that has it; only the definitions that the inputs need come
//                  from it (and what those need in turn, from any library).
//                  Missing from every directory, it is an error naming it and
//                  the directories searched.
//   -a             hides every external definition of the result, so that the
//                  installer sees a whole program...
//   -k tag <name>  ...but <name> (the driver keeps main).
//   -o <output>    the capsule written; on any failure nothing is written.
//
// Every capsule, library or input, must be for the target (this tree's,
// host/common/target.h, unless -target names another) or portable; one for
// another target is an error, and one that names no target is given this
// one. A portable capsule (host/common/targets.h) is given the target's
// triple and data layout, its functions marked for the installer to lower to
// the target's ABI, and is never passed on as it is; the bindings it takes
// from the target's API library become its own (local) definitions. Any
// other word is an error.
//
// A capsule library is a capsule like any other: the tree's lib/libansi.nuv is
// built from ansi.p beside this file, and a merge written by nld serves as a
// user's library (wyc -J<dir> -j<name>).
#include <llvm/ADT/StringSet.h>
#include <llvm/IR/Function.h>
#include <llvm/IR/InstrTypes.h>
#include <llvm/IR/LLVMContext.h>
#include <llvm/IR/Module.h>
#include <llvm/Linker/Linker.h>
#include <llvm/Support/Error.h>
#include <llvm/Transforms/IPO/Internalize.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/capsule.h"
#include "common/llvm_errors.h"
#include "common/message.h"
#include "common/retarget.h"
#include "common/target.h"
#include "common/targets.h"
#include "common/version.h"
#include "nld/words.h"

namespace {

// A capsule read lazily: its globals at once, the bodies of its functions
// only when the link takes them.
struct capsule {
    host::capsule_file file;
    std::unique_ptr<llvm::Module> module;
};

// The file the tool is working on, for LLVM's reports.
std::string current;

[[noreturn]] void damaged(const std::string& path, llvm::Error e) {
    host::fatal("%s is a damaged capsule: %s", path.c_str(), llvm::toString(std::move(e)).c_str());
}

capsule read(llvm::LLVMContext& ctx, const std::string& path) {
    capsule c{host::load_capsule(path), nullptr};
    c.module = host::open_capsule(ctx, c.file);
    return c;
}

// The target linked for.
std::string target;

void check_target(const capsule& c) {
    const std::string& triple = c.module->getTargetTriple();
    if (!triple.empty() && !host::is_portable(triple) && !host::same_target(triple, target))
        host::error("%s is a capsule for %s, not for %s", c.file.path.c_str(), triple.c_str(), target.c_str());
}

bool portable(const capsule& c) { return c.module && host::is_portable(c.module->getTargetTriple()); }

// A portable input, read whole, takes the target before it is linked.
void retarget(capsule& c) {
    if (!portable(c)) return;
    const host::target* t = host::find_target(target);
    if (!t) host::fatal("%s is a portable capsule, which cannot be linked for %s", c.file.path.c_str(), target.c_str());
    if (!host::retarget(*c.module, *t, c.file.path)) std::exit(1);
}

// The bindings taken from an API library, local to the capsule: the
// installer inlines them, and two objects that use one never clash.
void keep_bindings_local(llvm::Module& m) {
    for (llvm::GlobalValue& gv : m.global_values())
        if (!gv.isDeclaration() && gv.getName().startswith(llvm::StringRef(host::binding_prefix)))
            gv.setLinkage(llvm::GlobalValue::InternalLinkage);
}

// A definition that another one of the same name may not meet: weak, common
// and inline definitions merge, local ones are renamed.
bool strong_definition(const llvm::GlobalValue& gv) { return gv.hasExternalLinkage() && !gv.isDeclarationForLinker(); }

void check_duplicates(const std::vector<capsule>& inputs) {
    std::map<std::string, std::size_t, std::less<>> defined_in;
    for (std::size_t i = 0; i < inputs.size(); ++i)
        for (const llvm::GlobalValue& gv : inputs[i].module->global_values()) {
            if (!strong_definition(gv)) continue;
            auto [at, fresh] = defined_in.try_emplace(gv.getName().str(), i);
            if (!fresh)
                host::error("%s is defined in both %s and %s", at->first.c_str(), inputs[at->second].file.path.c_str(),
                            inputs[i].file.path.c_str());
        }
}

// The names that an input refers to weakly and that no input defines, but
// for C99 inline definitions (available_externally: a body that its unit
// may call, not a definition of the external). Merged as they are, the
// inline body would stand for the definition, and the weak reference's test
// for null would always pass, as it does in no separate build.
std::set<std::string, std::less<>> weak_without_definition(const std::vector<capsule>& inputs) {
    std::set<std::string, std::less<>> weak, defined;
    for (const capsule& c : inputs)
        for (const llvm::GlobalValue& gv : c.module->global_values()) {
            if (gv.hasExternalWeakLinkage())
                weak.insert(gv.getName().str());
            else if (!gv.isDeclaration() && !gv.hasAvailableExternallyLinkage())
                defined.insert(gv.getName().str());
        }
    for (const std::string& name : defined) weak.erase(name);
    return weak;
}

// Keeps the weak references to these names through the merge: in m, the
// inline body of each becomes a local function that m's calls use, and
// everything else (its address) refers to the external again.
void keep_weak_references(llvm::Module& m, const std::set<std::string, std::less<>>& names) {
    for (const std::string& name : names) {
        llvm::Function* body = m.getFunction(name);
        if (!body || !body->hasAvailableExternallyLinkage()) continue;
        llvm::Function* external = llvm::Function::Create(body->getFunctionType(), llvm::GlobalValue::ExternalLinkage,
                                                          body->getAddressSpace(), "", &m);
        external->takeName(body);
        external->setAttributes(body->getAttributes());
        external->setCallingConv(body->getCallingConv());
        body->setName(name + ".inline");
        body->setLinkage(llvm::GlobalValue::InternalLinkage);
        body->replaceUsesWithIf(external, [](llvm::Use& use) {
            auto* call = llvm::dyn_cast<llvm::CallBase>(use.getUser());
            return !call || !call->isCallee(&use);
        });
        if (external->use_empty()) external->eraseFromParent();
    }
}

// Whether lib defines something that m uses but does not define. An inline
// body (available_externally, as a C library's headers give tolower one
// under optimisation) is no definition of the external: m's unit did
// without it when it was compiled, and no link ever needs it.
bool needed(const llvm::Module& lib, const llvm::Module& m) {
    for (const llvm::GlobalValue& gv : lib.global_values()) {
        if (gv.isDeclarationForLinker() || gv.hasLocalLinkage()) continue;
        const llvm::GlobalValue* use = m.getNamedValue(gv.getName());
        if (use && use->isDeclaration()) return true;
    }
    return false;
}

std::vector<capsule> find_libraries(llvm::LLVMContext& ctx, const nld::words& w) {
    std::vector<capsule> libs;
    for (const std::string& name : w.libs) {
        std::string path = nld::find_library(w.libdirs, name);
        if (path.empty()) {
            std::string searched;
            for (const std::string& dir : w.libdirs) searched += (searched.empty() ? "" : ", ") + dir;
            host::error("cannot find the capsule library -l%s (%s) in %s", name.c_str(),
                        nld::library_file_name(name).c_str(),
                        searched.empty() ? "no directory: no -L was given" : searched.c_str());
            continue;
        }
        libs.push_back(read(ctx, path));
        check_target(libs.back());
    }
    return libs;
}

// Links into m whatever it needs from the libraries, until nothing more is
// needed: a library may need another that comes before it.
void link_libraries(llvm::Linker& linker, llvm::Module& m, std::vector<capsule>& libs) {
    for (bool more = true; more && !host::error_count();) {
        more = false;
        for (capsule& lib : libs) {
            current = lib.file.path;
            if (!lib.module) lib.module = host::open_capsule(m.getContext(), lib.file);  // a second pass reads it again
            if (!needed(*lib.module, m)) continue;
            if (portable(lib)) {
                if (llvm::Error e = host::read_bodies(*lib.module, lib.file)) damaged(lib.file.path, std::move(e));
                retarget(lib);
            }
            if (linker.linkInModule(std::move(lib.module), llvm::Linker::LinkOnlyNeeded)) return;
            more = true;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    nld::words w = host::start_tool(argc, argv, nld::read_words, "capsule linker");

    llvm::LLVMContext& ctx = host::tool_context(current);

    target = w.target.empty() ? std::string(host::target_triple) : w.target;
    // Kept to the end of the process, as the context is: freeing a linked
    // program costs time and gains nothing.
    static auto* kept_inputs = new std::vector<capsule>;
    std::vector<capsule>& inputs = *kept_inputs;
    for (const std::string& path : w.inputs) {
        inputs.push_back(read(ctx, path));
        check_target(inputs.back());
    }
    check_duplicates(inputs);
    std::set<std::string, std::less<>> weak = weak_without_definition(inputs);
    static auto* kept_libs = new std::vector<capsule>(find_libraries(ctx, w));
    std::vector<capsule>& libs = *kept_libs;
    if (host::error_count()) return 1;

    capsule& first = inputs.front();
    bool alone = inputs.size() == 1 && !w.hide && !first.module->getTargetTriple().empty() && !portable(first);
    for (const capsule& lib : libs) alone = alone && !needed(*lib.module, *first.module);
    // The capsule needs nothing from its libraries: what it is, it stays,
    // byte for byte (sealed, if it was not). A plain one was read whole and
    // verified when it was opened, so that damage is reported here, naming
    // the file the user knows; a sealed one is vouched for by its seal, and
    // its bodies are never read.
    current = first.file.path;
    if (alone) return host::copy_capsule(first.file, w.output) ? 0 : 1;
    if (llvm::Error e = host::read_bodies(*first.module, first.file)) damaged(first.file.path, std::move(e));

    retarget(first);
    llvm::Module& m = *first.module.release();
    if (m.getTargetTriple().empty()) m.setTargetTriple(target);
    if (m.getDataLayoutStr().empty())
        for (const capsule& lib : libs)
            if (!lib.module->getDataLayoutStr().empty()) {
                m.setDataLayout(lib.module->getDataLayout());
                break;
            }

    keep_weak_references(m, weak);
    llvm::Linker linker(m);
    for (std::size_t i = 1; i < inputs.size() && !host::error_count(); ++i) {
        capsule& c = inputs[i];
        current = c.file.path;
        if (llvm::Error e = host::read_bodies(*c.module, c.file)) damaged(c.file.path, std::move(e));
        retarget(c);
        if (c.module->getTargetTriple().empty()) c.module->setTargetTriple(m.getTargetTriple());
        if (c.module->getDataLayoutStr().empty()) c.module->setDataLayout(m.getDataLayout());
        keep_weak_references(*c.module, weak);
        linker.linkInModule(std::move(c.module));
    }
    link_libraries(linker, m, libs);
    if (host::error_count()) return 1;
    keep_bindings_local(m);

    if (w.hide) {
        llvm::StringSet<> kept;
        for (const std::string& name : w.kept) kept.insert(name);
        llvm::internalizeModule(m, [&](const llvm::GlobalValue& gv) { return kept.contains(gv.getName()); });
    }
    // A library's identity describes the library, not what was linked with it.
    if (llvm::NamedMDNode* identity = m.getNamedMetadata("wyc.library")) m.eraseNamedMetadata(identity);
    current = w.output;
    return host::write_capsule(m, w.output) && !host::error_count() ? 0 : 1;
}
