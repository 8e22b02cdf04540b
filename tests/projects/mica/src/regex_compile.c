/* Compiling regular expressions: a recursive-descent parser builds a
   syntax tree, which becomes instructions for the matcher in regex.c. */
#include <stdlib.h>
#include <string.h>

#include "mica/text.h"

#include "regex_impl.h"

/* Compiles a pattern string into the instruction array that the matcher runs. The parse functions
   call each other by precedence, from alternation through concatenation and repetition to atoms,
   and append to the nodes vector, returning an index or -1. Then gen walks the tree from the root
   and emits code, patching forward jumps once their targets are known. The shared re_parser
   carries the read position, the group count and the first error. After a failure the -1 must go
   straight up, because the position may already be past the terminating NUL. */
#define MAX_PROGRAM 4000
/* Bounds the written counts, since gen emits the body again for each required or optional copy. */
#define MAX_REPEAT 100

enum re_node_type { R_EMPTY, R_CHAR, R_ANY, R_CLASS, R_BOL, R_EOL, R_CAT, R_ALT, R_REPEAT, R_GROUP };

/* Children are indexes into the nodes vector, not pointers, because its storage can move as it
   grows; -1 means no child. */
typedef struct re_node {
    enum re_node_type type;
    int a, b;      /* children */
    int c;         /* R_CHAR: the byte; R_CLASS: class index; R_GROUP: number */
    int min, max;  /* R_REPEAT; max -1 for no limit */
    int greedy;
} re_node;

typedef struct re_parser {
    const char *p;
    vec nodes;
    vec classes;
    int ngroups;
    int icase;
    const char *error;
} re_parser;

/* Bit c & 7 of byte c >> 3 stands for c, which must be 0 to 255: 'A' is 65, so bit 1 of bits[8].
   With icase, 'a' (97) is set too, bit 1 of bits[12]. */
static void class_set(re_class *cl, int c, int icase)
{
    cl->bits[c >> 3] |= (unsigned char)(1u << (c & 7));
    if (icase) {
        int other = c >= 'A' && c <= 'Z' ? c + 32 : c >= 'a' && c <= 'z' ? c - 32 : c;
        cl->bits[other >> 3] |= (unsigned char)(1u << (other & 7));
    }
}

static void class_add_escape(re_class *cl, int e)
{
    int c;
    for (c = 0; c < 256; c++) {
        int in;
        /* Setting bit 32 maps 'D' to 'd', so both cases share one test and the complement is
           applied after it. */
        switch (e | 32) {
        case 'd': in = c >= '0' && c <= '9'; break;
        case 'w': in = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; break;
        default: in = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; break;
        }
        /* Upper case escapes are the complements. */
        if (e >= 'A' && e <= 'Z')
            in = !in;
        /* No case folding needed: these sets and their complements hold both cases of a letter or
           neither. */
        if (in)
            class_set(cl, c, 0);
    }
}

static int add_node(re_parser *ps, enum re_node_type type, int a, int b)
{
    re_node n;
    memset(&n, 0, sizeof n);
    n.type = type;
    n.a = a;
    n.b = b;
    vec_push(&ps->nodes, &n);
    return (int)ps->nodes.len - 1;
}

/* The pointer is good until the next add_node, so callers fetch it anew instead of keeping it. */
static re_node *node_at(re_parser *ps, int i)
{
    return vec_at(&ps->nodes, (size_t)i);
}

/* The first message wins, and the -1 lets callers fail and return in one statement. */
static int fail(re_parser *ps, const char *msg)
{
    if (!ps->error)
        ps->error = msg;
    return -1;
}

static int add_class(re_parser *ps, const re_class *cl)
{
    int n = add_node(ps, R_CLASS, -1, -1);
    node_at(ps, n)->c = (int)ps->classes.len;
    vec_push(&ps->classes, cl);
    return n;
}

