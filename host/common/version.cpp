/*
 * Composes the one-line version text and writes it to standard error, leaving standard output
 * free.
 */
#include "common/version.h"

#include <cstdio>

#include "common/config.h"
#include "common/message.h"

namespace host {

std::string version_line(std::string_view what, std::string_view base) {
    std::string line = std::string(tool_name()) + ": version " WYC_HOST_VERSION " (" + std::string(what) + " of wyc";
    // An empty base drops the LLVM number too, as one clause holds both.
    if (!base.empty()) line += ", on " + std::string(base) + " " WYC_LLVM_VERSION;
    return line + ")";
}

void print_version(std::string_view what) { std::fprintf(stderr, "%s\n", version_line(what, "LLVM").c_str()); }

}  // namespace host
