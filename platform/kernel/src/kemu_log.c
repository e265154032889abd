/* printk captured for tests, and kernel BUG records. */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <linux/kernel.h>

#include "kemu/kemu.h"
#include "kemu_internal.h"

/* Messages as "<level><text>" joined with NUL separators kept apart from the plain text. */
static char *plain;
static size_t plain_len, plain_cap;
/* Grown together with the plain text, so one index serves both arrays. */
static char *levels; /* one level char per byte of plain text */
static unsigned long bug_count;
static char last_bug[160];

void kemu_log_reset(void)
{
	plain_len = 0;
	if (plain)
		plain[0] = 0;
	bug_count = 0;
	last_bug[0] = 0;
}

/* Adds n bytes and keeps the text NUL-terminated, which the strstr searches rely on. The extra
   byte in the size test is for that terminator. */
static void append(const char *text, size_t n, char level)
{
	if (plain_len + n + 1 > plain_cap) {
		size_t cap = plain_cap ? plain_cap : 4096;

		while (cap < plain_len + n + 1)
			cap *= 2;
		plain = realloc(plain, cap);
		levels = realloc(levels, cap);
		if (!plain || !levels)
			abort();
		plain_cap = cap;
	}
	memcpy(plain + plain_len, text, n);
	memset(levels + plain_len, level, n);
	plain_len += n;
	plain[plain_len] = 0;
}

int printk(const char *fmt, ...)
{
	char buf[1024];
	va_list ap;
	int n;
	char level = 'd';
	const char *text = buf;

	va_start(ap, fmt);
	n = vsnprintf(buf, sizeof(buf), fmt, ap);
	va_end(ap);
	if (n < 0)
		return n;
	/* vsnprintf returns the length the full message would have had, so a longer one is cut to the
	   1023 characters really in the buffer. */
	if ((size_t)n >= sizeof(buf))
		n = sizeof(buf) - 1;
	/* A level prefix is byte 1 followed by the level character: "\001" "4" "hello" gives level
	   '4', text "hello" and a return value of 5. Without a prefix the level stays 'd'. */
	if (buf[0] == '\001' && buf[1]) {
		level = buf[1];
		text += 2;
		n -= 2;
	}
	append(text, (size_t)n, level);
	if (getenv("KEMU_PRINTK"))
		fprintf(stderr, "<%c>%s", level, text);
	return n;
}

const char *kemu_printk_text(void) { return plain ? plain : ""; }

void kemu_printk_clear(void) { kemu_log_reset(); }

int kemu_printk_contains(const char *text)
{
	return plain && strstr(plain, text) != NULL;
}

/* Gives the level at the first match, or 0 if the text was not logged. */
char kemu_printk_level(const char *text)
{
	const char *p = plain ? strstr(plain, text) : NULL;

	return p ? levels[p - plain] : 0;
}

/* Records the event and returns, so execution continues in the caller. */
void kemu_bug(const char *what)
{
	bug_count++;
	snprintf(last_bug, sizeof(last_bug), "%s", what);
	if (getenv("KEMU_PRINTK"))
		fprintf(stderr, "kemu BUG: %s\n", what);
}

unsigned long kemu_bug_count(void) { return bug_count; }
const char *kemu_last_bug(void) { return last_bug; }
