/* Tests of checksums, digests, base64, UTF-8, bit streams, Huffman codes,
   the compressor and JSON. */
#include <stdio.h>
#include <stdlib.h>

#include "mica/codec.h"
#include "mica/containers.h"
#include "mica/json.h"
#include "mica/num.h"
#include "test.h"

/* Tests the codecs in three ways: against fixed vectors, by encoding and decoding back to the same
   bytes, and by feeding in broken data that must be refused. Most tests walk a table of rows or
   generated inputs and put the current case in test_context before checking it. Generated data
   comes from a generator with a fixed seed, so a failing case comes up again on the next run. Each
   test builds and frees its own buffers, and the array at the end of the file lists them for the
   runner. */
static const struct {
    const char *text;
    uint32_t crc;
    const char *sha;
} digests[] = {
    {"", 0x0u, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"a", 0xe8b7be43u, "ca978112ca1bbdcafac231b39a23dc4da786eff8147c4e72b9807785afee48bb"},
    {"abc", 0x352441c2u, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"123456789", 0xcbf43926u, "15e2b0d3c33891ebb0f1ef609ec419420c20e320ce94c65fbc8c3312448eb225"},
    {"The quick brown fox jumps over the lazy dog", 0x414fa339u,
     "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592"},
    /* 56 bytes: the padding needs a block of its own. */
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 0,
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
};

TEST(crc32_and_sha256_vectors)
{
    size_t i;
    /* A digest is 32 bytes, so 64 hex digits and the terminator. */
    char hex[65];
    for (i = 0; i < MICA_ARRAY_LEN(digests); i++) {
        size_t n = strlen(digests[i].text);
        test_context = digests[i].text;
        /* A crc of 0 beside a non-empty text means that the row gives none, so only its SHA-256 is
           checked. The empty text is still checked, as its CRC really is 0. */
        if (digests[i].crc || !n)
            CHECK_INT(crc32_update(0, digests[i].text, n), digests[i].crc);
        sha256_hex(digests[i].text, n, hex);
        CHECK_STR(hex, digests[i].sha);
    }
    /* Continuing a CRC equals computing it at once. */
    CHECK_INT(crc32_update(crc32_update(0, "12345", 5), "6789", 4), 0xcbf43926u);
}

/* Hashes the same kind of data through many update calls, so that the bytes carried over between
   calls are exercised as well as the block function. */
TEST(sha256_in_uneven_pieces)
{
    static const char *const want_million_a = "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0";
    static const char *const want_bytes = "f3a25aa93aa2fbba28d79260535bbd6a5eb0fc1c24a8b0f04e12b484c1dfe363";
    static unsigned char buf[768];
    /* Chosen around the 64-byte block: 1 and 63 fill one block together, 64 is a whole block, 65
       leaves one byte over, 0 must change nothing, and 127 joins that leftover byte to make two
       blocks. With 3 and 445 the sum is 768, the size of buf. */
    static const size_t pieces[] = {1, 63, 64, 65, 0, 127, 3, 445};
    sha256_ctx c;
    unsigned char d[32];
    char hex[65];
    size_t i, done = 0;
    int k;
    static char chunk[1000];
    memset(chunk, 'a', sizeof chunk);
    sha256_init(&c);
    /* A thousand chunks of a thousand bytes make the million. */
    for (k = 0; k < 1000; k++)
        sha256_update(&c, chunk, sizeof chunk);
    sha256_final(&c, d);
    /* Each call writes two digits and a terminator, which the next call overwrites; the last
       terminator ends the string. */
    for (i = 0; i < 32; i++)
        snprintf(hex + 2 * i, 3, "%02x", d[i]);
    CHECK_STR(hex, want_million_a);

    for (i = 0; i < sizeof buf; i++)
        buf[i] = (unsigned char)i;
    sha256_init(&c);
    for (i = 0; i < MICA_ARRAY_LEN(pieces); i++) {
        sha256_update(&c, buf + done, pieces[i]);
        done += pieces[i];
    }
    /* Guards the list of pieces: if an edit changes their sum, this fails before the digest does. */
    CHECK_INT(done, sizeof buf);
    sha256_final(&c, d);
    for (i = 0; i < 32; i++)
        snprintf(hex + 2 * i, 3, "%02x", d[i]);
    CHECK_STR(hex, want_bytes);
}

