/*
 * Turns recorded compiler diagnostics back into readable text, with optional terminal colours. The
 * built-in styles form the starting database, and settings text can then override labels and
 * colours in it, with bad lines reported and skipped. Rendering walks the records in order and
 * looks styles up by name as it paints. It carries two things between records: the include chain,
 * held until the next diagnostic prints it, and the last source line, which the marks record needs
 * for its tabs.
 */
#include "zel_o/render.h"

#include <algorithm>
#include <charconv>

#include "common/error_file.h"
#include "common/lines.h"

namespace zel {
namespace {

// Every name here and in parts needs an entry in builtin, because read_database dereferences the
// style it finds without a null check.
constexpr std::string_view severities[] = {"error", "fatal", "warning", "remark", "note"};
constexpr std::string_view parts[] = {"location", "message", "caret", "range", "header"};

struct builtin_style {
    std::string_view name, label, colour;
};

// What the tree's zel_db says too.
constexpr builtin_style builtin[] = {
    {"error", "error", "1;31"},
    {"fatal", "fatal error", "1;31"},
    {"warning", "warning", "1;35"},
    {"remark", "remark", "1;34"},
    {"note", "note", "1;36"},
    {"location", "", "1"},
    {"message", "", "1"},
    {"caret", "", "1;32"},
    {"range", "", "32"},
    {"header", "", ""},
};

// The return type follows the constness of db: a const database gives a const pointer, a mutable
// one lets read_database edit in place. The pointer goes into the styles vector, so adding a style
// can invalidate it. Null means no such name.
template <class Database>
auto find_style(Database& db, std::string_view name) -> decltype(&db.styles[0]) {
    for (auto& s : db.styles)
        if (s.name == name) return &s;
    return nullptr;
}

// Cuts one word off the front of rest, which keeps the blanks after it: "  a b" returns "a" and
// leaves " b". When only blanks remain, both come back empty, which is what ends the loop in
// caret_line.
std::string_view next_word(std::string_view& rest) {
    auto first = rest.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(first);
    auto end = rest.find_first_of(" \t");
    std::string_view word = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
    return word;
}

// Digits and semicolons only, so "1;31" passes and "red" fails, and a setting can't put other
// characters into the escape sequence.
bool valid_colour(std::string_view sgr) {
    return !sgr.empty() &&
           std::all_of(sgr.begin(), sgr.end(), [](char c) { return (c >= '0' && c <= '9') || c == ';'; });
}

// Text in a colour, or plain.
struct painter {
    // Held by reference, so the database must outlive the painter.
    const database& db;
    bool on;

