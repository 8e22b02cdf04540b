/* Parsing expressions, by precedence from "or" down to the primaries. */
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "mica/lang.h"

#include "parse.h"

/* Builds expression trees by recursive descent, with one function for each precedence level
   calling the next tighter one. A function leaves p->cur on the first token it did not use, and
   its caller decides whether that token continues the expression. Parentheses, list items,
   arguments and subscripts loop back to parse_expression, which counts the nesting. Syntax errors
   unwind by longjmp, so nothing after a failed call runs and heap memory must be released before
   the error is raised. */
static node *number(parser *p, const token *t)
{
    char buf[400];
    node *n;
    if (t->len >= sizeof buf)
        parse_error_at(p, t->line, "number too long");
    /* The conversion functions need a terminated string, and the token is a slice of the source. */
    memcpy(buf, t->start, t->len);
    buf[t->len] = '\0';
    if (t->type == T_FLOAT) {
        n = parse_new_node(p, N_FLOAT, t->line);
        n->fval = strtod(buf, NULL);
        return n;
    }
    /* strtoull sets errno on overflow but does not clear it on success. */
    errno = 0;
    {
        unsigned long long v = strtoull(buf, NULL, 10);
        if (errno == 0 && v <= (unsigned long long)LLONG_MAX) {
            n = parse_new_node(p, N_INT, t->line);
            n->ival = (long long)v;
            return n;
        }
    }
    /* Integers past LLONG_MAX keep their digits as text: 9223372036854775807 is an N_INT,
       9223372036854775808 an N_BIG. A minus sign is a separate N_NEG node around either. */
    return parse_name_node(p, N_BIG, t);
}

static node *primary(parser *p)
{
    /* A copy, because parse_advance replaces p->cur while the token is still needed. */
    token t = p->cur;
    node *n;
    switch (t.type) {
    case T_INT:
    case T_FLOAT:
        parse_advance(p);
        return number(p, &t);
    case T_STRING: {
        strbuf sb;
        sb_init(&sb);
        if (lex_unescape(&t, &sb) != 0) {
            /* Freed by hand first, since parse_error_at does not return. */
            sb_free(&sb);
            parse_error_at(p, t.line, "bad escape in string");
        }
        n = parse_new_node(p, N_STR, t.line);
        /* The text moves to the program's arena, so the temporary buffer can go. */
        n->name = arena_strndup(&p->prog->mem, sb_str(&sb), sb.len);
        n->name_len = sb.len;
        sb_free(&sb);
        parse_advance(p);
        return n;
    }
    case T_TRUE:
        parse_advance(p);
        return parse_new_node(p, N_TRUE, t.line);
    case T_FALSE:
        parse_advance(p);
        return parse_new_node(p, N_FALSE, t.line);
    case T_NIL:
        parse_advance(p);
        return parse_new_node(p, N_NIL, t.line);
    case T_IDENT:
        parse_advance(p);
        n = parse_name_node(p, N_VAR, &t);
        /* Slots are looked up inside functions; at the top level scope is null and the lookup is
           skipped. */
        if (p->scope)
            n->slot = parse_find_local(p->scope, n->name, n->name_len);
        return n;
    case T_LPAREN:
        parse_advance(p);
        /* Grouping leaves no node of its own; the shape of the tree carries it. */
        n = parse_expression(p);
        parse_expect(p, T_RPAREN);
        return n;
    case T_LBRACKET: {
        /* Marks where this list's items begin on the shared stack, below which the items of
           enclosing lists wait. */
        size_t base = p->pending.len;
        parse_advance(p);
        /* The test comes before each item, so both [] and a trailing comma as in [1, 2,] are
           accepted. */
        while (p->cur.type != T_RBRACKET) {
            parse_gather(p, parse_expression(p));
            if (!parse_accept(p, T_COMMA))
                break;
        }
        parse_expect(p, T_RBRACKET);
        n = parse_new_node(p, N_LIST, t.line);
        n->items = parse_freeze(p, base, &n->nitems);
        return n;
    }
    default:
        parse_error_at(p, t.line, "unexpected '%s'", t.type == T_EOF ? "end of input" : tok_text(t.type));
        return NULL;
    }
}

