/*
 * Turns the text into bounds one line at a time, finding each name's field through a table of
 * member pointers; a bad line adds a message and changes no bound, so that one pass reports them
 * all.
 */
#include "nuvc/portability.h"

#include <charconv>

#include "common/lines.h"

namespace nuvc {
namespace {

struct bound_name {
    std::string_view name;
    unsigned bounds::*value;
};

constexpr bound_name names[] = {
    {"include_nesting", &bounds::include_nesting},
    {"external_significance", &bounds::external_significance},
    {"macro_parameters", &bounds::macro_parameters},
};

std::string_view trim(std::string_view s) {
    // Carriage returns count as blanks, so that lines ending in CR LF read the same.
    auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

}  // namespace

bounds read_bounds(std::string_view text, std::vector<std::string>& errors) {
    bounds b;
    unsigned number = 0;
    while (!text.empty()) {
        std::string_view line = host::take_line(text);
        // Counted before blank and comment lines are skipped, so that messages give the line's
        // place in the text.
        ++number;
        line = trim(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        auto blank = line.find_first_of(" \t");
        std::string_view name = line.substr(0, blank);
        std::string_view value = blank == std::string_view::npos ? std::string_view{} : trim(line.substr(blank));
        const bound_name* known = nullptr;
        for (const auto& n : names)
            if (n.name == name) known = &n;
        std::string where = "line " + std::to_string(number) + ": ";
        if (!known) {
            errors.push_back(where + "unknown bound " + std::string(name));
            continue;
        }
        unsigned v = 0;
        auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
        // The number must fill the whole value: "12x" stops early, "-1" does not parse, and one
        // too large for unsigned sets ec. Zero is refused because in bounds it means not checked.
        if (value.empty() || ec != std::errc() || ptr != value.data() + value.size() || v == 0) {
            errors.push_back(where + "the bound " + std::string(name) + " needs a positive number");
            continue;
        }
        b.*known->value = v;
    }
    return b;
}

}  // namespace nuvc