    void paint(std::string& out, std::string_view part, std::string_view text) const {
        const style* s = find_style(db, part);
        if (!on || !s || s->colour.empty()) {
            out += text;
            return;
        }
        out += "\033[";
        out += s->colour;
        out += 'm';
        out += text;
        out += "\033[0m";
    }
};

// Yields 0 when there are no leading digits or the value overflows, since from_chars then leaves n
// alone. Callers treat 0 as "no column".
unsigned number(std::string_view s) {
    unsigned n = 0;
    std::from_chars(s.data(), s.data() + s.size(), n);
    return n;
}

// The caret line under source: blanks (tabs where the source has them) up
// to the ranges and the caret.
std::string caret_line(std::string_view source, unsigned caret, std::string_view ranges) {
    // Columns count from 1. With caret 5 and ranges "3-7" the width grows to 7 and the result is
    // two blanks, then ~~^~~.
    std::size_t width = std::max<std::size_t>(caret, 1);
    std::vector<std::pair<unsigned, unsigned>> spans;
    for (std::string_view rest = ranges; !rest.empty();) {
        std::string_view r = next_word(rest);
        auto dash = r.find('-');
        if (r.empty() || dash == std::string_view::npos) continue;
        unsigned b = number(r.substr(0, dash)), e = number(r.substr(dash + 1));
        // Column 0 would underflow the c - 1 index below, and a reversed range has nothing to
        // draw.
        if (b == 0 || e < b) continue;
        spans.emplace_back(b, e);
        width = std::max<std::size_t>(width, e);
    }
    std::string line(width, ' ');
    for (std::size_t i = 0; i < width && i < source.size(); ++i)
        if (source[i] == '\t') line[i] = '\t';
    for (auto [b, e] : spans)
        for (unsigned c = b; c <= e; ++c) line[c - 1] = '~';
    // Drawn after the ranges so that the caret shows on top of them.
    if (caret > 0) line[caret - 1] = '^';
    // If nothing was drawn, find_last_not_of gives npos, and adding 1 wraps to 0, so the whole
    // line is erased.
    line.erase(line.find_last_not_of(" \t") + 1);
    return line;
}

}  // namespace

database default_database() {
    database db;
    for (const auto& b : builtin)
        db.styles.push_back({std::string(b.name), std::string(b.label), std::string(b.colour)});
    return db;
}

database read_database(std::string_view text, std::vector<std::string>& errors) {
    database db = default_database();
    unsigned line_no = 0;
    while (!text.empty()) {
        std::string_view line = host::take_line(text);
        // Counted before blank and comment lines are skipped, so reported numbers match the text.
        ++line_no;
        std::string_view rest = line;
        std::string_view key = next_word(rest);
        if (key.empty() || key[0] == '#') continue;
        std::string where = "line " + std::to_string(line_no) + ": ";
        std::string_view name = next_word(rest);
        auto first = rest.find_first_not_of(" \t");
        // The value is the rest of the line, not one word, so "label fatal fatal error" sets the
        // label "fatal error".
        std::string_view value = first == std::string_view::npos ? std::string_view{} : rest.substr(first);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
            value.remove_suffix(1);
        bool severity = std::find(std::begin(severities), std::end(severities), name) != std::end(severities);
        bool part = std::find(std::begin(parts), std::end(parts), name) != std::end(parts);
        if (key == "label" && severity && !value.empty()) {
            find_style(db, name)->label = value;
        } else if (key == "colour" && (severity || part) && (value == "-" || valid_colour(value))) {
            // A lone "-" stores an empty colour, which paint treats as plain text.
            find_style(db, name)->colour = value == "-" ? "" : std::string(value);
        } else if (key != "label" && key != "colour") {
            errors.push_back(where + "unknown setting " + std::string(key));
        } else if (!severity && !part) {
            errors.push_back(where + "nothing is called " + std::string(name));
        } else {
            // Key and name are both known by now. A label for a part, as in "label caret x", also
            // ends here, since only severities take labels.
            errors.push_back(where + "bad value for " + std::string(key) + " " + std::string(name));
        }
    }
    return db;
}

std::string render(std::string_view errors, const database& db, bool colour) {
    painter p{db, colour};
    std::string out;
    std::vector<std::string> includes;  // innermost first, as recorded
    std::string source;                 // the line of the last diagnostic
    while (!errors.empty()) {
        std::string_view line = host::take_line(errors);
        if (line.empty() && errors.empty()) break;
        auto f = host::split_record(line);
        if (f[0] == host::record_diagnostic && f.size() == 6) {
            const style* s = find_style(db, f[1]);
            // Recorded innermost first but printed outermost first, hence the reverse walk.
            // Clearing afterwards keeps the chain from repeating on the next diagnostic.
            for (auto it = includes.rbegin(); it != includes.rend(); ++it)
                out += "In file included from " + *it + ":\n";
            includes.clear();
            std::string location = f[2];
            // A "0" means absent: line "3" with column "0" gives "a.c:3", and line "0" drops the
            // column too.
            if (f[3] != "0") location += ':' + f[3] + (f[4] != "0" ? ':' + f[4] : "");
            p.paint(out, "location", location + ':');
            out += ' ';
            // A severity without a style shows its own name as the label, in the colour of
            // "error".
            p.paint(out, s ? s->name : "error", (s ? s->label : f[1]) + ':');
            out += ' ';
            // A note's text is plain, as in clang's colours: it only adds
            // to the diagnostic before it.
            if (f[1] == "note")
                out += f[5];
            else
                p.paint(out, "message", f[5]);
            out += '\n';
        } else if (f[0] == host::record_source && f.size() == 2) {
            source = f[1];
            out += source + '\n';
        } else if (f[0] == host::record_marks && f.size() == 3) {
            std::string marks = caret_line(source, number(f[1]), f[2]);
            // Paints each run of equal characters at once, so ~~^~~ needs three escape pairs
            // rather than five.
            for (std::size_t i = 0; i < marks.size();) {
                char c = marks[i];
                std::size_t j = marks.find_first_not_of(c, i);
                if (j == std::string::npos) j = marks.size();
                std::string_view run = std::string_view(marks).substr(i, j - i);
                if (c == '^' || c == '~')
                    p.paint(out, c == '^' ? "caret" : "range", run);
                else
                    out += run;
                i = j;
            }
            out += '\n';
        } else if (f[0] == host::record_included && f.size() == 3) {
            includes.push_back(f[1] + ':' + f[2]);
        } else if (f[0] == host::record_header && f.size() == 3) {
            // The depth becomes that many dots: "2" gives ".. " before the path.
            p.paint(out, "header", std::string(number(f[1]), '.') + ' ' + f[2]);
            out += '\n';
        } else {
            // Lines that match no record kind, or have the wrong field count, pass through
            // unchanged.
            out += line;
            out += '\n';
        }
    }
    return out;
}

}  // namespace zel
