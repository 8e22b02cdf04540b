/* The assembler and disassembler of the stack machine.

   One instruction a line, with an optional "label:" before it; ';' starts a
   comment.  ".equ NAME VALUE" names a number.  Operands are decimal or 0x
   hexadecimal numbers, 'c' character literals, names given by .equ, or, for
   jumps and calls, labels, which may be used before they are defined. */
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "mica/containers.h"
#include "mica/text.h"
#include "mica/vm.h"

/* Translates source text to a program in one pass over the lines, then patches the jumps.
   Instructions are emitted as they are read; one that takes a label gets operand 0 and a fixup,
   filled in once the labels are all known. The tables and the fixups live in an assembler struct
   for the length of one vm_assemble call. The first error stops the parsing, leaves its text in
   the caller's buffer and empties the program. The disassembler reads the same opcode table to
   decide how an operand is shown. */
#define MICA_OP_ROW(name, kind) {#name, kind},
/* The row number is used as the opcode. Kind 0 takes no operand and kind 2 a label; other kinds
   take a number. */
static const struct op_info {
    const char *name;
    int kind;
} op_table[OP_COUNT] = {MICA_OPCODES(MICA_OP_ROW)};
#undef MICA_OP_ROW

/* A label operand still to be filled in. The label text is an owned copy that vm_assemble frees,
   and the line is kept so that an undefined label is reported where it was used. */
typedef struct fixup {
    size_t at;    /* instruction index */
    char *label;
    int line;
} fixup;

typedef struct assembler {
    vm_program *prog;
    hashtab labels; /* name -> long *, the instruction index */
    hashtab equs;   /* name -> long long * */
    vec fixups;
    char *err;
    size_t errlen;
    int line;
} assembler;

/* Returns -1 in every case, so that callers can report and fail in one statement. If the line
   prefix alone fills the buffer, the message is left out. */
static int error(assembler *as, const char *fmt, ...)
{
    va_list ap;
    int n = snprintf(as->err, as->errlen, "line %d: ", as->line);
    if (n < 0 || (size_t)n >= as->errlen)
        return -1;
    va_start(ap, fmt);
    vsnprintf(as->err + n, as->errlen - (size_t)n, fmt, ap);
    va_end(ap);
    return -1;
}

/* The dot counts as a letter, which lets .equ be scanned like any other word. */
static int is_ident_start(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '.';
}

static int is_ident(int c)
{
    return is_ident_start(c) || (c >= '0' && c <= '9');
}

static void emit(assembler *as, unsigned op, long arg)
{
    vm_program *p = as->prog;
    /* Capacity goes 64, 128, 256 and so on. */
    if (p->n == p->cap) {
        p->cap = p->cap ? p->cap * 2 : 64;
        p->code = mica_xrealloc(p->code, p->cap * sizeof *p->code);
    }
    p->code[p->n].op = op;
    p->code[p->n].arg = (int)arg;
    p->n++;
}

/* Equal values share one entry, so pushing the same large number twice gives the same index. */
static size_t add_const(vm_program *p, long long v)
{
    size_t i;
    for (i = 0; i < p->nconsts; i++) {
        if (p->consts[i] == v)
            return i;
    }
    p->consts = mica_xrealloc(p->consts, (p->nconsts + 1) * sizeof *p->consts);
    p->consts[p->nconsts] = v;
    return p->nconsts++;
}

