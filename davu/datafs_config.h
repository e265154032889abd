/* Exports of the editors of the device's network-scan configuration files under /datafs (shared
 * folders, address book, e-mail server, time server, protocol switches, administrator account,
 * scan defaults). No host calls them; the start-up scripts and the device program read the files.
 * Results: 0 success, -1 failure (the file as it was), -2 a row file already holding 50 rows.
 * Passwords and PINs are stored in a protected form (netcore_reveal_secret gives the clear text)
 * and never traced; the files holding them have mode 0600. */
#ifndef KEZ_DAVU_DATAFS_CONFIG_H
#define KEZ_DAVU_DATAFS_CONFIG_H

#ifdef __cplusplus
extern "C" {
#endif

/* Input records: texts at fixed offsets, each NUL-terminated within its field (a text that fills
 * its field is taken up to the field's end). */
typedef struct ShareFolderRecord {
    char Row[20];
    char DisplayName[128];
    char NetworkPath[256];
    char UserName[128];
    char Password[128];
    char PIN[16];
} ShareFolderRecord;

typedef struct AddressBookRecord {
    char Row[20];
    char EmailAddress[128];
} AddressBookRecord;

typedef struct ESMTPRecord {
    char EmailAddress[128];
    char ServerName[256];
    char ServerPort[10];
    char Security[10];
    char UserName[256];
    char Password[128];
} ESMTPRecord;

typedef struct NTPServerRecord {
    char NTP_Flag[10];
    char NTPServer[256];
} NTPServerRecord;

typedef struct AdvancedRecord {
    char IPv4[10];
    char IPv6[10];
    char DHCP[10];
    char DHCPv6[10];
    char Bonjour[10];
    char WS_Discovery[10];
    char WS_Scan[10];
    char Telnet[10];
} AdvancedRecord;

typedef struct SecurityAdminRecord {
    char SecurityUser[128];
    char SecurityPassword[128];
} SecurityAdminRecord;

/* The e-mail group's element names lack the l of Email from EmaiFileType on. */
typedef struct ScanSettingRecord {
    char EnableNetworkFolder[10];
    char EnableEmail[10];
    char FolderPrefix[128];
    char FolderFileType[10];
    char FolderResolution[10];
    char FolderColor[20];
    char FolderStraightenContent[10];
    char FolderDeleteBlankPage[10];
    char FolderMisfeedDetection[10];
    char FolderCombineDocument[10];
    char EmailSubject[256];
    char EmailBodyText[2048];
    char EmailPrefix[128];
    char EmaiFileType[10];
    char EmaiResolution[10];
    char EmaiColor[20];
    char EmaiStraightenContent[10];
    char EmaiDeleteBlankPage[10];
    char EmaiMisfeedDetection[10];
    char EmaiCombineDocument[10];
} ScanSettingRecord;

/* Adds one element with the value under the parent ("" = at the top of the document) of a device
 * file (such as "/datafs/Smb.xml") and saves it; 0 / -1. */
int Save_xml_Set(const char *parent, const char *element, const char *value, const char *file);
int Save_SMB_xml_Set(const char *parent, const char *element, const char *value);
/* As Save_xml_Set, the value set with the e-mail body setter when a parent is named. */
int Save_email_body_xml_Set(const char *parent, const char *element, const char *value, const char *file);

/* Row files: a record whose Row names an existing row replaces that row's values, any other is
 * appended as row n + 1. A delete renumbers the rows 1..n; it answers 0 also when no row had
 * that number. An empty PIN is stored as "NULL". */
int Add_SMB_xml(const char *row, const char *display_name, const char *network_path, const char *user_name,
                const char *password, const char *pin);
int update_ShareFolder(const ShareFolderRecord *record);
int Del_SMB_xml(const char *row);
int Add_AddressBook_xml(const AddressBookRecord *record);
int update_AddressBook(const AddressBookRecord *record);
int Del_AddressBook_xml(const char *row);

/* Flat files, rewritten whole from the record. */
int Add_ESMTP_xml(const ESMTPRecord *record);
int update_ESMTP(const ESMTPRecord *record);
/* Deletes the EmailAddress element holding that address (0 also when none does). */
int Del_ESMTP_xml(const char *address);
int Add_NTPServer_xml(const NTPServerRecord *record);
int update_NTPServer(const NTPServerRecord *record);
int Add_Advanced_xml(const AdvancedRecord *record);
int update_Advanced(const AdvancedRecord *record);
int Add_SecurityAdmin_xml(const SecurityAdminRecord *record);
int update_SecurityAdmin(const SecurityAdminRecord *record);
int Add_ScanSetting_xml(const ScanSettingRecord *record);
int update_ScanSetting(const ScanSettingRecord *record);

/* Default files: what the closing trace line returned (a positive count), -1 when the file could
 * not be written. */
int Save_SMB_xml_Default(void);
int Save_AddressBook_xml_Default(void);
int Save_ESMTP_xml_Default(void);
int Save_NTPServer_xml_Default(void);
int Save_Advanced_xml_Default(void);
int Save_SecurityAdmin_xml_Default(void);
int Save_ScanSetting_xml_Default(void);

/* The clear text of a stored password or PIN into out (size bytes with the NUL); a value not in
 * the protected form (the "NULL" PIN marker, an empty value) is given as it stands. 0, or -1
 * when it cannot be revealed (another device's key, a changed value, too small a buffer). */
int netcore_reveal_secret(const char *stored, char *out, int size);

#ifdef __cplusplus
}
#endif

#endif
