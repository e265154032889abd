/* Host emulation: files, inodes, file operations and character-device registration. */
#ifndef KEMU_LINUX_FS_H
#define KEMU_LINUX_FS_H

#include <linux/types.h>
#include <linux/compiler.h>
#include <linux/kemu_cdecl.h>

struct module;
struct vm_area_struct;
struct poll_table_struct;

struct inode {
	unsigned int i_rdev;
	void *i_private;
};

struct file {
	const struct file_operations *f_op;
	loff_t f_pos;
	void *private_data;
	struct inode *f_inode;
};

struct file_operations {
	struct module *owner;
	loff_t (*llseek)(struct file *, loff_t, int);
	ssize_t (*read)(struct file *, char __user *, size_t, loff_t *);
	ssize_t (*write)(struct file *, const char __user *, size_t, loff_t *);
	unsigned int (*poll)(struct file *, struct poll_table_struct *);
	long (*unlocked_ioctl)(struct file *, unsigned int, unsigned long);
	long (*compat_ioctl)(struct file *, unsigned int, unsigned long);
	int (*mmap)(struct file *, struct vm_area_struct *);
	int (*open)(struct inode *, struct file *);
	int (*release)(struct inode *, struct file *);
};

KEMU_BEGIN_DECLS
int register_chrdev(unsigned int major, const char *name, const struct file_operations *fops);
void unregister_chrdev(unsigned int major, const char *name);
KEMU_END_DECLS

#endif