/* A number, character literal or .equ name in s[0..n). */
static int parse_value(assembler *as, const char *s, size_t n, long long *out)
{
    char buf[64], *end;
    /* Quotes at both ends leave two valid shapes: three bytes for a plain character, and four for
       a backslash escape. */
    if (n >= 3 && s[0] == '\'' && s[n - 1] == '\'') {
        if (n == 3) {
            *out = (unsigned char)s[1];
            return 0;
        }
        if (n == 4 && s[1] == '\\') {
            switch (s[2]) {
            case 'n': *out = '\n'; return 0;
            case 't': *out = '\t'; return 0;
            case 's': *out = ' '; return 0;
            case '\\': *out = '\\'; return 0;
            case '\'': *out = '\''; return 0;
            default: break;
            }
        }
        return error(as, "bad character literal");
    }
    /* The text is copied because strtoll needs a terminated string and a span has no terminator;
       63 bytes is the most that fits. */
    if (n >= sizeof buf)
        return error(as, "operand too long");
    memcpy(buf, s, n);
    buf[n] = '\0';
    if (is_ident_start((unsigned char)buf[0])) {
        long long *v = ht_get(&as->equs, buf);
        if (!v)
            return error(as, "unknown name '%s'", buf);
        *out = *v;
        return 0;
    }
    /* strtoll signals overflow through errno, which must be cleared first to tell a new error from
       an old one. */
    errno = 0;
    *out = strtoll(buf, &end, 0);
    /* Text left over, as in 12x, is refused along with a string holding no digits. */
    if (errno || *end || end == buf)
        return error(as, "bad number '%s'", buf);
    return 0;
}

/* The label gets the index of the next instruction to be emitted, so a label alone on its line
   names whatever follows. One after the last instruction equals n, where a jump ends the run. */
static int define_label(assembler *as, const char *name)
{
    int created;
    void **slot = ht_slot(&as->labels, name, &created);
    if (!created)
        return error(as, "label '%s' defined twice", name);
    *slot = mica_xmalloc(sizeof(long));
    *(long *)*slot = (long)as->prog->n;
    return 0;
}

static int assemble_line(assembler *as, str_span line)
{
    size_t i = 0, start;
    char word[32];
    const struct op_info *op = NULL;
    unsigned k;
    str_span operand;

    line = str_trim(line);
    /* Labels, any number of them. */
    for (;;) {
        start = i;
        while (i < line.n && is_ident((unsigned char)line.p[i]))
            i++;
        if (i > start && i < line.n && line.p[i] == ':') {
            char name[64];
            if (i - start >= sizeof name)
                return error(as, "label too long");
            memcpy(name, line.p + start, i - start);
            name[i - start] = '\0';
            if (define_label(as, name) != 0)
                return -1;
            i++;
            while (i < line.n && (line.p[i] == ' ' || line.p[i] == '\t'))
                i++;
            continue;
        }
        /* The word had no colon after it, so it is not a label; go back and read it as the
           instruction. */
        i = start;
        break;
    }
    if (i == line.n)
        return 0;
    start = i;
    while (i < line.n && is_ident((unsigned char)line.p[i]))
        i++;
    if (i == start || i - start >= sizeof word)
        return error(as, "expected an instruction");
    memcpy(word, line.p + start, i - start);
    word[i - start] = '\0';
    operand.p = line.p + i;
    operand.n = line.n - i;
    operand = str_trim(operand);

    if (strcmp(word, ".equ") == 0) {
        char name[64];
        size_t j = 0;
        long long v, *slot;
        while (j < operand.n && is_ident((unsigned char)operand.p[j]))
            j++;
        if (j == 0 || j >= sizeof name)
            return error(as, ".equ needs a name and a value");
        memcpy(name, operand.p, j);
        name[j] = '\0';
        operand.p += j;
        operand.n -= j;
        operand = str_trim(operand);
        /* An empty operand is caught before parse_value runs. In the return, a non-empty operand
           means parse_value has already written its own message, which must not be replaced. */
        if (!operand.n || parse_value(as, operand.p, operand.n, &v) != 0)
            return operand.n ? -1 : error(as, ".equ needs a value");
        slot = mica_xmalloc(sizeof *slot);
        *slot = v;
        /* Redefining a name replaces its value and frees the old one. The new value was parsed
           earlier, so it may refer to the name's previous meaning, and later changes to a name it
           used do not affect it. */
        free(ht_get(&as->equs, name));
        ht_put(&as->equs, name, slot);
        return 0;
    }

    for (k = 0; k < OP_COUNT; k++) {
        if (strcmp(op_table[k].name, word) == 0) {
            op = &op_table[k];
            break;
        }
    }
    /* pushk cannot be written in source, because its operand is a constant index that only the
       assembler hands out. */
    if (!op || k == OP_pushk)
        return error(as, "unknown instruction '%s'", word);
    if (op->kind == 0) {
        if (operand.n)
            return error(as, "'%s' takes no operand", word);
        emit(as, k, 0);
        return 0;
    }
    if (!operand.n)
        return error(as, "'%s' needs an operand", word);
    if (op->kind == 2) {
        fixup f;
        size_t j;
        if (!is_ident_start((unsigned char)operand.p[0]))
            return error(as, "bad label");
        for (j = 0; j < operand.n; j++) {
            if (!is_ident((unsigned char)operand.p[j]))
                return error(as, "bad label");
        }
        /* Taken before emit, so n is the index this instruction is about to get. */
        f.at = as->prog->n;
        f.label = mica_xstrndup(operand.p, operand.n);
        f.line = as->line;
        vec_push(&as->fixups, &f);
        emit(as, k, 0);
        return 0;
    } else {
        long long v;
        if (parse_value(as, operand.p, operand.n, &v) != 0)
            return -1;
        if (v >= VM_ARG_MIN && v <= VM_ARG_MAX) {
            emit(as, k, (long)v);
        } else if (k == OP_push) {
            size_t c = add_const(as->prog, v);
            if (c > (size_t)VM_ARG_MAX)
                return error(as, "too many constants");
            emit(as, OP_pushk, (long)c);
        } else {
            return error(as, "operand %lld out of range", v);
        }
        return 0;
    }
}

