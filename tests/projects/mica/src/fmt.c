/* mica's own formatted output.  Integers and strings are converted here, so
   that mica's output does not depend on a C library's extensions; floating
   point goes through snprintf one conversion at a time. */
#include <limits.h>
#include <stdio.h>
#include <string.h>

#include "mica/common.h"

/* Expands printf-style formats into a strbuf. mica_vformat copies literal text, has parse_spec
   read each conversion into a spec, fetches the matching argument and passes it on. Integers
   become digits in format_unsigned and then, like strings and characters, go through emit for
   padding; floating point goes to snprintf with a rebuilt format. The flags are single bits so
   that one int can hold any mix of them. */
enum {
    F_LEFT = 1,
    F_PLUS = 2,
    F_SPACE = 4,
    F_ZERO = 8,
    F_ALT = 16
};

enum length { L_NONE, L_HH, L_H, L_L, L_LL, L_Z };

/* One parsed conversion. A width of 0 asks for no padding, and conv is '\0' if the format ended
   too early. */
typedef struct spec {
    int flags;
    int width;
    int prec; /* -1 when not given */
    enum length length;
    char conv;
} spec;

static const char digits_lower[] = "0123456789abcdef";
static const char digits_upper[] = "0123456789ABCDEF";

/* Writes body with sign or prefix, padding and precision zeros. */
static void emit(strbuf *out, const spec *sp, const char *prefix, const char *body, size_t blen)
{
    size_t plen = strlen(prefix);
    size_t zeros = 0, total, width = sp->width > 0 ? (size_t)sp->width : 0;

    /* Precision adds leading zeros to integers only: %.5d of 42 needs three and gives 00042. */
    if (sp->prec >= 0 && (size_t)sp->prec > blen && strchr("diuxXob", sp->conv))
        zeros = (size_t)sp->prec - blen;
    total = plen + zeros + blen;
    /* Zero padding goes between prefix and digits: %#06x of 255 has "0x" and "ff", so two zeros
       make 0x00ff. A left flag or an explicit precision turns it off. */
    if (!(sp->flags & F_LEFT) && (sp->flags & F_ZERO) && sp->prec < 0 && width > total) {
        zeros += width - total;
        total = width;
    }
    if (!(sp->flags & F_LEFT) && width > total)
        sb_repeat(out, ' ', width - total);
    sb_append_n(out, prefix, plen);
    sb_repeat(out, '0', zeros);
    sb_append_n(out, body, blen);
    if ((sp->flags & F_LEFT) && width > total)
        sb_repeat(out, ' ', width - total);
}

/* Takes the magnitude and the sign apart, so the whole unsigned range and the most negative signed
   value both fit. */
static void format_unsigned(strbuf *out, const spec *sp, unsigned long long v, int negative)
{
    /* The longest case is 64 binary digits. Digits are written from the end backwards, as division
       yields the lowest first. */
    char buf[72];
    char *end = buf + sizeof buf, *p = end;
    const char *digits = sp->conv == 'X' ? digits_upper : digits_lower;
    unsigned base = 10;
    const char *prefix = "";

    switch (sp->conv) {
    case 'x':
    case 'X':
        base = 16;
        break;
    case 'o':
        base = 8;
        break;
    case 'b':
        base = 2;
        break;
    default:
        break;
    }
    /* A zero with precision zero prints no digits at all. */
    if (!(v == 0 && sp->prec == 0)) {
        /* The test comes last so that a zero still prints one digit. */
        do {
            *--p = digits[v % base];
            v /= base;
        } while (v);
    }
    if (negative)
        prefix = "-";
    else if (sp->conv == 'd' || sp->conv == 'i')
        prefix = (sp->flags & F_PLUS) ? "+" : (sp->flags & F_SPACE) ? " " : "";
    else if ((sp->flags & F_ALT) && p != end && !(p[0] == '0' && end - p == 1)) {
        switch (sp->conv) {
        case 'x':
            prefix = "0x";
            break;
        case 'X':
            prefix = "0X";
            break;
        case 'b':
            prefix = "0b";
            break;
        case 'o':
            /* The octal marker joins the digits instead of the prefix, so it counts towards the
               precision: %#.3o of 8 gives 010, not 0010. */
            if (p[0] != '0')
                *--p = '0';
            break;
        default:
            break;
        }
    }
    emit(out, sp, prefix, p, (size_t)(end - p));
}

