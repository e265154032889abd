/* The send services (/DevMgmt/SharePoint/ and /DevMgmt/SendUSB/): the SharePoint service with its
 * default job and up to 20 predefined jobs, and the send-to-USB service with its default job, kept
 * in the device program's scan profiles and service parameter records.
 *
 * GETs: 0 with a calloc'd document copy, -1 when the document cannot be made (also when the device
 * program's store cannot be read), 404 for a predefined job no profile holds. A job id is the UUID
 * of the job's resource URI, matched whole; an empty id matches no job.
 * PUTs and POSTs take the body text: 0 done, -1 a null body, 400 a body that does not read or a
 * text longer than its profile field (nothing written), 404 an unknown job, 413 no free slot, 500
 * the device program refused a read or a write. */
#ifndef KEZ_DAVU_SEND_SERVICES_H
#define KEZ_DAVU_SEND_SERVICES_H

#ifdef __cplusplus
extern "C" {
#endif

/* ---- SharePoint ---- */
int DAVU_GetSharePointManifest(char **out, int *length);
int DAVU_GetSharePointCap(char **out, int *length);
int DAVU_GetSharePointDyn(char **out, int *length);
int DAVU_PutSharePointDyn(const char *body);
int DAVU_GetSharePointPredefinedjobs(char **out, int *length);
/* The new job's UUID is kept for the calling thread: DAVU_SP_GetPredefinedjobUUID. */
int DAVU_PostSharePointDynPredefinedjobs(const char *body);
int DAVU_GetSharePointPredefinedJobs_id(const char *id, char **out, int *length);
int DAVU_PutSharePointPredefinedJobs_id(const char *id, const char *body);
int DAVU_DeleteSharePointPredefinedJobs_id(const char *id);
/* new_id: the caller's 64 bytes, the copy's UUID. */
int DAVU_CloneSharePointPredefinedJobs_id(const char *body, const char *id, char *new_id);
/* Starts the device program's destination test of the job. */
int DAVU_PostTestSharePointPredefinedJobs_id(const char *id);
/* The last test's result, whatever job it was (the id is not looked at). */
int DAVU_GetTestResultSharePointPredefinedJobs_id(const char *id, const char *unused, char **out, int *length);

/* The last predefined-job number (DAVU_SP_SetPredefinedjobID adds one), and the UUID of the last
 * job the calling thread created (DAVU_SP_SetPredefinedjobUUID copies one in, at most 39
 * characters). */
int DAVU_SP_GetPredefinedjobID(void);
void DAVU_SP_SetPredefinedjobID(void);
const char *DAVU_SP_GetPredefinedjobUUID(void);
void DAVU_SP_SetPredefinedjobUUID(const char *uuid);

/* ---- send to USB ---- */

/* What DAVU_PutSendUSBServiceDyn takes: the body text in its first member. */
typedef struct DavuBodyReference {
    const char *body;
} DavuBodyReference;

int DAVU_GetSendUSBServiceManifest(char **out, int *length);
int DAVU_GetSendUSBServiceCap(char **out, int *length);
int DAVU_GetSendUSBServiceDyn(char **out, int *length);
/* -1 also for a body that does not read and for a destination path with a non-ASCII byte (nothing
 * is written then). */
int DAVU_PutSendUSBServiceDyn(const DavuBodyReference *reference);
int DAVU_GetSendUSBServicePredefinedJobs(char **out, int *length);
/* Reads the job and gives it a new UUID (new_id: the caller's 64 bytes); nothing is stored. */
int DAVU_PostSendUSBServicePredefinedJobs(const char *body, char *new_id);
/* The send-to-USB jobs are fixed: these do nothing and answer 0 (the GET with no document). */
int DAVU_GetSendUSBServicePredefinedJobs_id(const char *id, char **out, int *length);
int DAVU_PutSendUSBServicePredefinedJobs_id(const char *id, const char *body);
int DAVU_DeleteSendUSBServicePredefinedJobs_id(const char *id);
int DAVU_ClonedSendUSBServicePredefinedJobs_id(const char *body, const char *id, char *new_id);
/* Builders of the fixed job that no resource serves: each writes it into the send-to-USB
 * PredefinedJobs.xml and returns the file's copy. */
int SendUSBService_PredefinedJob_get(char **out, int *length);
int SendUSBService_PredefinedJob_getID(const char *id, char **out, int *length);

#ifdef __cplusplus
}
#endif

#endif /* KEZ_DAVU_SEND_SERVICES_H */
