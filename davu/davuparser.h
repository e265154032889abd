/* Exports of libdavuparser, the handler library that the web server and the main device program
 * load. Every export a host resolves (by name, with dlsym) is declared here, with C linkage.
 * Results: 0 success, -1 failure, or the HTTP status code that the export's description gives.
 * A returned document is a calloc'd, NUL-terminated copy that the caller frees. */
#ifndef KEZ_DAVUPARSER_H
#define KEZ_DAVUPARSER_H

#include <stddef.h>

#include "common/kez_records.h"
#include "io_management.h"
#include "product_resources.h"
#include "walkup_scan.h"

#ifdef __cplusplus
extern "C" {
#endif

struct soap;

/* ---- entry ---------------------------------------------------------------------------------- */

/* The host's routine that sends an 8-byte interrupt packet to a computer connected by USB. */
typedef int (*davu_usb_intr_cb)(unsigned char *packet, int count, int unused);

int DAVU_Init(int kvc_handle);
int DAVU_SetUSBIntrCB(davu_usb_intr_cb routine);
int DAVU_ValidUSBIntrCB(void);
int DAVU_USBIntr(unsigned char *packet, int count);

/* ---- pass-throughs -------------------------------------------------------------------------- */

/* Forwarded unchanged to kvcc_write_fwpackage (package bytes, their length, the firmware image
 * code); its result unchanged: 0, or -1 for a failed or refused package. */
int KEZ_UpdateFWPackage(int kvc_handle, const void *package, int length, int image_code);
/* 0, or 500 when the scanner refuses or cannot be reached. */
int KEZ_FactoryDefault(int kvc_handle);
int KEZ_PostNVRamXML(int kvc_handle, const char *xml);
int KEZ_GetNVRamXML(int kvc_handle, char **out, int *length);

/* ---- documents ------------------------------------------------------------------------------ */

int DAVU_GetDiscoveryTree(char **out, int *length);

/* ---- security ------------------------------------------------------------------------------- */

/* Copies of the static documents SecurityDyn.xml and SecurityCap.xml: 0 or -1. */
int DAVU_GetSecurityDyn(char **out, int *length);
int DAVU_GetSecurityCap(char **out, int *length);
/* 1 when /etc/user.txt holds a first line (the administrator's password is set), else 0. */
int DAVU_AdminHasSetPassword(void);
/* 1 when the candidate is the administrator's password, or when none is set (an empty file);
 * 0 otherwise, also when the file cannot be opened. The candidate is never traced. */
int DAVU_CheckPassword(const char *candidate);
/* Converts pairs of hex digits into characters (NUL-terminated; an odd last digit alone):
 * 1 when every character is printable, else 0. */
int Hex2Ascii(char *destination, const char *hex);

/* ---- common helpers ------------------------------------------------------------------------- */

int common_read_file_data(const char *path, char **out, int *length);
int common_lock_file(int fd, const char *label, int operation, const char *caller);
int common_set_tag_value(const char *path, const char *root, const char *tag, const char *value);
int common_get_tag_value(const char *path, const char *root, const char *tag, char *out);
int common_find_and_update_xmlfile(const char *text, const char *root, const char *path);
const char *common_create_uuid(void);

/* Body receive state (per calling thread): the handler sets the length, then the text. */
void davu_setXmlBufferMaxLen(unsigned int length);
void davu_setXmlBuffer(const char *text);
void davu_clearXmlBuffer(void);
size_t davu_recv(struct soap *soap, char *destination, size_t size);

/* Arena helpers over the calling thread's arena context. */
struct soap *davu_InitializeMyMalloc(struct soap *soap);
void *MyMalloc(int length);
int *CopyNumbers(int value);
char *CopyString(const char *text);

/* ---- eSCL documents ------------------------------------------------------------------------- */

/* One job of the ScannerStatus job list, as the scan-job engine reports it. */
typedef struct EsclJobStatus {
    int jobid;     /* the job's number in /eSCL/ScanJobs/<n> */
    int status;    /* 1 pending, 2 processing, 3 completed, 4 cancelled by the user, 5 cancelled at
                      the device, 6 aborted, 7 held */
    int errcode;   /* the scanner's status code of an aborted job */
    int sendimg;   /* images sent */
    int remainimg; /* images remaining */
} EsclJobStatus;

/* One completed side, for its ScanImageInfo document. */
typedef struct EsclImageInfo {
    int jobid;
    int width;              /* pixels */
    int height;             /* lines */
    int bytesperline;
    char **out;             /* the document copy */
    int *length;
    int colormode;          /* detected colour mode: non-zero when colour was detected */
    unsigned int autoflags; /* the block record's word at byte 56: low byte auto crop, high byte
                               blank page */
    int multifeed;          /* the double-feed check result */
} EsclImageInfo;

/* Links of a capabilities request. */
#define ESCL_LINK_HTTPS 1
#define ESCL_LINK_USB (-1)
#define ESCL_LINK_HTTP 0

int eSCL_GetManifest(char **out, int *length);
int eSCL_GetScanCapa(char **out, int *length, int link);
int eSCL_GetScanCapa2(char **out, int *length, int link);
int eSCL_GetScanStatus(const ScannerStatus *reply, char **out, int *length, int flatbed);
int eSCL_FWSetScanJobInfo(const EsclJobStatus *job);
int eSCL_FWUpdateScanJobInfo(const EsclJobStatus *job);
int eSCL_FWGetScanJobInfo(int *jobid, int *busy);
int eSCL_GetScanImageInfo(const EsclImageInfo *info);
int eSCL_GetScanStatus_ForReserve(void);

/* ---- eSCL settings ------------------------------------------------------------------------- */

/* The exclusion of the multipick check: mode (2 when an exclusion length was asked for), 0, the
 * length to ignore in lines of the scan resolution, 0. */
typedef struct MultipickExclusionBlock {
    unsigned int dwMode;
    unsigned int dwReserved1;
    unsigned int dwIgnoreAreaExtent;
    unsigned int dwReserved3;
} MultipickExclusionBlock;

/* Client sources of a settings parse. */
#define ESCL_SOURCE_USB 0
#define ESCL_SOURCE_NETWORK 1

/* Checks a posted ScanSettings against the capabilities: 0 accepted (param, gamma and block
 * filled), -1 refused, 200 a stored job was filed. */
int eSCL_ParseScanParam(const char *body, int length, ScanParam *param, GammaStr *gamma,
                        MultipickExclusionBlock *block, int newest_job_id, int source);
/* Reads the filed settings of stored job job_id back for the panel's programming: 0 accepted,
 * -1 refused or not filed (the first argument is not used). */
int eSCL_ParseScanParam_forReserveJobSet(const char *unused, ScanParam *param, GammaStr *gamma,
                                         MultipickExclusionBlock *block, int job_id);
/* The eSCL defaults of the scan parameters. */
void do_fill_scanparam(ScanParam *param);
/* Answers ScanBufferInfo: the corrected settings and the resulting image size. */
int eSCL_PutScanBuffInfo(const char *body, int length, char **out, int *out_length);
int escl_get_scanbufferinfo(const char *body, int length, char **out, int *out_length);
/* Records the image file type of colour mode index (0 the first mode: raw; else JPEG). */
int set_image_file_typebyeSCL(int index);

#ifdef __cplusplus
}
#endif

#endif
