/* The tree-walking interpreter.  Run-time errors unwind with longjmp to
   interp_run; nothing allocated with malloc is live across a point that can
   fail, except what the interpreter owns and frees itself. */
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "mica/lang.h"

typedef enum exec_status { EX_NEXT, EX_BREAK, EX_CONTINUE, EX_RETURN } exec_status;

static value eval(interp *in, node *n);
static exec_status exec(interp *in, node *n, value *ret);

void interp_fail(interp *in, const char *fmt, ...)
{
    va_list ap;
    int n = snprintf(in->error, sizeof in->error, "line %d: ", in->line);
    va_start(ap, fmt);
    vsnprintf(in->error + n, sizeof in->error - (size_t)n, fmt, ap);
    va_end(ap);
    longjmp(*in->on_error, 1);
}

static void write_stdout(void *ctx, const char *s, size_t n)
{
    fwrite(s, 1, n, ctx);
}

interp *interp_new(void)
{
    interp *in = mica_xcalloc(1, sizeof *in);
    size_t i;
    ht_init(&in->globals);
    vec_init(&in->programs, sizeof(program));
    in->stack = mica_xmalloc(INTERP_STACK * sizeof *in->stack);
    sb_init(&in->out);
    in->write = write_stdout;
    in->write_ctx = stdout;
    for (i = 0; i < mica_nbuiltins; i++) {
        value v;
        v.type = V_BUILTIN;
        v.u.bi = &mica_builtins[i];
        interp_define(in, mica_builtins[i].name, v);
    }
    return in;
}

void interp_free(interp *in)
{
    obj *o = in->objects;
    size_t i;
    while (o) {
        obj *next = o->next;
        if (o->type == V_LIST)
            free(((obj_list *)o)->items);
        else if (o->type == V_BIG)
            big_free(&((obj_big *)o)->v);
        free(o);
        o = next;
    }
    ht_free(&in->globals, free);
    for (i = 0; i < in->programs.len; i++)
        program_free(vec_at(&in->programs, i));
    vec_free(&in->programs);
    sb_free(&in->out);
    free(in->stack);
    free(in);
}

void interp_set_output(interp *in, write_fn w, void *ctx)
{
    in->write = w;
    in->write_ctx = ctx;
}

const char *interp_error(const interp *in)
{
    return in->error;
}

void interp_define(interp *in, const char *name, value v)
{
    int created;
    void **slot = ht_slot(&in->globals, name, &created);
    if (created)
        *slot = mica_xmalloc(sizeof(value));
    *(value *)*slot = v;
}

static value *push(interp *in, value v)
{
    if (in->sp == INTERP_STACK)
        interp_fail(in, "value stack exhausted");
    in->stack[in->sp] = v;
    return &in->stack[in->sp++];
}

static value *global_ref(interp *in, node *n)
{
    if (!n->global) {
        n->global = ht_get(&in->globals, n->name);
        if (!n->global)
            interp_fail(in, "undefined name '%s'", n->name);
    }
    return n->global;
}

static value *var_ref(interp *in, node *n)
{
    if (n->slot >= 0)
        return &in->frame->locals[n->slot];
    return global_ref(in, n);
}

/* ---- arithmetic ---- */

static int is_num(value v)
{
    return v.type == V_INT || v.type == V_BIG || v.type == V_FLOAT;
}

static double to_double(value v)
{
    if (v.type == V_INT)
        return (double)v.u.i;
    if (v.type == V_BIG)
        return big_to_double(&v.u.big->v);
    return v.u.f;
}

static value float_op(interp *in, tok_type op, double x, double y)
{
    switch (op) {
    case T_PLUS: return v_float(x + y);
    case T_MINUS: return v_float(x - y);
    case T_STAR: return v_float(x * y);
    case T_SLASH:
        if (y == 0.0)
            interp_fail(in, "division by zero");
        return v_float(x / y);
    case T_PERCENT:
        if (y == 0.0)
            interp_fail(in, "division by zero");
        return v_float(fmod(x, y));
    case T_POW: return v_float(pow(x, y));
    default: return v_nil();
    }
}

