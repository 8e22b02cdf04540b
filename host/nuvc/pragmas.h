// The pragmas of this tool chain, seen as the source is lexed:
//
//   #pragma Ombrel ...            the checking modes (modes.h): "begin", "end"
//                                 and the lines the driver writes for -X:
//                                 options and the tree's mode files hold
//   #pragma token ...             the declaration of a command-line token
//                                 (tokens.h)
//   #pragma interface ...         the interface line of tokens
//   #pragma accept directive ...  a directive the start-up text asks for
//
// Each takes effect where it stands: a checking line changes clang's
// diagnostics from its place on (and the producer's own checks, which ask
// checks::severity_at), a token is declared there. The macro
// __NO_PRINTF_CHECKS silences the format checks while it is defined. Any
// other pragma that clang does not know keeps its warning.
//
// The modes come before the command line: what the start-up files set is
// set again where the source begins, followed by the command line's -W
// words (-Wno-unused-value, -Werror...), as if the modes had been options
// given before them. From there on a source's own lines change what both
// set.
#pragma once

#include <clang/Basic/SourceLocation.h>

#include <array>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nuvc/modes.h"

namespace clang {
class DiagnosticOptions;
class Preprocessor;
class SourceManager;
}  // namespace clang

namespace nuvc {

// The producer's own checks, as the pragmas have set them so far.
class checks {
public:
    severity severity_at(own_check c, clang::SourceLocation loc, const clang::SourceManager& sm) const;
    // Whether any line turned one of the own checks on anywhere: if not,
    // there is nothing to look for.
    bool any_on() const;

    // Used by the pragma handlers, in the order of the text.
    void set(own_check c, severity s, clang::SourceLocation loc);
    void begin();
    bool end(clang::SourceLocation loc);  // false: no scope open

    std::set<std::string> tokens;  // declared so far

    // The changes the start-up texts make to clang's diagnostics, in order
    // (groups split at blanks); until the source begins.
    struct group_change {
        std::string_view groups;
        severity s;
    };
    std::vector<group_change> startup_changes;
    bool in_startup = true;

private:
    using states = std::array<severity, static_cast<std::size_t>(own_check::count)>;
    std::array<std::vector<std::pair<clang::SourceLocation, severity>>, static_cast<std::size_t>(own_check::count)>
        changes_;
    states now_{};
    std::vector<states> scopes_;
};

// command_line holds the command line's warning options (without the
// producer's own); preprocessed tells that the source is a .i file, which
// holds its start-up texts itself.
void add_pragma_handlers(clang::Preprocessor& pp, checks& c, const clang::DiagnosticOptions& command_line,
                         bool preprocessed);

}  // namespace nuvc
