// The I/O management documents: network identity (io:IoConfig), adapter profiles (io:Profile),
// protocol bindings (io:Protocols), WPS sessions, statistics, the adapter list, visible Wi-Fi
// networks, access-point clients and vendor codes.
//
// Secrets (pass phrase, WEP keys, passwords) are held and written as given; the GET handlers
// leave them out.

//gsoap io schema namespace: urn:kez:io

// io:HardwareConfig and io:Adapter have serializers of their own (davu/io_binding.cpp): their
// readers take every child in any order, skip what they do not know in every mode and keep the
// last dd:Power. Their records are declared in plain C++ so that the generator leaves them alone.
#include "binding/io_adapter_records.hpp"
extern typedef struct kez_io_HardwareConfig io__HardwareConfig;
extern typedef struct kez_io_Adapter io__Adapter;

extern typedef int io__FrequencyBand;

// ---- network identity -----------------------------------------------------------------------------

struct io__IoDeviceConfig
{
    dd3__Hostname dd3__Hostname_ 0;
    dd3__Hostname dd3__DefaultHostname 0;
    dd__ConfigMethod *dd__CurrentHostnameConfigByMethod 0;
};

struct io__IPv4DomainName
{
    dd3__DomainName dd3__DomainName_ 0;
    struct dd__DomainNameConfig *dd__DomainNameConfig_ 0;
};

struct io__IPv6DomainName
{
    dd3__DomainName dd3__DomainName_ 0;
    struct dd__DomainNameConfig *dd__DomainNameConfig_ 0;
};

struct io__IoDeviceProtocolConfig
{
    dd3__DomainName dd3__DomainName_ 0;
    struct io__IPv4DomainName *io__IPv4DomainName_ 0;
    struct io__IPv6DomainName *io__IPv6DomainName_ 0;
    dd__ConfigMethod *dd__CurrentDomainNameConfigByMethod 0;
};

struct io__IoConfig
{
    struct io__IoDeviceConfig *io__IoDeviceConfig_ 0;
    struct io__IoDeviceProtocolConfig *io__IoDeviceProtocolConfig_ 0;
};

// ---- adapter profile: addressing ----------------------------------------------------------------

struct io__IPv4Network
{
    dd__EnableDisable *dd__IPv4 0;
    dd__IPAddress dd__IPAddress_ 0;
    dd__IPAddress dd__SubnetMask 0;
    dd__IPAddress dd__DefaultGateway 0;
    dd__ConfigMethod *io__DNSConfigMethod 0;
    dd__IPAddress dd__DNSServerIPAddress 0;
    dd__IPAddress dd__SecondaryDNSServerIPAddress 0;
    dd__ConfigMethod *io__WINSConfigMethod 0;
    dd__ServerName dd__WINSServerName 0;
    dd__ServerName dd__SecondaryWINSServerName 0;
    struct dd__IPv4AutoAssignmentPriority *dd__IPv4AutoAssignmentPriority_ 0;
};

struct io__IPv6Network
{
    dd__EnableDisable *dd__IPv6 0;
    dd__IPAddress dd__PreferredIPAddress 0;
    dd__IPAddress dd__IPAddress_ 0;
    dd__Int *dd__IPAddressPrefixLength 0;
    dd__IPAddress dd__DNSServerIPAddress 0;
    dd__IPAddress dd__SecondaryDNSServerIPAddress 0;
};

struct io__NetworkProfile
{
    struct io__IPv4Network *io__IPv4Network_ 0;
    struct io__IPv6Network *io__IPv6Network_ 0;
};

// ---- adapter profile: link ------------------------------------------------------------------------

struct io__EthProfile
{
    dd__PortConfiguration *dd__SpeedDuplexNegotiationMode 0;
    dd__EnableDisable *dd__AutomaticCrossOverMode 0;
    dd__LinkNegotiation *dd__LinkNegotiation_ 0;
    struct dd__WiredEnterprise *io__WiredEnterprise 0;
    dd__EnableDisableRemove *io__EnergyEfficientEthernet 0;
};

// One WEP key (its bytes) and its slot.
struct io__WepKey
{
    struct xsd__hexBinary wifi__WepKey 1;
    dd__NonNegativeInteger wifi__WepArrayIndex 1;
};

