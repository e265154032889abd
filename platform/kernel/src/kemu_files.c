/* Character devices, the calls of a process on them, /proc entries and sequence files. */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <linux/kernel.h>
#include <linux/fs.h>
#include <linux/mm.h>
#include <linux/poll.h>
#include <linux/proc_fs.h>
#include <linux/seq_file.h>
#include <linux/errno.h>

#include "kemu/kemu.h"
#include "kemu_internal.h"

/* One slot of the table indexed by major number. A non-null fops marks it as taken:
   register_chrdev refuses such a slot, and kemu_open needs one. */
struct chrdev {
	const struct file_operations *fops;
	const char *name;
};
static struct chrdev chrdevs[256];
static int chrdev_fail;

struct proc_dir_entry {
	char name[64];
	unsigned short mode;
	const struct file_operations *fops;
	void *data;
};
static struct proc_dir_entry procs[64];
static int proc_count;
static int proc_fail_countdown;

/* Set just for the length of a kemu_mmap call, so that remap_pfn_range, called from the driver's
   mmap, knows where to record its arguments. */
static struct kemu_remap *remap_out;

/* File and inode share one allocation, so kemu_close can get from the struct file a caller holds
   back to the whole block and free both. */
struct open_file {
	struct file file;
	struct inode inode;
};

void kemu_files_reset(void)
{
	memset(chrdevs, 0, sizeof(chrdevs));
	chrdev_fail = 0;
	/* Zeroing the count is enough to drop the entries: lookups stop at proc_count, and
	   proc_create_data fills every field of a slot it reuses. */
	proc_count = 0;
	proc_fail_countdown = 0;
	remap_out = NULL;
}

int register_chrdev(unsigned int major, const char *name, const struct file_operations *fops)
{
	if (chrdev_fail) {
		int err = chrdev_fail;

		/* Cleared before returning, so one injected error fails one registration and a retry goes
		   through the normal checks. */
		chrdev_fail = 0;
		return err;
	}
	if (major == 0 || major > 255)
		return -EINVAL;
	if (chrdevs[major].fops)
		return -EBUSY;
	chrdevs[major].fops = fops;
	chrdevs[major].name = name;
	return 0;
}

void unregister_chrdev(unsigned int major, const char *name)
{
	(void)name;
	if (major <= 255)
		memset(&chrdevs[major], 0, sizeof(chrdevs[major]));
}

void kemu_register_chrdev_fail(int err) { chrdev_fail = err; }

const struct file_operations *kemu_chrdev(unsigned int major, const char **name)
{
	if (major > 255)
		return NULL;
	if (name)
		*name = chrdevs[major].name;
	return chrdevs[major].fops;
}

struct file *kemu_open(unsigned int major, unsigned int minor)
{
	struct open_file *of;
	const struct file_operations *fops = kemu_chrdev(major, NULL);

	if (!fops || minor > 255)
		return NULL;
	of = calloc(1, sizeof(*of));
	if (!of)
		return NULL;
	/* The major sits above a 20-bit minor, as in a Linux dev_t: major 10, minor 3 gives 0xA00003. */
	of->inode.i_rdev = (major << 20) | minor;
	of->file.f_op = fops;
	of->file.f_inode = &of->inode;
	/* A missing open counts as success. When open fails, release is not called and the caller gets
	   NULL, not the error code. */
	if (fops->open && fops->open(&of->inode, &of->file) != 0) {
		free(of);
		return NULL;
	}
	return &of->file;
}

int kemu_close(struct file *f)
{
	struct open_file *of = container_of(f, struct open_file, file);
	int r = 0;

	/* Must run before the free, as it still uses the inode and file. Its result is passed on, but
	   the memory goes either way. */
	if (f->f_op->release)
		r = f->f_op->release(&of->inode, f);
	free(of);
	return r;
}

/* A signal raised while the call ran is delivered on the way back to user space. */
static void back_to_user(void) { kemu_clear_signal(); }

long kemu_ioctl(struct file *f, unsigned int cmd, unsigned long arg)
{
	long r = f->f_op->unlocked_ioctl ? f->f_op->unlocked_ioctl(f, cmd, arg) : -ENOTTY;

	back_to_user();
	return r;
}

ssize_t kemu_read(struct file *f, void *buf, size_t n)
{
	ssize_t r = f->f_op->read ? f->f_op->read(f, buf, n, &f->f_pos) : -EINVAL;

	back_to_user();
	return r;
}

