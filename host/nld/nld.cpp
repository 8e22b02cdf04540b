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
#include <llvm/Bitcode/BitcodeReader.h>
#include <llvm/Bitcode/BitcodeWriter.h>
#include <llvm/IR/LLVMContext.h>
#include <llvm/IR/Module.h>
#include <llvm/Linker/Linker.h>
#include <llvm/Support/Error.h>
#include <llvm/Support/MemoryBuffer.h>
#include <llvm/Transforms/IPO/Internalize.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/llvm_errors.h"
#include "common/message.h"
#include "common/outfile.h"
#include "common/retarget.h"
#include "common/target.h"
#include "common/targets.h"
#include "common/version.h"
#include "nld/words.h"

namespace {

// A capsule read lazily: its globals at once, the bodies of its functions
// only when the link takes them.
struct capsule {
    std::string path;
    std::unique_ptr<llvm::MemoryBuffer> bytes;
    std::unique_ptr<llvm::Module> module;
};

// The file the tool is working on, for LLVM's reports.
std::string current;

[[noreturn]] void damaged(const std::string& path, llvm::Error e) {
    host::fatal("%s is a damaged capsule: %s", path.c_str(), llvm::toString(std::move(e)).c_str());
}

void read_bytes(capsule& c) {
    auto bytes = llvm::MemoryBuffer::getFile(c.path, /*IsText=*/false, /*RequiresNullTerminator=*/false);
    if (!bytes) host::fatal("cannot read %s: %s", c.path.c_str(), bytes.getError().message().c_str());
    c.bytes = std::move(*bytes);
    auto start = reinterpret_cast<const unsigned char*>(c.bytes->getBufferStart());
    if (!llvm::isBitcode(start, start + c.bytes->getBufferSize())) host::fatal("%s is not a capsule", c.path.c_str());
}

void open_lazily(llvm::LLVMContext& ctx, capsule& c) {
    auto m = llvm::getLazyBitcodeModule(c.bytes->getMemBufferRef(), ctx, /*ShouldLazyLoadMetadata=*/false);
    if (!m) damaged(c.path, m.takeError());
    c.module = std::move(*m);
}

capsule read(llvm::LLVMContext& ctx, std::string path) {
    capsule c{std::move(path), nullptr, nullptr};
    read_bytes(c);
    open_lazily(ctx, c);
    return c;
}

// The target linked for.
std::string target;

void check_target(const capsule& c) {
    const std::string& triple = c.module->getTargetTriple();
    if (!triple.empty() && !host::is_portable(triple) && !host::same_target(triple, target))
        host::error("%s is a capsule for %s, not for %s", c.path.c_str(), triple.c_str(), target.c_str());
}

bool portable(const capsule& c) { return c.module && host::is_portable(c.module->getTargetTriple()); }

// A portable input, read whole, takes the target before it is linked.
void retarget(capsule& c) {
    if (!portable(c)) return;
    const host::target* t = host::find_target(target);
    if (!t) host::fatal("%s is a portable capsule, which cannot be linked for %s", c.path.c_str(), target.c_str());
    if (!host::retarget(*c.module, *t, c.path)) std::exit(1);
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
bool strong_definition(const llvm::GlobalValue& gv) {
    return gv.hasExternalLinkage() && !gv.isDeclarationForLinker();
}

void check_duplicates(const std::vector<capsule>& inputs) {
    std::map<std::string, std::size_t, std::less<>> defined_in;
    for (std::size_t i = 0; i < inputs.size(); ++i)
        for (const llvm::GlobalValue& gv : inputs[i].module->global_values()) {
            if (!strong_definition(gv)) continue;
            auto [at, fresh] = defined_in.try_emplace(gv.getName().str(), i);
            if (!fresh)
                host::error("%s is defined in both %s and %s", at->first.c_str(), inputs[at->second].path.c_str(),
                            inputs[i].path.c_str());
        }
}

// Whether lib defines something that m uses but does not define.
bool needed(const llvm::Module& lib, const llvm::Module& m) {
    for (const llvm::GlobalValue& gv : lib.global_values()) {
        if (gv.isDeclaration() || gv.hasLocalLinkage()) continue;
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
        libs.push_back(read(ctx, std::move(path)));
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
            current = lib.path;
            if (!lib.module) open_lazily(m.getContext(), lib);  // a second pass reads it again
            if (!needed(*lib.module, m)) continue;
            if (portable(lib)) {
                if (llvm::Error e = lib.module->materializeAll()) damaged(lib.path, std::move(e));
                retarget(lib);
            }
            if (linker.linkInModule(std::move(lib.module), llvm::Linker::LinkOnlyNeeded)) return;
            more = true;
        }
    }
}

bool write(const llvm::Module& m, const std::string& path) {
    host::output_file out(path);
    if (!out.is_open()) return false;
    llvm::WriteBitcodeToFile(m, out.os());
    return out.commit();
}

// The capsule needs nothing from its libraries: what it is, it stays,
// byte for byte.
bool copy(const capsule& c, const std::string& path) {
    host::output_file out(path);
    if (!out.is_open()) return false;
    out.os() << c.bytes->getBuffer();
    return out.commit();
}

}  // namespace

int main(int argc, char** argv) {
    nld::words w = host::start_tool(argc, argv, nld::read_words, "capsule linker");

    // Kept to the end of the process, held by statics so that a leak checker
    // sees them: freeing a linked program costs time and gains nothing.
    static auto* context = new llvm::LLVMContext;
    llvm::LLVMContext& ctx = *context;
    host::route_llvm_errors(ctx, current);

    target = w.target.empty() ? std::string(host::target_triple) : w.target;
    static auto* kept_inputs = new std::vector<capsule>;
    std::vector<capsule>& inputs = *kept_inputs;
    for (const std::string& path : w.inputs) {
        inputs.push_back(read(ctx, path));
        check_target(inputs.back());
    }
    check_duplicates(inputs);
    static auto* kept_libs = new std::vector<capsule>(find_libraries(ctx, w));
    std::vector<capsule>& libs = *kept_libs;
    if (host::error_count()) return 1;

    capsule& first = inputs.front();
    bool alone = inputs.size() == 1 && !w.hide && !first.module->getTargetTriple().empty() && !portable(first);
    for (const capsule& lib : libs) alone = alone && !needed(*lib.module, *first.module);
    // Every body is read, even of a capsule that is then copied as it is, so
    // that damage is reported here, naming the file the user knows.
    current = first.path;
    if (llvm::Error e = first.module->materializeAll()) damaged(first.path, std::move(e));
    if (alone) return copy(first, w.output) ? 0 : 1;

    retarget(first);
    llvm::Module& m = *first.module.release();
    if (m.getTargetTriple().empty()) m.setTargetTriple(target);
    if (m.getDataLayoutStr().empty())
        for (const capsule& lib : libs)
            if (!lib.module->getDataLayoutStr().empty()) {
                m.setDataLayout(lib.module->getDataLayout());
                break;
            }

    llvm::Linker linker(m);
    for (std::size_t i = 1; i < inputs.size() && !host::error_count(); ++i) {
        capsule& c = inputs[i];
        current = c.path;
        if (llvm::Error e = c.module->materializeAll()) damaged(c.path, std::move(e));
        retarget(c);
        if (c.module->getTargetTriple().empty()) c.module->setTargetTriple(m.getTargetTriple());
        if (c.module->getDataLayoutStr().empty()) c.module->setDataLayout(m.getDataLayout());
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
    return write(m, w.output) && !host::error_count() ? 0 : 1;
}
