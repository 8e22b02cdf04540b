/* Tests of the formatter, containers, big integers, sorting, string
   utilities, filling, regular expressions and numerics. */
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "mica/bigint.h"
#include "mica/containers.h"
#include "mica/num.h"
#include "mica/text.h"
#include "test.h"

/* ---- formatter ---- */

static const char *fmt(const char *f, ...)
{
    /* The buffer is static, so the returned string stays valid until the next call and two results
       cannot be held at once. It never goes through sb_init, so a zeroed strbuf has to be a valid
       empty one. */
    static strbuf sb;
    va_list ap;
    sb_clear(&sb);
    va_start(ap, f);
    mica_vformat(&sb, f, ap);
    va_end(ap);
    return sb_str(&sb);
}

/* Integer conversions must agree with the C library's for every flag. */
TEST(format_integers_like_c)
{
    /* The closing '|' marks where left-justified padding ends. With the value 0, "%.0d" and
       "%#.0x" print nothing at all in C, so precision zero is covered as well. */
    static const char *const formats[] = {"%d", "%5d", "%-5d|", "%05d", "%+d", "% d", "%.3d", "%8.3d", "%-+6d|",
                                          "%x", "%#x", "%#X", "%#o", "%o", "%u", "%#.0x", "%.0d", "%08x"};
    /* INT_MIN has no positive counterpart in int, and -1 turns into UINT_MAX under the unsigned
       conversions. */
    static const int values[] = {0, 1, -1, 42, -42, 255, 65535, INT_MAX, INT_MIN};
    size_t f, v;
    char want[64];
    for (f = 0; f < MICA_ARRAY_LEN(formats); f++) {
        for (v = 0; v < MICA_ARRAY_LEN(values); v++) {
            /* Finds the conversion letter from the end of the format: in "%-5d|" the last
               character is '|', so conv steps back to 'd'. The letter decides which argument type
               both formatters are given. */
            const char *conv = formats[f] + strlen(formats[f]) - 1;
            if (*conv == '|')
                conv--;
            /* The unsigned conversions take the value as unsigned. */
            if (strchr("xXou", *conv))
                snprintf(want, sizeof want, formats[f], (unsigned)values[v]);
            else
                snprintf(want, sizeof want, formats[f], values[v]);
            test_context = formats[f];
            if (strchr("xXou", *conv))
                CHECK_STR(fmt(formats[f], (unsigned)values[v]), want);
            else
                CHECK_STR(fmt(formats[f], values[v]), want);
        }
    }
}

TEST(format_lengths_strings_and_extensions)
{
    /* The magnitude of LLONG_MIN does not fit in long long, so negating it before printing the
       digits would overflow. */
    CHECK_STR(fmt("%lld", LLONG_MIN), "-9223372036854775808");
    CHECK_STR(fmt("%llu", ULLONG_MAX), "18446744073709551615");
    CHECK_STR(fmt("%llx", 0xdeadbeefcafeULL), "deadbeefcafe");
    CHECK_STR(fmt("%ld|%lu", -5L, 5UL), "-5|5");
    CHECK_STR(fmt("%zu", (size_t)12345), "12345");
    CHECK_STR(fmt("%hhd %hu", 300, 70000), "44 4464");
    /* %b is an extension to print binary. It honours the same flags as the others: '#' adds 0b and
       "08" pads with zeros. */
    CHECK_STR(fmt("%b %#b %08b", 5u, 5u, 5u), "101 0b101 00000101");
    CHECK_STR(fmt("[%s|%.2s|%5s|%-5s]", "abc", "abc", "abc", "abc"), "[abc|ab|  abc|abc  ]");
    CHECK_STR(fmt("%.3s", "ab"), "ab");
    /* Each '*' takes an int from the arguments before the value itself: 4 and 7 give width 4, 3
       and 7 give a left-justified width 3, and the last pair gives precision 3, hence "007". */
    CHECK_STR(fmt("%*d|%-*d|%.*d", 4, 7, 3, 7, 3, 7), "   7|7  |007");
    /* A negative width from '*' means left-justify in its absolute value, so -4 pads on the right
       to four columns. */
    CHECK_STR(fmt("%*d", -4, 7), "7   ");
    CHECK_STR(fmt("%c%c%3c", 'a', 'b', 'c'), "ab  c");
    CHECK_STR(fmt("100%%"), "100%");
    CHECK_STR(fmt("%.2f %e %g", 3.14159, 1500.0, 0.0001), "3.14 1.500000e+03 0.0001");
    /* 2.25 is exact in binary, so one decimal is a true tie and rounds to the even digit, 2.2. */
    CHECK_STR(fmt("%8.3f|%-8.1f|", -2.5, 2.25), "  -2.500|2.2     |");
    /* An unknown conversion is copied out as it stands and must take no argument, since none is
       passed here. */
    CHECK_STR(fmt("%q"), "%q");
    /* The cast matters in a variadic call: a bare NULL may be a plain integer 0 and not have the
       size of a pointer. */
    CHECK_STR(fmt("%s", (char *)NULL), "(null)");
}

TEST(strbuf_grows_and_detaches)
{
    strbuf sb;
    char *p;
    int i;
    sb_init(&sb);
    /* A buffer that has never been written to must still yield an empty string, not a null
       pointer. */
    CHECK_STR(sb_str(&sb), "");
    /* Adding one character at a time makes the buffer grow repeatedly, and the terminator has to
       follow the end each time. */
    for (i = 0; i < 1000; i++)
        sb_putc(&sb, 'a' + i % 26);
    CHECK_INT(sb.len, 1000);
    /* len does not count the terminator, so the byte at index len must exist and be zero. */
    CHECK(sb.data[1000] == '\0');
    sb_clear(&sb);
    sb_append(&sb, "x=");
    sb_printf(&sb, "%d,%s", 12, "y");
    sb_repeat(&sb, '-', 3);
    CHECK_STR(sb_str(&sb), "x=12,y---");
    /* Detaching hands the storage to the caller, who frees it. The strbuf is left empty with no
       data pointer, so it needs no sb_free afterwards. */
    p = sb_detach(&sb);
    CHECK_STR(p, "x=12,y---");
    CHECK(sb.data == NULL && sb.len == 0);
    free(p);
}

/* ---- containers ---- */

