/* The tree-walking interpreter.  Run-time errors unwind with longjmp to
   interp_run; nothing allocated with malloc is live across a point that can
   fail, except what the interpreter owns and frees itself. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "mica/lang.h"

/* Runs parsed programs by walking their trees: exec carries out statements, eval computes
   expressions, and both call themselves for child nodes. An exec_status tells enclosing blocks and
   loops whether to go on, while a returned value travels separately through the ret pointer.
   Arguments and locals live on one fixed value stack, and a frame points at its part of it.
   interp_run parses the source, keeps the tree and sets the jump target that interp_fail needs, so
   code that can fail must run beneath it. */
typedef enum exec_status { EX_NEXT, EX_BREAK, EX_CONTINUE, EX_RETURN } exec_status;

static value eval(interp *in, node *n);
static exec_status exec(interp *in, node *n, value *ret);

/* Never returns: it leaves the message in in->error and jumps to the innermost interp_run.
   in->on_error must point to a jmp_buf whose setjmp caller is still active. */
void interp_fail(interp *in, const char *fmt, ...)
{
    va_list ap;
    int n = snprintf(in->error, sizeof in->error, "line %d: ", in->line);
    va_start(ap, fmt);
    /* Writes after the line prefix, with the size reduced by n, so a long message is cut at the
       end of the buffer. */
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
    /* One index runs over both tables: at i == mica_nbuiltins it moves on to entry 0 of the text
       table. A name found in both would end up with the text version, as interp_define overwrites. */
    for (i = 0; i < mica_nbuiltins + mica_ntext_builtins; i++) {
        value v;
        v.type = V_BUILTIN;
        v.u.bi = i < mica_nbuiltins ? &mica_builtins[i] : &mica_text_builtins[i - mica_nbuiltins];
        interp_define(in, v.u.bi->name, v);
    }
    return in;
}

/* Walks the interpreter's list of objects, so values still held by globals or the stack are
   released here too. No value obtained from this interpreter may be used afterwards. */
void interp_free(interp *in)
{
    obj *o = in->objects;
    size_t i;
    while (o) {
        /* Read before the object is freed, because the link is inside it. */
        obj *next = o->next;
        if (o->type == V_LIST)
            free(((obj_list *)o)->items);
        else if (o->type == V_BIG)
            big_free(&((obj_big *)o)->v);
        free(o);
        o = next;
    }
    /* The table's values are the cells that interp_define allocated, so each is passed to free. */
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

/* Each global has its own heap cell, and redefining a name overwrites that cell in place.
   global_ref relies on this, since nodes keep the cell's address. */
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
    /* The stack has a fixed size and is not moved, which keeps the locals pointers of active
       frames valid. Running out is a run-time error. */
    if (in->sp == INTERP_STACK)
        interp_fail(in, "value stack exhausted");
    in->stack[in->sp] = v;
    return &in->stack[in->sp++];
}

/* The first lookup stores the cell's address in the node, so later runs of the same node skip the
   hash table. A missing name is not stored and is looked up afresh next time. */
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
    /* A slot of 0 or more is an index into the current frame's locals; a negative one marks a
       global. */
    if (n->slot >= 0)
        return &in->frame->locals[n->slot];
    return global_ref(in, n);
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
    /* With length 5, index -1 becomes 4 and is accepted, while -6 becomes -1 and fails. The
       message gives the index as it was written. */
    if (i < 0 || (unsigned long long)i >= len)
        interp_fail(in, "index %lld out of range", index.u.i);
    return (size_t)i;
}

/* Calls fn with the argc values on top of the value stack, which become
   the first locals of its frame. */