/* Wraps the tree so far at each step, so f(1)[2] becomes an index of a call. */
static node *postfix(parser *p)
{
    node *n = primary(p);
    for (;;) {
        int line = p->cur.line;
        if (parse_accept(p, T_LPAREN)) {
            size_t base = p->pending.len;
            node *call = parse_new_node(p, N_CALL, line);
            while (p->cur.type != T_RPAREN) {
                parse_gather(p, parse_expression(p));
                if (!parse_accept(p, T_COMMA))
                    break;
            }
            parse_expect(p, T_RPAREN);
            call->a = n;
            call->items = parse_freeze(p, base, &call->nitems);
            n = call;
        } else if (parse_accept(p, T_LBRACKET)) {
            node *ix = parse_new_node(p, N_INDEX, line);
            ix->a = n;
            ix->b = parse_expression(p);
            parse_expect(p, T_RBRACKET);
            n = ix;
        } else {
            return n;
        }
    }
}

static node *binary(parser *p, tok_type op, node *a, node *b, int line)
{
    node *n = parse_new_node(p, N_BINARY, line);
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
    if (parse_accept(p, T_POW))
        return binary(p, T_POW, n, unary(p), line);
    return n;
}

static node *unary(parser *p)
{
    int line = p->cur.line;
    if (parse_accept(p, T_MINUS)) {
        node *n = parse_new_node(p, N_NEG, line);
        /* Counts the level, so a long row of minus signs fails at MAX_NESTING instead of
           exhausting the stack. */
        parse_enter(p);
        n->a = unary(p);
        p->nesting--;
        return n;
    }
    return power(p);
}

/* The loop groups to the left: 8 / 4 / 2 is (8 / 4) / 2. */
static node *term(parser *p)
{
    node *n = unary(p);
    for (;;) {
        tok_type op = p->cur.type;
        int line = p->cur.line;
        if (op != T_STAR && op != T_SLASH && op != T_PERCENT)
            return n;
        parse_advance(p);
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
        parse_advance(p);
        n = binary(p, op, n, term(p), line);
    }
}

/* Takes at most one operator, so comparisons do not chain: in a < b < c the second < is left for
   the caller. */
static node *comparison(parser *p)
{
    node *n = sum(p);
    tok_type op = p->cur.type;
    int line = p->cur.line;
    switch (op) {
    case T_EQ: case T_NE: case T_LT: case T_LE: case T_GT: case T_GE:
        parse_advance(p);
        return binary(p, op, n, sum(p), line);
    default:
        return n;
    }
}

/* Sits above comparison, so not a == b means not (a == b). */
static node *negation(parser *p)
{
    int line = p->cur.line;
    if (parse_accept(p, T_NOT)) {
        node *n = parse_new_node(p, N_NOT, line);
        parse_enter(p);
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
        /* The node is made before advancing, to carry the line of the operator. */
        node *c = parse_new_node(p, N_AND, p->cur.line);
        parse_advance(p);
        c->a = n;
        c->b = negation(p);
        n = c;
    }
    return n;
}

/* The entry point for a full expression. Since conjunction binds tighter, a or b and c is a or (b
   and c). */
node *parse_expression(parser *p)
{
    node *n;
    parse_enter(p);
    n = conjunction(p);
    while (p->cur.type == T_OR) {
        node *c = parse_new_node(p, N_OR, p->cur.line);
        parse_advance(p);
        c->a = n;
        c->b = conjunction(p);
        n = c;
    }
    /* Undoes the parse_enter above, so nesting measures depth and not the number of expressions. */
    p->nesting--;
    return n;
}
