// Command-line tokens, the producer's side: the line
//
//   #pragma token EXP rvalue : <type> : <NAME> #
//
// makes NAME an expression of that type (int, as the driver writes it, or
// any other arithmetic type named by its keywords) whose value is not known
// before the link: it stands for the external constant
// host::token_symbol(NAME) (common/token.h), which the token-definition
// capsule defines. NAME is an rvalue: taking its address or assigning to it
// is an error. "#pragma interface NAME" names tokens the unit may use; it
// needs no more than that the tokens were declared.
#pragma once

#include <string>
#include <string_view>

namespace nuvc {

struct token_decl {
    std::string type, name;
    std::string problem;  // why the line was refused; empty when it was read
};

// Reads the words after "#pragma token".
token_decl read_token_line(std::string_view text);

// The C text that declares the token, to be read where the line stands.
std::string token_text(const token_decl& t);

}  // namespace nuvc
