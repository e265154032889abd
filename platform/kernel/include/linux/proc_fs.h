/* Host emulation: /proc entries. A test reads an entry's text through its file operations. */
#ifndef KEMU_LINUX_PROC_FS_H
#define KEMU_LINUX_PROC_FS_H

#include <linux/types.h>
#include <linux/fs.h>
#include <linux/kemu_cdecl.h>

struct proc_dir_entry;

KEMU_BEGIN_DECLS
struct proc_dir_entry *proc_create(const char *name, unsigned short mode,
				   struct proc_dir_entry *parent,
				   const struct file_operations *fops);
struct proc_dir_entry *proc_create_data(const char *name, unsigned short mode,
					struct proc_dir_entry *parent,
					const struct file_operations *fops, void *data);
void remove_proc_entry(const char *name, struct proc_dir_entry *parent);
void *PDE_DATA(const struct inode *inode);
KEMU_END_DECLS

#endif
