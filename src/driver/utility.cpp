// Diagnostics, allocation that cannot fail, and the string pool.
#include "driver/utility.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/random.h>
#include <unistd.h>

#include "driver/main.h"
#include "settings/flags.h"

const char* progname = nullptr;
int exit_status = 0;

namespace {

constexpr const char* severity_word[] = {"Fatal",   "Internal", "Error",
                                         "Option interpreter", "Warning", "Information"};

// The text of a format and its arguments appended to out.
__attribute__((format(printf, 2, 0))) void append_format(std::string& out, const char* fmt,
                                                           std::va_list args) {
    std::va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, fmt, again);
    va_end(again);
    if (n <= 0) return;
    std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(n) + 1);
    std::vsnprintf(out.data() + at, static_cast<std::size_t>(n) + 1, fmt, args);
    out.resize(at + static_cast<std::size_t>(n));
}

// Standard error gets each text in one write (more only if the pipe takes
// part of it), so that the lines of drivers running side by side into one
// terminal or log never mix.
void write_stderr(const std::string& text) {
    std::string_view rest = text;
    while (!rest.empty()) {
        ssize_t n = write(2, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Prints one message line; tells whether it was printed.
__attribute__((format(printf, 2, 0))) bool vreport(int sev, const char* fmt, std::va_list args) {
    if (sev <= OPTION) exit_status = 1;
    if (sev == WARNING && !warnings) return false;
    if (sev < FATAL || sev > INFO) sev = INTERNAL;
    std::fflush(stdout);
    std::string line;
    if (progname) (line = progname) += ": ";
    (line += severity_word[sev]) += ": ";
    append_format(line, fmt, args);
    line += ".\n";
    write_stderr(line);
    return true;
}

// The string pool: short strings are cut from 4000-character blocks.
constexpr std::size_t pool_block = 4000;
constexpr std::size_t own_block = 1000;
char* free_chars = nullptr;
std::size_t no_free = 0;

char* string_alloc(std::size_t n) {
    if (n >= own_block) return static_cast<char*>(xalloc(n));
    if (no_free <= n) {
        free_chars = static_cast<char*>(xalloc(pool_block));
        no_free = pool_block;
    }
    char* s = free_chars;
    free_chars += n;
    no_free -= n;
    return s;
}

}  // namespace

void error(int sev, const char* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    vreport(sev, fmt, args);
    va_end(args);
    if (sev == FATAL) main_end();
}

void report(int sev, const char* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    vreport(sev, fmt, args);
    va_end(args);
}

// Standard output is flushed before anything goes to standard error and
// before a tool starts (and is line-buffered on a terminal), which keeps
// the order of everything written to one file without a write per line.
void comment(int to_stdout, const char* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    if (to_stdout) {
        std::vfprintf(stdout, fmt, args);
    } else {
        std::fflush(stdout);
        std::string text;
        append_format(text, fmt, args);
        write_stderr(text);
    }
    va_end(args);
}

void* xalloc(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) error(FATAL, "Memory allocation error");
    return p;
}

void* xrealloc(void* p, std::size_t size) {
    if (!p) return xalloc(size);
    void* q = std::realloc(p, size ? size : 1);
    if (!q) error(FATAL, "Memory reallocation error");
    return q;
}

char* string_copy(const char* s) {
    std::size_t n = std::strlen(s) + 1;
    char* r = string_alloc(n);
    std::memcpy(r, s, n);
    return r;
}

char* string_concat(const char* a, const char* b) {
    std::size_t na = std::strlen(a), nb = std::strlen(b);
    char* r = string_alloc(na + nb + 1);
    std::memcpy(r, a, na);
    std::memcpy(r + na, b, nb + 1);
    return r;
}

char* make_temp_name(const char* dir, const char* prefix) {
    static constexpr char alphabet[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    constexpr int letters = 12;
    unsigned char random[letters];
    std::size_t got = 0;
    while (got < sizeof random) {
        ssize_t n = getrandom(random + got, sizeof random - got, 0);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;  // a signal came (the run takes it at its next safe point)
        } else {
            // No entropy source: fall back on something that at least differs
            // from run to run; exclusive creation still guards the name.
            for (std::size_t i = got; i < sizeof random; ++i)
                random[i] = static_cast<unsigned char>((getpid() * 31 + i * 17 + std::rand()) & 0xff);
            got = sizeof random;
        }
    }
    char tail[letters + 1];
    for (int i = 0; i < letters; ++i) tail[i] = alphabet[random[i] % (sizeof alphabet - 1)];
    tail[letters] = 0;
    char* head = string_concat(dir, "/");
    return string_concat(string_concat(head, prefix), tail);
}
