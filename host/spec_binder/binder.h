// The checks of the spec linker: the units of a program, as their C spec
// files describe them (common/spec_file.h), against each other. No LLVM:
// the types are compared as the producer wrote them.
//
// What is found, each naming both places:
//   - an external defined in two units (error);
//   - an external declared or used with a type that conflicts with its
//     definition, or with another unit's declaration when none defines it
//     (error); a function declared without a prototype agrees with any
//     definition of the same result type, and an array of unknown size
//     with any size;
//   - a call through no prototype whose arguments, promoted, do not match
//     the parameters of the definition (error);
//   - a struct or union that two units lay out differently, where an
//     external's type reaches it in both (error);
//   - a function used but defined in no unit and declared by no system
//     header (warning).
#pragma once

#include <string>
#include <vector>

#include "common/spec_file.h"

namespace binder {

struct note {
    host::spec_place at;
    std::string message;
};

struct finding {
    bool error = true;  // else a warning
    host::spec_place at;
    std::string message;
    std::vector<note> notes;
};

std::vector<finding> check(const std::vector<host::spec_unit>& units);

// "a.c:3:5", for messages that name the other place.
std::string place_text(const host::spec_place& p);

// The parameters of a function's type text, given its result ("int (int,
// char *)" with "int": "int", "char *"); "void" and no prototype give none.
std::vector<std::string> parameters(const std::string& type, const std::string& result);

}  // namespace binder
