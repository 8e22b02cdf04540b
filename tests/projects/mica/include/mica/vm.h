/* A small stack machine: an assembler for its text form, the interpreter
   and a disassembler. */
#ifndef MICA_VM_H
#define MICA_VM_H

#include <stddef.h>
#include <stdint.h>

#include "mica/common.h"

/* name, operand kind: 0 none, 1 number, 2 label */
#define MICA_OPCODES(X)                                                         \
    X(halt, 0) X(push, 1) X(pushk, 1) X(pop, 0) X(dup, 0) X(swap, 0)            \
    X(over, 0) X(rot, 0) X(add, 0) X(sub, 0) X(mul, 0) X(div, 0) X(mod, 0)      \
    X(neg, 0) X(and, 0) X(or, 0) X(xor, 0) X(shl, 0) X(shr, 0) X(eq, 0)         \
    X(lt, 0) X(gt, 0) X(not, 0) X(jmp, 2) X(jz, 2) X(jnz, 2) X(call, 2)         \
    X(ret, 0) X(load, 1) X(store, 1) X(loadi, 0) X(storei, 0) X(print, 0)       \
    X(printc, 0) X(inc, 1)

#define MICA_OP_ENUM(name, kind) OP_##name,
typedef enum vm_op { MICA_OPCODES(MICA_OP_ENUM) OP_COUNT } vm_op;
#undef MICA_OP_ENUM

/* One instruction in a 32-bit word: operands that do not fit 24 bits go
   to the constant pool through pushk. */
typedef struct vm_insn {
    unsigned op : 8;
    signed int arg : 24;
} vm_insn;

#define VM_ARG_MIN (-(1L << 23))
#define VM_ARG_MAX ((1L << 23) - 1)
#define VM_MEMORY 4096

typedef struct vm_program {
    vm_insn *code;
    size_t n, cap;
    int64_t *consts;
    size_t nconsts;
} vm_program;

typedef enum vm_status {
    VM_OK, VM_STEP_LIMIT, VM_DIV_ZERO, VM_STACK_OVERFLOW, VM_STACK_UNDERFLOW,
    VM_BAD_ADDRESS, VM_BAD_JUMP, VM_BAD_OPCODE
} vm_status;

typedef struct vm_result {
    vm_status status;
    size_t pc; /* where it stopped: the trapping instruction on a trap */
    unsigned long long steps;
    int64_t top; /* the top of the stack at the end, or 0 */
} vm_result;

/* Returns 0, or -1 with a message "line N: ..." in err. */
int vm_assemble(const char *src, size_t len, vm_program *prog, char *err, size_t errlen);
void vm_program_free(vm_program *prog);
void vm_disassemble(const vm_program *prog, strbuf *out);
const char *vm_op_name(unsigned op);
/* max_steps 0 means no limit.  Output of print and printc goes to out. */
vm_status vm_run(const vm_program *prog, strbuf *out, unsigned long long max_steps, vm_result *res);
const char *vm_status_text(vm_status s);

#endif
