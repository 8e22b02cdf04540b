/* The stack machine's interpreter.  Arithmetic is on 64-bit words and wraps
   around; comparisons and division read them as signed. */
#include <stdlib.h>
#include <string.h>

#include "mica/vm.h"

/* Runs a program one instruction at a time on two stacks: words indexed by sp, and return
   addresses indexed by rsp. pc moves on before the dispatch, so a jump merely overwrites it and a
   call saves the address after itself. A halt, a fault and running off the end all meet at done,
   which fills in the result and frees the memory. In a checked build NEED, ROOM and ADDR turn a
   bad access into a status before it happens; otherwise the stack tests vanish. */
#define MICA_OP_NAME(name, kind) #name,
static const char *const op_names[OP_COUNT] = {MICA_OPCODES(MICA_OP_NAME)};
#undef MICA_OP_NAME

const char *vm_op_name(unsigned op)
{
    return op < OP_COUNT ? op_names[op] : "?";
}

const char *vm_status_text(vm_status s)
{
    /* Indexed by status, so the order must follow the values of vm_status. */
    static const char *const texts[] = {
        "ok", "step limit reached", "division by zero", "stack overflow",
        "stack underflow", "bad memory address", "bad jump target", "bad opcode"};
    return (unsigned)s < MICA_ARRAY_LEN(texts) ? texts[s] : "?";
}

/* The two's complement reading of a word, without an out-of-range
   conversion. */
static inline int64_t as_signed(uint64_t v)
{
    /* The upper half is mapped by its distance from UINT64_MAX: all ones gives -0 - 1 = -1, and
       2^63 gives -INT64_MAX - 1, which is INT64_MIN, with no step overflowing. */
    return v <= (uint64_t)INT64_MAX ? (int64_t)v : -(int64_t)(UINT64_MAX - v) - 1;
}

#if MICA_VM_CHECKED
/* These macros use the locals sp and status and the label done, so they work only inside vm_run.
   Each must come before the stack access it guards. */
#define NEED(k)                                     \
    do {                                            \
        if (sp < (k)) {                             \
            status = VM_STACK_UNDERFLOW;            \
            goto done;                              \
        }                                           \
    } while (0)
#define ROOM(k)                                     \
    do {                                            \
        if (sp + (k) > MICA_VM_STACK) {             \
            status = VM_STACK_OVERFLOW;             \
            goto done;                              \
        }                                           \
    } while (0)
/* The address is unsigned, so a negative operand arrives as a huge value and fails this one
   comparison too. */
#define ADDR(a)                                     \
    do {                                            \
        if ((a) >= VM_MEMORY) {                     \
            status = VM_BAD_ADDRESS;                \
            goto done;                              \
        }                                           \
    } while (0)
#else
/* Trusting the program; memory addresses still wrap so they stay in range. */
#define NEED(k) ((void)0)
#define ROOM(k) ((void)0)
/* The mask equals a remainder only while VM_MEMORY is a power of two. It writes to its argument,
   which must therefore be a variable. */
#define ADDR(a) ((a) &= VM_MEMORY - 1)
#endif

static void print_signed(strbuf *out, uint64_t v)
{
    mica_format(out, "%lld\n", (long long)as_signed(v));
}

