#include "nuvc/assertions.h"

#include <algorithm>

namespace nuvc {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_ident(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

std::size_t skip_blanks(std::string_view s, std::size_t i) {
    while (i < s.size() && is_blank(s[i])) ++i;
    return i;
}

std::size_t end_of_ident(std::string_view s, std::size_t i) {
    while (i < s.size() && is_ident(s[i])) ++i;
    return i;
}

std::string without_blanks(std::string_view s) {
    std::string out;
    for (char c : s)
        if (!is_blank(c)) out += c;
    return out;
}

// A predicate and its answer in parentheses, which may be left out;
// returns the end of what it read, or npos when it is not one.
std::size_t read_question(std::string_view line, std::size_t i, std::string& predicate, std::string& answer,
                          bool& has_answer) {
    i = skip_blanks(line, i);
    std::size_t end = end_of_ident(line, i);
    // is_ident takes digits as well, so a word that begins with one is refused here.
    if (end == i || (line[i] >= '0' && line[i] <= '9')) return std::string_view::npos;
    predicate = line.substr(i, end - i);
    std::size_t open = skip_blanks(line, end);
    has_answer = open < line.size() && line[open] == '(';
    if (!has_answer) return end;
    // The answer ends at the first ")"; without one on this line it is no question.
    std::size_t close = line.find(')', open);
    if (close == std::string_view::npos) return std::string_view::npos;
    answer = without_blanks(line.substr(open + 1, close - open - 1));
    return close + 1;
}

// A question without an answer holds if any fact has the predicate.
bool holds(const assertions& state, const std::string& predicate, const std::string& answer, bool has_answer) {
    return std::any_of(state.facts.begin(), state.facts.end(), [&](const assertions::fact& f) {
        return f.predicate == predicate && (!has_answer || f.answer == answer);
    });
}

// Replaces line[from, to) by the digit and blanks.
void put_value(std::string& text, std::size_t from, std::size_t to, bool value) {
    // "#machine(x86)" becomes "1" and twelve blanks. The range must hold at least one character.
    text[from] = value ? '1' : '0';
    std::fill(text.begin() + static_cast<std::ptrdiff_t>(from + 1), text.begin() + static_cast<std::ptrdiff_t>(to),
              ' ');
}

// One directive line, text[start, end), whose '#' is at hash.
bool apply_line(std::string& text, std::size_t start, std::size_t end, std::size_t hash, assertions& state) {
    std::string_view line(text.data() + start, end - start);
    std::size_t at = skip_blanks(line, hash - start + 1);
    std::size_t word_end = end_of_ident(line, at);
    std::string_view word = line.substr(at, word_end - at);
    if (word == "pragma") {
        // Returns false although the state changes, because the text does not.
        if (without_blanks(line.substr(word_end)) == "acceptdirectiveassert") state.accepted = true;
        return false;
    }
    if (!state.accepted) return false;
    if (word == "assert" || word == "unassert") {
        std::string predicate, answer;
        bool has_answer = false;
        if (read_question(line, word_end, predicate, answer, has_answer) == std::string_view::npos) return false;
        if (word == "assert") {
            // A fact already known is not stored twice.
            if (!holds(state, predicate, answer, true)) state.facts.push_back({predicate, answer});
        } else {
            // Without an answer, every fact of the predicate goes.
            std::erase_if(state.facts, [&](const assertions::fact& f) {
                return f.predicate == predicate && (!has_answer || f.answer == answer);
            });
        }
        // end stands at the line break or the end of the text, so the break survives and later
        // lines keep their numbers.
        std::fill(text.begin() + static_cast<std::ptrdiff_t>(start), text.begin() + static_cast<std::ptrdiff_t>(end),
                  ' ');
        return true;
    }
    if (word != "if" && word != "elif") return false;
    bool changed = false;
    for (std::size_t i = word_end; i < line.size(); ++i) {
        if (line[i] != '#') continue;
        std::string predicate, answer;
        bool has_answer = false;
        std::size_t stop = read_question(line, i + 1, predicate, answer, has_answer);
        if (stop == std::string_view::npos) continue;
        put_value(text, start + i, start + stop, holds(state, predicate, answer, has_answer));
        line = std::string_view(text.data() + start, end - start);
        // The loop's ++i then goes on right behind the question.
        i = stop - 1;
        changed = true;
    }
    return changed;
}

}  // namespace

bool apply_assertions(std::string& text, assertions& state) {
    if (!state.accepted && text.find("accept") == std::string::npos) return false;
    bool changed = false;
    for (std::size_t hash = text.find('#'); hash != std::string::npos; hash = text.find('#', hash + 1)) {
        std::size_t start = hash;
        while (start > 0 && is_blank(text[start - 1])) --start;
        // A # with anything but blanks before it on its line begins no directive.
        if (start > 0 && text[start - 1] != '\n') continue;
        std::size_t end = text.find('\n', hash);
        if (end == std::string::npos) end = text.size();
        if (apply_line(text, start, end, hash, state)) changed = true;
        // Goes on behind this line, past any further # in it. On a last line without a break, end
        // - 1 makes the next search start at the end and find nothing.
        hash = end == text.size() ? end - 1 : end;
    }
    return changed;
}

}  // namespace nuvc
