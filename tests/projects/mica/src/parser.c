/* The recursive-descent parser of the script language.  Names are resolved
   while parsing: inside a function, a parameter or a name declared by let or
   for before the use is a local slot; every other name is global. */
#include <setjmp.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "mica/lang.h"

#include "parse.h"

/* Turns source text into a tree of nodes held in the program's arena. parse_program primes the
   first token and calls statement until the input ends; statement picks a form by its first token
   and recurses through block and function. All of them share one parser: cur is the single token
   of lookahead, pending is a stack of list items still being collected, and scope, loops and
   nesting say where the parse stands. Errors do not return: they fill err and longjmp back to
   parse_program, so callers check no results, and whatever they allocate must be reachable from
   the arena or the parser. */
void parse_error_at(parser *p, int line, const char *fmt, ...)
{
    va_list ap;
    p->err->line = line;
    va_start(ap, fmt);
    vsnprintf(p->err->message, sizeof p->err->message, fmt, ap);
    va_end(ap);
    longjmp(p->fail, 1);
}

/* A lexer failure leaves by the same longjmp, so on return cur holds a valid token. It overwrites
   cur: copy a token first if it is needed later. */
void parse_advance(parser *p)
{
    if (lex_next(&p->lx, &p->cur) != 0) {
        p->err->line = p->lx.line;
        snprintf(p->err->message, sizeof p->err->message, "%s", p->lx.error);
        longjmp(p->fail, 1);
    }
}

int parse_accept(parser *p, tok_type t)
{
    if (p->cur.type != t)
        return 0;
    parse_advance(p);
    return 1;
}

void parse_expect(parser *p, tok_type t)
{
    if (p->cur.type != t)
        parse_error_at(p, p->cur.line, "expected '%s' before '%s'", tok_text(t),
                 p->cur.type == T_EOF ? "end of input" : tok_text(p->cur.type));
    parse_advance(p);
}

/* Slot -1 marks a node not bound to a local; the let and for cases replace it inside a function. */
node *parse_new_node(parser *p, node_type type, int line)
{
    node *n = arena_alloc(&p->prog->mem, sizeof *n);
    n->type = type;
    n->line = line;
    n->slot = -1;
    return n;
}

/* The index found is itself the slot number, so entries must keep their positions while a function
   is parsed. */
int parse_find_local(const scope *s, const char *name, size_t len)
{
    int i;
    for (i = s->n; i-- > 0;) {
        if (s->lens[i] == len && memcmp(s->names[i], name, len) == 0)
            return i;
    }
    return -1;
}

/* A name declared again gets its old slot back, so two lets of x in one function share storage,
   even in different blocks. The name pointer is kept, not copied: its text must outlive the
   scope's use. */
