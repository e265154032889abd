/* Exports of the job list (/Jobs/): the queue of the 20 newest job descriptors, its mirror
 * /tmp/xml_tickets/Jobs/JobsList.xml, which both host processes edit, and single jobs as Job.xml.
 * Results: 0 success, -1 failure, or the HTTP status code given below. */
#ifndef KEZ_DAVU_JOB_LIST_H
#define KEZ_DAVU_JOB_LIST_H

#ifdef __cplusplus
extern "C" {
#endif

#define DAVU_JOB_QUEUE_SIZE 20

/* Source codes: 0 userIO, 1 userQVK, 2 scanner, 3 internal. Category codes: 0 Scan,
 * 1 ScanPreview, 2 FwUpgrade. State codes: 0 Processing, 1 ProcessingError, 2 Blocked,
 * 3 Suspended, 4 Canceled, 5 Completed. A code outside its table reads as the table's default
 * (userIO, Scan, Completed). */
typedef struct JobDescriptor {
    int job_id;
    int percentage_complete; /* 0 for a new job, 100 after an update */
    int source;
    int category;
    int state;
    char *state_update;      /* "1001-<id>"; set only while the descriptor is written out */
} JobDescriptor;

/* The text form of a job; a null text is left unchanged by an update. */
typedef struct JobRecord {
    char *job_url;           /* "/Jobs/JobList/<id>" */
    char *category;
    char *state;
    char *source;
    char *state_update;
    int percentage_complete;
} JobRecord;

/* The queue of this process, its last job id and the index of its current descriptor (-1: none).
 * Guarded by the job list's process lock: read them only through the exports. */
extern JobDescriptor gp_jobdesc[DAVU_JOB_QUEUE_SIZE];
extern int g_job_id;
extern int g_queue_jobidx;

/* Copy of JobsList.xml; a missing list is first written as the empty template. */
int DAVU_GetJobList(char **out, int *length);
/* Copy of the static JobsManifest.xml. */
int DAVU_GetJobsManifest(char **out, int *length);
/* Copy of Job.xml built from descriptor index (0..19); -1 for a null argument or another index. */
int DAVU_Get_SpecificJobXML(char **out, int *length, int index);
/* The same for the descriptor that holds job id (decimal text): 404 when none holds it. */
int DAVU_Get_JobXMLById(const char *id, char **out, int *length);
/* Updates the list's job whose j:JobUrl the j:Job document names: 0 (also when none matches), -1
 * for a document that does not parse, lacks j:JobUrl, or a list that cannot be edited. */
int DAVU_Put_SpecificJobXML(const char *text);

/* Empties the queue: descriptors zeroed, no current job, last id 0; 0. */
int DAVU_Init_jdescQ(void);
/* Starts a new job: its id is the highest of the list plus one, so two processes never give one
 * id twice; the queue drops its oldest descriptor when all 20 are used and the list its first
 * job when it holds 20; 0. */
int DAVU_Set_Job(int category, int state, int source);
/* Completes the current job with these codes: 0, or -1 when this process has no current job. */
int DAVU_Update_Job(int category, int state, int source);
/* Writes one descriptor to the list, appended (append non-zero) or updated; 0. */
int DAVU_Add_jdescQ(const JobDescriptor *descriptor, int append);
/* Appends a j:Job (creating the list from the template when missing); 0 / -1. */
int DAVU_Save_jdescQ_ToXML(const JobRecord *record);
/* Updates the first j:Job of the same j:JobUrl; 0 / -1 (no list, no URL, a list without jobs). */
int DAVU_Update_jdescQ_ToXML(const JobRecord *record);
/* Deletes the j:Job at position (0 = first; none there changes nothing); 0 / -1. */
int DAVU_Remove_jdescQ_ToXML(int position);

#ifdef __cplusplus
}
#endif

#endif
