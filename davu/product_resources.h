/* Product resources of the DevMgmt service: configuration (asset number, power-save and auto-off
 * times, panel language), status with the roller maintenance alerts, usage counters and the
 * roller service counters, their four static capability documents, and the conversions between
 * the documents' texts and codes and what the NVRAM image and the power file hold.
 *
 * GETs: 0 with a calloc'd document copy, or -1. PUTs take the host's scanner-control handle and
 * the body text: 0 done, 400 a body that is not XML or holds a member that is missing, foreign or
 * outside its table (nothing is written then: every member is checked before the first write),
 * 405 a read-only member, 500 a scanner-control call failed (writes made before it stay: the
 * device has no undo), -1 a null body. A PUT writes only the NVRAM bytes of the fields it changes,
 * so counters the device advanced meanwhile are kept. */
#ifndef KEZ_DAVU_PRODUCT_RESOURCES_H
#define KEZ_DAVU_PRODUCT_RESOURCES_H

#ifdef __cplusplus
extern "C" {
#endif

/* ---- documents ------------------------------------------------------------------------------ */

int DAVU_GetProductConfigDyn(char **out, int *length);
int DAVU_GetProductConfigCap(char **out, int *length);
int DAVU_GetProductStatDyn(char **out, int *length);
int DAVU_GetProductStatCap(char **out, int *length);
int DAVU_GetProductUsageDyn(char **out, int *length);
int DAVU_GetProductUsageCap(char **out, int *length);
int DAVU_GetProductServiceDyn(char **out, int *length);
int DAVU_GetProductServiceCap(char **out, int *length);

int DAVU_PutProductConfigDyn(int kvc_handle, const char *body);
/* Acknowledges roller alerts ("pressOK"); the handle is not used. */
int DAVU_PutProductStatDyn(int kvc_handle, const char *body);
int DAVU_PutProductServiceDyn(int kvc_handle, const char *body);

/* The acknowledgement flags of the clean-roller and replace-roller alerts: set by a status PUT,
 * cleared by a service PUT that stores the roller's count. Read and written by this library only
 * under its alert lock. */
extern int ap_record_clean_roller;
extern int ap_record_replace_roller;

/* ---- conversions ---------------------------------------------------------------------------- */

/* Room a text output of the conversions needs, terminator included. */
#define DEVMGMT_TEXT_MAX 16

/* The power-save text of the power file's minutes (empty for minutes without a text), the
 * auto-off code of its auto-off minutes (0 for minutes without a code) and the panel language
 * text of the NVRAM image's LCDLang ("en" for an unknown code): 0, or -1 when the file cannot be
 * read or the output is null (the output then unchanged). */
int set_str_powersavetime(char *text);
int set_enum_autoofftime(int *code);
int set_str_devicelanguage(char *text);

/* Document value to device value: 0, or -1 (and -1 minutes) for a text or code outside the table.
 * An unknown language text maps to code 0 ("en"), traced, and gives 0. */
int map_powersavetime2keznvram(const char *text, int *minutes);
int map_autoofftime2keznvram(int code, int *minutes);
int map_xmlstr2st_productconfig_devicelanguge(const char *text, int *code);
/* Language text to code (as the map above) and code to text ("en" for an unknown code). */
int DevMgmt_GetPlatDevLang(int *code, const char *text);
int DevMgmt_SetPlatDevLang(int code, char *text);

/* 0 for the five auto-off codes (0, 7, 8, 10, 14), else -1. */
int is_xmlenum_valid_autoofftime(int code);
/* 0 when the text is exactly one of the power-save texts that ProductConfigCap.xml lists (and a
 * text of the table), else -1; also -1 when the capability document cannot be read. */
int is_xmlstr_valid_powersavetime(const char *text);
int DevMgmt_AdjustPlatSleepRange(const char *text);
/* 0 when the body begins with "<?xml" or "<?XML", else -1. */
int check_xmlstr_valid(const char *body);

#ifdef __cplusplus
}
#endif

#endif