static value big_op(interp *in, tok_type op, value a, value b)
{
    bigint x, y, r;
    big_init(&x);
    big_init(&y);
    big_init(&r);
    v_as_big(a, &x);
    v_as_big(b, &y);
    switch (op) {
    case T_PLUS: big_add(&r, &x, &y); break;
    case T_MINUS: big_sub(&r, &x, &y); break;
    case T_STAR: big_mul(&r, &x, &y); break;
    case T_SLASH:
    case T_PERCENT:
        if (big_is_zero(&y)) {
            big_free(&x);
            big_free(&y);
            interp_fail(in, "division by zero");
        }
        if (op == T_SLASH)
            big_divmod(&r, NULL, &x, &y);
        else
            big_divmod(NULL, &r, &x, &y);
        break;
    default: break;
    }
    big_free(&x);
    big_free(&y);
    return v_big(in, &r);
}

static value power(interp *in, value a, value b)
{
    bigint x, r;
    long long e;
    if (b.type != V_INT || b.u.i < 0)
        return v_float(pow(to_double(a), to_double(b)));
    e = b.u.i;
    /* Bound the result's size before computing it: about e * log2|a| bits. */
    if (a.type == V_BIG || (a.u.i != 0 && a.u.i != 1 && a.u.i != -1)) {
        double bits = (double)e * log2(fabs(to_double(a)));
        if (bits > 1e6)
            interp_fail(in, "integer power too large");
    }
    big_init(&x);
    big_init(&r);
    v_as_big(a, &x);
    big_pow(&r, &x, (unsigned long)e);
    big_free(&x);
    return v_big(in, &r);
}

static value int_op(interp *in, tok_type op, long long x, long long y, value a, value b)
{
    switch (op) {
    case T_PLUS:
        if ((y > 0 && x > LLONG_MAX - y) || (y < 0 && x < LLONG_MIN - y))
            break;
        return v_int(x + y);
    case T_MINUS:
        if ((y < 0 && x > LLONG_MAX + y) || (y > 0 && x < LLONG_MIN + y))
            break;
        return v_int(x - y);
    case T_STAR:
        if (x > 0 ? (y > 0 ? x > LLONG_MAX / y : y < LLONG_MIN / x)
                  : (y > 0 ? x < LLONG_MIN / y : (x != 0 && y < LLONG_MAX / x)))
            break;
        return v_int(x * y);
    case T_SLASH:
        if (y == 0)
            interp_fail(in, "division by zero");
        if (x == LLONG_MIN && y == -1)
            break;
        return v_int(x / y);
    case T_PERCENT:
        if (y == 0)
            interp_fail(in, "division by zero");
        return v_int(y == -1 ? 0 : x % y);
    case T_POW:
        return power(in, a, b);
    default:
        break;
    }
    /* Overflowed: redo it exactly. */
    return big_op(in, op, a, b);
}

static value concat(interp *in, value a, value b)
{
    if (a.type == V_STR) {
        value r = v_str(in, NULL, a.u.s->len + b.u.s->len);
        memcpy(r.u.s->data, a.u.s->data, a.u.s->len);
        memcpy(r.u.s->data + a.u.s->len, b.u.s->data, b.u.s->len);
        return r;
    } else {
        value r = v_list(in, a.u.list->n + b.u.list->n);
        size_t i;
        for (i = 0; i < a.u.list->n; i++)
            list_append(r, a.u.list->items[i]);
        for (i = 0; i < b.u.list->n; i++)
            list_append(r, b.u.list->items[i]);
        return r;
    }
}

static value repeat(interp *in, value s, long long times)
{
    value r;
    long long i;
    if (times < 0 || (times > 0 && s.u.s->len > (size_t)(1 << 24) / (size_t)times))
        interp_fail(in, "bad repeat count %lld", times);
    r = v_str(in, NULL, s.u.s->len * (size_t)times);
    for (i = 0; i < times; i++)
        memcpy(r.u.s->data + (size_t)i * s.u.s->len, s.u.s->data, s.u.s->len);
    return r;
}

