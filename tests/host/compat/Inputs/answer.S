/* An assembly source for the preprocessor: a macro, a header and a
   conditional, as real .S files have them. */
#include "answer.h"

        .text
        .globl  answer
        .type   answer, @function
answer:
#if ANSWER > 0
        movl    $ANSWER, %eax
#else
        xorl    %eax, %eax
#endif
        ret
        .size   answer, .-answer
        .section .note.GNU-stack,"",@progbits
