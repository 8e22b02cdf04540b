/* The tokenizer of the script language. */
#include <stdio.h>
#include <string.h>

#include "mica/codec.h"
#include "mica/lang.h"

/* Splits script source into tokens, one per call. After lex_init, each lex_next skips blanks and
   comments, then chooses by the first character between numbers, words, strings and operators,
   fills in the token and moves p past it. Tokens point into the source instead of copying it, so
   the source must outlive them, and string escapes stay raw until lex_unescape decodes them. On
   failure lex_next returns -1 with the message in lx->error; at the end of input it gives T_EOF,
   however often it is called. */
#define MICA_TOKEN_TEXT(name, text) text,
static const char *const token_texts[T_COUNT] = {MICA_TOKENS(MICA_TOKEN_TEXT)};
#undef MICA_TOKEN_TEXT

/* Must stay in strcmp order, since keyword_type searches by halves; a word out of place may be
   lexed as an identifier. */
static const struct keyword {
    const char *word;
    tok_type type;
} keywords[] = {
    {"and", T_AND},       {"break", T_BREAK}, {"continue", T_CONTINUE},
    {"else", T_ELSE},     {"false", T_FALSE}, {"fn", T_FN},
    {"for", T_FOR},       {"if", T_IF},       {"in", T_IN},
    {"let", T_LET},       {"nil", T_NIL},     {"not", T_NOT},
    {"or", T_OR},         {"print", T_PRINT}, {"return", T_RETURN},
    {"true", T_TRUE},     {"while", T_WHILE},
};

const char *tok_text(tok_type t)
{
    /* The cast turns a negative value into a large one, so a single test covers both ends. */
    return (unsigned)t < T_COUNT ? token_texts[t] : "?";
}

void lex_init(lexer *lx, const char *src, size_t len)
{
    lx->p = src;
    lx->end = src + len;
    lx->line = 1;
    lx->error[0] = '\0';
}