static value binary_op(interp *in, tok_type op, value a, value b)
{
    int ok, c;
    switch (op) {
    case T_EQ: return v_bool(v_equal(a, b));
    case T_NE: return v_bool(!v_equal(a, b));
    case T_LT: case T_LE: case T_GT: case T_GE:
        c = v_compare(a, b, &ok);
        if (!ok)
            interp_fail(in, "cannot compare %s with %s", v_type_name(a), v_type_name(b));
        switch (op) {
        case T_LT: return v_bool(c < 0);
        case T_LE: return v_bool(c <= 0);
        case T_GT: return v_bool(c > 0);
        default: return v_bool(c >= 0);
        }
    default:
        break;
    }
    if (a.type == V_INT && b.type == V_INT)
        return int_op(in, op, a.u.i, b.u.i, a, b);
    if (is_num(a) && is_num(b)) {
        if (a.type == V_FLOAT || b.type == V_FLOAT)
            return float_op(in, op, to_double(a), to_double(b));
        if (op == T_POW)
            return power(in, a, b);
        return big_op(in, op, a, b);
    }
    if (op == T_PLUS && a.type == b.type && (a.type == V_STR || a.type == V_LIST))
        return concat(in, a, b);
    if (op == T_STAR && a.type == V_STR && b.type == V_INT)
        return repeat(in, a, b.u.i);
    interp_fail(in, "bad operands for '%s': %s and %s", tok_text(op), v_type_name(a), v_type_name(b));
    return v_nil();
}

static value negate(interp *in, value v)
{
    switch (v.type) {
    case V_INT:
        if (v.u.i != LLONG_MIN)
            return v_int(-v.u.i);
        return big_op(in, T_MINUS, v_int(0), v);
    case V_BIG:
        return big_op(in, T_MINUS, v_int(0), v);
    case V_FLOAT:
        return v_float(-v.u.f);
    default:
        interp_fail(in, "cannot negate %s", v_type_name(v));
        return v_nil();
    }
}

/* ---- calls ---- */

static size_t index_of(interp *in, value index, size_t len)
{
    long long i;
    if (index.type != V_INT)
        interp_fail(in, "index must be an int, not %s", v_type_name(index));
    i = index.u.i;
    if (i < 0)
        i += (long long)len; /* counting from the end */
    if (i < 0 || (unsigned long long)i >= len)
        interp_fail(in, "index %lld out of range", index.u.i);
    return (size_t)i;
}

/* Calls fn with the argc values on top of the value stack, which become
   the first locals of its frame. */
static value call_on_stack(interp *in, value fn, int argc)
{
    value *args = &in->stack[in->sp - (size_t)argc];
    value result = v_nil();

    if (fn.type == V_BUILTIN) {
        const builtin *bi = fn.u.bi;
        if (argc < bi->min_args || (bi->max_args >= 0 && argc > bi->max_args))
            interp_fail(in, "%s() takes %d to %d arguments, not %d", bi->name, bi->min_args,
                        bi->max_args, argc);
        result = bi->fn(in, argc, args);
    } else if (fn.type == V_FUNC) {
        const node *f = fn.u.fn;
        frame fr, *saved = in->frame;
        int i, line = in->line;
        if (argc != f->nparams)
            interp_fail(in, "%s() takes %d arguments, not %d", f->name, f->nparams, argc);
        if (in->depth >= MICA_MAX_DEPTH)
            interp_fail(in, "calls nested too deeply");
        for (i = f->nparams; i < f->nlocals; i++)
            push(in, v_nil());
#if defined(MICA_TRACE) && MICA_TRACE
        fprintf(stderr, "trace: %*s%s()\n", in->depth * 2, "", f->name);
#endif
        fr.locals = args;
        fr.nlocals = f->nlocals;
        in->frame = &fr;
        in->depth++;
        exec(in, f->a, &result);
        in->depth--;
        in->frame = saved;
        in->line = line;
    } else {
        interp_fail(in, "cannot call %s", v_type_name(fn));
    }
    in->sp -= (size_t)argc;
    if (fn.type == V_FUNC)
        in->sp -= (size_t)(fn.u.fn->nlocals - fn.u.fn->nparams);
    return result;
}