static int parse_class(re_parser *ps)
{
    re_class cl;
    int negate = 0, first = 1, i;
    memset(&cl, 0, sizeof cl);
    if (*ps->p == '^') {
        negate = 1;
        ps->p++;
    }
    /* A ']' directly after '[' or '[^' is an ordinary member, so []a] matches ']' or 'a'. */
    while (*ps->p && (*ps->p != ']' || first)) {
        int lo = (unsigned char)*ps->p++, hi;
        first = 0;
        if (lo == '\\') {
            int e = (unsigned char)*ps->p++;
            if (!e)
                return fail(ps, "trailing backslash");
            if (strchr("dwsDWS", e)) {
                class_add_escape(&cl, e);
                continue;
            }
            lo = e == 'n' ? '\n' : e == 't' ? '\t' : e;
        }
        hi = lo;
        /* A '-' just before the closing bracket is no range: [a-] holds 'a' and '-'. */
        if (ps->p[0] == '-' && ps->p[1] && ps->p[1] != ']') {
            hi = (unsigned char)ps->p[1];
            ps->p += 2;
            if (hi == '\\') {
                hi = (unsigned char)*ps->p++;
                if (!hi)
                    return fail(ps, "trailing backslash");
            }
            if (hi < lo)
                return fail(ps, "bad class range");
        }
        for (i = lo; i <= hi; i++)
            class_set(&cl, i, ps->icase);
    }
    if (*ps->p != ']')
        return fail(ps, "unmatched [");
    ps->p++;
    /* Flipped after the case variants are in, so [^a] with icase excludes 'A' as well. */
    if (negate) {
        for (i = 0; i < 32; i++)
            cl.bits[i] = (unsigned char)~cl.bits[i];
    }
    return add_class(ps, &cl);
}

static int parse_alt(re_parser *ps);

/* Consumes one byte unseen, so the caller must have checked that the pattern has not ended;
   parse_cat does. */
static int parse_atom(re_parser *ps)
{
    int c = (unsigned char)*ps->p++, n;
    switch (c) {
    case '(': {
        int group = -1;
        if (ps->p[0] == '?' && ps->p[1] == ':') {
            ps->p += 2;
        } else {
            /* Group 0 is the whole match, so 15 numbered groups fill the 16 pairs in the regex's
               caps. */
            if (ps->ngroups + 1 >= RE_MAX_GROUPS)
                return fail(ps, "too many groups");
            /* Numbered before the inside is parsed, so groups count by opening parenthesis: in
               ((a)b) the outer is 1 and the inner 2. */
            group = ++ps->ngroups;
        }
        n = parse_alt(ps);
        if (n < 0)
            return -1;
        if (*ps->p != ')')
            return fail(ps, "unmatched (");
        ps->p++;
        if (group < 0)
            return n;
        n = add_node(ps, R_GROUP, n, -1);
        node_at(ps, n)->c = group;
        return n;
    }
    case '.':
        return add_node(ps, R_ANY, -1, -1);
    case '^':
        return add_node(ps, R_BOL, -1, -1);
    case '$':
        return add_node(ps, R_EOL, -1, -1);
    case '[':
        return parse_class(ps);
    case '*':
    case '+':
    case '?':
    case '{':
        return fail(ps, "nothing to repeat");
    case '\\':
        c = (unsigned char)*ps->p++;
        if (!c)
            return fail(ps, "trailing backslash");
        if (strchr("dwsDWS", c)) {
            re_class cl;
            memset(&cl, 0, sizeof cl);
            class_add_escape(&cl, c);
            return add_class(ps, &cl);
        }
        if (c == 'n')
            c = '\n';
        else if (c == 't')
            c = '\t';
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            return fail(ps, "unknown escape");
        break;
    default:
        break;
    }
    n = add_node(ps, R_CHAR, -1, -1);
    /* Folded here once; the matcher folds the text byte before comparing. */
    node_at(ps, n)->c = ps->icase ? re_fold(c) : c;
    return n;
}

/* Fails without digits, so {,5} is rejected, and stops as soon as the value passes MAX_REPEAT,
   long before an int could overflow. */
static int parse_number(re_parser *ps, int *out)
{
    int v = 0, digits = 0;
    while (*ps->p >= '0' && *ps->p <= '9') {
        v = v * 10 + (*ps->p++ - '0');
        if (v > MAX_REPEAT)
            return -1;
        digits++;
    }
    *out = v;
    return digits ? 0 : -1;
}