struct io__WepKeys
{
    int __sizeWepKey 1:4;
    struct io__WepKey *io__WepKey_;
    wifi__WEPBitDepth *wifi__WEPBitDepth_ 0;
    wifi__WEPKeyIndex wifi__WEPKeyIndex_ 1;
};

struct io__WpaPassPhraseInfo
{
    wifi__RsnEncryption *wifi__RsnEncryption_ 0;
    wifi__RsnAuthorization *wifi__RsnAuthorization_ 0;
    struct xsd__hexBinary wifi__PassPhrase 1;
};

// A choice: selector 1 the WEP keys, 2 the pass phrase, anything else none. A second
// alternative is refused by strict reading, so a key setting of a client is never dropped
// unseen; an empty element reads as selector 0.
union _io__union_KeyInfo
{
    struct io__WepKeys *io__WepKeys_;
    struct io__WpaPassPhraseInfo *io__WpaPassPhraseInfo_;
};

struct io__KeyInfo
{
    // Attributes of the choice element are kept as given. The member also gives the element a
    // child loop of its own: an empty element, with or without its end tag, reads as selector 0,
    // and a second alternative meets the strict refusal instead of being skipped unseen.
    @_XML __anyAttribute;
    int __union_KeyInfo;
    union _io__union_KeyInfo union_KeyInfo;
};

struct io__RadioEnabledFeatures
{
    dd__EnableDisable *wifi__IbssAlwaysUp 0;
    struct wifi__Supported802_x002e11Variants *wifi__IbssProtocol 0;
    struct wifi__Supported802_x002e11Variants *wifi__EssProtocol 0;
};

struct io__WifiProfile
{
    struct xsd__hexBinary *wifi__SSID 0;
    dd__String wifi__BSSID 0;
    wifi__CommunicationMode *wifi__CommunicationMode_ 0;
    dd__NonNegativeInteger wifi__Channel 0;
    wifi__EncryptionType *wifi__EncryptionType_ 0;
    wifi__RsnEncryption *io__CurrentEncryption 0;
    wifi__RsnAuthorization *io__WPATypePreference 0;
    wifi__AuthenticationMode *wifi__AuthenticationMode_ 0;
    struct io__KeyInfo *io__KeyInfo_ 0;
    wifi__Locale *wifi__Locale_ 0;
    wifi__IbssChannel wifi__IbssChannel_ 0;
    dd__NonNegativeInteger wifi__FragmentationThreshold 0;
    dd__NonNegativeInteger wifi__RTSThreshold 0;
    dd__NonNegativeInteger wifi__MaxTransmitRate 0;
    dd__NonNegativeInteger wifi__IbssBeaconPeriod 0;
    dd__NonNegativeInteger wifi__IbssAtimWindow 0;
    struct io__RadioEnabledFeatures *io__RadioEnabledFeatures_ 0;
    wifi__TxBufferSize *wifi__TxBufferSize_ 0;
    wifi__ChannelWidth *wifi__ChannelWidth_ 0;
    dd__Boolean *wifi__AmpduAggregation 0;
    dd__Boolean *wifi__AmsduAggregation 0;
    dd__Boolean *wifi__Greenfield 0;
    wifi__WMM *wifi__WMM_ 0;
    wifi__GuardInterval *wifi__GuardInterval_ 0;
    dd__OnOff *dd__PowerSave 0;
    struct dd__WPA2Enterprise *io__WPA2Enterprise 0;
    io__FrequencyBand *io__FrequencyBand_ 0;
    dd__Boolean *io__DFSChannelState 0;
};

struct io__AccessPointProfile
{
    struct xsd__hexBinary *wifi__SSID 0;
    dd__NonNegativeInteger wifi__Channel 0;
    wifi__EncryptionType *wifi__EncryptionType_ 0;
    struct io__KeyInfo *io__KeyInfo_ 0;
    wifi__Locale *wifi__Locale_ 0;
    dd__NonNegativeInteger wifi__FragmentationThreshold 0;
    dd__NonNegativeInteger wifi__RTSThreshold 0;
    dd__NonNegativeInteger wifi__MaxTransmitRate 0;
    wifi__TxBufferSize *wifi__TxBufferSize_ 0;
    wifi__ChannelWidth *wifi__ChannelWidth_ 0;
    dd__Boolean *wifi__Greenfield 0;
    dd__Int *io__SecurityKey 0;
};