ssize_t kemu_pread(struct file *f, void *buf, size_t n, loff_t pos)
{
	/* pos is this call's own parameter, so whatever the driver adds to it is dropped and f_pos is
	   not involved. */
	ssize_t r = f->f_op->read ? f->f_op->read(f, buf, n, &pos) : -EINVAL;

	back_to_user();
	return r;
}

ssize_t kemu_pwrite(struct file *f, const void *buf, size_t n, loff_t pos)
{
	ssize_t r = f->f_op->write ? f->f_op->write(f, buf, n, &pos) : -EINVAL;

	back_to_user();
	return r;
}

loff_t kemu_lseek(struct file *f, loff_t off, int whence)
{
	/* Without an llseek operation the kernel uses no_llseek. */
	if (!f->f_op->llseek)
		return -ESPIPE;
	return f->f_op->llseek(f, off, whence);
}

int remap_pfn_range(struct vm_area_struct *vma, unsigned long addr, unsigned long pfn,
		    unsigned long size, pgprot_t prot)
{
	(void)vma;
	/* Maps nothing, just records. Each call overwrites the last one's values while called counts
	   them; outside kemu_mmap nothing is kept. */
	if (remap_out) {
		remap_out->called++;
		remap_out->addr = addr;
		remap_out->pfn = pfn;
		remap_out->size = size;
		remap_out->prot = pgprot_val(prot);
	}
	return 0;
}

int kemu_mmap(struct file *f, unsigned long len, unsigned long pgoff, unsigned long prot,
	      struct kemu_remap *out)
{
	struct vm_area_struct vma;
	int r;

	memset(&vma, 0, sizeof(vma));
	vma.vm_start = 0x70000000UL;
	/* The length is rounded up to whole pages: with 4 KiB pages, len 5000 gives 8192 bytes and
	   vm_end 0x70002000. */
	vma.vm_end = vma.vm_start + PAGE_ALIGN(len);
	vma.vm_pgoff = pgoff;
	vma.vm_page_prot = __pgprot(prot);
	memset(out, 0, sizeof(*out));
	remap_out = out;
	r = f->f_op->mmap ? f->f_op->mmap(f, &vma) : -ENODEV;
	remap_out = NULL;
	back_to_user();
	return r;
}

void poll_wait(struct file *filp, wait_queue_head_t *q, poll_table *p)
{
	(void)filp;
	/* Registers without sleeping. Four queues fit; further ones, a null queue or a null table are
	   ignored. */
	if (p && q && p->kemu_count < 4)
		p->kemu_registered[p->kemu_count++] = q;
}

unsigned int kemu_poll(struct file *f, int *registered)
{
	poll_table pt;
	unsigned int r;

	memset(&pt, 0, sizeof(pt));
	r = f->f_op->poll ? f->f_op->poll(f, &pt) : 0;
	if (registered)
		*registered = pt.kemu_count;
	back_to_user();
	return r;
}

/* ---- /proc ---- */

void kemu_proc_fail_at(int n) { proc_fail_countdown = n; }

struct proc_dir_entry *proc_create(const char *name, unsigned short mode,
				   struct proc_dir_entry *parent,
				   const struct file_operations *fops)
{
	return proc_create_data(name, mode, parent, fops, NULL);
}

void *PDE_DATA(const struct inode *inode) { return inode->i_private; }

struct proc_dir_entry *proc_create_data(const char *name, unsigned short mode,
					struct proc_dir_entry *parent,
					const struct file_operations *fops, void *data)
{
	struct proc_dir_entry *e;

	(void)parent;
	/* With the countdown set to 3, two creations pass and the third returns NULL; the counter is
	   then 0, which switches the failure off. */
	if (proc_fail_countdown > 0 && --proc_fail_countdown == 0)
		return NULL;
	if (proc_count == (int)(sizeof(procs) / sizeof(procs[0])))
		return NULL;
	e = &procs[proc_count++];
	snprintf(e->name, sizeof(e->name), "%s", name);
	e->mode = mode;
	e->fops = fops;
	e->data = data;
	return e;
}

void remove_proc_entry(const char *name, struct proc_dir_entry *parent)
{
	int i;

	(void)parent;
	for (i = 0; i < proc_count; i++)
		if (strcmp(procs[i].name, name) == 0) {
			memmove(&procs[i], &procs[i + 1], (proc_count - i - 1) * sizeof(procs[0]));
			proc_count--;
			return;
		}
}

