#include "common/retarget.h"

#include <llvm/IR/DataLayout.h>
#include <llvm/IR/DerivedTypes.h>
#include <llvm/IR/Module.h>
#include <llvm/IR/TypeFinder.h>
#include <llvm/Support/raw_ostream.h>

#include "common/message.h"
#include "common/targets.h"

namespace host {
namespace {

// Whether a struct lays out alike under both layouts. Packed structs and
// those whose members all fall where the producer put them do; only a
// member type aligned otherwise by the target (a 128-bit integer, a vector)
// can move.
bool same_layout(llvm::StructType* s, const llvm::DataLayout& from, const llvm::DataLayout& to) {
    if (s->isOpaque() || !s->isSized()) return true;
    const llvm::StructLayout* a = from.getStructLayout(s);
    const llvm::StructLayout* b = to.getStructLayout(s);
    if (a->getSizeInBytes() != b->getSizeInBytes()) return false;
    for (unsigned i = 0; i < s->getNumElements(); ++i)
        if (a->getElementOffset(i) != b->getElementOffset(i)) return false;
    return true;
}

std::string type_name(llvm::StructType* s) {
    if (s->hasName()) return s->getName().str();
    std::string text;
    llvm::raw_string_ostream os(text);
    s->print(os);
    return os.str();
}

}  // namespace

bool retarget(llvm::Module& m, const target& t, const std::string& path) {
    const llvm::DataLayout from = m.getDataLayout();
    const llvm::DataLayout to(llvm::StringRef(t.datalayout));
    llvm::TypeFinder types;
    types.run(m, /*onlyNamed=*/false);
    bool ok = true;
    for (llvm::StructType* s : types)
        if (!same_layout(s, from, to)) {
            error("%s: %s is laid out otherwise on %s: the capsule is not portable to it", path.c_str(),
                  type_name(s).c_str(), t.triple.data());
            ok = false;
        }
    if (!ok) return false;
    m.setTargetTriple(llvm::StringRef(t.triple));
    m.setDataLayout(to);
    // The ABI of floating point, which every object of a program shares
    // (RV64's lp64d), whatever the capsule holds.
    if (!t.abi.empty() && !m.getModuleFlag("target-abi"))
        m.addModuleFlag(llvm::Module::Error, "target-abi", llvm::MDString::get(m.getContext(), llvm::StringRef(t.abi)));
    for (llvm::Function& f : m)
        if (!f.isDeclaration()) f.addFnAttr(llvm::StringRef(portable_mark));
    return true;
}

}  // namespace host
