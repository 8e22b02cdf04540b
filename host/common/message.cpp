#include "common/message.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace host {
namespace {

const char* name = "wyc-host";
int errors = 0;

[[gnu::format(printf, 2, 0)]] void report(const char* severity, const char* fmt, va_list ap) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s: ", name, severity);
    std::vfprintf(stderr, fmt, ap);
    std::fputc('\n', stderr);
}

}  // namespace

void set_tool_name(const char* argv0) {
    if (!argv0 || !*argv0) return;
    const char* slash = std::strrchr(argv0, '/');
    name = slash ? slash + 1 : argv0;
}

std::string_view tool_name() { return name; }

void error(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    report("error", fmt, ap);
    va_end(ap);
    ++errors;
}

void warning(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    report("warning", fmt, ap);
    va_end(ap);
}

void fatal(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    report("error", fmt, ap);
    va_end(ap);
    std::exit(1);
}

int error_count() { return errors; }
int exit_status() { return errors ? 1 : 0; }

}  // namespace host
