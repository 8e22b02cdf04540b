/*
 * Runs a stack program from code[0], with start as the first entry, until OP_HALT returns the top.
 * The program itself must stay within the 64 entries.
 */
#include "cpu.h"

int64_t run_program(const insn *code, int64_t start)
{
    int64_t stack[64];
    int sp = 0;
    const insn *pc = code;
    stack[sp++] = start;
    for (;;) {
        switch (pc->op) {
        case OP_PUSH: stack[sp++] = pc->arg; break;
        case OP_ADD: sp--; stack[sp - 1] += stack[sp]; break;
        case OP_MUL: sp--; stack[sp - 1] *= stack[sp]; break;
        /* The top is the right operand: 7 then 3 leaves 1. */
        case OP_MOD: sp--; stack[sp - 1] %= stack[sp]; break;
        case OP_DUP: stack[sp] = stack[sp - 1]; sp++; break;
        case OP_OVER: stack[sp] = stack[sp - 2]; sp++; break;
        case OP_SWAP: { int64_t t = stack[sp - 1]; stack[sp - 1] = stack[sp - 2]; stack[sp - 2] = t; } break;
        case OP_DEC: stack[sp - 1]--; break;
        case OP_POP: sp--; break;
        case OP_JNZ:
            /* The condition is popped either way; a taken jump is an index into code, and continue
               skips the pc++. */
            if (stack[--sp]) {
                pc = code + pc->arg;
                continue;
            }
            break;
        case OP_HALT: return stack[sp - 1];
        }
        pc++;
    }
}
