// Messages of the host tools, in the one form a C programmer reads from any
// Unix tool: "<tool>: error: <text>" on standard error.
#pragma once

#include <string_view>

namespace host {

// The tool's name for messages: the last component of argv[0].
void set_tool_name(const char* argv0);
std::string_view tool_name();

// Reports and counts an error; the tool goes on and fails at its end.
[[gnu::format(printf, 1, 2)]] void error(const char* fmt, ...);
[[gnu::format(printf, 1, 2)]] void warning(const char* fmt, ...);
// Reports an error and leaves with exit status 1.
[[noreturn, gnu::format(printf, 1, 2)]] void fatal(const char* fmt, ...);

// Where a message goes when standard error cannot take it (a tool that has
// put a file of its own on descriptor 2, and that file's disk is full): a
// descriptor the tool keeps open, or -1 for nowhere.
void set_fallback_fd(int fd);
// Reports an error there alone: standard error itself is what failed.
[[gnu::format(printf, 1, 2)]] void fallback_error(const char* fmt, ...);

int error_count();
// The exit status for what was reported: 0, or 1 after any error.
int exit_status();

}  // namespace host
