/* The recursive-descent parser of the script language.  Names are resolved
   while parsing: inside a function, a parameter or a name declared by let or
   for before the use is a local slot; every other name is global. */
#include <errno.h>
#include <limits.h>
#include <setjmp.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "mica/lang.h"

#define MAX_NESTING 100

typedef struct scope {
    const char **names;
    size_t *lens;
    int n, cap;
} scope;

/* Lives on the heap: after an error unwinds with longjmp, parse_program
   still reads it, and local variables changed since setjmp would not be
   reliable. */
typedef struct parser {
    lexer lx;
    token cur;
    program *prog;
    parse_error *err;
    jmp_buf fail;
    scope fn;     /* the names of the function being parsed */
    scope *scope; /* &fn inside a function, null at the top level */
    vec pending;  /* nodes of the lists being gathered, innermost last */
    int loops;
    int nesting;
} parser;

static void error_at(parser *p, int line, const char *fmt, ...)
{
    va_list ap;
    p->err->line = line;
    va_start(ap, fmt);
    vsnprintf(p->err->message, sizeof p->err->message, fmt, ap);
    va_end(ap);
    longjmp(p->fail, 1);
}

static void advance(parser *p)
{
    if (lex_next(&p->lx, &p->cur) != 0) {
        p->err->line = p->lx.line;
        snprintf(p->err->message, sizeof p->err->message, "%s", p->lx.error);
        longjmp(p->fail, 1);
    }
}

static int accept(parser *p, tok_type t)
{
    if (p->cur.type != t)
        return 0;
    advance(p);
    return 1;
}

static void expect(parser *p, tok_type t)
{
    if (p->cur.type != t)
        error_at(p, p->cur.line, "expected '%s' before '%s'", tok_text(t),
                 p->cur.type == T_EOF ? "end of input" : tok_text(p->cur.type));
    advance(p);
}

static node *new_node(parser *p, node_type type, int line)
{
    node *n = arena_alloc(&p->prog->mem, sizeof *n);
    n->type = type;
    n->line = line;
    n->slot = -1;
    return n;
}

static int find_local(const scope *s, const char *name, size_t len)
{
    int i;
    for (i = s->n; i-- > 0;) {
        if (s->lens[i] == len && memcmp(s->names[i], name, len) == 0)
            return i;
    }
    return -1;
}

static int declare_local(parser *p, const char *name, size_t len)
{
    scope *s = p->scope;
    int i = find_local(s, name, len);
    if (i >= 0)
        return i;
    if (s->n == s->cap) {
        s->cap = s->cap ? s->cap * 2 : 8;
        s->names = mica_xrealloc(s->names, (size_t)s->cap * sizeof *s->names);
        s->lens = mica_xrealloc(s->lens, (size_t)s->cap * sizeof *s->lens);
    }
    s->names[s->n] = name;
    s->lens[s->n] = len;
    return s->n++;
}

static void gather(parser *p, node *n)
{
    vec_push(&p->pending, &n);
}

/* Moves the nodes gathered since base into the arena. */
static node **freeze(parser *p, size_t base, int *count)
{
    size_t n = p->pending.len - base;
    node **items = NULL;
    if (n) {
        items = arena_alloc(&p->prog->mem, n * sizeof *items);
        memcpy(items, vec_at(&p->pending, base), n * sizeof *items);
    }
    p->pending.len = base;
    *count = (int)n;
    return items;
}

static node *expression(parser *p);
static node *statement(parser *p);

static void enter(parser *p)
{
    if (++p->nesting > MAX_NESTING)
        error_at(p, p->cur.line, "nesting too deep");
}

static node *name_node(parser *p, node_type type, const token *t)
{
    node *n = new_node(p, type, t->line);
    n->name = arena_strndup(&p->prog->mem, t->start, t->len);
    n->name_len = t->len;
    return n;
}

static node *number(parser *p, const token *t)
{
    char buf[400];
    node *n;
    if (t->len >= sizeof buf)
        error_at(p, t->line, "number too long");
    memcpy(buf, t->start, t->len);
    buf[t->len] = '\0';
    if (t->type == T_FLOAT) {
        n = new_node(p, N_FLOAT, t->line);
        n->fval = strtod(buf, NULL);
        return n;
    }
    errno = 0;
    {
        unsigned long long v = strtoull(buf, NULL, 10);
        if (errno == 0 && v <= (unsigned long long)LLONG_MAX) {
            n = new_node(p, N_INT, t->line);
            n->ival = (long long)v;
            return n;
        }
    }
    return name_node(p, N_BIG, t);
}

