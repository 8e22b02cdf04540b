// clang's own driver, run inside the producer: the options of clang's that
// the producer is given mean what they mean to clang because clang's option
// table reads them and clang's driver turns them into the compiler's words,
// exactly as for "clang -c -x c <input> <options> -o <object>" on this
// machine. The producer then merges its own words into those (cc1.h).
#pragma once

#include <clang/Basic/Diagnostic.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nuvc/words.h"

namespace nuvc {

// What clang's option table makes of one word (words.h, clang_table).
int clang_arity(std::string_view word);

struct cc1_request {
    role r = role::produce;
    std::string input;
    std::vector<std::string> words;  // for clang's driver, in order
    std::string object;              // what the unit finally becomes (-object=), or empty
    bool linked = false;             // the object is a program linked in the same run
    std::string rules_file;          // where -M and -MM write their rules (nuvcpp's output)
};

struct cc1_job {
    std::vector<std::string> args;  // the compiler's words, after -cc1
    // Whether the words asked for the vectorizers themselves rather than
    // leaving them to the optimisation level.
    bool vectorize_asked = false;
    bool slp_vectorize_asked = false;
};

// The compiler job that clang's driver makes of the request q; nullopt once
// the driver has reported to consumer why there is none. The driver's own
// warnings follow the -W words, as in clang.
std::optional<cc1_job> build_cc1(const cc1_request& q, clang::DiagnosticConsumer& consumer);

}  // namespace nuvc
