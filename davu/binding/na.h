// The network application documents: nadyn:NetAppsDyn (address protocols, service discovery,
// proxy, SNMP, web services, SIP, WPAD, print and scan services) and nasdyn:NetAppsSecureDyn (the
// security-related switches). Both are GET documents and strict PUT bodies.
//
// The proxy password and the SNMPv3 keys are held and written as given; the GET handlers leave
// them out.

//gsoap nadyn schema namespace: urn:kez:nadyn
//gsoap nasdyn schema namespace: urn:kez:nasdyn
//gsoap security schema namespace: urn:kez:security

// ---- enumerations (code tables in davu/service_codes.cpp) ---------------------------------------
extern typedef int nadyn__DirectPrintMode;
extern typedef int nadyn__ProxyMode;
extern typedef int nadyn__WPADStatus;
extern typedef int nasdyn__ConnectionMethod;
extern typedef int nasdyn__RequireSecurityCode;
extern typedef int nasdyn__AutoWirelessConfigStatus;
extern typedef int security__HashMethod;

// ---- nadyn:NetAppsDyn --------------------------------------------------------------------------

struct nadyn__DNSSDConfig
{
    dd__EnableDisable *dd__MDNSSupport 0;
    dd__String dd__ApplicationServiceName 0;
    dd3__DomainName dd3__DomainName_ 0;
    dd__DNSSDPrintService *dd__DNSSDPrintPreferredService 0;
};

struct nadyn__ProxyConfig
{
    int __sizeResourceURI 0;
    dd__URI *dd__ResourceURI;
    dd__Port *dd__Port_ 0;
    dd__UserName dd__UserName_ 0;
    dd__Password dd__Password_ 0;
    dd__PasswordEncoding *dd__PasswordEncoding_ 0;
    dd__OnOff *dd__ProxySupport 0;
    nadyn__ProxyMode *nadyn__ProxyMode_ 0;
};

struct nadyn__WebServicesConfig
{
    dd__EnableDisable *dd__WSDiscovery 0;
    dd__EnableDisable *dd__WSPrint 0;
    dd__EnableDisable *nadyn__WSScan 0;
};

struct nadyn__SIPConfig
{
    dd__EnableDisable *dd__SIPSupport 0;
    dd__EnableDisable *dd__SIPAdminSupport 0;
};

struct nadyn__WPADSettings
{
    int __sizeResourceURI 0;
    dd__URI *nadyn__ResourceURI;
    dd__Port *nadyn__Port 0;
    nadyn__WPADStatus nadyn__WPADStatus_ 1;
};

struct nadyn__NetAppsDyn
{
    struct dd__Version *dd__Version_ 0;
    struct nadyn__DNSSDConfig *nadyn__DNSSDConfig_ 0;
    struct nadyn__ProxyConfig *nadyn__ProxyConfig_ 0;
    struct dd__SNMPConfigWithVersion *dd__SNMPConfigWithVersion_ 0;
    struct nadyn__WebServicesConfig *nadyn__WebServicesConfig_ 0;
    dd__EnableDisable *dd__AutoIP 0;
    dd__EnableDisable *dd__BOOTP 0;
    dd__EnableDisable *dd__DHCPv4 0;
    dd__EnableDisable *dd__DHCPv6 0;
    dd__EnableDisable *dd__LPD 0;
    dd__EnableDisable *dd__LLMNR 0;
    dd__EnableDisable *dd__SLPSupport 0;
    dd__EnableDisable *dd__HTTPSRedirection 0;
    dd__EnableDisable *dd__Port9100PrintingSupport 0;
    dd__EnableDisable *dd__DHCPv4FQDN 0;
    dd__EnableDisable *dd__UPnP 0;
    dd__EnableDisable *dd__WINS 0;
    struct nadyn__SIPConfig *nadyn__SIPConfig_ 0;
    dd__EnableDisable *dd__IPPSupport 0;
    dd__EnableDisable *nadyn__WebScan 0;
    dd__EnableDisable *nadyn__DirectPrint 0;
    nadyn__DirectPrintMode *nadyn__DirectPrintMode_ 0;
    dd__EnableDisable *nadyn__PPPOE 0;
    struct nadyn__WPADSettings *nadyn__WPADSettings_ 0;
};

