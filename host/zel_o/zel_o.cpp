// zel_o: shows the diagnostics of an error file on standard error.
//
//   zel_o <error file> [<database>] [-version] [colour option]
//
// The error file is what the producer wrote (common/error_file.h); the
// database says how diagnostics look (render.h); without one, zel_o shows
// them as the tree's database would. Colours by default only when standard
// error is a terminal, and never when TERM is "dumb" or NO_COLOR is set;
// the colour options of gcc and clang, anywhere after the program's name
// and the last of them winning, say otherwise: -fdiagnostics-color,
// -fdiagnostics-color=always and -fcolor-diagnostics always,
// -fdiagnostics-color=never, -fno-diagnostics-color and
// -fno-color-diagnostics never, -fdiagnostics-color=auto as by default.
// Exit status 0 once the file has been read and shown, 1 when it or the
// database cannot be read. -version (anywhere after the program's name)
// first prints zel_o's version line. No LLVM here: zel_o runs after every
// producer run and must start in no time.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/lines.h"
#include "common/message.h"
#include "common/version.h"
#include "zel_o/render.h"

namespace {

bool colour_wanted() {
    if (!::isatty(2) || std::getenv("NO_COLOR")) return false;
    const char* term = std::getenv("TERM");
    return term && *term && std::string_view(term) != "dumb";
}

enum class colour { automatic, always, never };

struct colour_word {
    std::string_view word;
    colour choice;
};

constexpr colour_word colour_words[] = {
    {"-fdiagnostics-color", colour::always},         {"-fdiagnostics-color=always", colour::always},
    {"-fcolor-diagnostics", colour::always},         {"-fdiagnostics-color=never", colour::never},
    {"-fno-diagnostics-color", colour::never},       {"-fno-color-diagnostics", colour::never},
    {"-fdiagnostics-color=auto", colour::automatic},
};

const colour_word* find_colour_word(std::string_view word) {
    for (const auto& c : colour_words)
        if (c.word == word) return &c;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    host::set_tool_name(argv[0]);
    std::vector<const char*> files;
    bool version = false;
    colour choice = colour::automatic;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == host::version_word)
            version = true;
        else if (const colour_word* c = find_colour_word(argv[i]))
            choice = c->choice;
        else
            files.push_back(argv[i]);
    }
    if (version) std::fprintf(stderr, "%s\n", host::version_line("error post-processor").c_str());
    if (files.empty() && version) return 0;
    if (files.empty() || files.size() > 2)
        host::fatal("usage: zel_o error-file [database] [-version] [-fdiagnostics-color[=when]]");
    zel::database db = zel::default_database();
    if (files.size() == 2) {
        std::string text;
        if (!host::read_file(files[1], text)) host::fatal("cannot read %s: %s", files[1], std::strerror(errno));
        std::vector<std::string> problems;
        db = zel::read_database(text, problems);
        for (const auto& p : problems) host::error("%s: %s", files[1], p.c_str());
        if (host::error_count()) return 1;
    }
    std::string errors;
    if (!host::read_file(files[0], errors)) host::fatal("cannot read %s: %s", files[0], std::strerror(errno));
    bool coloured = choice == colour::automatic ? colour_wanted() : choice == colour::always;
    std::string shown = zel::render(errors, db, coloured);
    std::string_view rest = shown;
    while (!rest.empty()) {
        ssize_t n = ::write(2, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 1;
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}
