// The pragmas of this tool chain, seen as the source is lexed:
//
//   #pragma Ombrel ...            the checking modes ("begin", "end", and the
//                                 lines the driver writes for -X: options)
//   #pragma token ...             the declaration of a command-line token
//   #pragma interface ...         the interface line of a token
//   #pragma accept directive ...  a directive the start-up text asks for
//
// For now each is parsed to the end of its line and accepted without a
// word; the checks they switch on and the tokens they declare come later,
// in on_pragma. Any other pragma that clang does not know keeps its
// warning.
#pragma once

namespace clang {
class Preprocessor;
}

namespace nuvc {

void add_pragma_handlers(clang::Preprocessor& pp);

}  // namespace nuvc
