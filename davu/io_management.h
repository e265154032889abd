/* Exports of the I/O management resources (/IoMgmt/) and of the network-server message channel
 * behind them. Bodies and names are NUL-terminated texts; documents are calloc'd copies. */
#ifndef KEZ_DAVU_IO_MANAGEMENT_H
#define KEZ_DAVU_IO_MANAGEMENT_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- channel ---------------------------------------------------------------------------------- */

/* Escapes '"', '&', '<' and '>' of source into destination (at least 2048 bytes, cleared first;
 * the escaped text is cut before an entity that would pass 2047 characters); returns it. */
char *StrToStrXml(char *destination, const char *source);
/* 1 when the text is an IPv6 address, else -1. */
int isVaildIPv6(const char *text);
void int2str(int value, char *buffer);
/* Sends the text as a network-server message: 0, or -1 when the write failed. */
int NetClient_Msg(const char *text);
/* 0 for a text containing "eth0", 1 "wlan0", 2 "wlan1", else 0. */
int Get_Interfance_ID(const char *text);
/* Link carrier: type 1 eth0, 2 wlan0, 3 wlan1; 0 when up, else -1. */
int get_plugstat(int type);

/* Message builders: format into buffer (size bytes); the character count, or -1 when the text
 * does not fit. Every text argument is taken as it stands: callers escape with StrToStrXml. */
int nmsg_dhcpmanual(char *buffer, size_t size, const char *group, const char *iface);
int nmsg_dhcpdhcp_autoip(char *buffer, size_t size, const char *group, const char *iface, const char *autoip);
int nmsg_ip_submask(char *buffer, size_t size, const char *group, const char *iface, const char *address,
                    const char *mask);
int nmsg_gateway(char *buffer, size_t size, const char *group, const char *iface, const char *gateway);
int nmsg_ipv4_dns_ip1(char *buffer, size_t size, const char *group, const char *iface, const char *server);
int nmsg_ipv4_dns_ip2(char *buffer, size_t size, const char *group, const char *iface, const char *server);
int nmsg_ipv6_prefixlength(char *buffer, size_t size, const char *group, const char *iface, const char *address,
                           int prefix);
int nmsg_ipv6enable(char *buffer, size_t size, const char *group, const char *iface, const char *enable);
int nmsg_ipv6dns(char *buffer, size_t size, const char *group, const char *iface, const char *first,
                 const char *second);
int nmsg_wlan0_ssid(char *buffer, size_t size, const char *ssid);
int nmsg_wlan0_ssid_encryption_password(char *buffer, size_t size, const char *ssid, const char *pass_phrase);
int nmsg_wlan1_ssid_password(char *buffer, size_t size, const char *ssid, const char *pass_phrase);
int nmsg_wlan1_ssid_encryption_password_channel(char *buffer, size_t size, const char *ssid,
                                                const char *encryption, const char *pass_phrase,
                                                const char *channel);

/* ---- resources -------------------------------------------------------------------------------- */

/* 0 for "eth0", "wifi0", "wifi1" and "usb", else -1. */
int is_valid_adapter_name(const char *name);

int DAVU_GetIoMgmtManifest(char **out, int *length);
/* -1 when the network server cannot be read. */
int DAVU_GetIoConfig(char **out, int *length);
int DAVU_GetIoMgmtAdapters(char **out, int *length);
/* 404 for usb or an unknown name, -1 when the network server cannot be read. */
int DAVU_GetIoMgmtAdaptersProfiles(const char *adapter, const char *profile, char **out, int *length);

/* The status documents of an adapter: 404 for an adapter not served (WifiNetworks: wifi0 and
 * wifi1; the SSID form also when no network has exactly that SSID), -1 when the network server
 * cannot be read. */
int DAVU_GetIoMgmtAdaptersNetworkStats(const char *adapter, char **out, int *length);
int DAVU_GetIoMgmtAdaptersProtocols(const char *adapter, char **out, int *length);
int DAVU_GetIoMgmtAdaptersWifiNetworks(const char *adapter, const char *ssid, char **out, int *length);
int DAVU_GetIoMgmtClientList(const char *adapter, char **out, int *length);
int DAVU_GetIoMgmtVsaCodes(const char *adapter, char **out, int *length);
/* The capabilities with the USB device's 16-byte record of /tmp/usbdinfo.dat merged in. */
void update_usbd_information(const unsigned char record[16]);
int DAVU_GetIoMgmtCap(char **out, int *length);

/* WPS of wifi0 (404 for another adapter). A PIN that is not 4 or 8 digits: 400, nothing sent; a
 * failed write 500. The session GETs report processing, success or failure; the PIN GET returns
 * the device's PIN. */
int DAVU_PostIoMgmtAdaptersPinSession(const char *adapter, const char *body);
int DAVU_DeleteIoMgmtAdaptersPinSession(const char *adapter, const char *session);
int DAVU_PostIoMgmtAdaptersPushButton(const char *adapter, const char *body);
int DAVU_DeleteIoMgmtAdaptersPushButton(const char *adapter, const char *session);
int DAVU_GetIoMgmtAdaptersPinSession(const char *adapter, const char *session, char **out, int *length);
int DAVU_GetIoMgmtAdaptersPushButton(const char *adapter, const char *session, char **out, int *length);
int DAVU_GetIoMgmtAdaptersWPSPIN(const char *adapter, char **out, int *length);

/* Writes: 0 done; 400 a body that does not parse or a value refused (nothing sent); 404 an
 * adapter that is not served; 500 a write the network server failed (later ones unsent) or a
 * missing device setting. -1 for a null body. */
int DAVU_PutIoConfig(int spare, const char *body);
int DAVU_PutIoMgmtAdaptersItem(const char *adapter, const char *body);
int DAVU_PutIoMgmtAdaptersProfiles(const char *adapter, const char *profile, const char *body);

#ifdef __cplusplus
}
#endif

#endif
