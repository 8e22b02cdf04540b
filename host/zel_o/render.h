// How zel_o shows the records of an error file (common/error_file.h).
//
// The database (the tree's nuv/include/startup/Zel/zel_db) says how each
// severity is labelled and what colours the parts of a diagnostic take on a
// terminal. It is text, one setting a line; "#" starts a comment line:
//
//   label <severity> <text>     the word shown for a severity ("fatal" is
//                               shown as "fatal error"); text runs to the
//                               end of the line
//   colour <part> <sgr>         a terminal colour as the parameters of an
//                               SGR sequence ("1;31" is bold red), or "-"
//                               for none
//
// The severities are error, fatal, warning, remark and note; the parts are
// those severities, "location" (file:line:col), "message", "caret" and
// "range" (the underline), and "header" (-H lines). A setting left out
// keeps the value built in here, which is what the tree's database says.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zel {

struct style {
    std::string name;    // a severity or a part
    std::string label;   // severities only
    std::string colour;  // empty: none
};

struct database {
    std::vector<style> styles;
};

database default_database();

// Reads a database's text over the built-in settings; each line it cannot
// take leaves "line N: ..." in errors.
database read_database(std::string_view text, std::vector<std::string>& errors);

// Renders the text of an error file as a C programmer reads diagnostics:
// "file:line:col: error: message", the source line, a caret under the
// place and "~" under the ranges; with colours when colour is set.
std::string render(std::string_view errors, const database& db, bool colour);

}  // namespace zel
