// The two-letter codes of the registry, and the check that an action of an
// option table names only codes that are there. The build runs the check
// over every table (static_asserts in options/tables.cpp), so that a row
// naming an unknown code, an unknown command or a malformed expansion does
// not compile; the rows' words stay unchecked where they come from the
// matched option ("AQ$1$2" names a tool letter only the word knows).
#pragma once
#include <cstddef>
#include <iterator>
#include <string_view>

#include "options/options.h"

enum class code_kind { flag, list, string, proc };
enum class argument_kind { NO_ARGUMENT, TEXT, STRING_CODE };

struct known_code {
    code_kind kind;
    std::string_view code;
    argument_kind argument = argument_kind::NO_ARGUMENT;  // of a procedure
};

inline constexpr known_code known_codes[] = {
#define STRING(setting, code, dump, env, value) {code_kind::string, code},
#define FLAG(setting, code, dump, env, value) {code_kind::flag, code},
#define LIST(setting, code, dump, env, ...) {code_kind::list, code},
#define PROCEDURE(code, function, argument) {code_kind::proc, code, argument_kind::argument},
#include "settings/registry.def"
};

namespace action_check {

constexpr std::size_t none = std::size(known_codes);

// The row of a code of that kind, or none: "Q" and "O" name the same
// options lists. An index, not a pointer: GCC cannot evaluate the null
// checks UBSan puts on a pointer's use in a constant expression.
constexpr std::size_t find(code_kind kind, char a, char b) {
    if (kind == code_kind::list && a == 'Q') a = 'O';
    for (std::size_t n = 0; n < none; ++n) {
        std::string_view code = known_codes[n].code;
        if (known_codes[n].kind == kind && code.size() == 2 && code[0] == a && code[1] == b) return n;
    }
    return none;
}

constexpr bool exists(code_kind kind, char a, char b) { return find(kind, a, b) != none; }

// Where the expansion puts text of the word's (a component) or of a
// setting's value: unknown until the option is matched.
constexpr char hole = '\0';

// One command as the expansion assembles it. Only its first few characters
// hold codes, so a longer command is cut without loss.
struct command_shape {
    static constexpr std::size_t capacity = 64;
    char text[capacity] = {};
    std::size_t size = 0;
    constexpr void put(char c) {
        if (size < capacity) text[size++] = c;
    }
    constexpr char at(std::size_t i) const { return i < size ? text[i] : hole; }
};

// The code at position i of cmd names a setting of that kind; a code made
// of the word's text can only be checked when the word is there.
constexpr bool code_known(const command_shape& cmd, std::size_t i, code_kind kind) {
    for (std::size_t j = i; j < i + 2; ++j) {
        if (j >= cmd.size) return false;  // cut short: no lookup finds it
        if (cmd.text[j] == hole) return true;
    }
    return exists(kind, cmd.text[i], cmd.text[i + 1]);
}

constexpr bool procedure_known(const command_shape& cmd, std::size_t i) {
    if (!code_known(cmd, i, code_kind::proc)) return false;
    std::size_t proc = find(code_kind::proc, cmd.at(i), cmd.at(i + 1));
    if (proc == none || known_codes[proc].argument != argument_kind::STRING_CODE) return true;
    return cmd.at(i + 2) == ':' && code_known(cmd, i + 3, code_kind::string);
}

// One command, by its first letter (as interpret_cmd reads it).
constexpr bool command_known(command_shape cmd) {
    std::size_t i = 0;
    if (cmd.at(0) == '@') {  // the rest, with every further "@" a blank
        i = 1;
        for (std::size_t j = 1; j < cmd.size; ++j)
            if (cmd.text[j] == '@') cmd.text[j] = ' ';
    }
    if (i == cmd.size) return true;  // an empty command does nothing
    char c = cmd.at(i);
    if (c == hole) {
        // The command letter is the word's: a lead (+ < > ?) before a list,
        // a digit before a flag.
        if (cmd.at(i + 1) == hole || cmd.at(i + 2) == hole) return true;
        return exists(code_kind::list, cmd.at(i + 1), cmd.at(i + 2)) ||
               exists(code_kind::flag, cmd.at(i + 1), cmd.at(i + 2));
    }
    if (c >= '0' && c <= '9') return code_known(cmd, i + 1, code_kind::flag);
    switch (c) {
    case '>':
    case '<':
    case '+':
    case 'A':
    case 'B':
    case 'L': return code_known(cmd, i + 1, code_kind::list);
    case '?':
        return cmd.at(i + 1) == ':' ? code_known(cmd, i + 2, code_kind::string)
                                    : code_known(cmd, i + 1, code_kind::list);
    case 'S': return code_known(cmd, i + 1, code_kind::string);
    case 'C': return procedure_known(cmd, i + 1);
    case 'V':
        switch (cmd.at(i + 1)) {
        case 'B': return code_known(cmd, i + 2, code_kind::flag);
        case 'L': return code_known(cmd, i + 2, code_kind::list);
        case 'S': return code_known(cmd, i + 2, code_kind::string);
        default: return false;
        }
    case '=':
    case 'D':
    case 'E':
    case 'F':
    case 'H':
    case 'I':
    case 'K':
    case 'Q':
    case 'X': return true;
    default: return false;  // a syntax error at run time
    }
}

constexpr code_kind value_kind(char c) {
    return c == 'B' ? code_kind::flag : c == 'L' ? code_kind::list : code_kind::string;
}

// The element after a "$" at action[i], put as the expansion puts it; false
// for one the expansion refuses.
constexpr bool put_expansion(std::string_view action, std::size_t& i, command_shape& cmd) {
    if (i == action.size()) return false;
    char d = action[i++];
    if (d == 's' || d == 'n') {
        cmd.put(d == 's' ? ' ' : '\n');
    } else if (d >= '0' && d <= '9') {
        cmd.put(hole);
    } else if (d == 'B' || d == 'L' || d == 'S') {
        if (action.size() - i < 2 || !exists(value_kind(d), action[i], action[i + 1])) return false;
        i += 2;
        cmd.put(hole);
    } else {
        return false;
    }
    return true;
}

}  // namespace action_check