static int is_alpha(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

static int is_digit(int c)
{
    return c >= '0' && c <= '9';
}

/* s points into the source and has no terminating NUL, so comparisons are limited to n bytes. */
static tok_type keyword_type(const char *s, size_t n)
{
    size_t lo = 0, hi = MICA_ARRAY_LEN(keywords);
    /* The table is sorted, so search it by halves. */
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        int c = strncmp(s, keywords[mid].word, n);
        /* strncmp sees only n bytes, so "i" equals the start of "in". The keyword is longer, which
           puts the name before it, and the search goes on in the lower half. */
        if (c == 0 && keywords[mid].word[n] != '\0')
            c = -1;
        if (c == 0)
            return keywords[mid].type;
        if (c < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return T_IDENT;
}

static int fail(lexer *lx, const char *msg)
{
    snprintf(lx->error, sizeof lx->error, "%s", msg);
    return -1;
}

static void skip_space(lexer *lx)
{
    while (lx->p < lx->end) {
        char c = *lx->p;
        if (c == '\n') {
            lx->line++;
            lx->p++;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            lx->p++;
        } else if (c == '#') {
            /* Stops at the newline itself, so that the branch above counts the line. */
            while (lx->p < lx->end && *lx->p != '\n')
                lx->p++;
        } else {
            break;
        }
    }
}

/* Advances a local p and commits it only on success. A sign is not part of the number: "-5" is
   T_MINUS and then T_INT. */
static int lex_number(lexer *lx, token *t)
{
    const char *p = lx->p;
    int is_float = 0;
    while (p < lx->end && is_digit(*p))
        p++;
    /* The dot needs a digit after it. "1." gives the integer 1 and leaves the dot for the next
       call, which rejects it. */
    if (p + 1 < lx->end && *p == '.' && is_digit(p[1])) {
        is_float = 1;
        p++;
        while (p < lx->end && is_digit(*p))
            p++;
    }
    if (p < lx->end && (*p == 'e' || *p == 'E')) {
        /* q looks ahead, and p follows only once an exponent digit is found. For "2e+" p stays on
           the e, which the letter test below reports as malformed, just as it does for "12abc". */
        const char *q = p + 1;
        if (q < lx->end && (*q == '+' || *q == '-'))
            q++;
        if (q < lx->end && is_digit(*q)) {
            is_float = 1;
            p = q;
            while (p < lx->end && is_digit(*p))
                p++;
        }
    }
    if (p < lx->end && is_alpha(*p))
        return fail(lx, "malformed number");
    t->type = is_float ? T_FLOAT : T_INT;
    t->len = (size_t)(p - lx->p);
    lx->p = p;
    return 0;
}

static int lex_string(lexer *lx, token *t)
{
    const char *p = lx->p + 1;
    while (p < lx->end && *p != '"') {
        if (*p == '\n')
            return fail(lx, "newline in string");
        /* Skip the escaped character too, so that \" does not close the string. Which escapes are
           valid is left to lex_unescape. */
        if (*p == '\\')
            p++;
        p++;
    }
    if (p >= lx->end)
        return fail(lx, "unterminated string");
    t->type = T_STRING;
    /* The length includes both quotes, which lex_unescape strips again. */
    t->len = (size_t)(p + 1 - lx->p);
    lx->p = p + 1;
    return 0;
}

int lex_next(lexer *lx, token *t)
{
    char c, next;
    skip_space(lx);
    t->start = lx->p;
    /* Taken after skip_space, so this is the line the token starts on. */
    t->line = lx->line;
    t->len = 1;
    if (lx->p >= lx->end) {
        t->type = T_EOF;
        t->len = 0;
        return 0;
    }
    c = *lx->p;
    /* At the end of input next is '\0', which completes no two-character operator. */
    next = lx->p + 1 < lx->end ? lx->p[1] : '\0';
    if (is_digit(c))
        return lex_number(lx, t);
    if (is_alpha(c)) {
        const char *p = lx->p;
        while (p < lx->end && (is_alpha(*p) || is_digit(*p)))
            p++;
        t->len = (size_t)(p - lx->p);
        t->type = keyword_type(lx->p, t->len);
        lx->p = p;
        return 0;
    }
    if (c == '"')
        return lex_string(lx, t);

    switch (c) {
    case '+': t->type = T_PLUS; break;
    case '-': t->type = T_MINUS; break;
    case '/': t->type = T_SLASH; break;
    case '%': t->type = T_PERCENT; break;
    case '(': t->type = T_LPAREN; break;
    case ')': t->type = T_RPAREN; break;
    case '{': t->type = T_LBRACE; break;
    case '}': t->type = T_RBRACE; break;
    case '[': t->type = T_LBRACKET; break;
    case ']': t->type = T_RBRACKET; break;
    case ',': t->type = T_COMMA; break;
    case ';': t->type = T_SEMI; break;
    case '*':
        t->type = next == '*' ? T_POW : T_STAR;
        break;
    case '=':
        t->type = next == '=' ? T_EQ : T_ASSIGN;
        break;
    case '<':
        t->type = next == '=' ? T_LE : T_LT;
        break;
    case '>':
        t->type = next == '=' ? T_GE : T_GT;
        break;
    case '!':
        if (next == '=') {
            t->type = T_NE;
            break;
        }
        return fail(lx, "'!' must be followed by '='");
    default: {
        char msg[48];
        snprintf(msg, sizeof msg, "unexpected character '%c'", c >= ' ' && c < 127 ? c : '?');
        return fail(lx, msg);
    }
    }
    /* Every two-character operator has the same length, so account for it
       once here. */
    switch (t->type) {
    case T_POW: case T_EQ: case T_LE: case T_GE: case T_NE:
        t->len = 2;
        break;
    default:
        break;
    }
    lx->p += t->len;
    return 0;
}

static int hex_value(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/* Expects a T_STRING token from lex_next, quotes included. The text is appended to out, and after
   a -1 out may hold the part decoded so far. */
int lex_unescape(const token *t, strbuf *out)
{
    const char *p = t->start + 1, *end = t->start + t->len - 1;
    /* No escape is shorter than the bytes it yields, so the token's length is enough room. */
    sb_reserve(out, t->len);
    while (p < end) {
        char c = *p++;
        if (c != '\\') {
            sb_putc(out, c);
            continue;
        }
        /* lex_string passes over escapes in pairs, so a backslash is never the last byte before
           the closing quote and this read stays inside the token. */
        c = *p++;
        switch (c) {
        case 'n': sb_putc(out, '\n'); break;
        case 't': sb_putc(out, '\t'); break;
        case 'r': sb_putc(out, '\r'); break;
        case '0': sb_putc(out, '\0'); break;
        case '\\': sb_putc(out, '\\'); break;
        case '"': sb_putc(out, '"'); break;
        case 'u': {
            /* \u{1F600}: a code point in hex, written out as UTF-8. */
            uint32_t cp = 0;
            unsigned char buf[4];
            int n, digits = 0;
            if (p >= end || *p != '{')
                return -1;
            for (p++; p < end && *p != '}'; p++, digits++) {
                int h = hex_value(*p);
                /* A seventh digit is refused, which keeps cp within 24 bits. */
                if (h < 0 || digits >= 6)
                    return -1;
                cp = cp << 4 | (uint32_t)h;
            }
            if (p >= end || digits == 0)
                return -1;
            p++;
            n = utf8_encode(cp, buf);
            /* A length of 0 from utf8_encode is taken as a code point that cannot be encoded. */
            if (!n)
                return -1;
            sb_append_n(out, (const char *)buf, (size_t)n);
            break;
        }
        default:
            return -1;
        }
    }
    return 0;
}
