/* Exports of the walk-up scan to a computer and of the event table that computers poll. */
#ifndef KEZ_DAVU_WALKUP_SCAN_H
#define KEZ_DAVU_WALKUP_SCAN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- event table ------------------------------------------------------------------------------ */

/* Filter of DAVU_GetEventTable: flags bit 0 selects by sequence (an aging stamp "<power cycle>-
 * <number>"), bit 1 by category name. */
#define DAVU_EVENT_FILTER_SEQUENCE 1u
#define DAVU_EVENT_FILTER_CATEGORY 2u
typedef struct DavuEventFilter {
    uint32_t flags;
    char sequence[16];
    char category[64];
} DavuEventFilter;

/* Event bits of DAVU_SetEventTable. */
#define DAVU_EVENT_POWER_UP        1
#define DAVU_EVENT_POWERING_DOWN   2
#define DAVU_EVENT_SCAN            8
#define DAVU_EVENT_ALERT_TABLE     16
#define DAVU_EVENT_STATUS          32
#define DAVU_EVENT_CAPABILITIES    64

int DAVU_GetEventManifest(char **out, int *length);
int DAVU_GetEventCapabilities(char **out, int *length);
int DAVU_GetEventSubscriptionList(char **out, int *length);
/* Adds or refreshes the event of the bit's category (the text is the ScanEvent's destination):
 * 0; an unknown bit changes nothing (0); -1 when the table cannot be read or written. */
int DAVU_SetEventTable(int event_bit, const char *text);
/* The selected events (length 0 when none), and "<power cycle>-<last number>" in stamp (at least
 * 32 bytes). 0, or -1 when the table cannot be read. */
int DAVU_GetEventTable(const DavuEventFilter *filter, char **out, int *length, char *stamp);

/* ---- walk-up destinations (computer side) -------------------------------------------------------- */

int DAVU_GetWalkupScanManifest(char **out, int *length);
int DAVU_GetWalkupScanCapabilities(char **out, int *length, int flag);
int DAVU_GetWalkupScanEvent(char **out, int *length);
/* The list (null URI), the selected destination or one destination; length 0 when the URI is
 * unknown. 0, or -1 when the list cannot be read. */
int DAVU_GetWalkupScanDestination(const char *uri, char **out, int *length);
/* 0 with the UUID text in uuid (at least 37 bytes); -1 for a bad body or a failure; 409 when a
 * limit refuses it. */
int DAVU_CreateWalkupScanDestination(const char *body, char *uuid, int limit_flag);
/* 0; 404 for an unknown URI; -1 when the list cannot be read or written. */
int DAVU_DeleteWalkupScanDestination(const char *uri);

/* ---- walk-up (panel side) ------------------------------------------------------------------------- */

int DAVU_SetWalkupScanDest_NetworkScan(int ignored, int select_index, int shortcut_index, int duplex,
                                       const char *destination_id, int page_code);
int DAVU_SetWalkupScanDest(int ignored, int select_index, int shortcut_index, int panel_scan_type,
                           const char *destination_id);
/* The panel's scan parameter for the selected destination: plex 0 Simplex, 1 Duplex,
 * 2 manualDuplex (any other code is refused); the shortcut name is cut to 63 bytes. */
typedef struct DavuWalkupParameter {
    int32_t plex;
    const char *shortcut;
} DavuWalkupParameter;
int DAVU_SetWalkupScanParameter(int ignored, int ignored2, const DavuWalkupParameter *parameter);
int DAVU_ResumeWalkupScan(void);
int DAVU_StopResumeWalkupScan(void);
int DAVU_SetWalkupScanDest_Net(int value);
/* The panel's view of the destinations (208 bytes on 32-bit ARM): at most six shortcut names and
 * four custom shortcut names per destination; longer names are cut on a character boundary. */
typedef struct DavuWalkupDestEntry {
    int32_t index;
    char host[64];
    int32_t link;
    int32_t custom_count;
    char custom[4][32];
} DavuWalkupDestEntry;
typedef struct DavuWalkupDests {
    int32_t user_action_timeout;
    int32_t shortcut_count;
    char shortcuts[6][32];
    int32_t count;
    DavuWalkupDestEntry *entries;
} DavuWalkupDests;
/* Fills a new record into *record, first freeing the one there when this library returned it
 * (any other pointer is left alone). 0, or -1 when the list or the capabilities cannot be read. */
int DAVU_GetWalkupScanDests(DavuWalkupDests **record);
/* Frees a record DAVU_GetWalkupScanDests returned and clears *record; 0. */
int DAVU_FreeWalkupScanDests(DavuWalkupDests **record);
int DAVU_SetWalkupScanEvent(int code);
int DAVU_SetWalkupScanEvent_Complete(void);
int DAVU_GetCustomerShortcutName(int shortcut_index, char *name, const char *destination_id);
int send_usb_kick(void);
int send_usb_kick_entry(int value);
int send_usb_kick_with_WJAContent(int duplex);
int send_usb_delete_notify(void);

#ifdef __cplusplus
}
#endif

#endif /* KEZ_DAVU_WALKUP_SCAN_H */
