/* Host emulation: spin locks. The host runs one context at a time, so a lock is only its
 * interrupt masking: the _irqsave forms hold interrupts back as local_irq_save does. */
#ifndef KEMU_LINUX_SPINLOCK_H
#define KEMU_LINUX_SPINLOCK_H

#include <linux/irqflags.h>
#include <linux/preempt.h>
#include <linux/kemu_cdecl.h>

typedef struct { int kemu_locked; } spinlock_t;

KEMU_BEGIN_DECLS
/* Takes the lock; taking it again while it is held is a BUG (on one CPU it would hang). */
void kemu_spin_acquire(int *locked);
void kemu_bh_disable(void);
void kemu_bh_enable(void);
KEMU_END_DECLS

#define DEFINE_SPINLOCK(x) spinlock_t x = { 0 }
#define spin_lock_init(l) ((l)->kemu_locked = 0)
#define spin_lock(l) kemu_spin_acquire(&(l)->kemu_locked)
#define spin_unlock(l) ((l)->kemu_locked = 0)
/* Bottom halves run only between the host's steps, never nested in a caller: the _bh forms
 * are the plain lock, and blocking while one is held is a BUG as in the kernel. */
#define spin_lock_bh(l) do { kemu_bh_disable(); kemu_spin_acquire(&(l)->kemu_locked); } while (0)
#define spin_unlock_bh(l) do { (l)->kemu_locked = 0; kemu_bh_enable(); } while (0)
#define spin_lock_irqsave(l, flags) do { local_irq_save(flags); kemu_spin_acquire(&(l)->kemu_locked); } while (0)
#define spin_unlock_irqrestore(l, flags) do { (l)->kemu_locked = 0; local_irq_restore(flags); } while (0)

#endif