TEST(vec_insert_remove_reverse)
{
    vec v;
    int i, x;
    vec_init(&v, sizeof(int));
    for (i = 0; i < 10; i++)
        vec_push(&v, &i);
    x = 100;
    /* From 0..9 the inserts give 100 0 1 2 3 100 4 .. 9 100. The second index counts positions
       after the first insert has shifted everything by one. */
    vec_insert(&v, 0, &x);
    vec_insert(&v, 5, &x);
    vec_insert(&v, 99, &x); /* past the end appends */
    CHECK_INT(v.len, 13);
    CHECK_INT(VEC_GET(int, &v, 0), 100);
    CHECK_INT(VEC_GET(int, &v, 5), 100);
    CHECK_INT(VEC_GET(int, &v, 12), 100);
    /* The higher index goes first, so that removing index 0 does not move the other target. Index
       42 is out of range and must change nothing, which leaves 0..9 and the trailing 100, 11
       elements. */
    vec_remove(&v, 5);
    vec_remove(&v, 0);
    vec_remove(&v, 42);
    CHECK_INT(v.len, 11);
    /* After the reversal the order is 100 9 8 .. 0, so the pop that follows takes the old first
       element, 0. */
    vec_reverse(&v);
    CHECK_INT(VEC_GET(int, &v, 0), 100);
    CHECK_INT(VEC_GET(int, &v, 1), 9);
    CHECK_INT(VEC_GET(int, &v, 10), 0);
    vec_pop(&v, &x);
    CHECK_INT(x, 0);
    vec_free(&v);
}

/* Elements of 150 bytes check that a swap moves whole elements: the first and last byte of each
   are compared, so a partly copied one would show. With five elements the middle one has no
   partner. */
TEST(vec_reverse_large_elements)
{
    struct big {
        char text[150];
    } a, got;
    vec v;
    int i;
    vec_init(&v, sizeof a);
    for (i = 0; i < 5; i++) {
        memset(&a, 'a' + i, sizeof a);
        vec_push(&v, &a);
    }
    vec_reverse(&v);
    got = VEC_GET(struct big, &v, 0);
    CHECK(got.text[0] == 'e' && got.text[149] == 'e');
    got = VEC_GET(struct big, &v, 4);
    CHECK(got.text[0] == 'a' && got.text[149] == 'a');
    vec_free(&v);
}

TEST(hashtab_against_reference)
{
    /* Keys k0..k4999; the odd ones removed, then some put back: lookups
       must find exactly the live ones through chains full of tombstones. */
    hashtab h;
    /* Serves two purposes: the flag says whether key i should be in the table, and the address of
       the flag is the value stored under that key, which makes each value unique. */
    static int present[5000];
    char key[16];
    int i, created, n = 5000;
    size_t pos = 0, walked = 0;
    ht_init(&h);
    CHECK(ht_get(&h, "missing") == NULL);
    for (i = 0; i < n; i++) {
        /* The same buffer is rewritten for each key, so the table has to hold its own copy of the
           text. Storing the pointer would make all entries share one key. */
        snprintf(key, sizeof key, "k%d", i);
        *ht_slot(&h, key, &created) = &present[i];
        CHECK(created);
        present[i] = 1;
    }
    *ht_slot(&h, "k7", &created) = &present[7];
    /* The slot for a key already present must be the existing one, reported with created at zero.
       No second entry may appear, or the final count would be off. */
    CHECK(!created);
    for (i = 1; i < n; i += 2) {
        void *old;
        snprintf(key, sizeof key, "k%d", i);
        /* The removed value comes back through old, so the caller can release it. A second removal
           finds nothing and returns 0, and NULL is allowed when the value is not wanted. */
        CHECK(ht_remove(&h, key, &old));
        CHECK(old == &present[i]);
        CHECK(!ht_remove(&h, key, NULL));
        present[i] = 0;
    }
    /* Starting at 1 and stepping by 6 visits odd numbers only, so each key put back is one that
       was removed above. */
    for (i = 1; i < n; i += 6) {
        snprintf(key, sizeof key, "k%d", i);
        ht_put(&h, key, &present[i]);
        present[i] = 1;
    }
    for (i = 0; i < n; i++) {
        snprintf(key, sizeof key, "k%d", i);
        if (present[i])
            CHECK(ht_get(&h, key) == &present[i]);
        else
            CHECK(ht_get(&h, key) == NULL);
    }
    /* pos is the iterator's whole state and must start at 0. The walk has to skip removed entries
       for its count to equal h.count. */
    while (ht_next(&h, &pos))
        walked++;
    CHECK_INT(walked, h.count);
    /* 2500 even keys were never removed, and 1, 7, .. 4999 are 4998 / 6 + 1 = 834 odd ones put
       back. */
    CHECK_INT(h.count, 2500 + 834);
    /* The values point into a static array, so no function to free them is passed. */
    ht_free(&h, NULL);
}

TEST(hash_tail_bytes_all_count)
{
    /* Keys that differ only in their last one to three bytes. */
    CHECK(ht_hash("abcde", 5) != ht_hash("abcdf", 5));
    /* Lengths 5, 6 and 7 leave one, two and three bytes after a group of four, while the
       three-byte key below has no full group at all. */
    CHECK(ht_hash("abcdef", 6) != ht_hash("abcdeg", 6));
    CHECK(ht_hash("abcdefg", 7) != ht_hash("abcdefh", 7));
    CHECK(ht_hash("abc", 3) != ht_hash("abd", 3));
    CHECK(ht_hash("", 0) != ht_hash("a", 1));
}

/* The tree keeps int pointers as keys and hands them to the comparator directly, so they already
   have the form that cmp_int expects when it compares array elements. */
static int cmp_intptr(const void *a, const void *b)
{
    return cmp_int(a, b);
}

/* Copies the int behind each key into the vec given as ctx, in the order of the walk. Returning 0
   lets the walk go on. */
static int collect(void *key, void *value, void *ctx)
{
    vec *out = ctx;
    (void)value;
    vec_push(out, key);
    return 0;
}

/* Returns the key itself once it reaches 50. A non-zero result ends the walk and becomes
   avl_walk's own return value, so the caller can see where it stopped. */
static int stop_at_50(void *key, void *value, void *ctx)
{
    (void)value;
    (void)ctx;
    return *(int *)key >= 50 ? *(int *)key : 0;
}

