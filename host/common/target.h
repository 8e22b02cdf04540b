// The one target of this tree (lin_i386: this machine, Linux on x86-64). Every
// capsule that the tree links or installs is for it; a capsule that names
// another is refused rather than miscompiled.
#pragma once

#include <llvm/ADT/StringRef.h>
#include <llvm/ADT/Triple.h>

#include <string_view>

namespace host {

inline constexpr std::string_view target_triple = "x86_64-pc-linux-gnu";

// Whether a capsule's triple names this target. Vendors differ between
// spellings of one target; nothing else may.
inline bool for_this_target(llvm::StringRef triple) {
    llvm::Triple t(triple), ours{llvm::StringRef(target_triple)};
    return t.getArch() == ours.getArch() && t.getOS() == ours.getOS() && t.getEnvironment() == ours.getEnvironment();
}

}  // namespace host