static node *primary(parser *p)
{
    token t = p->cur;
    node *n;
    switch (t.type) {
    case T_INT:
    case T_FLOAT:
        advance(p);
        return number(p, &t);
    case T_STRING: {
        strbuf sb;
        sb_init(&sb);
        if (lex_unescape(&t, &sb) != 0) {
            sb_free(&sb);
            error_at(p, t.line, "bad escape in string");
        }
        n = new_node(p, N_STR, t.line);
        n->name = arena_strndup(&p->prog->mem, sb_str(&sb), sb.len);
        n->name_len = sb.len;
        sb_free(&sb);
        advance(p);
        return n;
    }
    case T_TRUE:
        advance(p);
        return new_node(p, N_TRUE, t.line);
    case T_FALSE:
        advance(p);
        return new_node(p, N_FALSE, t.line);
    case T_NIL:
        advance(p);
        return new_node(p, N_NIL, t.line);
    case T_IDENT:
        advance(p);
        n = name_node(p, N_VAR, &t);
        if (p->scope)
            n->slot = find_local(p->scope, n->name, n->name_len);
        return n;
    case T_LPAREN:
        advance(p);
        n = expression(p);
        expect(p, T_RPAREN);
        return n;
    case T_LBRACKET: {
        size_t base = p->pending.len;
        advance(p);
        while (p->cur.type != T_RBRACKET) {
            gather(p, expression(p));
            if (!accept(p, T_COMMA))
                break;
        }
        expect(p, T_RBRACKET);
        n = new_node(p, N_LIST, t.line);
        n->items = freeze(p, base, &n->nitems);
        return n;
    }
    default:
        error_at(p, t.line, "unexpected '%s'", t.type == T_EOF ? "end of input" : tok_text(t.type));
        return NULL;
    }
}

static node *postfix(parser *p)
{
    node *n = primary(p);
    for (;;) {
        int line = p->cur.line;
        if (accept(p, T_LPAREN)) {
            size_t base = p->pending.len;
            node *call = new_node(p, N_CALL, line);
            while (p->cur.type != T_RPAREN) {
                gather(p, expression(p));
                if (!accept(p, T_COMMA))
                    break;
            }
            expect(p, T_RPAREN);
            call->a = n;
            call->items = freeze(p, base, &call->nitems);
            n = call;
        } else if (accept(p, T_LBRACKET)) {
            node *ix = new_node(p, N_INDEX, line);
            ix->a = n;
            ix->b = expression(p);
            expect(p, T_RBRACKET);
            n = ix;
        } else {
            return n;
        }
    }
}

static node *binary(parser *p, tok_type op, node *a, node *b, int line)
{
    node *n = new_node(p, N_BINARY, line);
    n->op = op;
    n->a = a;
    n->b = b;
    return n;
}

static node *unary(parser *p);

/* ** is right-associative and binds tighter than unary minus on its left:
   -2 ** 2 is -(2 ** 2). */
static node *power(parser *p)
{
    node *n = postfix(p);
    int line = p->cur.line;
    if (accept(p, T_POW))
        return binary(p, T_POW, n, unary(p), line);
    return n;
}

static node *unary(parser *p)
{
    int line = p->cur.line;
    if (accept(p, T_MINUS)) {
        node *n = new_node(p, N_NEG, line);
        enter(p);
        n->a = unary(p);
        p->nesting--;
        return n;
    }
    return power(p);
}

static node *term(parser *p)
{
    node *n = unary(p);
    for (;;) {
        tok_type op = p->cur.type;
        int line = p->cur.line;
        if (op != T_STAR && op != T_SLASH && op != T_PERCENT)
            return n;
        advance(p);
        n = binary(p, op, n, unary(p), line);
    }
}

static node *sum(parser *p)
{
    node *n = term(p);
    for (;;) {
        tok_type op = p->cur.type;
        int line = p->cur.line;
        if (op != T_PLUS && op != T_MINUS)
            return n;
        advance(p);
        n = binary(p, op, n, term(p), line);
    }
}

static node *comparison(parser *p)
{
    node *n = sum(p);
    tok_type op = p->cur.type;
    int line = p->cur.line;
    switch (op) {
    case T_EQ: case T_NE: case T_LT: case T_LE: case T_GT: case T_GE:
        advance(p);
        return binary(p, op, n, sum(p), line);
    default:
        return n;
    }
}

static node *negation(parser *p)
{
    int line = p->cur.line;
    if (accept(p, T_NOT)) {
        node *n = new_node(p, N_NOT, line);
        enter(p);
        n->a = negation(p);
        p->nesting--;
        return n;
    }
    return comparison(p);
}

static node *conjunction(parser *p)
{
    node *n = negation(p);
    while (p->cur.type == T_AND) {
        node *c = new_node(p, N_AND, p->cur.line);
        advance(p);
        c->a = n;
        c->b = negation(p);
        n = c;
    }
    return n;
}

static node *expression(parser *p)
{
    node *n;
    enter(p);
    n = conjunction(p);
    while (p->cur.type == T_OR) {
        node *c = new_node(p, N_OR, p->cur.line);
        advance(p);
        c->a = n;
        c->b = conjunction(p);
        n = c;
    }
    p->nesting--;
    return n;
}

static node *block(parser *p)
{
    size_t base = p->pending.len;
    node *n = new_node(p, N_BLOCK, p->cur.line);
    expect(p, T_LBRACE);
    enter(p);
    while (p->cur.type != T_RBRACE && p->cur.type != T_EOF)
        gather(p, statement(p));
    p->nesting--;
    n->items = freeze(p, base, &n->nitems);
    expect(p, T_RBRACE);
    return n;
}