TEST(avl_against_reference)
{
    /* The tree refers to these ints by address, so they must outlive it and keep their values
       while it is in use. */
    static int keys[2000];
    static char in_tree[2000];
    avl_tree t;
    rng r;
    int i, round;
    size_t expect = 0;
    vec order;
    avl_init(&t, cmp_intptr);
    rng_seed(&r, 9);
    for (i = 0; i < 2000; i++)
        keys[i] = i;
    for (round = 0; round < 6000; round++) {
        int k = (int)rng_below(&r, 2000);
        /* Two of three rounds insert and one deletes, so the tree fills up while both operations
           keep meeting keys that are present and keys that are absent. */
        if (rng_below(&r, 3)) {
            int added = avl_insert(&t, &keys[k], NULL);
            /* Inserting returns 1 for a new key and 0 for a duplicate. The flag is read for the
               check and for the count before it is set, so this order must stay. */
            CHECK_INT(added, !in_tree[k]);
            expect += (size_t)!in_tree[k];
            in_tree[k] = 1;
        } else {
            int gone = avl_delete(&t, &keys[k], NULL, NULL);
            CHECK_INT(gone, in_tree[k]);
            expect -= (size_t)in_tree[k];
            in_tree[k] = 0;
        }
        /* Checks the tree's structure while it is changing, not just at the end, so a broken
           rebalance shows up within 500 rounds of the operation that caused it. */
        if (round % 500 == 0)
            CHECK(avl_check(&t));
    }
    CHECK(avl_check(&t));
    CHECK_INT(t.count, expect);
    for (i = 0; i < 2000; i++)
        CHECK_INT(avl_find(&t, &keys[i]) != NULL, in_tree[i]);
    vec_init(&order, sizeof(int));
    avl_walk(&t, collect, &order);
    CHECK_INT(order.len, expect);
    CHECK(is_sorted(order.data, order.len, sizeof(int), cmp_int));
    vec_free(&order);
    /* The lower bound is the smallest key not less than the probe. The reference scans the flags
       upward from i, testing j against 2000 first so it does not read past the array, and reaching
       2000 means there is no such key. */
    for (i = 0; i < 1990; i++) {
        avl_node *lb = avl_lower_bound(&t, &keys[i]);
        int j = i;
        while (j < 2000 && !in_tree[j])
            j++;
        if (j == 2000)
            CHECK(lb == NULL);
        else
            CHECK(lb && *(int *)lb->key == j);
    }
    CHECK(avl_walk(&t, stop_at_50, NULL) >= 50);
    avl_free(&t, NULL);
}

TEST(heap_pops_in_order)
{
    heap h;
    rng r;
    /* prev starts below the smallest possible value, 0, so the first pop passes the order check. */
    int i, prev = -1, x, count = 0;
    heap_init(&h, sizeof(int), cmp_int);
    /* An empty heap is a normal case: pop returns 0 and top returns NULL. */
    CHECK(!heap_pop(&h, &x));
    CHECK(heap_top(&h) == NULL);
    rng_seed(&r, 4);
    for (i = 0; i < 3000; i++) {
        /* 3000 draws from 500 values guarantee many duplicates, which is why the check below
           allows equal neighbours. The final count shows that none of them were dropped. */
        x = (int)rng_below(&r, 500);
        heap_push(&h, &x);
    }
    while (heap_pop(&h, &x)) {
        CHECK(x >= prev);
        prev = x;
        count++;
    }
    CHECK_INT(count, 3000);
    heap_free(&h);
}

/* ---- big integers ---- */

static const char *big_str(const bigint *a)
{
    /* Shared by all calls, as in fmt: each result is overwritten by the next one, so it must be
       compared before another number is converted. */
    static strbuf sb;
    sb_clear(&sb);
    big_to_string(a, &sb);
    return sb_str(&sb);
}

/* Initialises the number itself, so it must not be given one that already owns storage. The caller
   releases it with big_free. */
static void big_parse(bigint *a, const char *s)
{
    big_init(a);
    CHECK(big_from_string(a, s, strlen(s)) == 0);
}

TEST(bigint_arithmetic_table)
{
    /* Operands and results are decimal text, so the expected values do not depend on the code
       under test. Division truncates toward zero and the remainder takes the sign of the dividend:
       -5 / -3 is 1 with remainder -2. */
    static const struct {
        const char *a, *b, *sum, *diff, *prod, *quot, *rem;
    } rows[] = {
        {"0", "7",
         "7", "-7",
         "0",
         "0", "0"},
        {"123456789012345678901234567890", "987654321098765432109876543210987",
         "987777777887777777788777777778877", "-987530864309753086430975308643097",
         "121932631137021795226185032733744775182992648986186782045407430",
         "0", "123456789012345678901234567890"},
        {"987654321098765432109876543210987", "123456789012345678901234567890",
         "987777777887777777788777777778877", "987530864309753086430975308643097",
         "121932631137021795226185032733744775182992648986186782045407430",
         "8000", "9000000000900000000090987"},
        {"-1606938044258990275541962104081", "5474401089420219382077155933569751763",
         "5474399482482175123086880391607647682", "-5474402696358263641067431475531855844",
         "-8797023380122213074462113754303564246749036402822901351852339244803",
         "0", "-1606938044258990275541962104081"},
        {"1606938044258990275541962092341162602522202993782792835313721", "5474401089420219382077155933569751763",
         "1606938044258990275541967566742252022741585070938726405065484", "1606938044258990275541956617940073182302820916626859265561958",
         "8797023380122213074462113690034985608380351401812076347921641861989126597646391748440454197840123",
         "293536775623646751958417", "1578170479103657229591527200046874550"},
        {"-1606938044258990275541962092341162602522202993782792835313721", "5474401089420219382077155933569751763",
         "-1606938044258990275541956617940073182302820916626859265561958", "-1606938044258990275541967566742252022741585070938726405065484",
         "-8797023380122213074462113690034985608380351401812076347921641861989126597646391748440454197840123",
         "-293536775623646751958417", "-1578170479103657229591527200046874550"},
        {"18446744073709551616", "-4294967296",
         "18446744069414584320", "18446744078004518912",
         "-79228162514264337593543950336",
         "-4294967296", "0"},
        {"-5", "-3",
         "-8", "-2",
         "15",
         "1", "-2"},
        {"340282366920938463463374607431768211455", "18446744073709551617",
         "340282366920938463481821351505477763072", "340282366920938463444927863358058659838",
         "6277101735386680764176071790128604879547283307822093172735",
         "18446744073709551615", "0"},
        {"136891479058588375991326027382088315966463695625337436471480190078368997177499076593800206155688941388250484440597994042813512732765695774566001", "79228162514264337593543950329",
         "136891479058588375991326027382088315966463695625337436471480190078368997177499076593800206155688941388250484440598073270976026997103289318516330", "136891479058588375991326027382088315966463695625337436471480190078368997177499076593800206155688941388250484440597914814650998468428102230615672",
         "10845660349671853144623133674144648938444057461382013703051083433632248950335280935048371549614255113269422570920869287794345053558547120231580821637739150620464679076164329",
         "1727813377395219315827490753957164777007936768470532231935309129614551254820478864722737804516360816609901737126994", "17957274263688912353873484975"},
    };
    size_t i;
    for (i = 0; i < MICA_ARRAY_LEN(rows); i++) {
        bigint a, b, r, q, m;
        big_parse(&a, rows[i].a);
        big_parse(&b, rows[i].b);
        big_init(&r);
        big_init(&q);
        big_init(&m);
        test_context = rows[i].a;
        big_add(&r, &a, &b);
        CHECK_STR(big_str(&r), rows[i].sum);
        big_sub(&r, &a, &b);
        CHECK_STR(big_str(&r), rows[i].diff);
        big_mul(&r, &a, &b);
        CHECK_STR(big_str(&r), rows[i].prod);
        CHECK(big_divmod(&q, &m, &a, &b) == 0);
        CHECK_STR(big_str(&q), rows[i].quot);
        CHECK_STR(big_str(&m), rows[i].rem);
        /* The results may be the operands. */
        big_add(&a, &a, &a);
        big_sub(&a, &a, &b);
        big_add(&a, &a, &b);
        big_mul_small(&r, &b, 2);
        CHECK(big_cmp(&a, &a) == 0);
        big_free(&a);
        big_free(&b);
        big_free(&r);
        big_free(&q);
        big_free(&m);
    }
}

