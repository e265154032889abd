/* The time service (/TimeService/): the supported time zones, the clock's time zone with its
 * daylight-saving rule, the SNTP synchronisation settings and their defaults, kept in the device
 * program's time parameter record (kind 2).
 *
 * GETs: 0 with a calloc'd document copy, or -1 (also when the record cannot be read). PUTs take
 * the body text and send a whole time record in which only the body's members are set (the
 * device program decides what the zero fields mean): 0 done, 400 a body that does not read or a
 * text longer than its field (nothing sent), 500 the record write failed, -1 a null body. */
#ifndef KEZ_DAVU_TIME_SERVICE_H
#define KEZ_DAVU_TIME_SERVICE_H

#ifdef __cplusplus
extern "C" {
#endif

/* The dd:TimeZoneName codes of the 108 supported zones, by UTC offset from -12:00 to +14:00; the
 * time record's zone entries follow this order. */
extern const int SupportTZList[108];

/* The UTC offset suffix of a time stamp ("%c%02d:%02d"): '-' for an offset below 1 minute (so 0
 * gives "-00:00"), else '+'. buffer holds at least 16 bytes. */
void FormratTZStr(char *buffer, int minutes);

int DAVU_GetTimeServiceManifest(char **out, int *length);
int DAVU_GetTimeServiceCap(char **out, int *length);
int DAVU_GetTimeServiceSupportedTimeZones(char **out, int *length);
int DAVU_GetTimeServiceRTCSetting(char **out, int *length);
int DAVU_PutTimeServiceRTCSetting(const char *body);
int DAVU_GetTimeServiceSNTPSync(char **out, int *length);
int DAVU_PutTimeServiceSNTPSync(const char *body);
int DAVU_GetTimeServiceSNTPDefaults(char **out, int *length);

/* The document builders: each writes its file below /tmp/xml_tickets/timeservice/ and returns
 * the file's copy as a GET does. The last three are served by no resource. */
int TimeService_SupportedTimeZones_get(char **out, int *length);
int TimeService_RTCSetting_customDST_get(char **out, int *length);
int TimeService_SNTPSync_config_get(char **out, int *length);
int TimeService_RTCSetting_put(const char *body);
int TimeService_SNTPSync_put(const char *body);
int TimeService_SNTPSync_default_get(char **out, int *length);
int TimeService_SNTPSync_useDefaults_get(char **out, int *length);
int TimeService_SNTPSync_syncNow_get(char **out, int *length);
int TimeService_SNTPSync_DiscoveryStatus_get(char **out, int *length);

#ifdef __cplusplus
}
#endif

#endif /* KEZ_DAVU_TIME_SERVICE_H */