vm_status vm_run(const vm_program *prog, strbuf *out, unsigned long long max_steps, vm_result *res)
{
    uint64_t stack[MICA_VM_STACK];
    size_t rstack[MICA_VM_STACK];
    uint64_t *mem = mica_xcalloc(VM_MEMORY, sizeof *mem);
    size_t sp = 0, rsp = 0, pc = 0, at = 0; /* at: the instruction being run */
    unsigned long long steps = 0;
    vm_status status = VM_OK;

    while (pc < prog->n) {
        vm_insn in = prog->code[pc];
        uint64_t a, b;
        at = pc;
        /* A max_steps of 0 means no limit. The test precedes the count, so a limit of 3 runs three
           instructions, stops before the fourth and reports 3 steps. */
        if (max_steps && steps >= max_steps) {
            status = VM_STEP_LIMIT;
            goto done;
        }
        steps++;
        pc++;
        switch ((vm_op)in.op) {
        case OP_halt:
            goto done;
        case OP_push:
            ROOM(1);
            /* Widened as signed first, so an operand of -1 becomes a word of all ones. */
            stack[sp++] = (uint64_t)(int64_t)in.arg;
            break;
        case OP_pushk:
            ROOM(1);
            stack[sp++] = (uint64_t)prog->consts[in.arg];
            break;
        case OP_pop:
            NEED(1);
            sp--;
            break;
        case OP_dup:
            NEED(1);
            ROOM(1);
            stack[sp] = stack[sp - 1];
            sp++;
            break;
        case OP_swap:
            NEED(2);
            a = stack[sp - 1];
            stack[sp - 1] = stack[sp - 2];
            stack[sp - 2] = a;
            break;
        case OP_over:
            NEED(2);
            ROOM(1);
            stack[sp] = stack[sp - 2];
            sp++;
            break;
        case OP_rot:
            NEED(3);
            a = stack[sp - 3];
            stack[sp - 3] = stack[sp - 2];
            stack[sp - 2] = stack[sp - 1];
            stack[sp - 1] = a;
            break;
        case OP_add: case OP_sub: case OP_mul: case OP_and: case OP_or: case OP_xor:
        case OP_shl: case OP_shr: case OP_eq: case OP_lt: case OP_gt:
            NEED(2);
            /* The top word is the right operand and the result replaces the left one: push 7, push
               2, sub leaves 5. */
            b = stack[--sp];
            a = stack[sp - 1];
            switch ((vm_op)in.op) {
            case OP_add: a += b; break;
            case OP_sub: a -= b; break;
            case OP_mul: a *= b; break;
            case OP_and: a &= b; break;
            case OP_or: a |= b; break;
            case OP_xor: a ^= b; break;
            /* C leaves shifts by 64 or more undefined; the mask makes a count of 65 shift by 1. */
            case OP_shl: a <<= (b & 63); break;
            /* The word is unsigned, so zeros come in from the left even for a negative value. */
            case OP_shr: a >>= (b & 63); break;
            case OP_eq: a = a == b; break;
            case OP_lt: a = as_signed(a) < as_signed(b); break;
            default: a = as_signed(a) > as_signed(b); break;
            }
            stack[sp - 1] = a;
            break;
        case OP_div:
        case OP_mod: {
            int64_t x, y;
            NEED(2);
            b = stack[--sp];
            a = stack[sp - 1];
            /* Tested in both builds, since dividing by zero is undefined in C. */
            if (b == 0) {
                status = VM_DIV_ZERO;
                goto done;
            }
            /* Quotients truncate toward zero: -7 and 2 give -3, with a remainder of -1. */
            x = as_signed(a);
            y = as_signed(b);
            /* The one quotient that does not fit wraps, as the others do. */
            if (x == INT64_MIN && y == -1)
                stack[sp - 1] = in.op == OP_div ? a : 0;
            else
                stack[sp - 1] = (uint64_t)(in.op == OP_div ? x / y : x % y);
            break;
        }
        case OP_neg:
            NEED(1);
            stack[sp - 1] = 0 - stack[sp - 1];
            break;
        case OP_not:
            NEED(1);
            stack[sp - 1] = stack[sp - 1] == 0;
            break;
        case OP_inc:
            NEED(1);
            stack[sp - 1] += (uint64_t)(int64_t)in.arg;
            break;
        case OP_jmp:
            pc = (size_t)in.arg;
            break;
        case OP_jz:
        case OP_jnz:
            NEED(1);
            /* The condition is popped whether or not the jump is taken. */
            a = stack[--sp];
            /* One test serves both: jz jumps when the word is zero, and jnz when both sides are 0,
               as with a word of 5. */
            if ((a == 0) == (in.op == OP_jz))
                pc = (size_t)in.arg;
            break;
        case OP_call:
#if MICA_VM_CHECKED
            if (rsp >= MICA_VM_STACK) {
                status = VM_STACK_OVERFLOW;
                goto done;
            }
#endif
            rstack[rsp++] = pc;
            pc = (size_t)in.arg;
            break;
        case OP_ret:
            /* Tested in both builds, so a return with no call pending ends the run with a status. */
            if (rsp == 0) {
                status = VM_STACK_UNDERFLOW;
                goto done;
            }
            pc = rstack[--rsp];
            break;
        case OP_load:
            ROOM(1);
            a = (uint64_t)in.arg;
            ADDR(a);
            stack[sp++] = mem[a];
            break;
        case OP_store:
            NEED(1);
            a = (uint64_t)in.arg;
            ADDR(a);
            mem[a] = stack[--sp];
            break;
        case OP_loadi:
            NEED(1);
            a = stack[sp - 1];
            ADDR(a);
            stack[sp - 1] = mem[a];
            break;
        case OP_storei:
            NEED(2);
            /* The address is on top and the value beneath it, so a program pushes the value first. */
            a = stack[--sp];
            ADDR(a);
            mem[a] = stack[--sp];
            break;
        case OP_print:
            NEED(1);
            print_signed(out, stack[--sp]);
            break;
        case OP_printc:
            NEED(1);
            sb_putc(out, (int)(stack[--sp] & 0xff));
            break;
        default:
            status = VM_BAD_OPCODE;
            goto done;
        }
#if MICA_VM_CHECKED
        /* A target equal to n is allowed and ends the run normally. Testing here, before the next
           fetch, leaves at on the jump itself, and a negative target is caught as a huge size_t. */
        if (pc > prog->n) {
            status = VM_BAD_JUMP;
            goto done;
        }
#endif
    }
done:
    if (res) {
        res->status = status;
        /* After a normal end pc is one past the last instruction run; otherwise it names the
           instruction that failed or, at the step limit, the one not yet run. */
        res->pc = status == VM_OK ? pc : at;
        res->steps = steps;
        res->top = sp ? as_signed(stack[sp - 1]) : 0;
    }
    free(mem);
    return status;
}
