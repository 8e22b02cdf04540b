/* The parser's state and the helpers its two files share. */
#ifndef MICA_PARSE_H
#define MICA_PARSE_H

#include <setjmp.h>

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

/* Reports a syntax error and unwinds to parse_program. */
void parse_error_at(parser *p, int line, const char *fmt, ...);
void parse_advance(parser *p);
int parse_accept(parser *p, tok_type t);
void parse_expect(parser *p, tok_type t);
node *parse_new_node(parser *p, node_type type, int line);
node *parse_name_node(parser *p, node_type type, const token *t);
int parse_find_local(const scope *s, const char *name, size_t len);
/* Lists of nodes are gathered on p->pending, then frozen into the arena. */
void parse_gather(parser *p, node *n);
node **parse_freeze(parser *p, size_t base, int *count);
/* Counts one level of nesting, failing past MAX_NESTING. */
void parse_enter(parser *p);

node *parse_expression(parser *p);

#endif
