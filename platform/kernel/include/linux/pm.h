/*
 * Carries the event code that a platform driver's suspend callback receives.
 */
#ifndef KEMU_LINUX_PM_H
#define KEMU_LINUX_PM_H
typedef struct pm_message { int event; } pm_message_t;
#define PM_EVENT_SUSPEND 0x0002
#endif