/* Rebuilds the conversion from the parsed flags, passing width and precision through '*'. Any
   length modifier is dropped, as the value is already a double. */
static void format_float(strbuf *out, const spec *sp, double v)
{
    char fmt[32], *f = fmt;
    int n;
    *f++ = '%';
    if (sp->flags & F_LEFT)
        *f++ = '-';
    if (sp->flags & F_PLUS)
        *f++ = '+';
    if (sp->flags & F_SPACE)
        *f++ = ' ';
    if (sp->flags & F_ZERO)
        *f++ = '0';
    if (sp->flags & F_ALT)
        *f++ = '#';
    *f++ = '*';
    *f++ = '.';
    *f++ = '*';
    *f++ = sp->conv;
    *f = '\0';
    /* The first call only measures; a missing precision becomes the usual 6. */
    n = snprintf(NULL, 0, fmt, sp->width, sp->prec < 0 ? 6 : sp->prec, v);
    if (n <= 0)
        return;
    sb_reserve(out, (size_t)n);
    /* snprintf also writes a terminator, hence n + 1, but len grows only by the n visible bytes. */
    snprintf(out->data + out->len, (size_t)n + 1, fmt, sp->width, sp->prec < 0 ? 6 : sp->prec, v);
    out->len += (size_t)n;
}

/* Takes the argument list by pointer, because a '*' consumes an int that the caller must not read
   again. Returns the position after the conversion letter, or the terminator itself if the format
   ended. */
static const char *parse_spec(const char *f, spec *sp, va_list *ap)
{
    sp->flags = 0;
    sp->width = 0;
    sp->prec = -1;
    sp->length = L_NONE;
    for (;; f++) {
        switch (*f) {
        /* continue moves the for loop to the next character, whereas break leaves the switch and
           then the loop. Flags may thus come in any order and repeat. */
        case '-': sp->flags |= F_LEFT; continue;
        case '+': sp->flags |= F_PLUS; continue;
        case ' ': sp->flags |= F_SPACE; continue;
        case '0': sp->flags |= F_ZERO; continue;
        case '#': sp->flags |= F_ALT; continue;
        default: break;
        }
        break;
    }
    if (*f == '*') {
        sp->width = va_arg(*ap, int);
        /* A negative width from an argument means left-justify. INT_MIN cannot be negated in an
           int, so it becomes 0. */
        if (sp->width < 0) {
            sp->flags |= F_LEFT;
            sp->width = sp->width < -INT_MAX ? 0 : -sp->width;
        }
        f++;
    } else {
        while (*f >= '0' && *f <= '9')
            sp->width = sp->width * 10 + (*f++ - '0');
    }
    if (*f == '.') {
        f++;
        sp->prec = 0;
        if (*f == '*') {
            sp->prec = va_arg(*ap, int);
            /* A negative precision argument counts as none given. */
            if (sp->prec < 0)
                sp->prec = -1;
            f++;
        } else {
            while (*f >= '0' && *f <= '9')
                sp->prec = sp->prec * 10 + (*f++ - '0');
        }
    }
    switch (*f) {
    case 'h':
        sp->length = L_H;
        if (*++f == 'h') {
            sp->length = L_HH;
            f++;
        }
        break;
    case 'l':
        sp->length = L_L;
        if (*++f == 'l') {
            sp->length = L_LL;
            f++;
        }
        break;
    case 'z':
        sp->length = L_Z;
        f++;
        break;
    default:
        break;
    }
    sp->conv = *f;
    return *f ? f + 1 : f;
}

