/* Wide characters: conversions to and from UTF-8, wide strings, their
   classification, and a wide format through a va_list. */
#include <locale.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <wctype.h>

/* The result is the count of wide characters stored, without the terminator, and it is negative
   when the text does not fit in n; vswprintf does not report the length it would have needed, as
   vsnprintf does. */
static int wformat(wchar_t *out, size_t n, const wchar_t *format, ...) {
    va_list ap;
    va_start(ap, format);
    int r = vswprintf(out, n, format, ap);
    va_end(ap);
    return r;
}

static void show(const wchar_t *w) {
    char bytes[256];
    /* The result leaves out the terminator, and it is (size_t)-1 if a character has no form in the
       locale's encoding; bytes is then no complete string, so "(bad)" is printed in its place. The
       text has to take fewer than 256 bytes for the terminator to be stored. */
    size_t n = wcstombs(bytes, w, sizeof bytes);
    printf("%zu wide, %zu bytes: %s\n", wcslen(w), n, n == (size_t)-1 ? "(bad)" : bytes);
}

int main(void) {
    /* The conversions below follow the locale, so without a UTF-8 one their results would mean
       nothing; the program says so and still ends with 0. */
    if (!setlocale(LC_ALL, "C.UTF-8")) {
        printf("no C.UTF-8\n");
        return 0;
    }
    const char *text = "h\xc3\xa9llo \xe2\x82\xac 42";
    wchar_t wide[64];
    mbstate_t state;
    memset(&state, 0, sizeof state);
    const char *from = text;
    /* The 13 bytes of text become 10 wide characters, since the second takes two bytes and the
       euro sign three. At the terminator from is set to null and state is back in its initial
       form. */
    size_t n = mbsrtowcs(wide, &from, 64, &state);
    printf("converted %zu, initial state %d\n", n, mbsinit(&state));
    show(wide);
    for (size_t i = 0; i < n; i++) printf("%x%s", (unsigned)wide[i], iswalpha((wint_t)wide[i]) ? "a " : " ");
    printf("\n");
    wchar_t upper[64];
    /* The loop runs to i == n so that the terminator is copied too; show needs it. */
    for (size_t i = 0; i <= n; i++) upper[i] = (wchar_t)towupper((wint_t)wide[i]);
    show(upper);
    wchar_t *end;
    /* Parsing starts at the 4, reads 42 and leaves end on the terminator, so the second number
       printed below is 1. */
    long number = wcstol(wcschr(wide, L'4'), &end, 10);
    printf("wcstol %ld rest %d\n", number, *end == 0);
    wchar_t line[80];
    /* The pieces have 3, 5, 4 and 1 characters and there are three bars, so len is 16; show then
       counts 20 bytes, as each accented letter takes two and the euro sign three. */
    int len = wformat(line, 80, L"%ls|%5d|%.2f|%lc", L"\u00e9t\u00e9", -12, 2.5, (wint_t)L'\u20ac');
    printf("vswprintf %d\n", len);
    show(line);
    printf("cmp %d %d max %ld weof %u\n", wcscmp(L"abc", L"abd") < 0, wcsncmp(wide, L"h\u00e9", 2),
           (long)WCHAR_MAX, (unsigned)WEOF);
    char mb[8];
    memset(&state, 0, sizeof state);
    /* wcrtomb writes the three bytes e2 82 ac and no terminator, which is why they are printed one
       by one. */
    size_t k = wcrtomb(mb, L'\u20ac', &state);
    printf("wcrtomb %zu %02x %02x %02x\n", k, (unsigned char)mb[0], (unsigned char)mb[1], (unsigned char)mb[2]);
    int x = 0;
    wchar_t word[16];
    /* The width 15 leaves room for the terminator in word. Both items match, so the count is 2,
       with 17 in x and five wide characters in word. */
    printf("swscanf %d: ", swscanf(L"17 \u00e9l\u00e8ve", L"%d %15ls", &x, word));
    printf("%d ", x);
    show(word);
    return 0;
}