int kemu_proc_count(void) { return proc_count; }
const char *kemu_proc_name(int i) { return i < proc_count ? procs[i].name : NULL; }
unsigned short kemu_proc_mode(int i) { return i < proc_count ? procs[i].mode : 0; }

/* Returns heap text the caller must free, or NULL when no entry has that name or its open fails.
   An entry without text gives an empty string, not NULL. */
char *kemu_proc_read(const char *name)
{
	int i;
	struct open_file of;
	char *text = NULL;
	size_t len = 0;
	loff_t pos = 0;

	for (i = 0; i < proc_count; i++)
		if (strcmp(procs[i].name, name) == 0)
			break;
	if (i == proc_count)
		return NULL;
	memset(&of, 0, sizeof(of));
	of.file.f_op = procs[i].fops;
	of.file.f_inode = &of.inode;
	of.inode.i_private = procs[i].data;
	if (of.file.f_op->open(&of.inode, &of.file) != 0)
		return NULL;
	for (;;) {
		char chunk[512];
		/* pos carries the offset between reads: 1300 bytes can arrive as 512, 512 and 276, then 0
		   ends the loop. A negative result ends it too, keeping what was read. */
		ssize_t n = of.file.f_op->read(&of.file, chunk, sizeof(chunk), &pos);

		if (n <= 0)
			break;
		text = realloc(text, len + (size_t)n + 1);
		memcpy(text + len, chunk, (size_t)n);
		len += (size_t)n;
	}
	of.file.f_op->release(&of.inode, &of.file);
	if (!text)
		text = calloc(1, 1);
	else
		text[len] = 0;
	return text;
}

/* ---- sequence files ---- */

int single_open(struct file *file, int (*show)(struct seq_file *, void *), void *data)
{
	struct seq_file *m = calloc(1, sizeof(*m));

	if (!m)
		return -ENOMEM;
	m->show = show;
	m->private = data;
	file->private_data = m;
	return 0;
}

int single_release(struct inode *inode, struct file *file)
{
	struct seq_file *m = file->private_data;

	(void)inode;
	if (m) {
		free(m->buf);
		free(m);
	}
	file->private_data = NULL;
	return 0;
}

ssize_t seq_read(struct file *file, char __user *buf, size_t size, loff_t *ppos)
{
	struct seq_file *m = file->private_data;
	size_t n;

	/* The text is made on the first read, and later reads serve slices of that snapshot, so it
	   doesn't change between chunks. */
	if (!m->filled) {
		int r = m->show(m, m->private);

		if (r < 0)
			return r;
		m->filled = 1;
	}
	if ((size_t)*ppos >= m->count)
		return 0;
	n = m->count - (size_t)*ppos;
	if (n > size)
		n = size;
	memcpy(buf, m->buf + *ppos, n);
	*ppos += (loff_t)n;
	return (ssize_t)n;
}

loff_t seq_lseek(struct file *file, loff_t offset, int whence)
{
	(void)file;
	if (whence != 0 || offset < 0)
		return -EINVAL;
	return offset;
}

static void seq_append(struct seq_file *m, const char *s, size_t n)
{
	/* The extra byte is for the terminator, which count leaves out. With count 1000, size 1024 and
	   n 100, 1101 bytes are needed, so the capacity doubles to 2048. */
	if (m->count + n + 1 > m->size) {
		size_t cap = m->size ? m->size : 1024;

		while (cap < m->count + n + 1)
			cap *= 2;
		m->buf = realloc(m->buf, cap);
		if (!m->buf)
			abort();
		m->size = cap;
	}
	memcpy(m->buf + m->count, s, n);
	m->count += n;
	m->buf[m->count] = 0;
}

void seq_printf(struct seq_file *m, const char *fmt, ...)
{
	char line[512];
	va_list ap;
	int n;

	va_start(ap, fmt);
	n = vsnprintf(line, sizeof(line), fmt, ap);
	va_end(ap);
	/* vsnprintf returns the length the full text would need, so output of 600 characters appends
	   the 511 that fit in line. */
	if (n > 0)
		seq_append(m, line, (size_t)n < sizeof(line) ? (size_t)n : sizeof(line) - 1);
}

void seq_puts(struct seq_file *m, const char *s) { seq_append(m, s, strlen(s)); }
