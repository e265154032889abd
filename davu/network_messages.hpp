// The network server's text messages, exactly as it reads them: element names with their own
// letters ("EnableAutoBushButton", "Enable_", "tx_keyidx", "Wlan1" beside "wlan1") and the runs
// of blanks are its vocabulary. The interface-scoped ones take the group and the interface
// first and last (G, I, ..., I, G).
#pragma once

// G, I, I, G
#define KEZ_NMSG_DHCP_MANUAL \
    "<%s><%s><IPv4>  <EnableStaticIP>1</EnableStaticIP>  <EnableDhcpClient>1</EnableDhcpClient></IPv4></%s></%s>"
// G, I, "1" or "0", I, G
#define KEZ_NMSG_DHCP_AUTOIP                                                                           \
    "<%s><%s><IPv4>  <EnableStaticIP>0</EnableStaticIP>  <EnableDhcpClient>1</EnableDhcpClient>  " \
    "<EnableAutoIP>%s</EnableAutoIP></IPv4></%s></%s>"
// G, I, I, G
#define KEZ_NMSG_AUTOIP "<%s><%s><IPv4><EnableAutoIP>1</EnableAutoIP></IPv4></%s></%s>"
// G, I, address, mask, I, G
#define KEZ_NMSG_IP_SUBMASK \
    "<%s><%s><IPv4>  <EnableStaticIP>1</EnableStaticIP>  <Address>%s</Address>  <Submask>%s</Submask></IPv4></%s></%s>"
// G, I, gateway, I, G
#define KEZ_NMSG_GATEWAY "<%s><%s><IPv4><Gateway>%s</Gateway></IPv4></%s></%s>"
// G, I, server, I, G
#define KEZ_NMSG_IPV4_DNS_IP1                                                                                \
    "<%s><%s><IPv4>  <EnableDomainNameStatic>1</EnableDomainNameStatic>  <EnableDnsIPStatic>1</EnableDnsIPStatic>" \
    "  <DnsIP1>%s</DnsIP1></IPv4></%s></%s>"
#define KEZ_NMSG_IPV4_DNS_IP2                                                                                \
    "<%s><%s><IPv4>  <EnableDomainNameStatic>1</EnableDomainNameStatic>  <EnableDnsIPStatic>1</EnableDnsIPStatic>" \
    "  <DnsIP2>%s</DnsIP2></IPv4></%s></%s>"
// Fixed: sent for every adapter when both IPv4 DNS servers are cleared.
#define KEZ_NMSG_WLAN0_IPV4_DHCP \
    "<WIRELESS><wlan0><IPv4><EnableStaticIP>0</EnableStaticIP><EnableDhcpClient>1</EnableDhcpClient></IPv4></wlan0></WIRELESS>"
// G, I, I, G
#define KEZ_NMSG_IPV4_STATIC \
    "<%s><%s><IPv4><EnableStaticIP>1</EnableStaticIP><EnableDhcpClient>0</EnableDhcpClient></IPv4></%s></%s>"
#define KEZ_NMSG_IPV4_DHCP \
    "<%s><%s><IPv4><EnableStaticIP>0</EnableStaticIP><EnableDhcpClient>1</EnableDhcpClient></IPv4></%s></%s>"
#define KEZ_NMSG_IPV6_STATIC \
    "<%s><%s><IPv6><EnableAUTOCONF>0</EnableAUTOCONF><EnableStaticIP>1</EnableStaticIP></IPv6></%s></%s>"
#define KEZ_NMSG_IPV6_AUTOCONF \
    "<%s><%s><IPv6><EnableAUTOCONF>1</EnableAUTOCONF><EnableStaticIP>0</EnableStaticIP></IPv6></%s></%s>"
// G, I, address, prefix length, I, G
#define KEZ_NMSG_IPV6_PREFIXLENGTH \
    "<%s><%s><IPv6>  <Address>%s</Address>  <PrefixLength>%d</PrefixLength></IPv6></%s></%s>"
