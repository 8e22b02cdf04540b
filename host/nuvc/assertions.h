// Assertions: the -A option of the driver writes
//
//   #pragma accept directive assert
//   #assert machine(x86_64)
//
// into the start-up file. Once that pragma has been read, "#assert
// pred(answer)" states a fact, "#unassert pred(answer)" (or "#unassert
// pred", all its answers) takes it back, and in an #if or #elif line
// "#pred(answer)" is 1 when that fact stands, "#pred" when the predicate
// has any answer, 0 otherwise.
//
// clang knows no assertions, so they are applied to the text of each file
// as the compiler reads it, in the order it reads them (the start-up files
// first): the directive lines become blanks, each test becomes 1 or 0
// padded with blanks, so that no line, column or file size moves. The
// facts are those stated textually before, whatever #if they stand in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nuvc {

struct assertions {
    bool accepted = false;  // the pragma has been read
    struct fact {
        std::string predicate, answer;  // the answer without blanks
    };
    std::vector<fact> facts;
};

// Applies the assertions to the text of one file, in place; true when it
// changed anything.
bool apply_assertions(std::string& text, assertions& state);

}  // namespace nuvc
