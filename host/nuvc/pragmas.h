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
#pragma once

#include <clang/Basic/SourceLocation.h>

#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "nuvc/modes.h"

namespace clang {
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

private:
    using states = std::array<severity, static_cast<std::size_t>(own_check::count)>;
    std::array<std::vector<std::pair<clang::SourceLocation, severity>>, static_cast<std::size_t>(own_check::count)>
        changes_;
    states now_{};
    std::vector<states> scopes_;
};

void add_pragma_handlers(clang::Preprocessor& pp, checks& c);

}  // namespace nuvc
