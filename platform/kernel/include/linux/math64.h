/* Host emulation: 64-bit division helpers. They are out-of-line so that the ARM compile check
 * sees any other 64-bit division in the driver as a call to the compiler's helper, which the
 * kernel does not provide. */
#ifndef KEMU_LINUX_MATH64_H
#define KEMU_LINUX_MATH64_H

#include <linux/types.h>
#include <linux/kemu_cdecl.h>

KEMU_BEGIN_DECLS
u64 div_u64_rem(u64 dividend, u32 divisor, u32 *remainder);
u64 div_u64(u64 dividend, u32 divisor);
s64 div_s64(s64 dividend, s32 divisor);
KEMU_END_DECLS

#endif
