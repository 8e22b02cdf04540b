// zel_o: shows the diagnostics of an error file on standard error.
//
//   zel_o error-file database
#include <cstdio>

#include "common/message.h"

int main(int argc, char** argv) {
    host::set_tool_name(argv[0]);
    if (argc < 2) host::fatal("usage: zel_o error-file [database]");
    std::FILE* f = std::fopen(argv[1], "r");
    if (!f) host::fatal("cannot read %s", argv[1]);
    char buf[8192];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) std::fwrite(buf, 1, n, stderr);
    std::fclose(f);
    return 0;
}
