/*
 * Builds each message as one string and writes it to standard error, turning to the fallback
 * descriptor when that write fails. The tool's name, the error count and that descriptor are
 * globals of the process, so the name and the descriptor take effect only for messages reported
 * after they are set.
 */
#include "common/message.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace host {
namespace {

const char* name = "wyc-host";
int errors = 0;
int fallback_fd = -1;

// Formats twice: the first pass only measures, the second writes. Each pass uses up its argument
// list, hence the copy.
[[gnu::format(printf, 2, 0)]] std::string format(const char* severity, const char* fmt, va_list ap) {
    std::string text = std::string(name) + ": " + severity + ": ";
    va_list again;
    va_copy(again, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, ap);
    if (n > 0) {
        std::size_t at = text.size();
        // One byte more than the text for the terminating zero that vsnprintf writes; the resize
        // after it cuts that byte off again.
        text.resize(at + static_cast<std::size_t>(n) + 1);
        std::vsnprintf(text.data() + at, static_cast<std::size_t>(n) + 1, fmt, again);
        text.resize(at + static_cast<std::size_t>(n));
    }
    va_end(again);
    text += '\n';
    return text;
}

[[gnu::format(printf, 2, 0)]] void report(const char* severity, const char* fmt, va_list ap) {
    // What the tool already printed goes out ahead of the message when both streams end in one
    // place.
    std::fflush(stdout);
    std::string text = format(severity, fmt, ap);
    bool written = std::fwrite(text.data(), 1, text.size(), stderr) == text.size() && std::fflush(stderr) == 0;
    if (!written && fallback_fd >= 0) {
        std::clearerr(stderr);
        (void)!::write(fallback_fd, text.data(), text.size());
    }
}

}  // namespace

void set_tool_name(const char* argv0) {
    if (!argv0 || !*argv0) return;
    const char* slash = std::strrchr(argv0, '/');
    // Points into argv0 without a copy, so that string must stay alive; "/usr/bin/nld" gives
    // "nld".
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
    // Runs the atexit handlers, which is how unfinished output files get discarded.
    std::exit(1);
}

void set_fallback_fd(int fd) { fallback_fd = fd; }

void fallback_error(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text = format("error", fmt, ap);
    va_end(ap);
    ++errors;
    if (fallback_fd >= 0) (void)!::write(fallback_fd, text.data(), text.size());
}

int error_count() { return errors; }
int exit_status() { return errors ? 1 : 0; }

}  // namespace host