/* Each suffix wraps the node so far, so a{2}* repeats the pair. A '?' right after a suffix is
   taken as the lazy mark, not as another repetition. */
static int parse_repeat(re_parser *ps)
{
    int n = parse_atom(ps);
    while (n >= 0) {
        int min, max, r;
        switch (*ps->p) {
        case '*': min = 0; max = -1; break;
        case '+': min = 1; max = -1; break;
        case '?': min = 0; max = 1; break;
        case '{':
            ps->p++;
            if (parse_number(ps, &min) != 0)
                return fail(ps, "bad repetition");
            /* {3} means exactly three; a comma lifts the limit, and a number after it sets a new
               one. */
            max = min;
            if (*ps->p == ',') {
                ps->p++;
                max = -1;
                if (*ps->p != '}' && (parse_number(ps, &max) != 0 || max < min))
                    return fail(ps, "bad repetition");
            }
            if (*ps->p != '}')
                return fail(ps, "bad repetition");
            break;
        default:
            return n;
        }
        ps->p++;
        r = add_node(ps, R_REPEAT, n, -1);
        node_at(ps, r)->min = min;
        node_at(ps, r)->max = max;
        node_at(ps, r)->greedy = 1;
        if (*ps->p == '?') {
            node_at(ps, r)->greedy = 0;
            ps->p++;
        }
        n = r;
    }
    return n;
}

static int parse_cat(re_parser *ps)
{
    int n = -1;
    while (*ps->p && *ps->p != '|' && *ps->p != ')') {
        int m = parse_repeat(ps);
        if (m < 0)
            return -1;
        n = n < 0 ? m : add_node(ps, R_CAT, n, m);
    }
    /* An empty branch is valid and gets a node of its own, so a| and () compile. */
    return n < 0 ? add_node(ps, R_EMPTY, -1, -1) : n;
}

/* Stops at ')' or the end without consuming it; the caller decides whether a ')' belongs there. */
static int parse_alt(re_parser *ps)
{
    int n = parse_cat(ps);
    while (n >= 0 && *ps->p == '|') {
        int m;
        ps->p++;
        m = parse_cat(ps);
        if (m < 0)
            return -1;
        n = add_node(ps, R_ALT, n, m);
    }
    return n;
}

/* ---- code generation ---- */

typedef struct re_emitter {
    re_inst *prog;
    int n;
    const re_node *nodes;
} re_emitter;

/* Returns the instruction's index, which gen keeps for patching, or -1 when the program is full. */
static int emit(re_emitter *e, enum re_op op, int x, int y)
{
    if (e->n >= MAX_PROGRAM)
        return -1;
    e->prog[e->n].op = op;
    e->prog[e->n].x = x;
    e->prog[e->n].y = y;
    return e->n++;
}

/* Fills in a split that prefers `here`, or `there` when lazy. */
static void set_split(re_emitter *e, int at, int greedy, int here, int there)
{
    e->prog[at].x = greedy ? here : there;
    e->prog[at].y = greedy ? there : here;
}