static node *function(parser *p, int line)
{
    scope *sc = &p->fn;
    node *n;
    token name = p->cur;
    if (p->scope)
        error_at(p, line, "functions are defined at the top level only");
    expect(p, T_IDENT);
    n = name_node(p, N_FN, &name);
    sc->n = 0;
    p->scope = sc;
    expect(p, T_LPAREN);
    while (p->cur.type == T_IDENT) {
        if (find_local(sc, p->cur.start, p->cur.len) >= 0)
            error_at(p, p->cur.line, "parameter named twice");
        declare_local(p, p->cur.start, p->cur.len);
        advance(p);
        if (!accept(p, T_COMMA))
            break;
    }
    n->nparams = sc->n;
    expect(p, T_RPAREN);
    n->a = block(p);
    n->nlocals = sc->n;
    p->scope = NULL;
    return n;
}

static node *statement(parser *p)
{
    token t = p->cur;
    node *n;
    switch (t.type) {
    case T_LET: {
        token name;
        advance(p);
        name = p->cur;
        expect(p, T_IDENT);
        expect(p, T_ASSIGN);
        n = name_node(p, N_LET, &name);
        /* The value is read before the name exists: let x = x + 1 uses the
           outer x. */
        n->a = expression(p);
        if (p->scope)
            n->slot = declare_local(p, n->name, n->name_len);
        expect(p, T_SEMI);
        return n;
    }
    case T_FN:
        advance(p);
        return function(p, t.line);
    case T_IF:
        advance(p);
        n = new_node(p, N_IF, t.line);
        n->a = expression(p);
        n->b = block(p);
        if (accept(p, T_ELSE))
            n->c = p->cur.type == T_IF ? statement(p) : block(p);
        return n;
    case T_WHILE:
        advance(p);
        n = new_node(p, N_WHILE, t.line);
        n->a = expression(p);
        p->loops++;
        n->b = block(p);
        p->loops--;
        return n;
    case T_FOR: {
        token name;
        advance(p);
        name = p->cur;
        expect(p, T_IDENT);
        expect(p, T_IN);
        n = name_node(p, N_FOR, &name);
        n->a = expression(p);
        if (p->scope)
            n->slot = declare_local(p, n->name, n->name_len);
        p->loops++;
        n->b = block(p);
        p->loops--;
        return n;
    }
    case T_RETURN:
        if (!p->scope)
            error_at(p, t.line, "return outside a function");
        advance(p);
        n = new_node(p, N_RETURN, t.line);
        if (p->cur.type != T_SEMI)
            n->a = expression(p);
        expect(p, T_SEMI);
        return n;
    case T_BREAK:
    case T_CONTINUE:
        if (!p->loops)
            error_at(p, t.line, "'%s' outside a loop", tok_text(t.type));
        advance(p);
        expect(p, T_SEMI);
        return new_node(p, t.type == T_BREAK ? N_BREAK : N_CONTINUE, t.line);
    case T_PRINT: {
        size_t base = p->pending.len;
        advance(p);
        n = new_node(p, N_PRINT, t.line);
        if (p->cur.type != T_SEMI) {
            do
                gather(p, expression(p));
            while (accept(p, T_COMMA));
        }
        n->items = freeze(p, base, &n->nitems);
        expect(p, T_SEMI);
        return n;
    }
    case T_LBRACE:
        return block(p);
    default:
        n = expression(p);
        if (accept(p, T_ASSIGN)) {
            node *as = new_node(p, N_ASSIGN, t.line);
            if (n->type != N_VAR && n->type != N_INDEX)
                error_at(p, t.line, "cannot assign to this expression");
            as->a = n;
            as->b = expression(p);
            n = as;
        } else {
            node *ex = new_node(p, N_EXPR, t.line);
            ex->a = n;
            n = ex;
        }
        expect(p, T_SEMI);
        return n;
    }
}

int parse_program(const char *src, size_t len, program *prog, parse_error *err)
{
    parser *p = mica_xcalloc(1, sizeof *p);
    int status = 0;
    arena_init(&prog->mem);
    prog->body = NULL;
    p->prog = prog;
    p->err = err;
    lex_init(&p->lx, src, len);
    vec_init(&p->pending, sizeof(node *));
    if (setjmp(p->fail) == 0) {
        node *body;
        advance(p);
        body = new_node(p, N_BLOCK, 1);
        while (p->cur.type != T_EOF)
            gather(p, statement(p));
        body->items = freeze(p, 0, &body->nitems);
        prog->body = body;
    } else {
        arena_free(&prog->mem);
        prog->body = NULL;
        status = -1;
    }
    vec_free(&p->pending);
    free(p->fn.names);
    free(p->fn.lens);
    free(p);
    return status;
}

void program_free(program *prog)
{
    arena_free(&prog->mem);
    prog->body = NULL;
}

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