value interp_call(interp *in, value fn, int argc, value *argv)
{
    int i;
    for (i = 0; i < argc; i++)
        push(in, argv[i]);
    return call_on_stack(in, fn, argc);
}

/* ---- expressions ---- */

static value eval(interp *in, node *n)
{
    switch (n->type) {
    case N_INT:
        return v_int(n->ival);
    case N_FLOAT:
        return v_float(n->fval);
    case N_BIG: {
        bigint b;
        big_init(&b);
        big_from_string(&b, n->name, n->name_len);
        return v_big(in, &b);
    }
    case N_STR:
        return v_str(in, n->name, n->name_len);
    case N_TRUE:
        return v_bool(1);
    case N_FALSE:
        return v_bool(0);
    case N_NIL:
        return v_nil();
    case N_VAR:
        return *var_ref(in, n);
    case N_LIST: {
        value list = v_list(in, (size_t)n->nitems);
        int i;
        for (i = 0; i < n->nitems; i++)
            list_append(list, eval(in, n->items[i]));
        return list;
    }
    case N_INDEX: {
        value a = eval(in, n->a), ix;
        push(in, a); /* keeps the order of evaluation plain */
        ix = eval(in, n->b);
        in->sp--;
        if (a.type == V_LIST)
            return a.u.list->items[index_of(in, ix, a.u.list->n)];
        if (a.type == V_STR)
            return v_str(in, a.u.s->data + index_of(in, ix, a.u.s->len), 1);
        interp_fail(in, "cannot index %s", v_type_name(a));
        return v_nil();
    }
    case N_CALL: {
        value fn = eval(in, n->a);
        int i;
        for (i = 0; i < n->nitems; i++) {
            value arg = eval(in, n->items[i]);
            push(in, arg);
        }
        return call_on_stack(in, fn, n->nitems);
    }
    case N_NEG:
        return negate(in, eval(in, n->a));
    case N_NOT:
        return v_bool(!v_truthy(eval(in, n->a)));
    case N_AND: {
        value a = eval(in, n->a);
        return v_truthy(a) ? eval(in, n->b) : a;
    }
    case N_OR: {
        value a = eval(in, n->a);
        return v_truthy(a) ? a : eval(in, n->b);
    }
    case N_BINARY: {
        value a = eval(in, n->a), b;
        b = eval(in, n->b);
        return binary_op(in, n->op, a, b);
    }
    default:
        interp_fail(in, "statement used as a value");
        return v_nil();
    }
}

/* ---- statements ---- */

static void assign(interp *in, node *target, value v)
{
    if (target->type == N_VAR) {
        *var_ref(in, target) = v;
    } else {
        value list = eval(in, target->a), ix;
        push(in, list);
        ix = eval(in, target->b);
        in->sp--;
        if (list.type != V_LIST)
            interp_fail(in, "cannot assign into %s", v_type_name(list));
        list.u.list->items[index_of(in, ix, list.u.list->n)] = v;
    }
}

static void print_values(interp *in, node *n)
{
    size_t base = in->sp;
    int i;
    /* Evaluate everything first: a function called here may print too. */
    for (i = 0; i < n->nitems; i++) {
        value v = eval(in, n->items[i]);
        push(in, v);
    }
    sb_clear(&in->out);
    for (i = 0; i < n->nitems; i++) {
        if (i)
            sb_putc(&in->out, ' ');
        v_print(in->stack[base + (size_t)i], &in->out, 0);
    }
    sb_putc(&in->out, '\n');
    in->sp = base;
    in->write(in->write_ctx, in->out.data, in->out.len);
}

