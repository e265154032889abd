/* Host emulation: cache maintenance (counted, for tests). */
#ifndef KEMU_ASM_CACHEFLUSH_H
#define KEMU_ASM_CACHEFLUSH_H
#include <linux/kemu_cdecl.h>
KEMU_BEGIN_DECLS
void flush_cache_all(void);
KEMU_END_DECLS
#endif
