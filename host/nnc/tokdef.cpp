/*
 * Turns the text of token forms into definitions and problems by recursive descent over pieces cut
 * once at the start. The pieces are views into the caller's text, which must outlive the reading,
 * and every problem carries an offset into that same text. A reading method returns false once it
 * has recorded a problem, and that false travels up through form to the loop in read_token_forms,
 * which stops there. A bad integer value is recorded without returning false. parse_integer needs
 * no reader and stands by itself.
 */
#include "nnc/tokdef.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace nnc {
namespace {

constexpr std::string_view blanks = " \t\r\n\f\v";

// One word or parenthesis of the text, where it stands.
struct piece {
    std::string_view text;  // empty at the end of the text
    std::size_t at;
};

// The list ends with an empty piece at text.size(), so it is never empty, and peek and take rely
// on that. "( a" gives "(" at 0, "a" at 2 and the empty piece at 3.
std::vector<piece> split(std::string_view text) {
    std::vector<piece> pieces;
    std::size_t i = 0;
    while ((i = text.find_first_not_of(blanks, i)) != std::string_view::npos) {
        // A parenthesis is a piece even with no blank beside it: "(make_int" gives "(" and
        // "make_int". The set searched here is blanks plus the two parentheses and has to change
        // together with blanks.
        std::size_t end = text[i] == '(' || text[i] == ')' ? i + 1 : text.find_first_of("() \t\r\n\f\v", i);
        if (end == std::string_view::npos) end = text.size();
        pieces.push_back({text.substr(i, end - i), i});
        i = end;
    }
    pieces.push_back({{}, text.size()});
    return pieces;
}

std::string quoted(std::string_view word) {
    return word.empty() ? "the end of the text" : "'" + std::string(word) + "'";
}

// Counts the line breaks before at, so the first line is 1. at may equal text.size(), the place of
// the closing piece, but not exceed it.
std::size_t line_of(std::string_view text, std::size_t at) {
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// The pointer leads into the constant table varieties, so it stays valid and define can compare
// two varieties by address.
const variety* find_variety(std::string_view name) {
    for (const variety& v : varieties)
        if (v.name == name) return &v;
    return nullptr;
}

struct reader {
    explicit reader(std::string_view t) : text(t), pieces(split(t)) {}

    std::string_view text;
    std::vector<piece> pieces;
    std::size_t next = 0;
    token_forms forms;
    // std::less<> lets make_int look a word up by its view without building a string.
    std::map<std::string, std::string, std::less<>> sorts;       // declared tokens
    std::map<std::string, std::size_t, std::less<>> defined_at;  // token -> offset of its first definition

    const piece& peek() const { return pieces[next]; }
    // Never moves past the closing empty piece: at the end it returns that piece again and again,
    // so next stays a valid index however often a method takes.
    const piece& take() { return pieces[next < pieces.size() - 1 ? next++ : next]; }

    // Records an error rather than a warning. The constant false lets a caller record and give up
    // in one return.
    bool fail(std::size_t at, std::string message) {
        forms.problems.push_back({at, std::move(message), false});
        return false;
    }

    // A word where one is wanted: not a parenthesis, not the end.
    bool word(std::string_view what, piece& out) {
        out = take();
        if (out.text.empty() || out.text == "(" || out.text == ")")
            return fail(out.at, "expected " + std::string(what) + ", found " + quoted(out.text));
        return true;
    }

    bool expect(std::string_view paren, std::string_view why) {
        const piece& p = take();
        if (p.text == paren) return true;
        return fail(p.at, "expected '" + std::string(paren) + "' " + std::string(why) + ", found " + quoted(p.text));
    }

    bool tokdec() {
        piece name, sort;
        if (!word("the name of the token declared", name) || !word("its sort", sort)) return false;
        if (sort.text != "variety" && sort.text != "exp")
            return fail(sort.at, "unknown sort " + quoted(sort.text) + " (nnc knows variety and exp)");
        // A repeated declaration with the same sort is accepted in silence; only a different sort
        // ends the reading.
        auto [at, fresh] = sorts.try_emplace(std::string(name.text), sort.text);
        if (!fresh && at->second != sort.text)
            return fail(sort.at, "token " + std::string(name.text) + " declared again, as " + std::string(sort.text) +
                                     " after " + at->second);
        if (sort.text == "variety" && !find_variety(name.text))
            return fail(name.at, "nnc knows no variety " + quoted(name.text));
        return expect(")", "to close make_tokdec");
    }

    // The value of token name. A value that is no integer of its variety is
    // a problem of that token alone: the reading goes on, and valued says
    // whether there is a value to define.
    bool make_int(const piece& name, const variety*& type, std::int64_t& value, bool& valued) {
        const piece& open = take();
        if (open.text != "(")
            return fail(open.at, "expected the value of token " + std::string(name.text) +
                                     ", ( make_int <variety> <integer> ), found " + quoted(open.text));
        piece form, var;
        if (!word("make_int", form)) return false;
        if (form.text != "make_int")
            return fail(form.at, "token " + std::string(name.text) + ": nnc defines tokens only by make_int, not " +
                                     quoted(form.text));
        if (!word("a variety", var)) return false;
        auto declared = sorts.find(var.text);
        if (declared == sorts.end() || declared->second != "variety")
            return fail(var.at, quoted(var.text) + " is not declared as a variety (make_tokdec " +
                                    std::string(var.text) + " variety)");
        // Not null: tokdec ends the reading at a variety the table lacks, so whatever sorts holds
        // as a variety at this point is in the table. parse_integer needs that, since it takes a
        // reference.
        type = find_variety(var.text);
        // The value is everything up to the parenthesis that closes the form,
        // so that a value with blanks or parentheses in it is named whole.
        std::size_t first = peek().at, last = first;
        // Stops before the first ")" at depth 0, which is left for expect below, or at the end of
        // the text. With "(1 + 2) )" the depth goes to 1 and back to 0, and the value spelled is
        // "(1 + 2)". If the ")" comes at once, last stays at first and the value is empty.
        for (int depth = 0; !peek().text.empty() && (depth > 0 || peek().text != ")");) {
            const piece& p = take();
            depth += p.text == "(" ? 1 : p.text == ")" ? -1 : 0;
            last = p.at + p.text.size();
        }
        std::string_view spelled = text.substr(first, last - first);
        parsed_integer v = parse_integer(spelled, *type);
        // An empty value fails in parse_integer too, so valued is false for it; the test below
        // only gives it a message of its own.
        valued = v.error.empty();
        if (spelled.empty())
            fail(first, "token " + std::string(name.text) + " has no value");
        else if (!valued)
            fail(first, "token " + std::string(name.text) + ": the value '" + std::string(spelled) + "' " + v.error);
        value = v.value;
        return expect(")", "to close make_int");
    }

    bool tokdef() {
        piece name, sort;
        if (!word("the name of the token defined", name) || !word("its sort", sort)) return false;
        if (sort.text != "exp")
            return fail(sort.at,
                        "token " + std::string(name.text) + ": nnc defines only exp tokens, not " + quoted(sort.text));
        const variety* type = nullptr;
        std::int64_t value = 0;
        bool valued = false;
        // The definition is made only after both closing parentheses are read, so an unclosed form
        // defines nothing.
        if (!make_int(name, type, value, valued) || !expect(")", "to close make_tokdef")) return false;
        if (valued) define(name, type, value);
        return true;
    }

    // A repeated token keeps its place in definitions and has its type and value overwritten
    // there. Repeating the same value gives no warning. The line named is that of the first
    // definition, even at a third one.
    void define(const piece& name, const variety* type, std::int64_t value) {
        auto [at, fresh] = defined_at.try_emplace(std::string(name.text), name.at);
        if (fresh) {
            forms.definitions.push_back({std::string(name.text), type, value});
            return;
        }
        // Always finds an entry, because defined_at and definitions gain a name together.
        auto old = std::find_if(forms.definitions.begin(), forms.definitions.end(),
                                [&](const token_definition& d) { return d.name == name.text; });
        if (old->type != type || old->value != value)
            forms.problems.push_back({name.at,
                                      "token " + std::string(name.text) + " defined again (first at line " +
                                          std::to_string(line_of(text, at->second)) + "); this definition counts",
                                      true});
        old->type = type;
        old->value = value;
    }

    bool form() {
        const piece& open = take();
        if (open.text != "(") return fail(open.at, "expected '(' to begin a form, found " + quoted(open.text));
        piece head;
        if (!word("make_tokdec or make_tokdef", head)) return false;
        // Each way to false has just recorded its problem, so problems.back() below exists and
        // belongs to this form. A problem at text.size() means that the closing piece turned up
        // where more was wanted, as after "( make_tokdec ~char".
        bool ok = head.text == "make_tokdec" ? tokdec()
                  : head.text == "make_tokdef"
                      ? tokdef()
                      : fail(head.at, "unknown form " + quoted(head.text) + " (nnc reads make_tokdec and make_tokdef)");
        // An unclosed form is said where it begins.
        if (!ok && forms.problems.back().at == text.size())
            forms.problems.back().message +=
                " (the form begun at line " + std::to_string(line_of(text, open.at)) + " is not closed)";
        return ok;
    }
};

}  // namespace

bool is_token_text(std::string_view text) {
    std::size_t first = text.find_first_not_of(blanks);
    return first != std::string_view::npos && text[first] == '(';
}

token_forms read_token_forms(std::string_view text) {
    reader r(text);
    while (!r.peek().text.empty())
        if (!r.form()) break;
    return std::move(r.forms);
}

parsed_integer parse_integer(std::string_view word, const variety& type) {
    parsed_integer result;
    std::string_view digits = word;
    bool negative = false;
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    int base = 10;
    // "0x" alone fails the length test, falls to the octal case and is refused there because of
    // its "x". "0" alone stays decimal, "010" is 8, and "08" is refused since 8 is no octal digit.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    } else if (digits.size() > 1 && digits[0] == '0') {
        base = 8;
        digits.remove_prefix(1);
    }
    std::uint64_t magnitude = 0;
    // For an unsigned result from_chars takes no sign, so a second one, as in "--5", is refused.
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    // When a number is too large, from_chars still moves end past all its digits. Such a word
    // therefore counts as whole and is reported as out of range, not as no number.
    bool whole = end == digits.data() + digits.size() && (ec == std::errc{} || ec == std::errc::result_out_of_range);
    if (digits.empty() || !whole) {
        result.error = "is not a number";
        return result;
    }
    std::uint64_t limit = std::uint64_t{1} << (type.bits - 1);  // the magnitude of the smallest value
    // For 8 bits limit is 128: -128 passes, while 128 and -129 do not.
    if (ec == std::errc::result_out_of_range || magnitude > limit || (!negative && magnitude == limit)) {
        result.error = "is out of range for " + std::string(type.name) + " (" +
                       std::to_string(-static_cast<std::int64_t>(limit)) + " to " +
                       std::to_string(static_cast<std::int64_t>(limit - 1)) + ")";
        return result;
    }
    result.value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return result;
}

}  // namespace nnc
