/* Host emulation: C linkage around emulation declarations, so C++ tests can include them. */
#ifndef KEMU_LINUX_KEMU_CDECL_H
#define KEMU_LINUX_KEMU_CDECL_H
#ifdef __cplusplus
#define KEMU_BEGIN_DECLS extern "C" {
#define KEMU_END_DECLS }
#else
#define KEMU_BEGIN_DECLS
#define KEMU_END_DECLS
#endif
#endif
