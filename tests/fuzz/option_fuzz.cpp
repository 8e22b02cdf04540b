// Feeds arbitrary patterns, actions and words to the option matcher with its
// action expansion: "PATTERN\0ACTION\0WORD" tries one made-up row, anything
// else is one word tried against every row of the three real tables.
// Expansion reads settings through the two-letter codes but changes none;
// nothing is interpreted, since an option may legitimately end the run.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "options/options.h"

namespace {

void check(int status, const match_result& r) {
    if (status != MATCH_FOUND) return;
    if (r.count < 0 || r.count > max_commands) std::abort();
    for (int i = 0; i < r.count; ++i)
        if (!r.commands[i])
            std::abort();
        else
            (void)std::strlen(r.commands[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool ready = (fuzz::set_up(), true);
    (void)ready;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        std::size_t nul = text.find('\0', start);
        parts.push_back(text.substr(start, nul - start));
        if (nul == std::string::npos) break;
        start = nul + 1;
    }
    match_result result;
    if (parts.size() == 3) {
        check(match_option(parts[0].c_str(), parts[1].c_str(), parts[2].c_str(), &result), result);
        return 0;
    }
    for (const optmap* table : {main_optmap, environ_optmap, producer_optmap})
        for (const optmap* row = table; row->pattern; ++row)
            check(match_option(row->pattern, row->action, parts[0].c_str(), &result), result);
    return 0;
}
