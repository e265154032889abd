/* Host emulation of the kernel's basic types (the driver includes it under its kernel name). */
#ifndef KEMU_LINUX_TYPES_H
#define KEMU_LINUX_TYPES_H

/* In a host user-space build (tests) the system's header of this name is wanted as well. */
#if !defined(__KERNEL__) && defined(__has_include_next)
#if __has_include_next(<linux/types.h>)
#include_next <linux/types.h>
#endif
#endif

#include <stddef.h>
#include <stdint.h>

typedef uint8_t u8;
typedef uint16_t u16;
typedef uint32_t u32;
typedef uint64_t u64;
typedef int8_t s8;
typedef int16_t s16;
typedef int32_t s32;
typedef int64_t s64;

typedef __INT64_TYPE__ loff_t;
#ifndef __ssize_t_defined
typedef long ssize_t;
#define __ssize_t_defined
#endif

typedef unsigned int gfp_t;
typedef unsigned long phys_addr_t;
typedef unsigned long resource_size_t;

#ifndef __cplusplus
typedef _Bool bool;
enum { false = 0, true = 1 };
#endif

#endif
