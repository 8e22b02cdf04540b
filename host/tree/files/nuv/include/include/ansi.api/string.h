/* string.h of the ANSI C API. */
#pragma GCC system_header
#ifndef __NUV_PORTABLE__
#include_next <string.h>
#else
#ifndef __NUV_STRING_H
#define __NUV_STRING_H
#include <_nuv_types.h>
/* The restrict qualifiers are a promise by the caller that the two regions do not overlap. Moving
   bytes within one buffer, where they may, is for memmove, which lacks them. */
void *memcpy(void *restrict, const void *restrict, size_t);
void *memmove(void *, const void *, size_t);
char *strcpy(char *restrict, const char *restrict);
/* Leaves no terminating zero when the source is at least as long as the count: copying "abcd" with
   a count of 4 writes just those four characters. */
char *strncpy(char *restrict, const char *restrict, size_t);
char *strcat(char *restrict, const char *restrict);
char *strncat(char *restrict, const char *restrict, size_t);
int memcmp(const void *, const void *, size_t);
int strcmp(const char *, const char *);
int strcoll(const char *, const char *);
int strncmp(const char *, const char *, size_t);
size_t strxfrm(char *restrict, const char *restrict, size_t);
void *memchr(const void *, int, size_t);
char *strchr(const char *, int);
size_t strcspn(const char *, const char *);
char *strpbrk(const char *, const char *);
char *strrchr(const char *, int);
size_t strspn(const char *, const char *);
char *strstr(const char *, const char *);
/* Remembers its place between calls, so two strings cannot be split in turn. */
char *strtok(char *restrict, const char *restrict);
void *memset(void *, int, size_t);
char *strerror(int);
size_t strlen(const char *);
#endif
#endif
