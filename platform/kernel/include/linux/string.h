/* Host emulation: the kernel's string routines (the C library's on the host). */
#ifndef KEMU_LINUX_STRING_H
#define KEMU_LINUX_STRING_H
#include <linux/types.h>
#ifdef __cplusplus
#include <cstring>
#else
void *memcpy(void *dst, const void *src, size_t n);
void *memset(void *dst, int c, size_t n);
int memcmp(const void *a, const void *b, size_t n);
size_t strlen(const char *s);
int strcmp(const char *a, const char *b);
#endif
#endif