int vm_assemble(const char *src, size_t len, vm_program *prog, char *err, size_t errlen)
{
    assembler as;
    vec lines;
    size_t i;
    int status = 0;

    /* Old contents are overwritten, not freed, so prog must not own memory on entry. Zeroing also
       lets the failure path free a program that never got any code. */
    memset(prog, 0, sizeof *prog);
    as.prog = prog;
    as.err = err;
    as.errlen = errlen;
    ht_init(&as.labels);
    ht_init(&as.equs);
    vec_init(&as.fixups, sizeof(fixup));
    vec_init(&lines, sizeof(str_span));
    str_lines(src, len, &lines);
    for (i = 0; i < lines.len && status == 0; i++) {
        str_span line = VEC_GET(str_span, &lines, i);
        const char *semi = memchr(line.p, ';', line.n);
        if (semi)
            line.n = (size_t)(semi - line.p);
        as.line = (int)i + 1;
        status = assemble_line(&as, line);
    }
    /* Runs after a failure too, because the label copies must be freed; patching needs a clean
       status. Fixups are in source order, so the first undefined label is the one reported. */
    for (i = 0; i < as.fixups.len; i++) {
        fixup *f = vec_at(&as.fixups, i);
        long *target = ht_get(&as.labels, f->label);
        if (status == 0 && !target) {
            as.line = f->line;
            status = error(&as, "undefined label '%s'", f->label);
        } else if (status == 0) {
            prog->code[f->at].arg = (int)*target;
        }
        free(f->label);
    }
    vec_free(&as.fixups);
    vec_free(&lines);
    ht_free(&as.labels, free);
    ht_free(&as.equs, free);
    if (status != 0)
        vm_program_free(prog);
    return status;
}

/* Leaves the program zeroed, so a second call frees only null pointers. */
void vm_program_free(vm_program *prog)
{
    free(prog->code);
    free(prog->consts);
    memset(prog, 0, sizeof *prog);
}

void vm_disassemble(const vm_program *prog, strbuf *out)
{
    size_t i;
    for (i = 0; i < prog->n; i++) {
        vm_insn in = prog->code[i];
        /* An opcode outside the table is listed as ? with no operand. */
        int kind = in.op < OP_COUNT ? op_table[in.op].kind : 0;
        /* The name is padded only when an operand follows, which avoids trailing blanks. A push of
           5 at index 3 prints as 0003, two spaces, push padded to seven columns, a space and 5. */
        mica_format(out, kind ? "%04zu  %-7s " : "%04zu  %s", i, vm_op_name(in.op));
        if (in.op == OP_pushk)
            mica_format(out, "%lld", (long long)prog->consts[in.arg]);
        else if (kind == 2)
            mica_format(out, "@%d", in.arg);
        else if (kind == 1)
            mica_format(out, "%d", in.arg);
        sb_putc(out, '\n');
    }
}
