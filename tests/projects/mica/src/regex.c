/* Matching regular expressions with a Pike VM: all threads advance
   together over the text, in priority order, carrying their groups, so the
   time is linear in the text. */
#include <stdlib.h>
#include <string.h>

#include "mica/text.h"

#include "regex_impl.h"

int re_group(const regex *re, int group, size_t *start, size_t *end)
{
    if (group < 0 || group > re->ngroups || re->caps[2 * group] < 0 || re->caps[2 * group + 1] < 0)
        return 0;
    *start = (size_t)re->caps[2 * group];
    *end = (size_t)re->caps[2 * group + 1];
    return 1;
}

typedef struct thread_list {
    int *pcs;
    int *caps; /* ncap slots per thread */
    int n;
} thread_list;

typedef struct vm_state {
    const regex *re;
    int ncap;
    int *mark; /* the step at which each pc was last added */
    int step;
    size_t len;
} vm_state;

static void add_thread(vm_state *st, thread_list *l, int pc, int *caps, size_t pos)
{
    const re_inst *in;
    if (st->mark[pc] == st->step)
        return;
    st->mark[pc] = st->step;
    in = &st->re->prog[pc];
    switch (in->op) {
    case I_JMP:
        add_thread(st, l, in->x, caps, pos);
        return;
    case I_SPLIT:
        add_thread(st, l, in->x, caps, pos);
        add_thread(st, l, in->y, caps, pos);
        return;
    case I_SAVE: {
        int old = caps[in->x];
        caps[in->x] = (int)pos;
        add_thread(st, l, pc + 1, caps, pos);
        caps[in->x] = old;
        return;
    }
    case I_BOL:
        if (pos == 0)
            add_thread(st, l, pc + 1, caps, pos);
        return;
    case I_EOL:
        if (pos == st->len)
            add_thread(st, l, pc + 1, caps, pos);
        return;
    default:
        l->pcs[l->n] = pc;
        memcpy(l->caps + (size_t)l->n * (size_t)st->ncap, caps, (size_t)st->ncap * sizeof *caps);
        l->n++;
    }
}

int re_search(regex *re, const char *text, size_t len, size_t *start, size_t *end)
{
    vm_state st;
    thread_list lists[2], *cur = &lists[0], *next = &lists[1];
    int *caps, matched = 0, i;
    size_t pos;
    const unsigned char *s = (const unsigned char *)text;

    if (len > (size_t)0x7fffffff)
        return 0;
    st.re = re;
    st.ncap = 2 * (re->ngroups + 1);
    st.mark = mica_xmalloc((size_t)re->nprog * sizeof *st.mark);
    st.step = 0;
    st.len = len;
    for (i = 0; i < re->nprog; i++)
        st.mark[i] = -1;
    for (i = 0; i < 2; i++) {
        lists[i].pcs = mica_xmalloc((size_t)re->nprog * sizeof(int));
        lists[i].caps = mica_xmalloc((size_t)re->nprog * (size_t)st.ncap * sizeof(int));
        lists[i].n = 0;
    }
    caps = mica_xmalloc((size_t)st.ncap * sizeof *caps);
    for (i = 0; i < 2 * RE_MAX_GROUPS; i++)
        re->caps[i] = -1;

    /* The list for position p is built with the stamp p, so a pc joins
       each list at most once. */
    for (pos = 0;; pos++) {
        st.step = (int)pos;
        /* A new thread at each position until something matched: it has
           the lowest priority, so it goes last. */
        if (!matched) {
            for (i = 0; i < st.ncap; i++)
                caps[i] = -1;
            add_thread(&st, cur, 0, caps, pos);
        }
        if (cur->n == 0) {
            /* Nothing alive: done if nothing more can start. */
            if (matched || pos >= len)
                break;
            continue;
        }
        st.step = (int)pos + 1;
        next->n = 0;
        for (i = 0; i < cur->n; i++) {
            const re_inst *in = &re->prog[cur->pcs[i]];
            int *tcaps = cur->caps + (size_t)i * (size_t)st.ncap, ok = 0;
            if (in->op == I_MATCH) {
                matched = 1;
                memcpy(re->caps, tcaps, (size_t)st.ncap * sizeof *tcaps);
                break; /* threads after this one have lower priority */
            }
            if (pos < len) {
                int c = s[pos];
                switch (in->op) {
                case I_CHAR: ok = (re->icase ? re_fold(c) : c) == in->x; break;
                case I_ANY: ok = c != '\n'; break;
                case I_CLASS: ok = re_class_has(&re->classes[in->x], c); break;
                default: break;
                }
            }
            if (ok)
                add_thread(&st, next, cur->pcs[i] + 1, tcaps, pos + 1);
        }
        {
            thread_list *t = cur;
            cur = next;
            next = t;
        }
        if (pos >= len)
            break;
    }
    free(caps);
    free(st.mark);
    for (i = 0; i < 2; i++) {
        free(lists[i].pcs);
        free(lists[i].caps);
    }
    if (matched) {
        *start = (size_t)re->caps[0];
        *end = (size_t)re->caps[1];
    }
    return matched;
}
