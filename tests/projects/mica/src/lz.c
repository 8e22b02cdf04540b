/* LZ77 parsing with hash chains and one step of lazy matching. */
#include <stdlib.h>
#include <string.h>

#include "mica/codec.h"
#include "mica/containers.h"

/* Turns a byte buffer into literal and match tokens and rebuilds the bytes from them. Parsing
   keeps a matcher whose head table gives the newest position for a three-byte hash and whose prev
   ring links it to older ones; longest_match walks that chain, and insert must have added the
   positions before the current one for it to find them. Level 0 skips the matcher and emits plain
   literals. lz_expand needs no tables, since a match refers to output already written. */
#define WSIZE (1L << MICA_LZ_WINDOW_BITS)
#define WMASK (WSIZE - 1)
#define HASH_BITS 15
#define HASH_SIZE (1L << HASH_BITS)

typedef struct matcher {
    const unsigned char *in;
    size_t len;
    long *head;
    long *prev;
    int max_chain;
    size_t nice;
} matcher;

static inline unsigned hash3(const unsigned char *p)
{
    uint32_t v = (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
    return (unsigned)((v * 2654435761u) >> (32 - HASH_BITS));
}

static void insert(matcher *m, size_t pos)
{
    unsigned h;
    /* The hash reads three bytes, so the last two positions of the input are never entered. */
    if (pos + LZ_MIN_MATCH > m->len)
        return;
    h = hash3(m->in + pos);
    /* Save the old head before replacing it, or the older positions with this hash would be lost. */
    m->prev[pos & (size_t)WMASK] = m->head[h];
    m->head[h] = (long)pos;
}

/* The longest match for pos among earlier positions in the window.  Only
   distances below the window size are taken: a slot of prev further back
   has been reused by a later position. */
static size_t longest_match(const matcher *m, size_t pos, size_t *dist)
{
    const unsigned char *cur = m->in + pos;
    size_t limit = MICA_MIN((size_t)LZ_MAX_MATCH, m->len - pos), best = 0;
    long cand;
    int chain = m->max_chain;

    /* Near the end of the input fewer than three bytes may remain, too few to hash or to match. */
    if (limit < LZ_MIN_MATCH)
        return 0;
    cand = m->head[hash3(cur)];
    while (cand >= 0 && chain-- > 0) {
        size_t d = pos - (size_t)cand, n = 0;
        const unsigned char *old = m->in + cand;
        if (d >= (size_t)WSIZE)
            break;
        /* Check the byte that would make this match the best first. */
        if (old[best] == cur[best]) {
            while (n < limit && old[n] == cur[n])
                n++;
            if (n > best) {
                best = n;
                *dist = d;
                /* Stopping at n == limit also keeps best below limit, so the cur[best] test above
                   stays inside the input. */
                if (n >= m->nice || n == limit)
                    break;
            }
        }
        cand = m->prev[(size_t)cand & (size_t)WMASK];
    }
    return best >= LZ_MIN_MATCH ? best : 0;
}

static void emit_literal(vec *toks, unsigned char c)
{
    /* A token with len 0 is a literal, and its byte travels in dist. */
    lz_token t;
    t.len = 0;
    t.dist = c;
    vec_push(toks, &t);
}

static void emit_match(vec *toks, size_t len, size_t dist)
{
    lz_token t;
    t.len = (unsigned short)len;
    t.dist = (unsigned short)dist;
    vec_push(toks, &t);
}

void lz_parse(const unsigned char *in, size_t len, int level, vec *toks)
{
    matcher m;
    size_t i = 0, k;
    long h;

    if (level < 0)
        level = 0;
    if (level > 9)
        level = 9;
    if (level == 0) {
        for (i = 0; i < len; i++)
            emit_literal(toks, in[i]);
        return;
    }
    m.in = in;
    m.len = len;
    m.head = mica_xmalloc((size_t)HASH_SIZE * sizeof *m.head);
    m.prev = mica_xmalloc((size_t)WSIZE * sizeof *m.prev);
    /* Only head needs clearing: a prev slot is read after its position was inserted, and -1 ends a
       chain. */
    for (h = 0; h < HASH_SIZE; h++)
        m.head[h] = -1;
    /* Level 1 tries up to 8 candidates and settles for 16 bytes; level 6 tries 256 and settles for
       128. */
    m.max_chain = 4 << level;
    m.nice = level >= 8 ? LZ_MAX_MATCH : (size_t)(16 << (level / 2));

    while (i < len) {
        size_t dist = 0, best = longest_match(&m, i, &dist);
        if (best && level >= 4 && best < m.nice && i + 1 < len) {
            /* A longer match one byte later is worth a literal now. */
            size_t dist2 = 0, next;
            /* Position i goes in first, so that the search at i + 1 can find it at distance 1. */
            insert(&m, i);
            next = longest_match(&m, i + 1, &dist2);
            if (next > best) {
                emit_literal(toks, in[i]);
                i++;
                best = next;
                dist = dist2;
            } else {
                emit_match(toks, best, dist);
                /* Starts at 1 because i itself was inserted before the second search. */
                for (k = 1; k < best; k++)
                    insert(&m, i + k);
                i += best;
                continue;
            }
        }
        if (best) {
            emit_match(toks, best, dist);
            for (k = 0; k < best; k++)
                insert(&m, i + k);
            i += best;
        } else {
            emit_literal(toks, in[i]);
            insert(&m, i);
            i++;
        }
    }
    free(m.head);
    free(m.prev);
}

int lz_expand(const lz_token *toks, size_t n, strbuf *out)
{
    /* Distances are measured from base, so a match cannot reach text that out held before the
       call. */
    size_t i, base = out->len;
    for (i = 0; i < n; i++) {
        size_t k, from;
        if (toks[i].len == 0) {
            sb_putc(out, toks[i].dist);
            continue;
        }
        if (toks[i].dist == 0 || toks[i].dist > out->len - base)
            return -1;
        sb_reserve(out, toks[i].len);
        /* Byte by byte: a match may overlap the bytes it produces. */
        from = out->len - toks[i].dist;
        for (k = 0; k < toks[i].len; k++)
            out->data[out->len++] = out->data[from + k];
        out->data[out->len] = '\0';
    }
    return 0;
}
