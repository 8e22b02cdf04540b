#include "common/version.h"

#include <cstdio>

#include "common/config.h"
#include "common/message.h"

namespace host {

void print_version(std::string_view what) {
    std::string_view tool = tool_name();
    std::fprintf(stderr, "%.*s: version " WYC_HOST_VERSION " (%.*s of wyc, on LLVM " WYC_LLVM_VERSION ")\n",
                 static_cast<int>(tool.size()), tool.data(), static_cast<int>(what.size()), what.data());
}

}  // namespace host
