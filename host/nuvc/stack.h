// Deeply nested code. The compiler's parser, its analyses and its code
// generation recurse as deep as the code nests (a main of 20,000 nested
// ifs), beyond what a process's first stack holds. The compile runs on a
// thread of its own with a large stack; the parser is stopped with an error
// where the code stands once it has used a quarter of it, so that what
// recurses after it has room; and should anything still reach the stack's
// end, the unit is reported, its outputs removed, and the producer leaves
// with status 1 rather than die of the signal.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace nuvc {

// Runs compile on such a thread (on this one when no thread can be made)
// and gives back what it returns.
int run_on_deep_stack(const std::function<int()>& compile);

// Whether the parser, called from compile, has used its share of the stack.
bool parser_stack_spent();

// What the producer says and removes if the stack's end is reached: one
// record line of the error file, and the files to remove. Set before the
// compile runs.
void on_stack_overflow(const std::string& record, const std::vector<std::string>& files);

// Leaves once the parser was stopped (its error said): the files go, the
// exit status is 1.
[[noreturn]] void leave_too_deep();

}  // namespace nuvc