struct io__PPPOEConfig
{
    dd__UserName dd__UserName_ 0;
    dd__Password dd__Password_ 0;
};

// The access point's members and a PPPoE account.
struct io__WifiBaseStation
{
    struct xsd__hexBinary *wifi__SSID 0;
    dd__NonNegativeInteger wifi__Channel 0;
    wifi__EncryptionType *wifi__EncryptionType_ 0;
    struct io__KeyInfo *io__KeyInfo_ 0;
    wifi__Locale *wifi__Locale_ 0;
    dd__NonNegativeInteger wifi__FragmentationThreshold 0;
    dd__NonNegativeInteger wifi__RTSThreshold 0;
    dd__NonNegativeInteger wifi__MaxTransmitRate 0;
    wifi__TxBufferSize *wifi__TxBufferSize_ 0;
    wifi__ChannelWidth *wifi__ChannelWidth_ 0;
    dd__Boolean *wifi__Greenfield 0;
    dd__Int *io__SecurityKey 0;
    struct io__PPPOEConfig *io__PPPOE 0;
};

// A choice: selector 1 wired, 2 Wi-Fi client, 3 access point, 4 base station, anything else
// none; a second alternative is refused by strict reading, an empty element reads as 0.
union _io__union_AdapterProfile
{
    struct io__EthProfile *io__EthProfile_;
    struct io__WifiProfile *io__WifiProfile_;
    struct io__AccessPointProfile *io__AccessPointProfile_;
    struct io__WifiBaseStation *io__WifiBaseStation_;
};

struct io__AdapterProfile
{
    // Attributes of the choice element are kept as given. The member also gives the element a
    // child loop of its own: an empty element, with or without its end tag, reads as selector 0,
    // and a second alternative meets the strict refusal instead of being skipped unseen.
    @_XML __anyAttribute;
    int __union_AdapterProfile;
    union _io__union_AdapterProfile union_AdapterProfile;
};

struct io__Profile
{
    dd__Boolean *dd__IsSelected 0;
    struct io__NetworkProfile *io__NetworkProfile_ 0;
    struct io__AdapterProfile *io__AdapterProfile_ 0;
};

// ---- protocol bindings (only written) -----------------------------------------------------------

// The element names end in "Lifetime", the types in "LifeTime".
struct dd__IPAddressPreferredLifeTime
{
    dd__Int dd__LeaseTime 1;
    dd__TimeUnits dd__TimeUnits_ 1;
};

struct dd__IPAddressValidLifeTime
{
    dd__Int dd__LeaseTime 1;
    dd__TimeUnits dd__TimeUnits_ 1;
};

struct io__IPv6Address
{
    dd__IPv6Address dd__IPv6Address_ 1;
    dd__Int dd__IPAddressPrefixLength 1;
    dd__IPConfigMethod dd__IPConfigMethod_ 1;
    struct dd__IPAddressPreferredLifeTime *dd__IPAddressPreferredLifetime 0;
    struct dd__IPAddressValidLifeTime *dd__IPAddressValidLifetime 0;
};

struct io__IPv6Addresses
{
    int __sizeIPv6Address 0;
    struct io__IPv6Address *io__IPv6Address_;
};

struct io__IPv4Address
{
    dd__IPv4Address dd__IPv4Address_ 1;
    dd__IPAddress dd__SubnetMask 0;
    dd__IPAddress dd__DefaultGateway 0;
    dd__ConfigMethod *dd__ConfigMethod_ 0;
};

// Exactly one address, an empty element when there is none.
struct io__IPv4Addresses
{
    struct io__IPv4Address *io__IPv4Address_ 1;
};

struct io__Addresses
{
    struct io__IPv4Addresses *io__IPv4Addresses_ 0;
    struct io__IPv6Addresses *io__IPv6Addresses_ 0;
};

// Selector 1 writes dd:IPv4, 2 dd:IPv6, anything else (or a null value) nothing.
union _io__union_Protocol
{
    dd__EnableDisable *dd__IPv4;
    dd__EnableDisable *dd__IPv6;
};