// Whether every command of the action is one the action language knows and
// every code it names, in a command or in a $B, $L or $S expansion, is in
// the registry; false also for an expansion that would fail to match.
constexpr bool action_known(std::string_view action) {
    using namespace action_check;
    command_shape cmd;
    for (std::size_t i = 0;;) {
        if (i == action.size() || action[i] == '|') {
            if (!command_known(cmd)) return false;
            if (i == action.size()) return true;
            cmd = {};
            ++i;
            continue;
        }
        char c = action[i++];
        if (c == '\\') {
            if (i == action.size()) return false;
            cmd.put(action[i++]);
        } else if (c != '$') {
            cmd.put(c);
        } else if (!put_expansion(action, i, cmd)) {
            return false;
        }
    }
}

// The index of the first row whose action is not known, or -1. A row without
// an action (a compatible row that leaves its words to the next table) has
// nothing to check.
template <std::size_t N>
constexpr int first_unknown_action(const optmap (&table)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        if (table[i].action && !action_known(table[i].action)) return static_cast<int>(i);
    return -1;
}

// Every code is two letters (or none), no two of one kind are alike, and no
// list code begins with Q, which actions use for O.
constexpr bool codes_well_formed() {
    for (std::size_t i = 0; i < std::size(known_codes); ++i) {
        const known_code& a = known_codes[i];
        if (a.code.empty()) continue;
        if (a.code.size() != 2) return false;
        if (a.kind == code_kind::list && a.code[0] == 'Q') return false;
        for (std::size_t j = i + 1; j < std::size(known_codes); ++j)
            if (known_codes[j].kind == a.kind && known_codes[j].code == a.code) return false;
    }
    return true;
}