TEST(bigint_division_identity)
{
    /* q * b + r == a and |r| < |b| over random sizes, including divisors
       whose top limb is small, which exercises the normalisation. */
    rng g;
    int round;
    rng_seed(&g, 77);
    for (round = 0; round < 300; round++) {
        bigint a, b, q, r, t;
        /* The dividend has 1 to 12 limbs and the divisor 1 to 6, so the divisor is sometimes the
           longer one and the quotient is then zero. */
        size_t na = 1 + rng_below(&g, 12), nb = 1 + rng_below(&g, 6), i;
        big_init(&a);
        big_init(&b);
        big_init(&q);
        big_init(&r);
        big_init(&t);
        /* Room must be reserved before the limbs are written directly. The lengths n are set only
           after the limbs are filled in. */
        big_grow(&a, na);
        big_grow(&b, nb);
        for (i = 0; i < na; i++)
            a.d[i] = (uint32_t)rng_next(&g);
        for (i = 0; i < nb; i++)
            b.d[i] = (uint32_t)rng_next(&g);
        /* Makes the top limb 1 to 5, so that it has many leading zero bits. */
        if (round % 3 == 0)
            b.d[nb - 1] = 1 + (uint32_t)rng_below(&g, 5);
        /* Runs after the top limb is set, and so wins when the divisor has a single limb. In those
           rounds the divisor is zero and the -1 branch below is taken. */
        if (round % 5 == 0)
            b.d[0] = 0;
        a.n = na;
        b.n = nb;
        a.neg = (int)rng_below(&g, 2);
        b.neg = (int)rng_below(&g, 2);
        /* Random limbs may be zero at the top. Trimming removes those, so that length and sign
           describe the value before any other function sees it. */
        big_trim(&a);
        big_trim(&b);
        if (big_is_zero(&b)) {
            CHECK(big_divmod(&q, &r, &a, &b) == -1);
        } else {
            CHECK(big_divmod(&q, &r, &a, &b) == 0);
            big_mul(&t, &q, &b);
            /* t is both operand and result here, which the addition has to allow. */
            big_add(&t, &t, &r);
            CHECK(big_cmp(&t, &a) == 0);
            CHECK(big_cmp_mag(&r, &b) < 0);
            /* The identity alone would also accept a remainder of the other sign, as in floored
               division. This pins down truncation: the remainder is zero or has the dividend's
               sign. */
            CHECK(big_is_zero(&r) || r.neg == a.neg);
        }
        big_free(&a);
        big_free(&b);
        big_free(&q);
        big_free(&r);
        big_free(&t);
    }
}

TEST(bigint_conversions_and_powers)
{
    bigint a, b, r;
    long long v;
    strbuf sb;
    big_init(&a);
    big_init(&b);
    big_init(&r);
    sb_init(&sb);
    big_set_i64(&a, LLONG_MIN);
    CHECK_STR(big_str(&a), "-9223372036854775808");
    CHECK(big_to_i64(&a, &v) && v == LLONG_MIN);
    /* Subtracting 1 from LLONG_MIN gives the first value that no longer fits, so the conversion
       must report failure and not wrap. */
    big_set_u64(&b, 1);
    big_sub(&a, &a, &b);
    CHECK(!big_to_i64(&a, &v));
    big_set_i64(&a, LLONG_MAX);
    CHECK(big_to_i64(&a, &v) && v == LLONG_MAX);
    big_add(&a, &a, &b);
    CHECK(!big_to_i64(&a, &v));
    /* a is now LLONG_MAX + 1 = 2^63, a power of two that a double holds exactly, so comparing with
       == is right. */
    CHECK(big_to_double(&a) == 9223372036854775808.0);

    big_set_u64(&b, 2);
    big_pow(&r, &b, 100);
    CHECK_STR(big_str(&r), "1267650600228229401496703205376");
    /* 100 bits are 25 hex digits, so 2^100 is a 1 followed by 25 zeros. */
    big_to_hex(&r, &sb);
    CHECK_STR(sb_str(&sb), "0x10000000000000000000000000");
    /* 2^100 shifted right by 37 is 2^63, and shifted left by 5 again is 2^68. Neither shift is a
       multiple of 32, so bits have to cross limb boundaries. */
    big_shr(&r, &r, 37);
    CHECK_STR(big_str(&r), "9223372036854775808");
    big_shl(&r, &r, 5);
    CHECK_STR(big_str(&r), "295147905179352825856");
    big_set_i64(&b, -3);
    big_pow(&r, &b, 3);
    CHECK_STR(big_str(&r), "-27");
    big_pow(&r, &b, 0);
    CHECK_STR(big_str(&r), "1");

    big_set_u64(&a, 1);
    {
        unsigned i;
        /* Builds 50! in place, with the same number as source and result. */
        for (i = 2; i <= 50; i++)
            big_mul_small(&a, &a, i);
    }
    CHECK_STR(big_str(&a), "30414093201713378043612608166064768844377641568960512000000000000");
    /* NULL for the quotient means that only the remainder is wanted. */
    CHECK(big_divmod_small(NULL, &a, 1000000007u) == 318608048u);
    /* The gcd with 2^64 isolates the power of two in 50!: 25 + 12 + 6 + 3 + 1 = 47 factors, below
       64 and so not cut off by the second operand. */
    big_set_u64(&b, 1);
    big_shl(&b, &b, 64);
    big_gcd(&r, &a, &b);
    CHECK_STR(big_str(&r), "140737488355328"); /* 2^47 divides 50! */

    /* Leading zeros are dropped and the sign is kept, but zero has no sign: "-0" must print as
       "0". */
    CHECK(big_from_string(&a, "-000123", 7) == 0);
    CHECK_STR(big_str(&a), "-123");
    CHECK(big_from_string(&a, "-0", 2) == 0);
    CHECK_STR(big_str(&a), "0");
    /* Trailing characters, a sign without digits and empty input are all errors, reported by a
       non-zero result. */
    CHECK(big_from_string(&a, "12a", 3) != 0);
    CHECK(big_from_string(&a, "-", 1) != 0);
    CHECK(big_from_string(&a, "", 0) != 0);
    big_free(&a);
    big_free(&b);
    big_free(&r);
    sb_free(&sb);
}

