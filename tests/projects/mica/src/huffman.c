/* Bit streams, least significant bit first, and canonical Huffman codes
   over them: lengths from frequencies (limited to HUFF_MAX_BITS), codes from
   lengths, and decoding one bit at a time. */
#include <string.h>

#include "mica/codec.h"
#include "mica/containers.h"

void bw_init(bit_writer *w, strbuf *out)
{
    w->out = out;
    w->acc = 0;
    w->nbits = 0;
}

void bw_put(bit_writer *w, uint32_t bits, unsigned n)
{
    /* Sixteen bits at a time keep the 32-bit accumulator from overflowing. */
    while (n > 16) {
        bw_put(w, bits & 0xffffu, 16);
        bits >>= 16;
        n -= 16;
    }
    w->acc |= (bits & ((1u << n) - 1)) << w->nbits;
    w->nbits += n;
    while (w->nbits >= 8) {
        sb_putc(w->out, (int)(w->acc & 0xff));
        w->acc >>= 8;
        w->nbits -= 8;
    }
}

void bw_flush(bit_writer *w)
{
    if (w->nbits)
        sb_putc(w->out, (int)(w->acc & 0xff));
    w->acc = 0;
    w->nbits = 0;
}

void br_init(bit_reader *r, const unsigned char *p, size_t len)
{
    r->p = p;
    r->len = len;
    r->pos = 0;
    r->acc = 0;
    r->nbits = 0;
    r->overrun = 0;
}

uint32_t br_get(bit_reader *r, unsigned n)
{
    uint32_t v;
    if (n > 16)
        return br_get(r, 16) | br_get(r, n - 16) << 16;
    while (r->nbits < n) {
        /* Past the end reads zeros and remembers that it did. */
        uint32_t byte = 0;
        if (r->pos < r->len)
            byte = r->p[r->pos++];
        else
            r->overrun = 1;
        r->acc |= byte << r->nbits;
        r->nbits += 8;
    }
    v = r->acc & ((1u << n) - 1);
    r->acc >>= n;
    r->nbits -= n;
    return v;
}

typedef struct hnode {
    unsigned long freq;
    int id;         /* breaks ties, so every compiler builds the same tree */
    int left, right; /* children, or -1 for a leaf */
    int symbol;
} hnode;

typedef struct hentry {
    unsigned long freq;
    int id;
} hentry;

static int hentry_cmp(const void *a, const void *b)
{
    const hentry *x = a, *y = b;
    if (x->freq != y->freq)
        return x->freq < y->freq ? -1 : 1;
    return (x->id > y->id) - (x->id < y->id);
}

static void depths(const hnode *nodes, int n, int depth, unsigned char *lens, int *max)
{
    /* Follow the left spine in the loop and recurse only to the right. */
    while (nodes[n].left >= 0) {
        depths(nodes, nodes[n].right, depth + 1, lens, max);
        n = nodes[n].left;
        depth++;
    }
    lens[nodes[n].symbol] = (unsigned char)(depth ? depth : 1);
    if (depth > *max)
        *max = depth;
}

static int build_once(const unsigned long *freq, int nsym, unsigned char *lens)
{
    hnode nodes[2 * HUFF_MAX_SYMBOLS];
    heap h;
    int count = 0, i, max = 0;
    hentry e, a, b;

    heap_init(&h, sizeof(hentry), hentry_cmp);
    for (i = 0; i < nsym; i++) {
        if (!freq[i])
            continue;
        nodes[count].freq = freq[i];
        nodes[count].id = count;
        nodes[count].left = nodes[count].right = -1;
        nodes[count].symbol = i;
        e.freq = freq[i];
        e.id = count++;
        heap_push(&h, &e);
    }
    if (!count) {
        heap_free(&h);
        return 0;
    }
    while (heap_size(&h) > 1) {
        heap_pop(&h, &a);
        heap_pop(&h, &b);
        nodes[count].freq = a.freq + b.freq;
        nodes[count].id = count;
        nodes[count].left = a.id;
        nodes[count].right = b.id;
        nodes[count].symbol = -1;
        e.freq = nodes[count].freq;
        e.id = count++;
        heap_push(&h, &e);
    }
    heap_pop(&h, &e);
    heap_free(&h);
    depths(nodes, e.id, 0, lens, &max);
    return max;
}

void huff_build_lengths(const unsigned long *freq, int nsym, unsigned char *lens)
{
    unsigned long scaled[HUFF_MAX_SYMBOLS];
    int i;
    memcpy(scaled, freq, (size_t)nsym * sizeof *scaled);
    /* Too deep a tree comes from very skewed counts; flattening the counts
       until it fits costs little compression and is simple. */
    for (;;) {
        memset(lens, 0, (size_t)nsym);
        if (build_once(scaled, nsym, lens) <= HUFF_MAX_BITS)
            return;
        for (i = 0; i < nsym; i++) {
            if (scaled[i])
                scaled[i] = (scaled[i] >> 1) | 1;
        }
    }
}

static unsigned reverse_bits(unsigned code, unsigned len)
{
    unsigned r = 0;
    while (len--) {
        r = r << 1 | (code & 1);
        code >>= 1;
    }
    return r;
}

void huff_make_codes(const unsigned char *lens, int nsym, huff_code *codes)
{
    unsigned count[HUFF_MAX_BITS + 1] = {0}, next[HUFF_MAX_BITS + 2];
    unsigned code = 0;
    int i, len;
    for (i = 0; i < nsym; i++)
        count[lens[i]]++;
    count[0] = 0;
    for (len = 1; len <= HUFF_MAX_BITS; len++) {
        code = (code + count[len - 1]) << 1;
        next[len] = code;
    }
    for (i = 0; i < nsym; i++) {
        codes[i].len = lens[i];
        codes[i].code = lens[i] ? reverse_bits(next[lens[i]]++, lens[i]) : 0;
    }
}

int huff_make_decoder(huff_decoder *d, const unsigned char *lens, int nsym)
{
    unsigned short offs[HUFF_MAX_BITS + 1];
    int i, len, left = 1;
    memset(d->count, 0, sizeof d->count);
    for (i = 0; i < nsym; i++) {
        if (lens[i] > HUFF_MAX_BITS)
            return -1;
        d->count[lens[i]]++;
    }
    /* Each length may use at most the codes the shorter ones left free. */
    for (len = 1; len <= HUFF_MAX_BITS; len++) {
        left <<= 1;
        left -= d->count[len];
        if (left < 0)
            return -1;
    }
    offs[1] = 0;
    for (len = 1; len < HUFF_MAX_BITS; len++)
        offs[len + 1] = (unsigned short)(offs[len] + d->count[len]);
    for (i = 0; i < nsym; i++) {
        if (lens[i])
            d->symbol[offs[lens[i]]++] = (unsigned short)i;
    }
    return 0;
}

int huff_decode(const huff_decoder *d, bit_reader *r)
{
    int code = 0, first = 0, index = 0, len;
    for (len = 1; len <= HUFF_MAX_BITS; len++) {
        int count;
        code |= (int)br_bit(r);
        count = d->count[len];
        if (code - first < count)
            return d->symbol[index + (code - first)];
        index += count;
        first = (first + count) << 1;
        code <<= 1;
    }
    return -1; /* a code the lengths left unused */
}
