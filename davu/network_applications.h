/* The network applications resources (/DevMgmt/NetApps...): the Bonjour service name, the
 * hostname and the Wi-Fi Direct switch (NetAppsDyn), the automatic wireless configuration switch
 * (NetAppsSecureDyn), over the device program's network-settings parameter record (kind 4) and
 * the network server's snapshot and messages.
 *
 * GETs: 0 with a calloc'd document copy, or -1 (also when the record or the snapshot cannot be
 * read). PUTs take the body text: 0 done; 400 a body that does not read, a service name over 107
 * characters or a hostname outside the hostname rule (every member is checked before anything is
 * written or sent); 500 the record could not be read or written or a message was not taken
 * (what was written before stays); -1 a null body. */
#ifndef KEZ_DAVU_NETWORK_APPLICATIONS_H
#define KEZ_DAVU_NETWORK_APPLICATIONS_H

#ifdef __cplusplus
extern "C" {
#endif

int DAVU_GetNetAppsDyn(char **out, int *length);
int DAVU_PutNetAppsDyn(const char *body);
int DAVU_GetNetAppsCap(char **out, int *length);
int DAVU_GetNetAppsSecureDyn(char **out, int *length);
int DAVU_PutNetAppsSecureDyn(const char *body);
int DAVU_GetNetAppsSecureCap(char **out, int *length);
int DAVU_GetNetAppsSecureManifest(char **out, int *length);

#ifdef __cplusplus
}
#endif

#endif /* KEZ_DAVU_NETWORK_APPLICATIONS_H */