/* ---- sorting ---- */

typedef struct keyed {
    /* key is what gets sorted, and seq records the position before sorting so that ties can be
       told apart afterwards. */
    int key, seq;
} keyed;

/* Ignores seq on purpose. Comparing it as well would make any correct sort look stable. */
static int cmp_key_only(const void *a, const void *b)
{
    return cmp_int(&((const keyed *)a)->key, &((const keyed *)b)->key);
}

TEST(sorts_agree_on_hard_inputs)
{
    /* The order must match names below, and insertion_sort must stay first because the size limit
       is tied to index 0. */
    static void (*const sorts[])(void *, size_t, size_t, mica_cmp_fn) = {insertion_sort, merge_sort, heap_sort,
                                                                          quick_sort};
    static const char *const names[] = {"insertion", "merge", "heap", "quick"};
    enum { N = 1500 };
    static int data[N], ref[N];
    static const char *const shapes[] = {"random", "sorted", "reversed", "equal", "sawtooth", "two values"};
    size_t s, shape, n;
    rng g;
    rng_seed(&g, 12);
    for (shape = 0; shape < MICA_ARRAY_LEN(shapes); shape++) {
        /* Tries each length from 0 to 40, where off-by-one errors tend to show, and then 531 and
           1022. The next step, 1513, is past N. */
        for (n = 0; n <= N; n += n < 40 ? 1 : 491) {
            size_t i;
            for (i = 0; i < n; i++) {
                switch (shape) {
                case 0: ref[i] = (int)rng_below(&g, 1000) - 500; break;
                case 1: ref[i] = (int)i; break;
                case 2: ref[i] = (int)(n - i); break;
                case 3: ref[i] = 7; break;
                case 4: ref[i] = (int)(i % 17); break;
                default: ref[i] = (int)(i & 1); break;
                }
            }
            /* The C library's sort supplies the expected order for the four functions under test. */
            qsort(ref, n, sizeof *ref, cmp_int);
            for (s = 0; s < MICA_ARRAY_LEN(sorts); s++) {
                /* Insertion sort takes quadratic time, so it skips the two large sizes. */
                if (s == 0 && n > 200)
                    continue;
                /* Each sort gets its own shuffled copy of the values, and ref stays untouched as
                   the expected result. Sorted ints have just one arrangement, so comparing bytes
                   is enough. */
                memcpy(data, ref, n * sizeof *data);
                rng_shuffle(&g, data, n, sizeof *data);
                sorts[s](data, n, sizeof *data, cmp_int);
                test_context = names[s];
                CHECK(memcmp(data, ref, n * sizeof *data) == 0);
            }
        }
    }
}

TEST(merge_sort_is_stable)
{
    enum { N = 700 };
    static keyed items[N];
    size_t i;
    rng g;
    rng_seed(&g, 5);
    for (i = 0; i < N; i++) {
        /* 700 items share ten keys, so there are long runs of equal keys for stability to matter
           in. */
        items[i].key = (int)rng_below(&g, 10);
        items[i].seq = (int)i;
    }
    merge_sort(items, N, sizeof *items, cmp_key_only);
    for (i = 1; i < N; i++) {
        CHECK(items[i - 1].key <= items[i].key);
        /* Checking neighbours is enough: if seq rises at each step inside a run of equal keys, the
           whole run is in its original order. */
        if (items[i - 1].key == items[i].key)
            CHECK(items[i - 1].seq < items[i].seq);
    }
}

TEST(comparators_for_qsort)
{
    /* qsort passes pointers to the elements, so cmp_str receives pointers to char pointers, not
       the strings themselves. */
    const char *words[] = {"pear", "apple", "fig", "apple", "banana"};
    double d[] = {2.5, -1.0, 0.0, 10.0};
    str_span spans[3];
    qsort(words, 5, sizeof *words, cmp_str);
    CHECK_STR(words[0], "apple");
    CHECK_STR(words[2], "banana");
    CHECK_STR(words[4], "pear");
    qsort(d, 4, sizeof *d, cmp_double);
    CHECK(d[0] == -1.0 && d[3] == 10.0);
    /* Spans have a length and no terminator, so the comparison must stop at n. A span that is a
       prefix of another sorts before it. */
    spans[0].p = "abc";
    spans[0].n = 3;
    spans[1].p = "ab";
    spans[1].n = 2;
    spans[2].p = "abd";
    spans[2].n = 2; /* "ab" again, as a prefix */
    qsort(spans, 3, sizeof *spans, cmp_span);
    CHECK(spans[0].n == 2 && spans[1].n == 2 && spans[2].n == 3);
}

/* ---- strings and filling ---- */

TEST(string_utilities)
{
    vec parts;
    strbuf sb;
    str_span s;
    long v;
    /* An array and not a pointer to a literal, because str_lower and str_upper change the text in
       place. */
    char text[] = "MiXeD 123";
    /* The whole string must be a number in range: empty input, a leading space, trailing
       characters and a value too large for long are all refused. */
    static const struct {
        const char *in;
        int ok;
        long value;
    } numbers[] = {{"42", 1, 42}, {"-7", 1, -7}, {"", 0, 0}, {" 1", 0, 0}, {"1x", 0, 0}, {"99999999999999999999", 0, 0}};
    size_t i;

    s.p = "  \t hello world \n";
    s.n = strlen(s.p);
    s = str_trim(s);
    CHECK(str_span_eq(s, "hello world"));
    /* Trimming an empty span must not step back before its start. */
    s.n = 0;
    CHECK(str_trim(s).n == 0);

    vec_init(&parts, sizeof(str_span));
    /* With the flag at 0 empty fields are kept, so the double comma and the trailing one each give
       a field: a, b, "", c, "". */
    str_split("a,b,,c,", 7, ",", 0, &parts);
    CHECK_INT(parts.len, 5);
    CHECK(str_span_eq(VEC_GET(str_span, &parts, 2), ""));
    CHECK(str_span_eq(VEC_GET(str_span, &parts, 3), "c"));
    /* Resetting len empties the vec for the next call while keeping its storage. */
    parts.len = 0;
    /* With the flag at 1 runs of separators and those at either end give no fields, which leaves a
       and b. */
    str_split("  a  b ", 7, " ", 1, &parts);
    CHECK_INT(parts.len, 2);
    parts.len = 0;
    /* The carriage return before a newline is not part of the line, a blank line counts as one,
       and the last line needs no newline. */
    str_lines("one\r\ntwo\n\nlast", 14, &parts);
    CHECK_INT(parts.len, 4);
    CHECK(str_span_eq(VEC_GET(str_span, &parts, 0), "one"));
    CHECK(str_span_eq(VEC_GET(str_span, &parts, 2), ""));
    CHECK(str_span_eq(VEC_GET(str_span, &parts, 3), "last"));
    vec_free(&parts);

    sb_init(&sb);
    /* The replacement is longer than the match, and the two adjacent matches at the end must each
       be replaced. */
    str_replace_all(&sb, "a-b-c--", "-", "+=");
    CHECK_STR(sb_str(&sb), "a+=b+=c+=+=");
    sb_free(&sb);
    CHECK(str_starts_with("prefix", "pre") && !str_starts_with("pre", "prefix"));
    CHECK(str_ends_with("file.c", ".c") && !str_ends_with("c", ".c"));
    /* By byte value "a" comes after "B", so the second comparison holds only if case is folded
       before ordering. */
    CHECK(str_casecmp("Hello", "hELLO") == 0 && str_casecmp("a", "B") < 0);
    str_lower(text);
    CHECK_STR(text, "mixed 123");
    str_upper(text);
    CHECK_STR(text, "MIXED 123");
    for (i = 0; i < MICA_ARRAY_LEN(numbers); i++) {
        test_context = numbers[i].in;
        CHECK_INT(str_to_long(numbers[i].in, &v) == 0, numbers[i].ok);
        if (numbers[i].ok)
            CHECK_INT(v, numbers[i].value);
    }
}

