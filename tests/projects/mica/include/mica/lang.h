/* The mica script language: tokens, syntax tree, values and the
   interpreter.  Scripts are run from source by interp_run; the parts are
   exposed for the tests and for the tools that print tokens and trees. */
#ifndef MICA_LANG_H
#define MICA_LANG_H

#include <setjmp.h>
#include <stddef.h>

#include "mica/bigint.h"
#include "mica/common.h"
#include "mica/containers.h"

/* ---- tokens (lexer.c) ---- */

#define MICA_TOKENS(X)                                                          \
    X(EOF, "end of input") X(INT, "integer") X(FLOAT, "number")                 \
    X(STRING, "string") X(IDENT, "name")                                        \
    X(LET, "let") X(FN, "fn") X(RETURN, "return") X(IF, "if") X(ELSE, "else")   \
    X(WHILE, "while") X(FOR, "for") X(IN, "in") X(BREAK, "break")               \
    X(CONTINUE, "continue") X(PRINT, "print") X(TRUE, "true")                   \
    X(FALSE, "false") X(NIL, "nil") X(AND, "and") X(OR, "or") X(NOT, "not")     \
    X(PLUS, "+") X(MINUS, "-") X(STAR, "*") X(SLASH, "/") X(PERCENT, "%")       \
    X(POW, "**") X(EQ, "==") X(NE, "!=") X(LT, "<") X(LE, "<=") X(GT, ">")      \
    X(GE, ">=") X(ASSIGN, "=") X(LPAREN, "(") X(RPAREN, ")") X(LBRACE, "{")     \
    X(RBRACE, "}") X(LBRACKET, "[") X(RBRACKET, "]") X(COMMA, ",")              \
    X(SEMI, ";")

#define MICA_TOKEN_ENUM(name, text) T_##name,
typedef enum tok_type { MICA_TOKENS(MICA_TOKEN_ENUM) T_COUNT } tok_type;
#undef MICA_TOKEN_ENUM

typedef struct token {
    tok_type type;
    const char *start;
    size_t len;
    int line;
} token;

typedef struct lexer {
    const char *p;
    const char *end;
    int line;
    char error[96];
} lexer;

void lex_init(lexer *lx, const char *src, size_t len);
/* Returns 0, or -1 with lx->error set. */
int lex_next(lexer *lx, token *t);
const char *tok_text(tok_type t);
/* Decodes a string token's body with its escapes into out. */
int lex_unescape(const token *t, strbuf *out);

/* ---- syntax tree (parser.c) ---- */

typedef enum node_type {
    N_INT, N_BIG, N_FLOAT, N_STR, N_TRUE, N_FALSE, N_NIL,
    N_VAR, N_LIST, N_INDEX, N_CALL, N_NEG, N_NOT, N_BINARY, N_AND, N_OR,
    N_LET, N_ASSIGN, N_IF, N_WHILE, N_FOR, N_RETURN, N_BREAK, N_CONTINUE,
    N_PRINT, N_EXPR, N_BLOCK, N_FN
} node_type;

struct value;

typedef struct node {
    node_type type;
    int line;
    tok_type op;           /* N_BINARY */
    long long ival;        /* N_INT */
    double fval;           /* N_FLOAT */
    char *name;            /* N_VAR, N_LET, N_FN, N_FOR, N_STR, N_BIG */
    size_t name_len;
    int slot;              /* local slot, or -1 for a global */
    struct value *global;  /* a global's storage, found on first use */
    struct node *a, *b, *c;
    struct node **items;   /* N_LIST, N_CALL arguments, N_BLOCK, N_PRINT */
    int nitems;
    int nparams, nlocals;  /* N_FN */
} node;

typedef struct program {
    arena mem;
    node *body; /* an N_BLOCK */
} program;

typedef struct parse_error {
    int line;
    char message[128];
} parse_error;

