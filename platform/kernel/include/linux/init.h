#ifndef KEMU_LINUX_INIT_H
#define KEMU_LINUX_INIT_H
#define __init
#define __exit
#define __devinit
#endif