static int gen(re_emitter *e, int i)
{
    const re_node *n = &e->nodes[i];
    int k, l1, l2;
    switch (n->type) {
    case R_EMPTY:
        return 0;
    case R_CHAR:
        return emit(e, I_CHAR, n->c, 0) < 0 ? -1 : 0;
    case R_ANY:
        return emit(e, I_ANY, 0, 0) < 0 ? -1 : 0;
    case R_CLASS:
        return emit(e, I_CLASS, n->c, 0) < 0 ? -1 : 0;
    case R_BOL:
        return emit(e, I_BOL, 0, 0) < 0 ? -1 : 0;
    case R_EOL:
        return emit(e, I_EOL, 0, 0) < 0 ? -1 : 0;
    case R_CAT:
        return gen(e, n->a) < 0 ? -1 : gen(e, n->b);
    case R_GROUP:
        if (emit(e, I_SAVE, 2 * n->c, 0) < 0 || gen(e, n->a) < 0)
            return -1;
        return emit(e, I_SAVE, 2 * n->c + 1, 0) < 0 ? -1 : 0;
    /* With the split at 1, a|b becomes: 1 split 2,4; 2 char a; 3 jmp 5; 4 char b. The left branch
       sits in x, which the matcher follows first, so it has priority. */
    case R_ALT:
        if ((l1 = emit(e, I_SPLIT, 0, 0)) < 0)
            return -1;
        e->prog[l1].x = e->n;
        if (gen(e, n->a) < 0 || (l2 = emit(e, I_JMP, 0, 0)) < 0)
            return -1;
        e->prog[l1].y = e->n;
        if (gen(e, n->b) < 0)
            return -1;
        e->prog[l2].x = e->n;
        return 0;
    case R_REPEAT:
        /* The body is generated anew per copy, with the same save slots, so a repeated group
           reports its last pass. */
        for (k = 0; k < n->min; k++) {
            if (gen(e, n->a) < 0)
                return -1;
        }
        if (n->max < 0) {
            /* L1: split L2, L3; L2: body; jmp L1; L3: */
            if ((l1 = emit(e, I_SPLIT, 0, 0)) < 0 || gen(e, n->a) < 0 || emit(e, I_JMP, l1, 0) < 0)
                return -1;
            set_split(e, l1, n->greedy, l1 + 1, e->n);
            return 0;
        }
        /* Each optional copy: split L2, L3; L2: body; L3: */
        for (k = n->min; k < n->max; k++) {
            /* For a{2,4} starting at 1: chars at 1 and 2, split 3 to 4 or 5, char 4, split 5 to 6
               or 7, char 6. The exit is known only after the body, hence set_split comes last. */
            if ((l1 = emit(e, I_SPLIT, 0, 0)) < 0 || gen(e, n->a) < 0)
                return -1;
            set_split(e, l1, n->greedy, l1 + 1, e->n);
        }
        return 0;
    }
    return -1;
}

regex *re_compile(const char *pattern, int flags, const char **error)
{
    re_parser ps;
    re_emitter em;
    regex *re;
    int root;

    memset(&ps, 0, sizeof ps);
    ps.p = pattern;
    ps.icase = (flags & RE_ICASE) != 0;
    vec_init(&ps.nodes, sizeof(re_node));
    vec_init(&ps.classes, sizeof(re_class));
    root = parse_alt(&ps);
    /* At top level parse_alt stops early for a ')' alone, which here has no opening partner. */
    if (root >= 0 && *ps.p == ')')
        root = fail(&ps, "unmatched )");
    if (root < 0) {
        *error = ps.error;
        vec_free(&ps.nodes);
        vec_free(&ps.classes);
        return NULL;
    }
    em.prog = mica_xmalloc(MAX_PROGRAM * sizeof *em.prog);
    em.n = 0;
    /* Valid throughout gen, since no node is added once parsing is over. */
    em.nodes = (const re_node *)ps.nodes.data;
    /* Slots 0 and 1 bracket the whole pattern as group 0, from which re_search reads the match
       bounds. */
    if (emit(&em, I_SAVE, 0, 0) < 0 || gen(&em, root) < 0 || emit(&em, I_SAVE, 1, 0) < 0 ||
        emit(&em, I_MATCH, 0, 0) < 0) {
        *error = "pattern too large";
        free(em.prog);
        vec_free(&ps.nodes);
        vec_free(&ps.classes);
        return NULL;
    }
    re = mica_xcalloc(1, sizeof *re);
    re->prog = em.prog;
    re->nprog = em.n;
    re->classes = (re_class *)ps.classes.data; /* the vec's storage moves here */
    re->nclasses = (int)ps.classes.len;
    re->ngroups = ps.ngroups;
    re->icase = ps.icase;
    /* The classes vector is left alone here because the regex now owns its storage; re_free
       releases it. */
    vec_free(&ps.nodes);
    *error = NULL;
    return re;
}

void re_free(regex *re)
{
    if (!re)
        return;
    free(re->prog);
    free(re->classes);
    free(re);
}

int re_groups(const regex *re)
{
    return re->ngroups;
}