static int declare_local(parser *p, const char *name, size_t len)
{
    scope *s = p->scope;
    int i = parse_find_local(s, name, len);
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

void parse_gather(parser *p, node *n)
{
    vec_push(&p->pending, &n);
}

/* Moves the nodes gathered since base into the arena. */
node **parse_freeze(parser *p, size_t base, int *count)
{
    /* Lists nest like a stack: with two outer items pending, an inner list has base 2; after three
       more, len is 5, so three pointers are copied and len drops back to 2. An empty list gives
       NULL and count 0. */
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

/* The caller lowers nesting again itself, as block does. After an error the count no longer
   matters, since the parser is discarded. */
void parse_enter(parser *p)
{
    if (++p->nesting > MAX_NESTING)
        parse_error_at(p, p->cur.line, "nesting too deep");
}

node *parse_name_node(parser *p, node_type type, const token *t)
{
    node *n = parse_new_node(p, type, t->line);
    n->name = arena_strndup(&p->prog->mem, t->start, t->len);
    n->name_len = t->len;
    return n;
}

static node *statement(parser *p);

static node *block(parser *p)
{
    size_t base = p->pending.len;
    node *n = parse_new_node(p, N_BLOCK, p->cur.line);
    parse_expect(p, T_LBRACE);
    parse_enter(p);
    /* Stopping at the end of input as well lets the expect below report the missing brace instead
       of looping on. */
    while (p->cur.type != T_RBRACE && p->cur.type != T_EOF)
        parse_gather(p, statement(p));
    p->nesting--;
    n->items = parse_freeze(p, base, &n->nitems);
    parse_expect(p, T_RBRACE);
    return n;
}

static node *function(parser *p, int line)
{
    scope *sc = &p->fn;
    node *n;
    /* Saved before parse_expect moves on, because the name node is built from this token. */
    token name = p->cur;
    if (p->scope)
        parse_error_at(p, line, "functions are defined at the top level only");
    parse_expect(p, T_IDENT);
    n = parse_name_node(p, N_FN, &name);
    /* The one scope is reused: the count restarts at 0 while the arrays keep their capacity. */
    sc->n = 0;
    p->scope = sc;
    parse_expect(p, T_LPAREN);
    while (p->cur.type == T_IDENT) {
        /* declare_local would quietly return the old slot, and f(a, a) would count one parameter
           instead of two. */
        if (parse_find_local(sc, p->cur.start, p->cur.len) >= 0)
            parse_error_at(p, p->cur.line, "parameter named twice");
        declare_local(p, p->cur.start, p->cur.len);
        parse_advance(p);
        /* After a comma the loop tests for a name again, so a trailing comma as in f(a,) is
           accepted. */
        if (!parse_accept(p, T_COMMA))
            break;
    }
    n->nparams = sc->n;
    parse_expect(p, T_RPAREN);
    n->a = block(p);
    /* Taken after the body, so it covers parameters and locals: f(a, b) with one let of a new name
       has nparams 2 and nlocals 3. Parameters hold the lowest slots. */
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
        parse_advance(p);
        name = p->cur;
        parse_expect(p, T_IDENT);
        parse_expect(p, T_ASSIGN);
        n = parse_name_node(p, N_LET, &name);
        /* The value is read before the name exists: let x = x + 1 uses the
           outer x. */
        n->a = parse_expression(p);
        if (p->scope)
            n->slot = declare_local(p, n->name, n->name_len);
        parse_expect(p, T_SEMI);
        return n;
    }
    case T_FN:
        parse_advance(p);
        return function(p, t.line);
    case T_IF:
        parse_advance(p);
        n = parse_new_node(p, N_IF, t.line);
        n->a = parse_expression(p);
        n->b = block(p);
        /* An else if becomes a nested N_IF in c; otherwise a braced block is required. */
        if (parse_accept(p, T_ELSE))
            n->c = p->cur.type == T_IF ? statement(p) : block(p);
        return n;
    case T_WHILE:
        parse_advance(p);
        n = parse_new_node(p, N_WHILE, t.line);
        n->a = parse_expression(p);
        /* Raised around the body alone, so that break and continue are accepted there and refused
           once the loop is closed. */
        p->loops++;
        n->b = block(p);
        p->loops--;
        return n;
    case T_FOR: {
        token name;
        parse_advance(p);
        name = p->cur;
        parse_expect(p, T_IDENT);
        parse_expect(p, T_IN);
        n = parse_name_node(p, N_FOR, &name);
        /* Parsed before the loop variable is declared, so in "for x in x" the second x is not yet
           the new local. */
        n->a = parse_expression(p);
        if (p->scope)
            n->slot = declare_local(p, n->name, n->name_len);
        p->loops++;
        n->b = block(p);
        p->loops--;
        return n;
    }
    case T_RETURN:
        if (!p->scope)
            parse_error_at(p, t.line, "return outside a function");
        parse_advance(p);
        n = parse_new_node(p, N_RETURN, t.line);
        if (p->cur.type != T_SEMI)
            n->a = parse_expression(p);
        parse_expect(p, T_SEMI);
        return n;
    case T_BREAK:
    case T_CONTINUE:
        if (!p->loops)
            parse_error_at(p, t.line, "'%s' outside a loop", tok_text(t.type));
        parse_advance(p);
        parse_expect(p, T_SEMI);
        return parse_new_node(p, t.type == T_BREAK ? N_BREAK : N_CONTINUE, t.line);
    case T_PRINT: {
        size_t base = p->pending.len;
        parse_advance(p);
        n = parse_new_node(p, N_PRINT, t.line);
        if (p->cur.type != T_SEMI) {
            do
                parse_gather(p, parse_expression(p));
            while (parse_accept(p, T_COMMA));
        }
        n->items = parse_freeze(p, base, &n->nitems);
        parse_expect(p, T_SEMI);
        return n;
    }
    case T_LBRACE:
        return block(p);
    default:
        n = parse_expression(p);
        /* The left side is parsed as an ordinary expression before it is known to be a target, so
           its node type is checked afterwards. No slot is declared here, unlike let. */
        if (parse_accept(p, T_ASSIGN)) {
            node *as = parse_new_node(p, N_ASSIGN, t.line);
            if (n->type != N_VAR && n->type != N_INDEX)
                parse_error_at(p, t.line, "cannot assign to this expression");
            as->a = n;
            as->b = parse_expression(p);
            n = as;
        } else {
            node *ex = parse_new_node(p, N_EXPR, t.line);
            ex->a = n;
            n = ex;
        }
        parse_expect(p, T_SEMI);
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
    /* Failures land in the else branch. The parser lives on the heap and p is not changed after
       this point, so the cleanup below can rely on both. */
    if (setjmp(p->fail) == 0) {
        node *body;
        parse_advance(p);
        body = parse_new_node(p, N_BLOCK, 1);
        while (p->cur.type != T_EOF)
            parse_gather(p, statement(p));
        body->items = parse_freeze(p, 0, &body->nitems);
        prog->body = body;
    } else {
        /* Frees a half-built tree in one go; pending held mere pointers into it. */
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