/* Returns 0, or -1 with err filled. */
int parse_program(const char *src, size_t len, program *prog, parse_error *err);
void program_free(program *prog);
/* Prints the tree as an S-expression, for debugging and the tests. */
void node_dump(const node *n, strbuf *out);

/* ---- values (value.c) ---- */

typedef enum value_type {
    V_NIL, V_BOOL, V_INT, V_BIG, V_FLOAT, V_STR, V_LIST, V_FUNC, V_BUILTIN
} value_type;

typedef struct obj {
    struct obj *next;
    value_type type;
} obj;

typedef struct obj_str {
    obj hdr;
    size_t len;
    char data[]; /* NUL-terminated */
} obj_str;

typedef struct obj_big {
    obj hdr;
    bigint v;
} obj_big;

typedef struct obj_list {
    obj hdr;
    struct value *items;
    size_t n, cap;
} obj_list;

struct builtin;

typedef struct value {
    value_type type;
    union {
        int b;
        long long i;
        double f;
        obj_str *s;
        obj_big *big;
        obj_list *list;
        const node *fn;
        const struct builtin *bi;
    } u;
} value;

typedef struct interp interp;

value v_nil(void);
value v_bool(int b);
value v_int(long long i);
value v_float(double f);
value v_str(interp *in, const char *s, size_t n);
value v_list(interp *in, size_t reserve);
/* Takes over the big integer, giving back an int when it fits. */
value v_big(interp *in, bigint *b);
void list_append(value list, value item);

int v_truthy(value v);
int v_equal(value a, value b);
/* Orders numbers by value and strings bytewise; *ok is cleared for
   operands that have no order. */
int v_compare(value a, value b, int *ok);
const char *v_type_name(value v);
/* Strings print raw at the top level and quoted inside lists. */
void v_print(value v, strbuf *out, int quoted);
void v_as_big(value v, bigint *out); /* for V_INT and V_BIG */

/* ---- interpreter (eval.c) ---- */

typedef void (*write_fn)(void *ctx, const char *s, size_t n);

typedef struct frame {
    value *locals;
    int nlocals;
} frame;

/* Arguments and locals live on one value stack, so that an error can
   unwind any number of calls without freeing anything. */
#define INTERP_STACK 32768

struct interp {
    obj *objects;      /* every heap value, freed with the interpreter */
    size_t nobjects;
    hashtab globals;   /* name -> value * */
    vec programs;      /* every program run, since functions point into them */
    value *stack;
    size_t sp;
    frame *frame;      /* null at the top level */
    int depth;
    jmp_buf *on_error;
    char error[160];
    int line;
    strbuf out;        /* the line being printed */
    write_fn write;
    void *write_ctx;
    unsigned long long steps;
};

interp *interp_new(void);
void interp_free(interp *in);
void interp_set_output(interp *in, write_fn w, void *ctx);
/* Parses and runs; returns 0, or -1 with the message in interp_error. */
int interp_run(interp *in, const char *src, size_t len);
const char *interp_error(const interp *in);
/* Reports a run-time error at the current line and unwinds to interp_run. */
void interp_fail(interp *in, const char *fmt, ...);
value interp_call(interp *in, value fn, int argc, value *argv);
void interp_define(interp *in, const char *name, value v);

/* ---- arithmetic (arith.c) ---- */

/* The binary operators other than and/or, and unary minus; errors go
   through interp_fail. */
value value_binary(interp *in, tok_type op, value a, value b);
value value_negate(interp *in, value v);

/* ---- built-in functions (builtins.c, builtins_text.c) ---- */

typedef value (*builtin_fn)(interp *in, int argc, value *argv);

typedef struct builtin {
    const char *name;
    int min_args, max_args;
    builtin_fn fn;
} builtin;

extern const builtin mica_builtins[];
extern const size_t mica_nbuiltins;
extern const builtin mica_text_builtins[];
extern const size_t mica_ntext_builtins;

#endif