TEST(fill_and_justify)
{
    /* "the quick brown" has 15 columns, so justifying to 16 puts the one extra space in the first
       gap; the last line of a paragraph is not stretched. Blank lines collapse to one, and a word
       wider than the line stands alone. Width counts characters, not bytes: the two accented words
       take 10 columns but 12 bytes, and would not share a line of 11 if bytes were counted. */
    static const struct {
        const char *in;
        int width, justify, indent;
        const char *out;
    } rows[] = {
        {"the quick brown fox jumps over the lazy dog", 16, 0, 0,
         "the quick brown\nfox jumps over\nthe lazy dog\n"},
        {"the quick brown fox jumps over the lazy dog", 16, 1, 0,
         "the  quick brown\nfox  jumps  over\nthe lazy dog\n"},
        {"one\ntwo\n\n\n  three   four\n", 20, 0, 2, "  one two\n\n  three four\n"},
        {"averyveryverylongword short", 8, 0, 0, "averyveryverylongword\nshort\n"},
        {"caf\xc3\xa9 na\xc3\xafve r\xc3\xa9sum\xc3\xa9", 11, 1, 0, "caf\xc3\xa9  na\xc3\xafve\nr\xc3\xa9sum\xc3\xa9\n"},
        {"", 10, 0, 0, ""},
        {"   \n\n", 10, 0, 0, ""},
    };
    size_t i;
    for (i = 0; i < MICA_ARRAY_LEN(rows); i++) {
        fill_options opt;
        strbuf sb;
        opt.width = rows[i].width;
        opt.justify = rows[i].justify;
        opt.indent = rows[i].indent;
        sb_init(&sb);
        text_fill(rows[i].in, strlen(rows[i].in), &opt, &sb);
        test_context = rows[i].in;
        CHECK_STR(sb_str(&sb), rows[i].out);
        sb_free(&sb);
    }
    {
        strbuf sb;
        sb_init(&sb);
        /* Mode 0 centres and mode 1 aligns right: (11 - 5) / 2 = 3 spaces, then 4 - 1 = 3. Text
           wider than the line is written without padding. */
        text_align("title", 11, 0, &sb);
        text_align("x", 4, 1, &sb);
        text_align("too long", 3, 0, &sb);
        CHECK_STR(sb_str(&sb), "   title\n   x\ntoo long\n");
        sb_free(&sb);
    }
}

/* ---- regular expressions ---- */

TEST(regex_matches)
{
    /* Offsets are in bytes and end is exclusive. The leftmost match wins even for lazy repeats, so
       "a*?b" still takes all of "aaab". A pattern that can match nothing does so at the first
       position allowed. "(a*)*b" has no match, but nested repeats can be divided among the letters
       in exponentially many ways, so plain backtracking would practically never finish. */
    static const struct {
        const char *pattern, *text;
        int flags;
        int start, end; /* -1 for no match */
    } rows[] = {
        {"abc", "xxabcxx", 0, 2, 5},
        {"a.c", "abc a\nc", 0, 0, 3},
        {"a.c", "a\nc", 0, -1, -1},
        {"^ab", "ab ab", 0, 0, 2},
        {"^ab", "xab", 0, -1, -1},
        {"ab$", "ab ab", 0, 3, 5},
        {"a*", "bbb", 0, 0, 0},
        {"a+", "bbaaab", 0, 2, 5},
        {"a+?", "aaa", 0, 0, 1},
        {"a*?b", "aaab", 0, 0, 4},
        {"colou?r", "my color", 0, 3, 8},
        {"(ab)+", "xababab", 0, 1, 7},
        {"cat|dog", "hotdog", 0, 3, 6},
        {"(a|ab)(c|bcd)", "abcd", 0, 0, 4},
        {"[0-9]+", "abc 2024 x", 0, 4, 8},
        {"[^a-z ]+", "abc DEF", 0, 4, 7},
        {"[]x]+", "a]x]b", 0, 1, 4},
        {"[a\\-z]+", "b-az", 0, 1, 4},
        {"\\d{3}-\\d{4}", "call 555-1234 now", 0, 5, 13},
        {"x{2,3}", "xxxxx", 0, 0, 3},
        {"x{2,}", "xxxxx", 0, 0, 5},
        {"x{2}", "x", 0, -1, -1},
        {"x{0,2}?y", "xxy", 0, 0, 3},
        {"\\w+@\\w+\\.com", "mail bob@example.com.", 0, 5, 20},
        {"\\s+", "a \t b", 0, 1, 4},
        {"\\S+", "  hey ", 0, 2, 5},
        {"\\.", "a.b", 0, 1, 2},
        {"(?:ab)*c", "ababc", 0, 0, 5},
        {"HeLLo", "say hello", RE_ICASE, 4, 9},
        {"[a-c]+", "xABCx", RE_ICASE, 1, 4},
        {"(a*)*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaac", 0, -1, -1},
        {"", "abc", 0, 0, 0},
        {"$", "abc", 0, 3, 3},
    };
    size_t i;
    for (i = 0; i < MICA_ARRAY_LEN(rows); i++) {
        const char *err;
        regex *re = re_compile(rows[i].pattern, rows[i].flags, &err);
        size_t s = 0, e = 0;
        int m;
        test_context = rows[i].pattern;
        CHECK(re != NULL);
        /* The remaining steps need a compiled pattern, so a failed row is skipped and the others
           still run. */
        if (!re)
            continue;
        m = re_search(re, rows[i].text, strlen(rows[i].text), &s, &e);
        CHECK_INT(m, rows[i].start >= 0);
        /* Offsets are compared only when a match was both found and expected, because -1 in the
           table is a marker and not a position. */
        if (m && rows[i].start >= 0) {
            CHECK_INT(s, rows[i].start);
            CHECK_INT(e, rows[i].end);
        }
        re_free(re);
    }
}

