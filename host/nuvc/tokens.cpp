/*
 * Reads the words of a token line into a token_decl, and turns a declared token into the C text
 * that stands in its place. read_token_line walks the blank-separated words from left to right and
 * stops at the first one that does not fit, leaving the reason in problem. token_text puts type
 * and name into its text unchecked, so it relies on a declaration whose problem is empty.
 */
#include "nuvc/tokens.h"

#include <vector>

#include "common/token.h"

namespace nuvc {
namespace {

constexpr std::string_view type_words[] = {"char",     "short", "int",    "long", "signed",
                                           "unsigned", "float", "double", "_Bool"};

bool is_identifier(std::string_view s) {
    if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
    for (char c : s)
        if (!(c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// A run of blanks yields no empty words. The views point into text, which must outlive them.
std::vector<std::string_view> split(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        auto blank = text.find(' ');
        if (blank != 0) out.push_back(text.substr(0, blank));
        if (blank == std::string_view::npos) break;
        text.remove_prefix(blank + 1);
    }
    return out;
}

}  // namespace

token_decl read_token_line(std::string_view text) {
    token_decl t;
    auto w = split(text);
    if (w.size() < 2 || w[0] != "EXP") {
        t.problem = "only expression tokens (EXP) can be declared";
        return t;
    }
    if (w[1] != "rvalue") {
        t.problem = "an expression token must be an rvalue";
        return t;
    }
    std::size_t i = 2;
    if (i >= w.size() || w[i] != ":") {
        t.problem = "expected ':' before the token's type";
        return t;
    }
    // Stops with i on the second ':', or at the end of the words when there is none, which the
    // test below tells apart.
    for (++i; i < w.size() && w[i] != ":"; ++i) {
        bool known = false;
        for (auto k : type_words) known = known || w[i] == k;
        if (!known) {
            t.problem = "a token's type must be an arithmetic type, not '" + std::string(w[i]) + "'";
            return t;
        }
        if (!t.type.empty()) t.type += ' ';
        t.type += w[i];
    }
    if (t.type.empty() || i >= w.size()) {
        t.problem = "expected a type between ':' and ':'";
        return t;
    }
    if (++i >= w.size() || !is_identifier(w[i])) {
        t.problem = "expected the token's name after its type";
        return t;
    }
    t.name = w[i];
    // Exactly one word may follow the name. In "EXP rvalue : unsigned int : SIZE #" the name is
    // word 6 of 8, so 6 + 2 meets the size and word 7 must be '#'. The name is already set when
    // this fails.
    if (i + 2 != w.size() || w[i + 1] != "#") t.problem = "expected '#' to end the token " + t.name;
    return t;
}

std::string token_text(const token_decl& t) {
    // The unary plus makes the name an rvalue; the asm label gives the
    // object the token's symbol, which no C identifier can spell.
    std::string object = "__nuv_token_" + t.name;
    return "extern const " + t.type + " " + object + " __asm__(\"" + host::token_symbol(t.name) + "\");\n#define " +
           t.name + " (+" + object + ")\n";
}

}  // namespace nuvc
