/* Host emulation: user copies. A test marks address ranges as bad; an access that touches one
 * fails as the kernel's access check would. */
#ifndef KEMU_LINUX_UACCESS_H
#define KEMU_LINUX_UACCESS_H

#include <linux/types.h>
#include <linux/compiler.h>
#include <linux/errno.h>
#include <linux/kemu_cdecl.h>

#define VERIFY_READ 0
#define VERIFY_WRITE 1

KEMU_BEGIN_DECLS
int kemu_user_ok(const void __user *addr, unsigned long size);
/* As the kernel's: the result (bytes not copied) must be looked at. */
unsigned long __must_check copy_from_user(void *to, const void __user *from, unsigned long n);
unsigned long __must_check copy_to_user(void __user *to, const void *from, unsigned long n);
int kemu_put_user(const void *value, void __user *to, unsigned long size);
int kemu_get_user(void *value, const void __user *from, unsigned long size);
KEMU_END_DECLS

#define access_ok(type, addr, size) kemu_user_ok((const void __user *)(addr), (size))

#define put_user(x, ptr) ({ \
	__typeof__(*(ptr)) __pu_val = (x); \
	kemu_put_user(&__pu_val, (ptr), sizeof(*(ptr))); \
})

/* The value lands in the low bytes of a 64-bit word (both host and target are little-endian). */
#define get_user(x, ptr) ({ \
	u64 __gu_val = 0; \
	int __gu_err = kemu_get_user(&__gu_val, (ptr), sizeof(*(ptr))); \
	(x) = (__typeof__(x))__gu_val; \
	__gu_err; \
})

#endif