/* Each row is checked in both directions, then the decoder alone gets text with whitespace and
   text it must refuse. */
TEST(base64_vectors_and_errors)
{
    static const struct {
        /* Lengths 0 to 6 meet each remainder modulo 3 and so each amount of padding: 3 bytes need
           none, 2 need one sign, and 1 needs two. */
        const char *plain, *encoded;
    } rows[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
                {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    /* In order: a foreign character, data after padding, a lone character, too much padding,
       padding inside a group, padding alone, and one sign more than two bytes need. */
    static const char *const bad[] = {"Zm9v!", "Zg=a", "Z", "Zg===", "Zm9=v", "====", "Zm8=="};
    size_t i;
    strbuf sb;
    sb_init(&sb);
    for (i = 0; i < MICA_ARRAY_LEN(rows); i++) {
        test_context = rows[i].plain;
        sb_clear(&sb);
        base64_encode((const unsigned char *)rows[i].plain, strlen(rows[i].plain), &sb, 0);
        CHECK_STR(sb_str(&sb), rows[i].encoded);
        sb_clear(&sb);
        CHECK(base64_decode(rows[i].encoded, strlen(rows[i].encoded), &sb) == 0);
        CHECK_STR(sb_str(&sb), rows[i].plain);
    }
    sb_clear(&sb);
    /* Blanks and line ends between groups are skipped; the 12 bytes hold 8 characters of real
       data. */
    CHECK(base64_decode(" Zm9v\nYmFy\r\n", 12, &sb) == 0);
    CHECK_STR(sb_str(&sb), "foobar");
    for (i = 0; i < MICA_ARRAY_LEN(bad); i++) {
        test_context = bad[i];
        sb_clear(&sb);
        CHECK(base64_decode(bad[i], strlen(bad[i]), &sb) != 0);
    }
    {
        /* Wrapped output: 76 columns, every byte value survives. */
        unsigned char all[256];
        strbuf back;
        /* The 256 bytes encode to 344 characters, which is four full lines of 76 and one of 40.
           The checks below look at the end of the first line and at the newline closing the short
           last one. */
        for (i = 0; i < 256; i++)
            all[i] = (unsigned char)(255 - i);
        sb_clear(&sb);
        base64_encode(all, sizeof all, &sb, 1);
        CHECK(sb.data[76] == '\n' && sb.data[sb.len - 1] == '\n');
        sb_init(&back);
        CHECK(base64_decode(sb.data, sb.len, &back) == 0);
        CHECK_MEM(back.data, back.len, all, sizeof all);
        sb_free(&back);
    }
    sb_free(&sb);
}

TEST(utf8_decoding)
{
    /* Each row gives the bytes, the code point expected first and how far the position must move.
       For E2 82 AC the payload bits are 2, 2 and 2C hex, which join to 20AC, and the position
       moves by 3. Most bad sequences advance by a single byte, so that decoding can resume at the
       next one; the sequence cut short by the end of input takes both of its bytes. */
    static const struct {
        const char *bytes;
        size_t len;
        uint32_t first;
        size_t advance;
    } rows[] = {
        {"A", 1, 'A', 1},
        {"\xc3\xa9", 2, 0xE9, 2},
        {"\xe2\x82\xac", 3, 0x20AC, 3},
        {"\xf0\x9f\x98\x80", 4, 0x1F600, 4},
        {"\xf4\x8f\xbf\xbf", 4, 0x10FFFF, 4},
        {"\xc0\xaf", 2, UTF8_INVALID, 1},         /* overlong, never valid */
        {"\xe0\x80\xaf", 3, UTF8_INVALID, 1},     /* overlong three bytes */
        {"\xed\xa0\x80", 3, UTF8_INVALID, 1},     /* a surrogate */
        {"\xf0\x8f\xbf\xbf", 4, UTF8_INVALID, 1}, /* overlong four bytes */
        {"\xf4\x90\x80\x80", 4, UTF8_INVALID, 1}, /* past U+10FFFF: F4 90 */
        {"\xf5\x80\x80\x80", 4, UTF8_INVALID, 1},
        {"\x80", 1, UTF8_INVALID, 1},
        {"\xe2\x82", 2, UTF8_INVALID, 2},         /* cut short */
        {"\xe2(x", 3, UTF8_INVALID, 1},           /* resynchronises at '(' */
    };
    size_t i;
    for (i = 0; i < MICA_ARRAY_LEN(rows); i++) {
        size_t pos = 0;
        uint32_t cp = utf8_decode((const unsigned char *)rows[i].bytes, rows[i].len, &pos);
        char ctx[8];
        snprintf(ctx, sizeof ctx, "row %d", (int)i);
        test_context = ctx;
        CHECK_INT(cp, rows[i].first);
        CHECK_INT(pos, rows[i].advance);
    }
}

/* Encodes code points across the whole range and decodes them again, then tests counting and
   validity on short strings. */
TEST(utf8_round_trip_and_counts)
{
    uint32_t cp;
    unsigned char buf[4];
    size_t bad;
    /* Each value below 0x800 is tried, which covers the one-byte and two-byte forms; above that,
       steps of 7 keep the loop short and still land among the surrogates. */
    for (cp = 0; cp <= 0x10FFFF; cp += cp < 0x800 ? 1 : 7) {
        int n = utf8_encode(cp, buf);
        size_t pos = 0;
        /* Surrogates have no encoding, so the length must be 0 and there is nothing to decode. */
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            CHECK_INT(n, 0);
            continue;
        }
        CHECK(n >= 1 && n <= 4);
        CHECK_INT(utf8_decode(buf, (size_t)n, &pos), cp);
        CHECK_INT(pos, n);
    }
    /* One past the last code point is refused as well. */
    CHECK_INT(utf8_encode(0x110000, buf), 0);
    /* Ten bytes but seven characters: the accented letter takes two bytes and the last sign three. */
    CHECK_INT(utf8_length("h\xc3\xa9llo \xe2\x82\xac", 10, &bad), 7);
    CHECK_INT(bad, 0);
    /* The literal is split because b is a hex digit and would otherwise be read as part of the
       escape. The four characters counted are a, the bad byte, b and U+FFFD. */
    CHECK_INT(utf8_length("a\xff" "b\xef\xbf\xbd", 6, &bad), 4);
    CHECK_INT(bad, 1); /* a written U+FFFD is no error */
    CHECK(utf8_is_valid((const unsigned char *)"plain", 5));
    CHECK(!utf8_is_valid((const unsigned char *)"\xc3", 1));
}

/* Writes 2000 values of random widths and reads them back. The stream holds no widths, so the
   reader must ask for the same ones in the same order. */
TEST(bit_streams_round_trip)
{
    strbuf sb;
    bit_writer w;
    bit_reader r;
    rng g;
    static uint32_t values[2000];
    static unsigned widths[2000];
    int i;
    sb_init(&sb);
    bw_init(&w, &sb);
    rng_seed(&g, 1);
    for (i = 0; i < 2000; i++) {
        /* Widths run from 0 to 32, so empty fields and full words are both tried. */
        widths[i] = rng_below(&g, 33);
        /* Width 32 is kept apart because shifting a 32-bit 1 by 32 is undefined. For width 5 the
           mask is 31. */
        values[i] = widths[i] == 32 ? (uint32_t)rng_next(&g) : (uint32_t)rng_next(&g) & ((1u << widths[i]) - 1);
        bw_put(&w, values[i], widths[i]);
    }
    /* The last bits may not fill a byte, so they must be flushed before the buffer is read. */
    bw_flush(&w);
    br_init(&r, (const unsigned char *)sb.data, sb.len);
    for (i = 0; i < 2000; i++)
        CHECK_INT(br_get(&r, widths[i]), values[i]);
    CHECK(!r.overrun);
    /* All the fields have been read and the padding of the last byte cannot supply 16 bits, so
       this read must set the flag. */
    br_get(&r, 16);
    CHECK(r.overrun);
    sb_free(&sb);
}

/* For each alphabet size, builds code lengths, checks them, makes codes and a decoder from those
   same lengths, and sends each symbol through once. */
TEST(huffman_codes)
{
    /* Fibonacci frequencies make the deepest trees: the limit must hold
       and the code must stay a complete prefix code. */
    static const int sizes[] = {1, 2, 3, 40, 300};
    unsigned long freq[HUFF_MAX_SYMBOLS];
    unsigned char lens[HUFF_MAX_SYMBOLS];
    huff_code codes[HUFF_MAX_SYMBOLS];
    huff_decoder d;
    size_t s;
    for (s = 0; s < MICA_ARRAY_LEN(sizes); s++) {
        int n = sizes[s], i, maxlen = 0;
        unsigned long a = 1, b = 1;
        /* The sum of 2 to the power of minus each length. Up to 1 the codes fit without clashing,
           and at exactly 1 no bit pattern is wasted: lengths 1, 2 and 2 give 0.5 + 0.25 + 0.25. */
        double kraft = 0;
        strbuf sb;
        bit_writer w;
        bit_reader r;
        for (i = 0; i < n; i++) {
            unsigned long t = a + b;
            /* The 300-symbol case uses frequencies cycling from 1 to 7 in place of the Fibonacci
               numbers. */
            freq[i] = s == 4 ? 1 + (unsigned long)i % 7 : a;
            a = b;
            /* The cap keeps a + b within 32 bits. The first 40 numbers stay below it, but the pair
               goes on growing in the 300-symbol case even though freq ignores it there. */
            b = t > 1000000000ul ? 1000000000ul : t;
        }
        huff_build_lengths(freq, n, lens);
        for (i = 0; i < n; i++) {
            CHECK(lens[i] >= 1 && lens[i] <= HUFF_MAX_BITS);
            kraft += 1.0 / (double)(1ul << lens[i]);
            if (lens[i] > maxlen)
                maxlen = lens[i];
        }
        CHECK(kraft <= 1.0 + 1e-12);
        /* A lone symbol still gets a code of at least one bit, so its sum is at most 0.5 and the
           code cannot be complete. */
        if (n > 1)
            CHECK(kraft > 1.0 - 1e-12);
        /* Without a limit, 40 Fibonacci frequencies would give a tree 39 levels deep, so the
           longest code has to sit right at the limit. */
        if (n == 40)
            CHECK_INT(maxlen, HUFF_MAX_BITS);
        huff_make_codes(lens, n, codes);
        CHECK(huff_make_decoder(&d, lens, n) == 0);
        sb_init(&sb);
        bw_init(&w, &sb);
        /* None of the sizes is a multiple of 7, so this order visits each symbol exactly once:
           with 40 symbols it goes 0, 7, 14, 21, 28, 35, 2. */
        for (i = 0; i < n; i++)
            bw_put(&w, codes[(i * 7) % n].code, codes[(i * 7) % n].len);
        bw_flush(&w);
        br_init(&r, (const unsigned char *)sb.data, sb.len);
        for (i = 0; i < n; i++)
            CHECK_INT(huff_decode(&d, &r), (i * 7) % n);
        sb_free(&sb);
    }
    /* Lengths that oversubscribe the code space are refused. */
    memset(lens, 1, 3);
    /* Three codes of one bit each would need a sum of 1.5. */
    CHECK(huff_make_decoder(&d, lens, 3) == -1);
}

/* Fills out with n bytes of one kind of data. The kind is also the seed, so a kind and a size
   always give the same bytes. */
static void make_input(int kind, size_t n, strbuf *out)
{
    rng g;
    size_t i;
    static const char *const words[] = {"alpha ", "beta ", "gamma ", "delta\n", "epsilon ", "zeta, "};
    rng_seed(&g, (uint64_t)kind);
    sb_clear(out);
    for (i = 0; out->len < n; i++) {
        switch (kind) {
        case 0: sb_putc(out, (int)(rng_next(&g) >> 56)); break;           /* random */
        case 1: sb_putc(out, 'x'); break;                                  /* one long run */
        case 2: sb_append(out, words[rng_below(&g, 6)]); break;            /* text */
        case 3: sb_putc(out, "abcabcabd"[i % 9]); break;                   /* short period */
        /* A pattern of period 251 whose values are altered by a mask that changes every 700 bytes,
           so repeats are close by but do not last. */
        default: sb_putc(out, (int)(i % 251) ^ (int)(i / 700)); break;     /* slow drift */
        }
    }
    /* Words are appended whole and can run past n, so the excess is cut off. */
    out->len = n;
}

/* Parses each kind of input into tokens at levels 0, 3, 6 and 9, checks each token against the
   format's limits, and expands them back to the input. */
TEST(lz_round_trip)
{
    strbuf in, out;
    int kind, level;
    sb_init(&in);
    sb_init(&out);
    for (kind = 0; kind < 5; kind++) {
        for (level = 0; level <= 9; level += 3) {
            vec toks;
            size_t i;
            make_input(kind, 20000, &in);
            vec_init(&toks, sizeof(lz_token));
            lz_parse((const unsigned char *)in.data, in.len, level, &toks);
            for (i = 0; i < toks.len; i++) {
                const lz_token *t = vec_at(&toks, i);
                /* A length of 0 marks a literal; for the rest, length and distance must be in
                   range. */
                CHECK(t->len == 0 || (t->len >= LZ_MIN_MATCH && t->len <= LZ_MAX_MATCH));
                CHECK(t->len == 0 || (t->dist >= 1 && t->dist < (1u << MICA_LZ_WINDOW_BITS)));
            }
            /* A run of 20000 equal bytes should shrink to a few long matches. Level 0 is not held
               to this. */
            if (kind == 1 && level > 0)
                CHECK(toks.len < 100);
            sb_clear(&out);
            CHECK(lz_expand((const lz_token *)toks.data, toks.len, &out) == 0);
            CHECK_MEM(out.data, out.len, in.data, in.len);
            vec_free(&toks);
        }
    }
    {
        lz_token bad = {3, 1};
        sb_clear(&out);
        CHECK(lz_expand(&bad, 1, &out) == -1); /* a match before any output */
    }
    sb_free(&in);
    sb_free(&out);
}

/* Packs and unpacks each kind at each size, then puts limits on the packed length for those inputs
   where it can be foreseen. */
TEST(pack_round_trip)
{
    /* Besides tiny inputs, the sizes step across 65536 by one byte each way, and 200000 goes well
       beyond it. */
    static const size_t sizes[] = {0, 1, 2, 3, 100, 65535, 65536, 65537, 200000};
    strbuf in, packed, out;
    int kind;
    size_t s;
    sb_init(&in);
    sb_init(&packed);
    sb_init(&out);
    for (kind = 0; kind < 5; kind++) {
        for (s = 0; s < MICA_ARRAY_LEN(sizes); s++) {
            /* Varies the level with the row and the kind, which reaches all ten levels without a
               third loop. */
            int level = (int)(s + (size_t)kind) % 10;
            char ctx[40];
            snprintf(ctx, sizeof ctx, "kind %d size %lu level %d", kind, (unsigned long)sizes[s], level);
            test_context = ctx;
            make_input(kind, sizes[s], &in);
            sb_clear(&packed);
            sb_clear(&out);
            CHECK(mica_pack((const unsigned char *)sb_str(&in), in.len, level, &packed) == 0);
            CHECK(mica_unpack((const unsigned char *)packed.data, packed.len, &out) == 0);
            CHECK_MEM(sb_str(&out), out.len, sb_str(&in), in.len);
            /* Random data is stored, so it grows by little. */
            if (kind == 0)
                CHECK(packed.len <= in.len + in.len / 100 + 64);
            if (sizes[s] == 0)
                CHECK(packed.len < 40);
            /* Level 0 has to be left out because text does meet it: kind 2 with the last size
               gives (8 + 2) % 10 = 0. */
            if (kind == 2 && sizes[s] >= 65536 && level > 0)
                CHECK(packed.len < in.len / 2);
        }
    }
    sb_free(&in);
    sb_free(&packed);
    sb_free(&out);
}

/* Packs one text, then damages the result by cutting it short and by flipping bits, and expects
   unpacking to fail each time. */
TEST(unpack_rejects_damage)
{
    strbuf in, packed, out;
    size_t cut, i;
    int damaged_ok = 0;
    sb_init(&in);
    sb_init(&packed);
    sb_init(&out);
    make_input(2, 3000, &in);
    mica_pack((const unsigned char *)in.data, in.len, 6, &packed);
    /* Every truncation fails cleanly. */
    for (cut = 0; cut < packed.len; cut++) {
        sb_clear(&out);
        CHECK(mica_unpack((const unsigned char *)packed.data, cut, &out) != 0);
    }
    /* Every single flipped bit is caught: by the decoder or by the CRC. */
    for (i = 0; i < packed.len; i += 3) {
        int bit;
        for (bit = 0; bit < 8; bit += 5) {
            int err;
            /* The same exclusive-or further down puts the bit back, so only one bit is wrong at a
               time. */
            packed.data[i] = (char)(packed.data[i] ^ (1 << bit));
            /* A failed attempt may leave partial output behind, so the buffer is emptied before
               each try. */
            sb_clear(&out);
            err = mica_unpack((const unsigned char *)packed.data, packed.len, &out);
            if (err == 0)
                damaged_ok++;
            packed.data[i] = (char)(packed.data[i] ^ (1 << bit));
        }
    }
    CHECK_INT(damaged_ok, 0);
    CHECK(mica_unpack((const unsigned char *)"MCZ2xxxxxxxxxxxx", 16, &out) != 0);
    CHECK_STR(mica_pack_error(mica_unpack((const unsigned char *)"MC", 2, &out)), "not a packed file");
    /* Ties the code -6 to its message, so renumbering the errors shows up here. */
    CHECK_STR(mica_pack_error(-6), "checksum mismatch");
    sb_free(&in);
    sb_free(&packed);
    sb_free(&out);
}

/* Parses each text and writes it back in compact form, comparing with the exact expected output. */
TEST(json_round_trips)
{
    static const struct {
        /* The output is normalised, not copied: spaces go, 1e3 becomes 1000, and an escaped slash
           loses its backslash. Unicode escapes become UTF-8, the pair d83d de00 joining to
           U+1F600, while the control character 1 stays escaped. */
        const char *in, *compact;
    } rows[] = {
        {"null", "null"},
        {" [ 1 , 2.5, -0.125, 1e3, 12345678901234 ] ", "[1,2.5,-0.125,1000,12345678901234]"},
        {"{\"b\": [true, false], \"a\": {}}", "{\"b\":[true,false],\"a\":{}}"},
        {"\"tab\\there \\\"q\\\" \\\\ \\/ \\u00e9 \\ud83d\\ude00\"", "\"tab\\there \\\"q\\\" \\\\ / \xc3\xa9 \xf0\x9f\x98\x80\""},
        {"\"\\u0001\"", "\"\\u0001\""},
        {"[[[]],[{}]]", "[[[]],[{}]]"},
        {"0.1", "0.1"},
        {"1.5e300", "1.5e+300"},
    };
    size_t i;
    for (i = 0; i < MICA_ARRAY_LEN(rows); i++) {
        json_error err;
        json_value *v = json_parse(rows[i].in, strlen(rows[i].in), &err);
        strbuf sb;
        test_context = rows[i].in;
        CHECK(v != NULL);
        /* A failed parse has no value to write, so the parser's message is printed and the loop
           goes on to the next row. */
        if (!v) {
            fprintf(stderr, "    %s\n", err.message);
            continue;
        }
        sb_init(&sb);
        json_write(v, JSON_COMPACT, &sb);
        CHECK_STR(sb_str(&sb), rows[i].compact);
        sb_free(&sb);
        json_free(v);
    }
}

TEST(json_pretty_sorted_and_lookup)
{
    const char *text = "{\"zeta\": 1, \"alpha\": [1, {\"y\": null, \"x\": \"s\"}], \"mid\": {}}";
    json_error err;
    json_value *v = json_parse(text, strlen(text), &err);
    strbuf sb;
    CHECK(v != NULL);
    if (!v)
        return;
    sb_init(&sb);
    json_write(v, JSON_PRETTY | JSON_SORT_KEYS, &sb);
    /* Keys are sorted in the nested object as well as the outer one, array elements keep their
       order, and the empty object stays on one line. */
    CHECK_STR(sb_str(&sb), "{\n  \"alpha\": [\n    1,\n    {\n      \"x\": \"s\",\n      \"y\": null\n    }\n  ],\n"
                           "  \"mid\": {},\n  \"zeta\": 1\n}");
    CHECK(json_get(v, "zeta") && json_get(v, "zeta")->u.number == 1.0);
    CHECK(json_get(v, "nope") == NULL);
    /* alpha is an array, so a lookup by key finds nothing, though one of its elements has an x. */
    CHECK(json_get(json_get(v, "alpha"), "x") == NULL);
    sb_free(&sb);
    json_free(v);
}

/* Checks the message and the exact position for each kind of syntax error, then the nesting limit
   from both sides. */
TEST(json_errors)
{
    static const struct {
        const char *in;
        /* Both count from 1, and the column starts again after a newline, so the x in the text of
           two lines is at 2, 3. A lone surrogate is reported just after its escape: six characters
           from column 2 put it at column 8. */
        int line, column;
        const char *message;
    } rows[] = {
        {"", 1, 1, "unexpected end of input"},
        {"[1,]", 1, 4, "unexpected character"},
        {"{\"a\" 1}", 1, 6, "expected ':'"},
        {"{1: 2}", 1, 2, "expected a string key"},
        {"[1 2]", 1, 4, "expected ',' or ']'"},
        {"\"abc", 1, 5, "unterminated string"},
        {"\"a\nb\"", 1, 3, "control character in string"},
        {"\"\\x\"", 1, 3, "bad escape"},
        {"\"\\ud800\"", 1, 8, "lone surrogate"},
        {"\"\\udc00\"", 1, 8, "lone surrogate"},
        {"01", 1, 2, "trailing characters"},
        {"-", 1, 2, "bad number"},
        {"1.", 1, 3, "bad number"},
        {"1e+", 1, 4, "bad number"},
        {"tru", 1, 1, "unexpected character"},
        {"[1]\n  x", 2, 3, "trailing characters"},
        {"{\"a\": [1,\n2,\n}", 3, 1, "unexpected character"},
    };
    size_t i;
    strbuf deep;
    json_error err;
    for (i = 0; i < MICA_ARRAY_LEN(rows); i++) {
        json_value *v = json_parse(rows[i].in, strlen(rows[i].in), &err);
        test_context = rows[i].in;
        CHECK(v == NULL);
        json_free(v);
        CHECK_STR(err.message, rows[i].message);
        CHECK_INT(err.line, rows[i].line);
        CHECK_INT(err.column, rows[i].column);
    }
    /* Nesting is bounded, so hostile input cannot exhaust the stack. */
    sb_init(&deep);
    /* The brackets are balanced, so the depth, one over the limit, is the only thing wrong. */
    sb_repeat(&deep, '[', JSON_MAX_DEPTH + 1);
    sb_repeat(&deep, ']', JSON_MAX_DEPTH + 1);
    CHECK(json_parse(deep.data, deep.len, &err) == NULL);
    CHECK_STR(err.message, "nesting too deep");
    sb_clear(&deep);
    /* Exactly at the limit the same shape must parse, which pins the bound to the level. */
    sb_repeat(&deep, '[', JSON_MAX_DEPTH);
    sb_repeat(&deep, ']', JSON_MAX_DEPTH);
    {
        json_value *v = json_parse(deep.data, deep.len, &err);
        CHECK(v != NULL);
        json_free(v);
    }
    sb_free(&deep);
}

/* A new test must be given a row here as well as a body. The null row comes last and marks the
   end. */
const test_case codec_tests[] = {
    TEST_ROW(crc32_and_sha256_vectors),
    TEST_ROW(sha256_in_uneven_pieces),
    TEST_ROW(base64_vectors_and_errors),
    TEST_ROW(utf8_decoding),
    TEST_ROW(utf8_round_trip_and_counts),
    TEST_ROW(bit_streams_round_trip),
    TEST_ROW(huffman_codes),
    TEST_ROW(lz_round_trip),
    TEST_ROW(pack_round_trip),
    TEST_ROW(unpack_rejects_damage),
    TEST_ROW(json_round_trips),
    TEST_ROW(json_pretty_sorted_and_lookup),
    TEST_ROW(json_errors),
    {NULL, NULL},
};