struct io__Protocol
{
    dd__IPVersionSupport dd__IPVersionSupport_ 1;
    int __union_Protocol 0;
    union _io__union_Protocol union_Protocol;
    dd__ConfigMethod *io__DNSConfigMethod 0;
    dd__IPAddress dd__DNSServerIPAddress 0;
    dd__IPAddress dd__SecondaryDNSServerIPAddress 0;
    dd__IPAddress dd__DHCPServerIPAddress 0;
    dd__ConfigMethod *io__WINSConfigMethod 0;
    dd__ServerName dd__WINSServerName 0;
    dd__ServerName dd__SecondaryWINSServerName 0;
    dd__NonNegativeInteger dd__DHCPT1 0;
    dd__NonNegativeInteger dd__DHCPT2 0;
    struct io__Addresses *io__Addresses_ 1;
};

struct io__Protocols
{
    int __sizeProtocol 0;
    struct io__Protocol *io__Protocol_;
};

// ---- WPS session ----------------------------------------------------------------------------------

// No member is required: an empty session body leaves PIN, state and reason null.
struct io__WpsSession
{
    wifi__WpsPin wifi__WpsPin_ 0;
    wifi__WpsStatus *wifi__WpsStatus_ 0;
    wifi__WpsReason *wifi__WpsReason_ 0;
};

// ---- statistics (only written) --------------------------------------------------------------------

struct dd__NetworkStatistics
{
    dd__Int *dd__BadPacketsReceived 0;
    dd__Int *dd__FramingErrorsReceived 0;
    dd__Int dd__TotalPacketsReceived 1;
    dd__Int dd__TotalPacketsTransmitted 1;
    dd__Int dd__TransmitCollisions 1;
    dd__Int dd__TransmitLateCollisions 1;
    dd__Int dd__TotalUnicastPacketsReceived 1;
    dd__Int dd__UnsendablePackets 1;
};

struct dd__NetworkStatistics2
{
    dd__Int *dd__TotalBroadcastPacketsTransmitted 0;
    dd__Int *dd__TotalBroadcastPacketsReceived 0;
    dd__Int *dd__TotalUnicastPacketsTransmitted 0;
};

struct io__NetworkStats
{
    struct dd__NetworkStatistics *dd__NetworkStatistics_ 0;
    struct dd__NetworkStatistics2 *dd__NetworkStatistics2_ 0;
    struct wifi__WirelessStatistics *wifi__WirelessStatistics_ 0;
};

// ---- the adapter list and what an adapter sees ----------------------------------------------------

struct io__SignalInfo
{
    dd__NonNegativeInteger wifi__MinSignalStrength 0;
    dd__NonNegativeInteger wifi__SignalStrength 1;
    dd__NonNegativeInteger wifi__MaxSignalStrength 0;
    dd__Int *wifi__dBm 0;
    dd__PositiveInteger dd__Rank 0;
};

// The SSID is octets, not text: written as two hexadecimal digits per octet.
struct io__WifiNetwork
{
    struct xsd__hexBinary wifi__SSID 1;
    dd__String wifi__BSSID 0;
    wifi__CommunicationMode *wifi__CommunicationMode_ 0;
    dd__NonNegativeInteger wifi__Channel 0;
    struct io__SignalInfo *io__SignalInfo_ 0;
    int __sizeEncryptionType 0;
    wifi__EncryptionType *wifi__EncryptionType_;
    wifi__RsnEncryption *io__CurrentEncryption 0;
    wifi__Compatibility *wifi__Compatibility_ 0;
    dd__EnableDisable *wifi__WpsSupport 0;
    wifi__AuthenticationMode *wifi__AuthenticationMode_ 0;
};

struct io__WifiNetworks
{
    int __sizeWifiNetwork 0;
    struct io__WifiNetwork *io__WifiNetwork_;
};

struct io__Adapters
{
    struct dd__Version *dd__Version_ 0;
    struct map__ResourceNode *map__ResourceNode_ 0;
    int __sizeAdapter 0;
    io__Adapter *io__Adapter_;
};

struct io__Client
{
    dd__Name dd__Name_ 0;
    dd__IPv4Address dd__IPv4Address_ 0;
    dd__MacAddress dd__MacAddress_ 0;
};

struct io__ClientList
{
    int __sizeClient 0;
    struct io__Client *io__Client_;
};

struct io__VsaCodes
{
    dd__String wifi__VsaVersion 1;
    int __sizeVsaCode 0;
    struct wifi__VsaCode *wifi__VsaCode_;
};
