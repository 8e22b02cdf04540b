/*
 * Compares triples by architecture, system and environment, leaving the vendor out:
 * "x86_64-unknown-linux-gnu" finds the "x86_64-pc-linux-gnu" entry.
 */
#include "common/targets.h"

#include <llvm/ADT/Triple.h>

#include <algorithm>

namespace host {

bool is_portable(llvm::StringRef triple) { return same_target(triple, llvm::StringRef(portable_triple)); }

bool same_target(llvm::StringRef a, llvm::StringRef b) {
    llvm::Triple x(a), y(b);
    return x.getArch() == y.getArch() && x.getOS() == y.getOS() && x.getEnvironment() == y.getEnvironment();
}

// The result points into the constant table, so the caller frees nothing. The portable triple has
// no entry there and gives null.
const target* find_target(llvm::StringRef triple) {
    const target* t = std::find_if(std::begin(targets), std::end(targets), [&](const target& candidate) {
        return same_target(triple, llvm::StringRef(candidate.triple));
    });
    return t == std::end(targets) ? nullptr : t;
}

}  // namespace host
