/* Host emulation: poll tables. */
#ifndef KEMU_LINUX_POLL_H
#define KEMU_LINUX_POLL_H

#include <linux/wait.h>
#include <linux/fs.h>
#include <linux/kemu_cdecl.h>

/* Bits of one result mask: ordinary readable data is POLLIN | POLLRDNORM, 0x0041. */
#define POLLIN 0x0001
#define POLLPRI 0x0002
#define POLLOUT 0x0004
#define POLLERR 0x0008
#define POLLRDNORM 0x0040

typedef struct poll_table_struct {
	/* There is room for four wait queues in one poll call. */
	wait_queue_head_t *kemu_registered[4];
	int kemu_count;
} poll_table;

KEMU_BEGIN_DECLS
void poll_wait(struct file *filp, wait_queue_head_t *q, poll_table *p);
KEMU_END_DECLS

#endif