static exec_status exec_block(interp *in, node *n, value *ret)
{
    int i;
    for (i = 0; i < n->nitems; i++) {
        exec_status st = exec(in, n->items[i], ret);
        if (st != EX_NEXT)
            return st;
    }
    return EX_NEXT;
}

static exec_status exec_for(interp *in, node *n, value *ret)
{
    value seq = eval(in, n->a);
    size_t i;
    if (seq.type != V_LIST && seq.type != V_STR)
        interp_fail(in, "cannot iterate over %s", v_type_name(seq));
    push(in, seq);
    for (i = 0;; i++) {
        value item;
        exec_status st;
        if (seq.type == V_LIST) {
            if (i >= seq.u.list->n)
                break;
            item = seq.u.list->items[i];
        } else {
            if (i >= seq.u.s->len)
                break;
            item = v_str(in, seq.u.s->data + i, 1);
        }
        if (n->slot >= 0) {
            in->frame->locals[n->slot] = item;
        } else {
            value *g = ht_get(&in->globals, n->name);
            if (!g) {
                interp_define(in, n->name, item);
            } else {
                *g = item;
            }
        }
        st = exec(in, n->b, ret);
        if (st == EX_BREAK)
            break;
        if (st == EX_RETURN) {
            in->sp--;
            return st;
        }
    }
    in->sp--;
    return EX_NEXT;
}

static exec_status exec(interp *in, node *n, value *ret)
{
    in->line = n->line;
    in->steps++;
    switch (n->type) {
    case N_BLOCK:
        return exec_block(in, n, ret);
    case N_EXPR:
        eval(in, n->a);
        return EX_NEXT;
    case N_PRINT:
        print_values(in, n);
        return EX_NEXT;
    case N_LET: {
        value v = eval(in, n->a);
        if (n->slot >= 0)
            in->frame->locals[n->slot] = v;
        else
            interp_define(in, n->name, v);
        return EX_NEXT;
    }
    case N_ASSIGN: {
        value v = eval(in, n->b);
        assign(in, n->a, v);
        return EX_NEXT;
    }
    case N_IF:
        if (v_truthy(eval(in, n->a)))
            return exec(in, n->b, ret);
        return n->c ? exec(in, n->c, ret) : EX_NEXT;
    case N_WHILE:
        while (v_truthy(eval(in, n->a))) {
            exec_status st = exec(in, n->b, ret);
            if (st == EX_BREAK)
                break;
            if (st == EX_RETURN)
                return st;
            in->line = n->line;
        }
        return EX_NEXT;
    case N_FOR:
        return exec_for(in, n, ret);
    case N_RETURN:
        *ret = n->a ? eval(in, n->a) : v_nil();
        return EX_RETURN;
    case N_BREAK:
        return EX_BREAK;
    case N_CONTINUE:
        return EX_CONTINUE;
    case N_FN: {
        value f;
        f.type = V_FUNC;
        f.u.fn = n;
        interp_define(in, n->name, f);
        return EX_NEXT;
    }
    default:
        eval(in, n);
        return EX_NEXT;
    }
}

int interp_run(interp *in, const char *src, size_t len)
{
    program prog;
    parse_error perr;
    jmp_buf here;
    jmp_buf *outer = in->on_error;
    int status = 0;
    value ret;

    if (parse_program(src, len, &prog, &perr) != 0) {
        snprintf(in->error, sizeof in->error, "line %d: %s", perr.line, perr.message);
        return -1;
    }
    /* Functions defined by this program must outlive it. */
    vec_push(&in->programs, &prog);
    in->on_error = &here;
    if (setjmp(here) == 0) {
        exec(in, ((program *)vec_at(&in->programs, in->programs.len - 1))->body, &ret);
    } else {
        in->frame = NULL;
        in->depth = 0;
        in->sp = 0;
        status = -1;
    }
    in->on_error = outer;
    return status;
}
