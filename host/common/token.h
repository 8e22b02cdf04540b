// Command-line tokens. A token NAME that the producer is given by
//   #pragma token EXP rvalue : int : NAME #
// is, in a capsule, a reference to the external constant named
// token_symbol(NAME), of the type its declaration gives (i32 for int). The
// token-definition capsule, which the notation compiler makes from the
// driver's make_tokdef lines, defines that constant, and nld links it into
// every target-dependent capsule, where the installer folds it away.
// The "." keeps the symbol apart from every C identifier.
#pragma once

#include <string>
#include <string_view>

namespace host {

inline std::string token_symbol(std::string_view name) { return "nuv.token." + std::string(name); }

}  // namespace host
