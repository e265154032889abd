/* Host emulation: sequence files (single-open form). */
#ifndef KEMU_LINUX_SEQ_FILE_H
#define KEMU_LINUX_SEQ_FILE_H

#include <linux/types.h>
#include <linux/fs.h>
#include <linux/kemu_cdecl.h>

struct seq_file {
	char *buf;
	size_t size;
	size_t count;
	int (*show)(struct seq_file *, void *);
	/* The data argument of single_open, through which the show callback reaches its own state. */
	void *private;
	int filled;
};

KEMU_BEGIN_DECLS
int single_open(struct file *file, int (*show)(struct seq_file *, void *), void *data);
/* Belongs in the release operation of a file opened with single_open, whose allocated state it
   frees. */
int single_release(struct inode *inode, struct file *file);
ssize_t seq_read(struct file *file, char __user *buf, size_t size, loff_t *ppos);
loff_t seq_lseek(struct file *file, loff_t offset, int whence);
void seq_printf(struct seq_file *m, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void seq_puts(struct seq_file *m, const char *s);
KEMU_END_DECLS

#endif