// ---- nasdyn:NetAppsSecureDyn -------------------------------------------------------------------
// Six switches of one shape: a required state. nasdyn:ProxyConfig is this switch, not the proxy
// settings of nadyn.

struct nasdyn__NFCConfig { dd__EnableDisableRemove nasdyn__State 1; };
struct nasdyn__AirPrintConfig { dd__EnableDisableRemove nasdyn__State 1; };
struct nasdyn__IPPSConfig { dd__EnableDisableRemove nasdyn__State 1; };
struct nasdyn__ProxyConfig { dd__EnableDisableRemove nasdyn__State 1; };
struct nasdyn__WPADConfig { dd__EnableDisableRemove nasdyn__State 1; };
struct nasdyn__BluetoothSmartConfig { dd__EnableDisableRemove nasdyn__State 1; };

struct nasdyn__WirelessDirectConfig
{
    dd__Boolean *nasdyn__ShowPassPhrase 0;
    dd__Boolean *nasdyn__HideSSID 0;
    dd__Boolean *nasdyn__DisableSSIDBroadcast 0;
    dd__EnableDisableRemove *nasdyn__PacketRouting 0;
    dd__Boolean *nasdyn__AutoAcceptConnection 0;
    dd__String nasdyn__SSIDPrefix 0;
    nasdyn__ConnectionMethod *nasdyn__ConnectionMethod_ 0;
    dd__String nasdyn__SSID 0;
    dd__Password nasdyn__Passphrase 0;
    dd__EnableDisableRemove *nasdyn__WifiDirectDefault 0;
    nasdyn__RequireSecurityCode *nasdyn__RequireSecurityCode_ 0;
    dd__Int *nasdyn__SecurityKey 0;
};

struct nasdyn__AutoWirelessConfig
{
    dd__EnableDisableRemove nasdyn__State 1;
    nasdyn__AutoWirelessConfigStatus nasdyn__Status 1;
};

struct nasdyn__SNMPv3EncryptionMethods
{
    security__HashMethod nasdyn__AuthenticationKeyEncryptionMethod 1;
    dd__EncryptionMethods nasdyn__PrivacyKeyEncryptionMethod 1;
};

struct nasdyn__SFSConfig
{
    dd__EnableDisableRemove *nasdyn__State 0;
    dd__Boolean *nasdyn__ShowQRCode 0;
    dd__Boolean *nasdyn__ShowLinksInEventLog 0;
    dd__Boolean *nasdyn__RestrictLinksToAdmin 0;
};

struct nasdyn__SolutionsSettings
{
    struct nasdyn__SFSConfig *nasdyn__SFSConfig_ 0;
};

struct nasdyn__SMBConfig
{
    dd__EnableDisableRemove *nasdyn__SMBv1State 0;
    dd__EnableDisableRemove *nasdyn__SMBv2State 0;
    dd__EnableDisableRemove *nasdyn__SMBv3State 0;
};

struct nasdyn__NetAppsSecureDyn
{
    struct dd__Version *nasdyn__Version 0;
    struct nasdyn__NFCConfig *nasdyn__NFCConfig_ 0;
    struct nasdyn__WirelessDirectConfig *nasdyn__WirelessDirectConfig_ 0;
    struct nasdyn__AutoWirelessConfig *nasdyn__AutoWirelessConfig_ 0;
    struct dd__SNMPv3 *nasdyn__SNMPv3 0;
    struct nasdyn__AirPrintConfig *nasdyn__AirPrintConfig_ 0;
    struct nasdyn__IPPSConfig *nasdyn__IPPSConfig_ 0;
    struct nasdyn__ProxyConfig *nasdyn__ProxyConfig_ 0;
    struct nasdyn__WPADConfig *nasdyn__WPADConfig_ 0;
    struct nasdyn__SNMPv3EncryptionMethods *nasdyn__SNMPv3EncryptionMethods_ 0;
    struct nasdyn__SolutionsSettings *nasdyn__SolutionsSettings_ 0;
    dd__EnableDisableRemove *nasdyn__RemotelyInitiatedScans 0;
    struct nasdyn__BluetoothSmartConfig *nasdyn__BluetoothSmartConfig_ 0;
    struct nasdyn__SMBConfig *nasdyn__SMBConfig_ 0;
};