// G, I, "1" or "0", I, G
#define KEZ_NMSG_IPV6_ENABLE "<%s><%s><IPv6><Enable_>%s</Enable_></IPv6></%s></%s>"
// G, I, first server, second server, I, G
#define KEZ_NMSG_IPV6_DNS                                                                                   \
    "<%s><%s><IPv6>  <EnableDnsIPStatic>1</EnableDnsIPStatic>  <DnsIP1>%s</DnsIP1>  <DnsIP2>%s</DnsIP2></IPv6>" \
    "</%s></%s>"
// G, I, I, G
#define KEZ_NMSG_IPV6_DNS_OFF "<%s><%s><IPv6>  <EnableDnsIPStatic>0</EnableDnsIPStatic></IPv6></%s></%s>"
// Fixed: sent for every adapter when neither IPv6 DNS server is given.
#define KEZ_NMSG_WLAN0_IPV6_DNS_OFF                                                                      \
    "<WIRELESS><wlan0><IPv6><EnableDomainNameStatic>0</EnableDomainNameStatic>"                      \
    "<EnableDnsIPStatic>0</EnableDnsIPStatic></IPv6></wlan0></WIRELESS>"
// SSID
#define KEZ_NMSG_WLAN0_OPEN                                                                               \
    "<WIRELESS><wlan0><EnableInterface>1</EnableInterface><WirelessMode>STATION</WirelessMode><Wireless>" \
    "  <Station>    <SSID>%s</SSID>    <Security>NONE</Security>    <Channel>0</Channel>  </Station></Wireless>" \
    "</wlan0></WIRELESS>"
// SSID, security text, key index, key index, key, key index
#define KEZ_NMSG_WLAN0_WEP                                                                                \
    "<WIRELESS><wlan0><EnableInterface>1</EnableInterface><WirelessMode>STATION</WirelessMode><Wireless>" \
    " <Station> <SSID>%s</SSID> <Security>WEP64+WEP128</Security> <Channel>0</Channel> <Wep>"              \
    " <Encryption>%s</Encryption> <tx_keyidx>%d</tx_keyidx> <key%d>%s</key%d> </Wep> </Station></Wireless>" \
    "</wlan0></WIRELESS>"
// SSID, pass phrase
#define KEZ_NMSG_WLAN0_WPA                                                                                \
    "<WIRELESS><wlan0><EnableInterface>1</EnableInterface><WirelessMode>STATION</WirelessMode><Wireless>" \
    "  <Station>    <SSID>%s</SSID>    <Security>WPA-PSK+WPA2-PSK</Security>    <Wpa>"                    \
    "      <Encryption>AES+TKIP</Encryption>      <Password>%s</Password>    </Wpa>  </Station></Wireless>" \
    "</wlan0></WIRELESS>"
// SSID, pass phrase
#define KEZ_NMSG_WLAN1_PASSWORD                                                                           \
    "<WIRELESS><Wlan1><WirelessMode>DIRECT-GO</WirelessMode><Wireless>  <Direct>"                         \
    "    <EnableGroupOwner>1</EnableGroupOwner>    <EnableAutoBushButton>1</EnableAutoBushButton>"        \
    "    <EnablePersistent>0</EnablePersistent>    <SSID>%s</SSID>    <Password>%s</Password>"            \
    "    <Channel>6</Channel>  </Direct></Wireless></Wlan1></WIRELESS>"
// SSID, encryption, pass phrase, channel
#define KEZ_NMSG_WLAN1_FULL                                                                               \
    "<WIRELESS><Wlan1><WirelessMode>DIRECT-GO</WirelessMode><Wireless>  <Direct>"                         \
    "    <EnableGroupOwner>1</EnableGroupOwner>    <EnableAutoBushButton>1</EnableAutoBushButton>"        \
    "    <EnablePersistent>0</EnablePersistent>    <SSID>%s</SSID>    <Encryption>%s</Encryption>"        \
    "    <Password>%s</Password>    <Channel>%s</Channel>  </Direct></Wireless></Wlan1></WIRELESS>"
