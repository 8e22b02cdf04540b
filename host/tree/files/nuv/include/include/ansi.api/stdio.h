/* stdio.h of the ANSI C API. FILE is opaque and stdin, stdout and stderr
   are the C library's own objects; the functions that take a va_list go
   through the target's bindings, and the scanf family takes the C
   library's ISO C names. */
#pragma GCC system_header
#ifndef __NUV_PORTABLE__
#include_next <stdio.h>
#else
#ifndef __NUV_STDIO_H
#define __NUV_STDIO_H
#include <_nuv_types.h>
#include <stdarg.h>

/* The structure stays incomplete, so a program can hold only pointers to it and compiles in
   neither its size nor its members. */
typedef struct _IO_FILE FILE;
/* The C library's position: an offset and a conversion state. */
typedef struct {
    /* fgetpos fills the caller's object, so this layout must stay as large as what the C library
       writes. */
    long __pos;
    int __state[2];
} fpos_t;

#define BUFSIZ 8192
#define EOF (-1)
#define FOPEN_MAX 16
#define FILENAME_MAX 4096
/* Counts the terminating null; a buffer passed to tmpnam needs at least this many characters. */
#define L_tmpnam 20
#define TMP_MAX 238328
#define SEEK_SET 0
#define SEEK_CUR 1
#define SEEK_END 2
#define _IOFBF 0
#define _IOLBF 1
#define _IONBF 2

extern FILE *stdin;
extern FILE *stdout;
extern FILE *stderr;
/* ISO C requires these three names to be macros, so that #ifdef finds them. A macro is not
   expanded again within itself, so each use still reaches the object declared above. */
#define stdin stdin
#define stdout stdout
#define stderr stderr

int remove(const char *);
int rename(const char *, const char *);
FILE *tmpfile(void);
char *tmpnam(char *);
int fclose(FILE *);
int fflush(FILE *);
FILE *fopen(const char *restrict, const char *restrict);
FILE *freopen(const char *restrict, const char *restrict, FILE *restrict);
void setbuf(FILE *restrict, char *restrict);
/* Must come before any other operation on the stream, and a buffer given here has to outlive its
   use by the stream. */
int setvbuf(FILE *restrict, char *restrict, int, size_t);

/* The numbers in the attribute are the positions of the format string and of the first argument
   checked against it; snprintf has 3 and 4 because the size comes before its format. */
int fprintf(FILE *restrict, const char *restrict, ...) __attribute__((__format__(__printf__, 2, 3)));
int printf(const char *restrict, ...) __attribute__((__format__(__printf__, 1, 2)));
int sprintf(char *restrict, const char *restrict, ...) __attribute__((__format__(__printf__, 2, 3)));
int snprintf(char *restrict, size_t, const char *restrict, ...) __attribute__((__format__(__printf__, 3, 4)));
/* The label changes only the symbol that is linked. Under the ISO C name, %a reads a floating
   number instead of acting as the older GNU allocation modifier. */
int fscanf(FILE *restrict, const char *restrict, ...) __asm__("__isoc99_fscanf")
    __attribute__((__format__(__scanf__, 2, 3)));
int scanf(const char *restrict, ...) __asm__("__isoc99_scanf") __attribute__((__format__(__scanf__, 1, 2)));
int sscanf(const char *restrict, const char *restrict, ...) __asm__("__isoc99_sscanf")
    __attribute__((__format__(__scanf__, 2, 3)));
/* A 0 as the last number means that the arguments are hidden in the va_list, so the compiler
   checks the format string alone. */
int vfprintf(FILE *restrict, const char *restrict, va_list) __asm__("__nuv_vfprintf")
    __attribute__((__format__(__printf__, 2, 0)));
int vprintf(const char *restrict, va_list) __asm__("__nuv_vprintf") __attribute__((__format__(__printf__, 1, 0)));
int vsprintf(char *restrict, const char *restrict, va_list) __asm__("__nuv_vsprintf")
    __attribute__((__format__(__printf__, 2, 0)));
int vsnprintf(char *restrict, size_t, const char *restrict, va_list) __asm__("__nuv_vsnprintf")
    __attribute__((__format__(__printf__, 3, 0)));
int vfscanf(FILE *restrict, const char *restrict, va_list) __asm__("__nuv_vfscanf")
    __attribute__((__format__(__scanf__, 2, 0)));
int vscanf(const char *restrict, va_list) __asm__("__nuv_vscanf") __attribute__((__format__(__scanf__, 1, 0)));
int vsscanf(const char *restrict, const char *restrict, va_list) __asm__("__nuv_vsscanf")
    __attribute__((__format__(__scanf__, 2, 0)));

/* The result is an int so that EOF stays apart from data: a byte 0xFF comes back as 255, EOF as
   -1. Storing it in a char before the test loses that difference. */
int fgetc(FILE *);
char *fgets(char *restrict, int, FILE *restrict);
int fputc(int, FILE *);
int fputs(const char *restrict, FILE *restrict);
int getc(FILE *);
int getchar(void);
int putc(int, FILE *);
int putchar(int);
int puts(const char *);
int ungetc(int, FILE *);
/* The result counts whole items, not bytes; a short count from fread means end of file or an
   error, which feof and ferror tell apart. */
size_t fread(void *restrict, size_t, size_t, FILE *restrict);
size_t fwrite(const void *restrict, size_t, size_t, FILE *restrict);
int fgetpos(FILE *restrict, fpos_t *restrict);
int fseek(FILE *, long, int);
int fsetpos(FILE *, const fpos_t *);
long ftell(FILE *);
void rewind(FILE *);
void clearerr(FILE *);
int feof(FILE *);
int ferror(FILE *);
void perror(const char *);
#endif
#endif