TEST(regex_groups)
{
    const char *err, *text = "key = value; other = 2";
    regex *re = re_compile("(\\w+) *= *(\\w+)(x)?", 0, &err);
    size_t s, e;
    /* Only capturing groups count, and the optional third one counts even if it matches nothing. */
    CHECK(re && re_groups(re) == 3);
    CHECK(re_search(re, text, strlen(text), &s, &e));
    /* re_group is given just the regex, so the spans belong to the latest re_search on it and must
       be read before another search. */
    CHECK(re_group(re, 1, &s, &e) && s == 0 && e == 3);
    CHECK(re_group(re, 2, &s, &e) && s == 6 && e == 11);
    CHECK(!re_group(re, 3, &s, &e)); /* did not take part */
    CHECK(!re_group(re, 4, &s, &e));
    re_free(re);
    /* A group inside a loop keeps its last iteration. */
    re = re_compile("(?:(\\d)-)+", 0, &err);
    /* The loop captures digits at offsets 0, 2 and 4, and the last one is reported. The outer (?:
       ) has no number, so the digit is group 1. */
    CHECK(re_search(re, "1-2-3-", 6, &s, &e));
    CHECK(re_group(re, 1, &s, &e) && s == 4 && e == 5);
    re_free(re);
}

TEST(regex_errors)
{
    /* A repeat count of 1000 is refused in itself, while 100 is allowed. Nesting two such repeats
       asks for 100 * 100 = 10000 copies, which is refused for the size of the result instead. */
    static const struct {
        const char *pattern, *error;
    } rows[] = {
        {"(ab", "unmatched ("}, {"ab)", "unmatched )"}, {"*a", "nothing to repeat"},
        {"a|+", "nothing to repeat"}, {"[abc", "unmatched ["}, {"[z-a]", "bad class range"},
        {"a{2,1}", "bad repetition"}, {"a{x}", "bad repetition"}, {"a{1000}", "bad repetition"},
        {"ab\\", "trailing backslash"}, {"\\q", "unknown escape"},
        {"(((((((((((((((((a)))))))))))))))))", "too many groups"},
        {"(a{100}){100}", "pattern too large"},
    };
    size_t i;
    for (i = 0; i < MICA_ARRAY_LEN(rows); i++) {
        const char *err = NULL;
        regex *re = re_compile(rows[i].pattern, 0, &err);
        test_context = rows[i].pattern;
        CHECK(re == NULL);
        CHECK_STR(err, rows[i].error);
        /* re is NULL whenever the row passes, so re_free has to accept NULL. */
        re_free(re);
    }
}

/* ---- numerics ---- */

TEST(rng_sequence_is_fixed)
{
    rng r;
    int i, counts[6] = {0};
    double sum = 0, sq = 0;
    rng_seed(&r, 42);
    /* These must be the first three draws after seeding. They pin the generator's exact output,
       since the other tests also draw their data from fixed seeds, and a changed sequence would
       change their inputs. */
    CHECK(rng_next(&r) == 0x15780b2e0c2ec716ULL);
    CHECK(rng_next(&r) == 0x6104d9866d113a7eULL);
    CHECK(rng_next(&r) == 0xae17533239e499a1ULL);
    for (i = 0; i < 60000; i++)
        counts[rng_below(&r, 6)]++;
    /* 60000 draws over six values average 10000 each. The standard deviation is about 91, so a
       margin of 500 is wide for an even generator but catches a clear bias. */
    for (i = 0; i < 6; i++)
        CHECK(counts[i] > 9500 && counts[i] < 10500);
    for (i = 0; i < 20000; i++) {
        double x = rng_normal(&r), u = rng_double(&r);
        CHECK(u >= 0.0 && u < 1.0);
        sum += x;
        sq += x * x;
    }
    /* Normal values should have mean 0 and variance 1. With the mean near 0, the average square
       serves as the variance. */
    CHECK(fabs(sum / 20000) < 0.05);
    CHECK(fabs(sq / 20000 - 1.0) < 0.05);
    /* A bound of 1 leaves only 0, and a bound of 0, which has no valid result, must also give 0
       and not divide by zero. */
    CHECK(rng_below(&r, 1) == 0 && rng_below(&r, 0) == 0);
}

TEST(linear_algebra)
{
    /* 2x + y - z = 8, -3x - y + 2z = -11, -2x + y + 2z = -3: (2, 3, -1). */
    static const double coef[9] = {2, 1, -1, -3, -1, 2, -2, 1, 2}, rhs[3] = {8, -11, -3};
    matrix *m = mat_new(3, 3), *inv, *prod, *t, *sing;
    double x[3];
    int i, j;
    /* The matrix keeps its elements in one block, row after row, so the nine coefficients can be
       copied at once. */
    memcpy(m->a, coef, sizeof coef);
    /* m is used again for the determinant, inverse and transpose, so solving must leave it
       unchanged. */
    CHECK(mat_solve(m, rhs, x) == 0);
    CHECK(fabs(x[0] - 2) < 1e-12 && fabs(x[1] - 3) < 1e-12 && fabs(x[2] + 1) < 1e-12);
    CHECK(fabs(mat_det(m) - (-1.0)) < 1e-12);
    inv = mat_inverse(m);
    prod = mat_mul(m, inv);
    for (i = 0; i < 3; i++)
        for (j = 0; j < 3; j++)
            CHECK(fabs(MAT(prod, i, j) - (i == j)) < 1e-12);
    t = mat_transpose(m);
    CHECK(MAT(t, 0, 1) == -3 && MAT(t, 2, 0) == -1);
    /* The largest sum of absolute values in a row, here the middle one: 3 + 1 + 2 = 6. */
    CHECK(mat_norm_inf(m) == 6.0);
    {
        matrix *small = mat_new(2, 2);
        /* Three columns do not fit two rows, and the product reports this by returning NULL. */
        CHECK(mat_mul(m, small) == NULL);
        mat_free(small);
    }
    /* The second row is twice the first, so the matrix is singular. With such small integers
       elimination cancels exactly, which allows the determinant to be compared with 0.0. */
    sing = mat_new(2, 2);
    MAT(sing, 0, 0) = 1;
    MAT(sing, 0, 1) = 2;
    MAT(sing, 1, 0) = 2;
    MAT(sing, 1, 1) = 4;
    CHECK(mat_solve(sing, rhs, x) == -1);
    CHECK(mat_inverse(sing) == NULL);
    CHECK(mat_det(sing) == 0.0);
    mat_free(m);
    mat_free(inv);
    mat_free(prod);
    mat_free(t);
    mat_free(sing);
}