/* Appends to out and returns the number of bytes added, not the total length. */
size_t mica_vformat(strbuf *out, const char *fmt, va_list ap)
{
    size_t start = out->len;
    const char *f = fmt;
    va_list args;

    /* Works on a copy, whose address can be given to parse_spec. A va_list parameter may be an
       array type in disguise, and then &ap would have the wrong type. */
    va_copy(args, ap);
    sb_reserve(out, 0);
    while (*f) {
        const char *lit = f;
        spec sp;
        while (*f && *f != '%')
            f++;
        sb_append_n(out, lit, (size_t)(f - lit));
        if (!*f)
            break;
        f = parse_spec(f + 1, &sp, &args);
        switch (sp.conv) {
        case 'd':
        case 'i': {
            long long v;
            unsigned long long mag;
            switch (sp.length) {
            case L_LL: v = va_arg(args, long long); break;
            case L_L: v = va_arg(args, long); break;
            case L_Z: v = (long long)va_arg(args, size_t); break;
            /* Small integers arrive promoted to int, so they are read as int and narrowed
               afterwards. */
            case L_HH: v = (signed char)va_arg(args, int); break;
            case L_H: v = (short)va_arg(args, int); break;
            default: v = va_arg(args, int); break;
            }
            /* Negate in unsigned arithmetic: LLONG_MIN has no positive twin. */
            mag = v < 0 ? 0ULL - (unsigned long long)v : (unsigned long long)v;
            format_unsigned(out, &sp, mag, v < 0);
            break;
        }
        case 'u':
        case 'x':
        case 'X':
        case 'o':
        case 'b': {
            unsigned long long v;
            switch (sp.length) {
            case L_LL: v = va_arg(args, unsigned long long); break;
            case L_L: v = va_arg(args, unsigned long); break;
            case L_Z: v = va_arg(args, size_t); break;
            /* The narrowing keeps the low byte: %hhu of 300 prints 44. */
            case L_HH: v = (unsigned char)va_arg(args, unsigned); break;
            case L_H: v = (unsigned short)va_arg(args, unsigned); break;
            default: v = va_arg(args, unsigned); break;
            }
            format_unsigned(out, &sp, v, 0);
            break;
        }
        case 'c': {
            char c = (char)va_arg(args, int);
            sp.prec = -1;
            emit(out, &sp, "", &c, 1);
            break;
        }
        case 's': {
            const char *s = va_arg(args, const char *);
            size_t n;
            if (!s)
                s = "(null)";
            if (sp.prec >= 0) {
                /* Looks no further than the precision, so a string with an explicit precision
                   needs no terminator: %.3s of "abcdef" gives abc. */
                const char *nul = memchr(s, '\0', (size_t)sp.prec);
                n = nul ? (size_t)(nul - s) : (size_t)sp.prec;
            } else {
                n = strlen(s);
            }
            /* The precision has done its work as a cut and is cleared so that emit does not let it
               switch off zero padding. */
            sp.prec = -1;
            emit(out, &sp, "", s, n);
            break;
        }
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
            format_float(out, &sp, va_arg(args, double));
            break;
        case '%':
            sb_putc(out, '%');
            break;
        default:
            /* An unknown conversion is copied so the mistake shows. */
            sb_putc(out, '%');
            /* For a format that ends in a lone '%', conv is '\0' and just the percent sign is
               written. */
            if (sp.conv)
                sb_putc(out, sp.conv);
            break;
        }
    }
    va_end(args);
    return out->len - start;
}

size_t mica_format(strbuf *out, const char *fmt, ...)
{
    va_list ap;
    size_t n;
    va_start(ap, fmt);
    n = mica_vformat(out, fmt, ap);
    va_end(ap);
    return n;
}

void mica_printf(const char *fmt, ...)
{
    strbuf sb;
    va_list ap;
    sb_init(&sb);
    va_start(ap, fmt);
    mica_vformat(&sb, fmt, ap);
    va_end(ap);
    /* Written by length, so a zero byte produced by %c does not end the output. */
    fwrite(sb_str(&sb), 1, sb.len, stdout);
    sb_free(&sb);
}
