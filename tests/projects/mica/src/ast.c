/* Printing syntax trees as S-expressions, for debugging and the tests. */
#include "mica/lang.h"

/* Writes a syntax tree as nested parenthesised text by recursion: node_dump prints leaves directly
   and returns, and opens a list for other nodes, calling itself for the children and, through
   dump_items, for the item array. Everything is appended to the caller's buffer. A let node for x
   in slot 0 whose child a is the integer 1 comes out as (let x@0 1); a global has slot -1 and no @
   suffix. */
static void dump_name(const node *n, strbuf *out)
{
    sb_append_n(out, n->name, n->name_len);
    if (n->slot >= 0)
        mica_format(out, "@%d", n->slot);
}

static void dump_items(const node *n, strbuf *out)
{
    int i;
    for (i = 0; i < n->nitems; i++) {
        sb_putc(out, ' ');
        node_dump(n->items[i], out);
    }
}

void node_dump(const node *n, strbuf *out)
{
    /* Indexed by node_type, so the order must match that enum exactly; a new node type needs its
       entry at the same position. */
    static const char *const names[] = {
        "int", "big", "float", "str", "true", "false", "nil", "var", "list",
        "index", "call", "neg", "not", "binary", "and", "or", "let", "=",
        "if", "while", "for", "return", "break", "continue", "print", "expr",
        "block", "fn"};
    if (!n) {
        sb_append(out, "()");
        return;
    }
    switch (n->type) {
    case N_INT:
        mica_format(out, "%lld", n->ival);
        return;
    case N_FLOAT:
        mica_format(out, "%g", n->fval);
        return;
    case N_BIG:
    case N_VAR:
        dump_name(n, out);
        return;
    case N_STR: {
        size_t i;
        sb_putc(out, '"');
        for (i = 0; i < n->name_len; i++) {
            unsigned char c = (unsigned char)n->name[i];
            /* Quotes, backslashes and control bytes are escaped to keep the output on one line;
               bytes from 128 up pass through unchanged, so UTF-8 text stays readable. */
            if (c == '"' || c == '\\')
                mica_format(out, "\\%c", c);
            else if (c < ' ' || c == 127)
                mica_format(out, "\\x%02x", c);
            else
                sb_putc(out, c);
        }
        sb_putc(out, '"');
        return;
    }
    case N_TRUE:
    case N_FALSE:
    case N_NIL:
    case N_BREAK:
    case N_CONTINUE:
        sb_append(out, names[n->type]);
        return;
    default:
        break;
    }
    sb_putc(out, '(');
    sb_append(out, n->type == N_BINARY ? tok_text(n->op) : names[n->type]);
    switch (n->type) {
    case N_LET:
    case N_FOR:
        sb_putc(out, ' ');
        dump_name(n, out);
        break;
    case N_FN:
        mica_format(out, " %s %d/%d", n->name, n->nparams, n->nlocals);
        break;
    default:
        break;
    }
    /* Absent children are skipped without a placeholder, so the output does not tell which of a, b
       and c was null. Only a null root or item prints as (). */
    if (n->a) {
        sb_putc(out, ' ');
        node_dump(n->a, out);
    }
    if (n->b) {
        sb_putc(out, ' ');
        node_dump(n->b, out);
    }
    if (n->c) {
        sb_putc(out, ' ');
        node_dump(n->c, out);
    }
    dump_items(n, out);
    sb_putc(out, ')');
}
