#ifndef KEMU_LINUX_STDDEF_H
#define KEMU_LINUX_STDDEF_H
#if !defined(__KERNEL__) && defined(__has_include_next)
#if __has_include_next(<linux/stddef.h>)
#include_next <linux/stddef.h>
#endif
#endif
#include <stddef.h>
#endif