static double f_sin(double x, void *ctx)
{
    (void)ctx;
    return sin(x);
}

/* ctx points to the constant c, so the positive root is sqrt(c). */
static double f_square_minus(double x, void *ctx)
{
    return x * x - *(double *)ctx;
}

/* The constant drops out of the derivative, so ctx is not needed. */
static double df_square(double x, void *ctx)
{
    (void)ctx;
    return 2 * x;
}

/* Its integral over the whole line is sqrt(pi). The tails beyond -6 and 6 are far below the
   tolerance, so the finite range can be checked against that value. */
static double f_exp(double x, void *ctx)
{
    (void)ctx;
    return exp(-x * x);
}

TEST(integration_roots_and_statistics)
{
    double two = 2.0, root, slope, icpt, r2;
    static const double xs[] = {1, 2, 3, 4, 5}, ys[] = {3.1, 4.9, 7.2, 8.8, 11.0};
    static const double poly[] = {1, -3, 0, 2}; /* 2x^3 - 3x + 1 */
    double med[] = {5, 1, 4, 2, 3, 6};
    stats st;
    int i;
    CHECK(fabs(num_simpson(f_sin, NULL, 0, 3.141592653589793, 100) - 2.0) < 1e-6);
    CHECK(fabs(num_integrate(f_sin, NULL, 0, 3.141592653589793, 1e-10) - 2.0) < 1e-9);
    CHECK(fabs(num_integrate(f_exp, NULL, -6, 6, 1e-10) - sqrt(3.141592653589793)) < 1e-8);
    /* The function is -2 at 0 and 2 at 2, so the interval encloses a root. The derivative is 0 at
       the lower end, where a Newton step is impossible. */
    CHECK(num_root(f_square_minus, df_square, &two, 0, 2, 1e-14, &root) == 0);
    CHECK(fabs(root - sqrt(2.0)) < 1e-12);
    CHECK(num_root(f_square_minus, NULL, &two, 0, 2, 1e-14, &root) == 0); /* bisection only */
    CHECK(fabs(root - sqrt(2.0)) < 1e-12);
    /* At 2 and 3 the function is 2 and 7, so there is no change of sign and the search must report
       -1. */
    CHECK(num_root(f_square_minus, df_square, &two, 2, 3, 1e-12, &root) == -1);
    /* Coefficients run from the constant upward and 3 is the degree, not their number: 16 - 6 + 0
       + 1 = 11. */
    CHECK(num_horner(poly, 3, 2.0) == 11.0);
    stats_init(&st);
    for (i = 0; i < 5; i++)
        stats_add(&st, ys[i]);
    CHECK(fabs(st.mean - 7.0) < 1e-12);
    /* This is the sample variance: the squared deviations add up to 38.9, divided by n - 1 = 4. */
    CHECK(fabs(stats_variance(&st) - 9.725) < 1e-12);
    /* Against the stored doubles: where arithmetic is done in long double,
       so are constants like 3.1, which then differ from any double. */
    CHECK(st.min == ys[0] && st.max == ys[4]);
    CHECK(linear_fit(xs, ys, 5, &slope, &icpt, &r2) == 0);
    /* By hand, slope = 19.7 / 10 = 1.97 and intercept = 7 - 1.97 * 3 = 1.09. */
    CHECK(fabs(slope - 1.97) < 1e-12 && fabs(icpt - 1.09) < 1e-12 && r2 > 0.99);
    /* A single point does not determine a line. */
    CHECK(linear_fit(xs, xs, 1, &slope, &icpt, &r2) == -1);
    /* An even count averages the two middle values, 3 and 4. The first five elements have the
       median 3 whether the array is left as it was or sorted by the first call. */
    CHECK(num_median(med, 6) == 3.5);
    CHECK(num_median(med, 5) == 3.0);
}

TEST(fft_convolution_matches_direct)
{
    /* A full convolution of 37 and 23 values has 37 + 23 - 1 = 59 results, and got must have room
       for all of them. */
    long a[37], b[23];
    long long got[59], want[59];
    size_t i, j;
    cplx x[3];
    rng g;
    rng_seed(&g, 8);
    for (i = 0; i < 37; i++)
        a[i] = (long)rng_below(&g, 2000) - 1000;
    for (i = 0; i < 23; i++)
        b[i] = (long)rng_below(&g, 2000) - 1000;
    memset(want, 0, sizeof want);
    for (i = 0; i < 37; i++)
        for (j = 0; j < 23; j++)
            want[i + j] += (long long)a[i] * b[j];
    fft_convolve(a, 37, b, 23, got);
    /* The comparison is exact, so the floating-point results must be rounded to the nearest
       integer. Each sums at most 23 products of size up to 10^6, small enough for a double to
       resolve easily. */
    CHECK(memcmp(got, want, sizeof want) == 0);
    /* Length 3 is not a power of two and must be refused. x is not initialised, so the length has
       to be checked before any element is read. */
    CHECK(fft(x, 3, 0) == -1);
}

/* Each TEST above needs a row here to be part of the list, and the row of NULLs marks its end, so
   new rows go before it. */
const test_case core_tests[] = {
    TEST_ROW(format_integers_like_c),
    TEST_ROW(format_lengths_strings_and_extensions),
    TEST_ROW(strbuf_grows_and_detaches),
    TEST_ROW(vec_insert_remove_reverse),
    TEST_ROW(vec_reverse_large_elements),
    TEST_ROW(hashtab_against_reference),
    TEST_ROW(hash_tail_bytes_all_count),
    TEST_ROW(avl_against_reference),
    TEST_ROW(heap_pops_in_order),
    TEST_ROW(bigint_arithmetic_table),
    TEST_ROW(bigint_division_identity),
    TEST_ROW(bigint_conversions_and_powers),
    TEST_ROW(sorts_agree_on_hard_inputs),
    TEST_ROW(merge_sort_is_stable),
    TEST_ROW(comparators_for_qsort),
    TEST_ROW(string_utilities),
    TEST_ROW(fill_and_justify),
    TEST_ROW(regex_matches),
    TEST_ROW(regex_groups),
    TEST_ROW(regex_errors),
    TEST_ROW(rng_sequence_is_fixed),
    TEST_ROW(linear_algebra),
    TEST_ROW(integration_roots_and_statistics),
    TEST_ROW(fft_convolution_matches_direct),
    {NULL, NULL},
};
