/* What the scan-job engine uses of the scan-settings parser and of the status and job-list
 * documents. The engine calls only these; escl/engine/interim_documents.cpp gives weak interim
 * definitions that the real parser and document writers replace when they are linked into the
 * same library. */
#ifndef KEZ_ESCL_ENGINE_DEPS_H
#define KEZ_ESCL_ENGINE_DEPS_H

#include <stdint.h>

#include "common/kez_records.h"
#include "escl/engine/escl_engine.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- scan settings -------------------------------------------------------------------------- */

/* Parses and checks a ScanSettings body against the capabilities into param, the tone settings
 * (read from the scanner before) and the multipick exclusion block. 0 accepted, -1 refused (409),
 * 200 a stored job was filed (201 without scanning). */
int eSCL_ParseScanParam(const char *body, int length, ScanParam *param, GammaStr *gamma,
                        MultipickExclusionBlock *multipick, int newest_job_id, int source);

/* Set by the parse: PDF asked for, stored-job part present, image-quality test file present,
 * gamma tables to send, the tables and the test colour matrix, AutoExposure asked for. */
extern int escl_scan_pdf;
extern int scan_withRJ;
extern int IQ_Test;
extern int GammaTableSettingValue;
extern int AUTO_THRESHOLD_flg;
extern uint16_t pGammaPellam_R[KEZ_GAMMA_ENTRIES];
extern uint16_t pGammaPellam_G[KEZ_GAMMA_ENTRIES];
extern uint16_t pGammaPellam_B[KEZ_GAMMA_ENTRIES];
extern uint16_t dbColorMatrixParam[9];

/* ---- documents ------------------------------------------------------------------------------ */

/* Capabilities document; link 1 HTTPS, -1 USB, other HTTP. 0 with a calloc'd copy. */
int eSCL_GetScanCapa(char **out, int *length, int link);
/* ScannerStatus document from a status reply (inquiry with wDTQ 1); 0 with a calloc'd copy. */
int eSCL_GetScanStatus(const ScannerStatus *reply, char **out, int *length, int flatbed);
/* Job list: add a job at the head, update the job of that id, read the first job. */
int eSCL_FWSetScanJobInfo(const EsclJobStatus *job);
int eSCL_FWUpdateScanJobInfo(const EsclJobStatus *job);
int eSCL_FWGetScanJobInfo(int *job_id, int *busy);
/* ScanImageInfo document of one completed side; 0 with a calloc'd copy, or -1. */
int eSCL_GetScanImageInfo(int job_id, int width, int height, int bytes_per_line, char **out,
                          int *length, int detected_colour, int auto_flags, int multifeed);

#ifdef __cplusplus
}
#endif

#endif
