/*
 * Image path: the automatic page functions of command 38. Page analysis (colour content, blank
 * pages, the binarisation of colour-detected pages), page control (the page-info ring and the
 * page length), background detection in up to eleven sections across the line (streaks) and
 * auto crop (the page edges against the feeder's background), per side.
 */
#include <linux/kernel.h>
#include <linux/types.h>

#include "kez_imagepipe.h"

u16 uBGSectRange[KEZ_BG_BOUNDARIES];