static value call_on_stack(interp *in, value fn, int argc)
{
    /* With sp at 7 and two arguments, args points at stack[5]. The arguments are used where they
       lie, without copying. */
    value *args = &in->stack[in->sp - (size_t)argc];
    value result = v_nil();

    if (fn.type == V_BUILTIN) {
        const builtin *bi = fn.u.bi;
        /* A negative max_args means there is no upper limit. */
        if (argc < bi->min_args || (bi->max_args >= 0 && argc > bi->max_args))
            interp_fail(in, "%s() takes %d to %d arguments, not %d", bi->name, bi->min_args,
                        bi->max_args, argc);
        result = bi->fn(in, argc, args);
    } else if (fn.type == V_FUNC) {
        const node *f = fn.u.fn;
        /* The frame is a C local, so in->frame must be put back before this function returns.
           After an error interp_run resets it instead. */
        frame fr, *saved = in->frame;
        int i, line = in->line;
        if (argc != f->nparams)
            interp_fail(in, "%s() takes %d arguments, not %d", f->name, f->nparams, argc);
        if (in->depth >= MICA_MAX_DEPTH)
            interp_fail(in, "calls nested too deeply");
        /* The remaining locals get stack places directly after the arguments and start as nil.
           With 2 parameters and 5 locals, three nils are pushed. */
        for (i = f->nparams; i < f->nlocals; i++)
            push(in, v_nil());
#if defined(MICA_TRACE) && MICA_TRACE
        fprintf(stderr, "trace: %*s%s()\n", in->depth * 2, "", f->name);
#endif
        fr.locals = args;
        fr.nlocals = f->nlocals;
        in->frame = &fr;
        in->depth++;
        /* The status is not needed: result was nil from the start and changes only if a return
           statement runs. */
        exec(in, f->a, &result);
        in->depth--;
        in->frame = saved;
        /* The body moved in->line, so it is put back for errors raised later in the calling
           statement. */
        in->line = line;
    } else {
        interp_fail(in, "cannot call %s", v_type_name(fn));
    }
    /* Removes the arguments here and the extra locals below, which leaves sp where it was before
       the first argument was pushed. */
    in->sp -= (size_t)argc;
    if (fn.type == V_FUNC)
        in->sp -= (size_t)(fn.u.fn->nlocals - fn.u.fn->nparams);
    return result;
}

/* Lets C code call a mica function or built-in. It copies the arguments to the stack to meet the
   layout call_on_stack expects, and errors still leave through interp_fail. */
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
    /* The literal is kept as text in the node and converted each time it is evaluated. */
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
        /* The function is evaluated before its arguments. Nested calls in an argument leave sp as
           they found it, so the pushed arguments end up side by side. */
        value fn = eval(in, n->a);
        int i;
        for (i = 0; i < n->nitems; i++) {
            value arg = eval(in, n->items[i]);
            push(in, arg);
        }
        return call_on_stack(in, fn, n->nitems);
    }
    case N_NEG:
        return value_negate(in, eval(in, n->a));
    case N_NOT:
        return v_bool(!v_truthy(eval(in, n->a)));
    /* Yields one of the operands, not a bool, and skips the right one if the left is falsy: nil
       stays nil. */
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
        return value_binary(in, n->op, a, b);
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
        /* The caller has already evaluated v, so the right-hand side runs before the list and
           index expressions of the target. */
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
    /* The values are found again by offset from base, and setting sp back to it later drops them
       all at once. */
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
        /* Break, continue and return all end the block early and pass up unchanged until a loop or
           call deals with them. */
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
            /* The length is read again on each pass, so items appended by the body are visited
               too. */
            if (i >= seq.u.list->n)
                break;
            item = seq.u.list->items[i];
        } else {
            if (i >= seq.u.s->len)
                break;
            /* A string is walked byte by byte, so a multi-byte UTF-8 character arrives in pieces. */
            item = v_str(in, seq.u.s->data + i, 1);
        }
        if (n->slot >= 0) {
            in->frame->locals[n->slot] = item;
        } else {
            /* At top level the loop variable is an ordinary global, created on the first pass if
               needed and still set after the loop. */
            value *g = ht_get(&in->globals, n->name);
            if (!g) {
                interp_define(in, n->name, item);
            } else {
                *g = item;
            }
        }
        st = exec(in, n->b, ret);
        /* EX_CONTINUE needs no test, since falling through starts the next pass. */
        if (st == EX_BREAK)
            break;
        if (st == EX_RETURN) {
            /* This early exit must also pop the sequence pushed above. */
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
            /* The body changed the line, and the condition about to run again belongs to the
               loop's own line. */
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
    /* The function value points at this node, and it is defined as a global even when the
       statement runs inside another function. */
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

/* Returns 0 on success and -1 on a parse or run-time error, with the text in in->error. Globals
   and functions stay defined for the next run. */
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
        /* The jump skipped every restore in call_on_stack and the pops elsewhere, so the frame,
           depth and stack are reset here. */
        in->frame = NULL;
        in->depth = 0;
        in->sp = 0;
        status = -1;
    }
    /* Must happen on both paths, because here dies with this function. */
    in->on_error = outer;
    return status;
}
