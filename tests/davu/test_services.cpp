// The network application, walk-up, time service, event and send-service documents: each root
// read in its word from a document that sets its members and written back to the same tree; what
// strict reading refuses and lets pass; the walk-up documents' lenient rules and character sets;
// what the writers make of codes outside their tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binding_fixture.hpp"
#include "xpath.hpp"

namespace {

using kez::test::Binding;
using kez::test::ns1;
using kez::test::Reader;
using kez::test::Trip;
using namespace kez::davu;

// One namespace binding. The same records declare namespaces on the documents that are fed in and
// register them for the XPath queries on what comes out.
struct Prefix {
    const char *prefix;
    std::string uri;
};

// Both doc() and Parsed walk this table, so a prefix in a test's XPath means the same namespace as
// in the input documents. A piece that uses a new prefix needs a row here, or the document is not
// namespace-well-formed. The xsi prefix has no row, so the case that needs it declares it on its
// own element.
const std::vector<Prefix> prefixes = {
    {"dd", kez::test::dd_ns()},
    {"dd2", ns1("/schemas/imaging/con/dictionaries/2008/10/10")},
    {"dd3", ns1("/schemas/imaging/con/dictionaries/2009/04/06")},
    {"davu", ns1("/schemas/imaging/con/davu/2007/09/21")},
    {"nadyn", ns1("/schemas/imaging/con/davu/netappdyn/2009/06/24")},
    {"nasdyn", ns1("/schemas/imaging/con/davu/netappsecdyn/2012/11/15")},
    {"wus", ns1("/schemas/imaging/con/davu/walkupscan/2010/09/28")},
    {"scantype", ns1("/schemas/imaging/con/davu/scantype/2008/03/17")},
    {"ts", ns1("/schemas/imaging/con/davu/timeservice/2014/08/18")},
    {"ev", ns1("/schemas/imaging/con/davu/events/2007/09/16")},
    {"spts", ns1("/schemas/imaging/con/davu/sharepointservice/2015/01/22")},
    {"folder", ns1("/schemas/imaging/con/service/folder/2009/02/11")},
    {"security", ns1("/schemas/imaging/con/security/2009/02/11")},
    {"susb", ns1("/schemas/imaging/con/davu/sendusbservice/2016/07/13")},
    {"dsd", ns1("/schemas/imaging/con/digitalsending/2009/02/11")},
    {"dsdyn", ns1("/schemas/imaging/con/davu/digitalsenddyn/2009/10/20")},
    {"pwg2", ns1("/schemas/imaging/con/pwg/sm/1.0/")},
};

// A document of one root element declaring the prefixes of these documents.
std::string doc(const std::string &root, const std::string &body)
{
    // The declarations all go on the root, so a body can be put together from pieces without
    // regard to which namespaces they use. The root name must be a bare qualified name, because it
    // is repeated in the end tag.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + root;
    for (const Prefix &p : prefixes)
        text += std::string(" xmlns:") + p.prefix + "=\"" + p.uri + "\"";
    return text + ">" + body + "</" + root + ">";
}

// Wraps content without escaping it, so nested calls build markup and a character reference such
// as &#x65E5; reaches the parser as a reference. The name is repeated in the end tag and so cannot
// carry attributes. Elements with attributes are spelled out by hand in the pieces below.
std::string el(const std::string &name, const std::string &content)
{
    return "<" + name + ">" + content + "</" + name + ">";
}

// The written document, parsed with every prefix of these documents registered.
struct Parsed {
    // Explicit, so a string is parsed only where a test asks for it. The tests build it either as
    // a named object for several queries or as a temporary for a single one.
    explicit Parsed(const std::string &xml) : d(xml)
    {
        // Registration happens here, before a caller can run a query, because XPath resolves
        // prefixes through its own context and not through the declarations in the document.
        for (const Prefix &p : prefixes)
            d.register_ns(p.prefix, p.uri);
    }
    // Left public, since the tests query the document directly with text, texts and count.
    kez::test::XmlDoc d;
};

// ---- document pieces ------------------------------------------------------------------------------

const std::string version = "<dd:Version><dd:Revision>1.0</dd:Revision><dd:Date>2024-01-02</dd:Date></dd:Version>";

// Holds the 24 members that the round trip counts. The switches from AutoIP to WINS alternate
// between enabled and disabled, so a reader or writer that swaps two neighbours changes the tree.
// The proxy address occurs twice and the WPAD address three times, which exercises repeated
// elements in two different namespaces.
const std::string netapps =
    version +
    el("nadyn:DNSSDConfig", "<dd:MDNSSupport>enabled</dd:MDNSSupport><dd:ApplicationServiceName>scan</dd:ApplicationServiceName>"
                            "<dd3:DomainName>local</dd3:DomainName><dd:DNSSDPrintPreferredService>IPPS"
                            "</dd:DNSSDPrintPreferredService>") +
    el("nadyn:ProxyConfig", "<dd:ResourceURI>http://p1</dd:ResourceURI><dd:ResourceURI>http://p2</dd:ResourceURI>"
                            "<dd:Port>8080</dd:Port><dd:UserName>u</dd:UserName><dd:Password>pw</dd:Password>"
                            "<dd:PasswordEncoding>base64Binary</dd:PasswordEncoding><dd:ProxySupport>off</dd:ProxySupport>"
                            "<nadyn:ProxyMode>manual</nadyn:ProxyMode>") +
    el("dd:SNMPConfigWithVersion", "<dd:AccessOption>readOnly</dd:AccessOption><dd:SNMP>enabled</dd:SNMP>") +
    el("nadyn:WebServicesConfig", "<dd:WSDiscovery>enabled</dd:WSDiscovery><dd:WSPrint>disabled</dd:WSPrint>"
                                  "<nadyn:WSScan>enabled</nadyn:WSScan>") +
    "<dd:AutoIP>enabled</dd:AutoIP><dd:BOOTP>disabled</dd:BOOTP><dd:DHCPv4>enabled</dd:DHCPv4>"
    "<dd:DHCPv6>disabled</dd:DHCPv6><dd:LPD>enabled</dd:LPD><dd:LLMNR>disabled</dd:LLMNR>"
    "<dd:SLPSupport>enabled</dd:SLPSupport><dd:HTTPSRedirection>disabled</dd:HTTPSRedirection>"
    "<dd:Port9100PrintingSupport>enabled</dd:Port9100PrintingSupport><dd:DHCPv4FQDN>disabled</dd:DHCPv4FQDN>"
    "<dd:UPnP>enabled</dd:UPnP><dd:WINS>disabled</dd:WINS>" +
    el("nadyn:SIPConfig", "<dd:SIPSupport>enabled</dd:SIPSupport><dd:SIPAdminSupport>disabled</dd:SIPAdminSupport>") +
    "<dd:IPPSupport>enabled</dd:IPPSupport><nadyn:WebScan>enabled</nadyn:WebScan>"
    "<nadyn:DirectPrint>disabled</nadyn:DirectPrint><nadyn:DirectPrintMode>openNetwork</nadyn:DirectPrintMode>"
    "<nadyn:PPPOE>disabled</nadyn:PPPOE>" +
    el("nadyn:WPADSettings", "<nadyn:ResourceURI>http://w1</nadyn:ResourceURI><nadyn:ResourceURI>http://w2"
                             "</nadyn:ResourceURI><nadyn:ResourceURI>http://w3</nadyn:ResourceURI>"
                             "<nadyn:Port>80</nadyn:Port><nadyn:WPADStatus>inProgress</nadyn:WPADStatus>");

// Several secure settings consist of nothing but a state. Here the wrapper is the member and the
// switch is its child. An empty wrapper is a different case, which strict reading refuses below.
std::string state(const std::string &element, const std::string &value)
{
    return el(element, el("nasdyn:State", value));
}

// Fourteen members. The version element is in the nasdyn namespace although its revision is in dd,
// unlike the shared version piece. The security key is negative, so its sign has to survive the
// round trip, and State occurs at two depths: directly in a setting and inside SFSConfig within
// SolutionsSettings.
const std::string netapps_secure =
    "<nasdyn:Version><dd:Revision>2</dd:Revision></nasdyn:Version>" + state("nasdyn:NFCConfig", "enabled") +
    el("nasdyn:WirelessDirectConfig",
       "<nasdyn:ShowPassPhrase>true</nasdyn:ShowPassPhrase><nasdyn:HideSSID>false</nasdyn:HideSSID>"
       "<nasdyn:DisableSSIDBroadcast>true</nasdyn:DisableSSIDBroadcast><nasdyn:PacketRouting>removed</nasdyn:PacketRouting>"
       "<nasdyn:AutoAcceptConnection>false</nasdyn:AutoAcceptConnection><nasdyn:SSIDPrefix>DIRECT-</nasdyn:SSIDPrefix>"
       "<nasdyn:ConnectionMethod>advanced</nasdyn:ConnectionMethod><nasdyn:SSID>scanner</nasdyn:SSID>"
       "<nasdyn:Passphrase>secret</nasdyn:Passphrase><nasdyn:WifiDirectDefault>disabled</nasdyn:WifiDirectDefault>"
       "<nasdyn:RequireSecurityCode>once</nasdyn:RequireSecurityCode><nasdyn:SecurityKey>-12</nasdyn:SecurityKey>") +
    el("nasdyn:AutoWirelessConfig", "<nasdyn:State>disabled</nasdyn:State><nasdyn:Status>dormant</nasdyn:Status>") +
    el("nasdyn:SNMPv3", "<dd:SNMP>enabled</dd:SNMP><dd:UserName>admin</dd:UserName>"
                        "<dd:AuthenticationKey>ak</dd:AuthenticationKey><dd:PrivacyKey>pk</dd:PrivacyKey>"
                        "<dd:ContextName>ctx</dd:ContextName>") +
    state("nasdyn:AirPrintConfig", "removed") + state("nasdyn:IPPSConfig", "enabled") +
    state("nasdyn:ProxyConfig", "disabled") + state("nasdyn:WPADConfig", "enabled") +
    el("nasdyn:SNMPv3EncryptionMethods",
       "<nasdyn:AuthenticationKeyEncryptionMethod>SHA256</nasdyn:AuthenticationKeyEncryptionMethod>"
       "<nasdyn:PrivacyKeyEncryptionMethod>AES_128</nasdyn:PrivacyKeyEncryptionMethod>") +
    el("nasdyn:SolutionsSettings",
       el("nasdyn:SFSConfig", "<nasdyn:State>enabled</nasdyn:State><nasdyn:ShowQRCode>true</nasdyn:ShowQRCode>"
                              "<nasdyn:ShowLinksInEventLog>false</nasdyn:ShowLinksInEventLog>"
                              "<nasdyn:RestrictLinksToAdmin>true</nasdyn:RestrictLinksToAdmin>")) +
    "<nasdyn:RemotelyInitiatedScans>enabled</nasdyn:RemotelyInitiatedScans>" +
    state("nasdyn:BluetoothSmartConfig", "disabled") +
    el("nasdyn:SMBConfig", "<nasdyn:SMBv1State>disabled</nasdyn:SMBv1State><nasdyn:SMBv2State>enabled"
                           "</nasdyn:SMBv2State><nasdyn:SMBv3State>enabled</nasdyn:SMBv3State>");

// Mixes four namespaces, at times between neighbours: Contrast is in dd while Brightness is in
// scantype. The tree comparison would report a member written under the wrong one. The content has
// no root of its own, so it serves both as a single destination and as an item of the list.
const std::string destination =
    "<dd:ResourceURI>/WalkupScanToComp/WalkupScanToCompDestinations/d1</dd:ResourceURI><dd:Name>Desk PC</dd:Name>"
    "<dd3:Hostname>desk.example</dd3:Hostname><wus:LinkType>Network</wus:LinkType>" +
    el("wus:CustomShortcuts", "<wus:CustomShortcut>Receipts</wus:CustomShortcut><wus:CustomShortcut>Letters"
                              "</wus:CustomShortcut>") +
    el("wus:WalkupScanToCompSettings",
       el("scantype:ScanSettings",
          "<dd:DSImageResolution>300dpi</dd:DSImageResolution><dd:ImageFileEnums>pdf</dd:ImageFileEnums>"
          "<dd:DSColorPreference>grayscale</dd:DSColorPreference><dd:ScanMediaSize>iso_a4_210x297mm</dd:ScanMediaSize>"
          "<dd:ScanPlexMode>Duplex</dd:ScanPlexMode><dd:ScanMode>Text</dd:ScanMode><dd:Contrast>-5</dd:Contrast>"
          "<scantype:Brightness>7</scantype:Brightness><dd:Scaling>100</dd:Scaling>"
          "<dd:CompressAttachment>enabled</dd:CompressAttachment>") +
       "<wus:Shortcut>SavePDF</wus:Shortcut>") +
    "<wus:PIN>1234</wus:PIN>";

// CustomShortcut and PIN are empty elements whose information sits entirely in attributes, while
// ShortcutSupport has an attribute and children. PIN has no minLength, so the writer must leave an
// absent attribute out instead of giving it a default. The prefixes inside elementXPath are plain
// attribute text to the parser.
const std::string caps =
    version + "<wus:MaxNetworkDestinations>10</wus:MaxNetworkDestinations>"
              "<wus:SupportsMultiItemScanFromPlaten>false</wus:SupportsMultiItemScanFromPlaten>"
              "<wus:UserActionTimeout><dd:ValueFloat>30</dd:ValueFloat><dd:Unit>seconds</dd:Unit></wus:UserActionTimeout>"
              "<wus:ShortcutSupport access=\"readOnly\"><wus:Shortcut>SavePDF</wus:Shortcut>"
              "<wus:Shortcut>SaveJPEG</wus:Shortcut></wus:ShortcutSupport>"
              "<wus:MaxCustomShortcuts>4</wus:MaxCustomShortcuts>"
              "<wus:CustomShortcuts><wus:CustomShortcut typeof=\"string\" minLength=\"1\" length=\"32\" "
              "elementXPath=\"/wus:CustomShortcuts/wus:CustomShortcut\" access=\"readWrite\"/></wus:CustomShortcuts>"
              "<wus:PIN typeof=\"string\" length=\"4\" elementXPath=\"/wus:PIN\" access=\"writeOnly\"/>";

// Builds one daylight-saving boundary. The numbers are passed as text so that a test can hand over
// values the reader must refuse, such as hours of 70000.
std::string boundary(const std::string &name, const std::string &count, const std::string &day,
                     const std::string &month, const std::string &hours)
{
    return el(name, "<dd:DayCount>" + count + "</dd:DayCount><ts:Day>" + day + "</ts:Day><ts:Month>" + month +
                        "</ts:Month><ts:Hours>" + hours + "</ts:Hours>");
}

// The low end of each member: zero, the first day name and the first month name. The writer test
// at the end gets these same four texts from a default record.
const std::string dst_start = boundary("ts:DstStart", "0", "sunday", "january", "0");
// The high end of each member: the last day and month names, and 65535, the largest value of an
// unsigned 16-bit number. Strict reading refuses hours of 70000, which lies beyond it.
const std::string dst_end = boundary("ts:DstEnd", "65535", "saturday", "december", "65535");

// The start boundary is the parameter and the end boundary is fixed to dst_end. The round trip
// passes dst_start and so covers both extremes in one document. The zone name contains brackets, a
// sign, a colon and commas, which must all come back as ordinary text.
std::string rtc(const std::string &start)
{
    return "<ts:TimeStamp>2024-03-31T02:00:00Z</ts:TimeStamp>" +
           el("ts:CurrentTimeZone",
              "<ts:TimeZoneName>(GMT+01:00) Brussels, Copenhagen, Madrid, Paris</ts:TimeZoneName><ts:Name>CET</ts:Name>"
              "<dd:OffsetMinutes>60</dd:OffsetMinutes>" +
                  el("ts:DstSettings", "<ts:State>enabled</ts:State>" + start + dst_end +
                                           "<dd:DstOffsetMinutes>60</dd:DstOffsetMinutes>"));
}

// The action is spelled syncNow with a small first letter. The spelling matters, as the last test
// shows that SyncNow is refused.
const std::string sntp =
    "<ts:State>enabled</ts:State>" +
    el("ts:SyncStatus", "<ts:SyncState>succeeded</ts:SyncState><ts:LastSyncTime>2024-01-01T00:00:00Z"
                        "</ts:LastSyncTime><ts:LastSyncServerAddress>192.0.2.1</ts:LastSyncServerAddress>") +
    el("ts:SyncSetting", "<ts:ActionType>syncNow</ts:ActionType><ts:ServerAddress>pool.example</ts:ServerAddress>"
                         "<ts:ServerPort>123</ts:ServerPort><ts:SyncInterval><ts:LeaseTime>24</ts:LeaseTime>"
                         "<ts:TimeUnits>hours</ts:TimeUnits></ts:SyncInterval>") +
    "<ts:DiscoveryStatus>connecting</ts:DiscoveryStatus>";

// Used in both events below. The psdyn prefix in the XPath has no declaration and needs none,
// because it is character data and not the name of an element.
const std::string payload = el("ev:Payload", "<dd:ResourceURI>/DevMgmt/ProductStatusDyn.xml</dd:ResourceURI>"
                                             "<dd:ResourceType>ProductStatusDyn</dd:ResourceType>"
                                             "<ev:ElementXPath>/psdyn:ProductStatusDyn</ev:ElementXPath>");
// The two events differ in shape. The first has both category elements and two payloads, the
// second lacks EventCategory and has one payload, and the payload written out by hand lacks
// ElementXPath. A count or an optional member carried over from one item to the next would
// therefore show up as a tree difference.
const std::string events =
    version +
    el("ev:Event", "<dd:UnqualifiedEventCategory>ScanEvent</dd:UnqualifiedEventCategory>"
                   "<dd:EventCategory>Device:ScanButtonEvent</dd:EventCategory><dd:AgingStamp>7-1</dd:AgingStamp>" +
                       payload +
                       el("ev:Payload", "<dd:ResourceURI>/WalkupScanToComp/WalkupScanToCompEvent</dd:ResourceURI>"
                                        "<dd:ResourceType>WalkupScanToCompEvent</dd:ResourceType>")) +
    el("ev:Event", "<dd:UnqualifiedEventCategory>AlertTableChanged</dd:UnqualifiedEventCategory>"
                   "<dd:AgingStamp>7-2</dd:AgingStamp>" + payload);

// ---- send jobs ------------------------------------------------------------------------------------

const std::string simple = el("security:SimpleAuthenticationSettings", "<dd:UserName>u</dd:UserName>"
                                                                      "<dd:Password>p</dd:Password>");
// Adds a domain to the user name and password. The domain is in dd3, while its siblings are in dd.
const std::string windows = el("security:WindowsAuthenticationSettings",
                               "<dd:UserName>u</dd:UserName><dd:Password>p</dd:Password><dd3:DomainName>corp"
                               "</dd3:DomainName>");
// Adds a tree name and a context, which come from two different dictionaries, dd2 and dd.
const std::string novell = el("security:NovellNDSAuthenticationSettings",
                              "<dd:UserName>u</dd:UserName><dd:Password>p</dd:Password>"
                              "<dd2:NDSTreeName>tree</dd2:NDSTreeName><dd:NDSContext>ou=scan</dd:NDSContext>");

// The credential type reads password whichever settings follow, so it cannot tell the three kinds
// apart; the name of the element passed as the choice does. Strict reading demands both the type
// and one such element, and the cases below leave out each in turn.
std::string credentials(const std::string &choice)
{
    return el("security:AuthenticationSettings", "<security:CredentialType>password</security:CredentialType>" + choice);
}

// After C++ unescaping the path is \\srv\scans, with two leading backslashes and one in the
// middle. XML gives backslashes no meaning, so they pass through unchanged.
const std::string folder_destination =
    el("folder:SendFolderDestination", "<dd:UNCPath>\\\\srv\\scans</dd:UNCPath>" + credentials(simple));
// The simple credentials stand directly in the destination here, without the
// AuthenticationSettings wrapper and its type that the other two destinations use. The path suffix
// has to be present, because strict reading refuses an FTP destination without it.
const std::string ftp_destination =
    el("folder:SendFTPDestination", "<dd3:NetworkID>ftp.example</dd3:NetworkID><dd:Port>21</dd:Port>"
                                    "<dd:DirectoryPath>/in</dd:DirectoryPath>" + simple +
                                        "<dd:FTPPathSuffix>s</dd:FTPPathSuffix><dd:FTPTransferMode>active"
                                        "</dd:FTPTransferMode><folder:CustomSubfolderLDAPAttribute>cn"
                                        "</folder:CustomSubfolderLDAPAttribute>");
// Carries the Novell credentials, so that the three destination kinds together with the Windows
// case in the round trip cover all three credential kinds.
const std::string sharepoint_destination =
    el("folder:SendSharePointDestination", "<folder:SharePointPath>https://sp/site</folder:SharePointPath>" +
                                               credentials(novell) +
                                               "<folder:SharePointPathSuffix>docs</folder:SharePointPathSuffix>"
                                               "<folder:AllowOverwriteFiles>true</folder:AllowOverwriteFiles>");

// One recipient with both address and display name. The address is the part that cannot go: a
// recipient with only a display name is refused in the strict cases.
const std::string notification =
    el("dsd:NotificationSettings",
       el("dd:ToAddresses", "<dd:ToAddress><dd:EmailAddress>a@b.example</dd:EmailAddress><dd:DisplayName>A"
                            "</dd:DisplayName></dd:ToAddress>") +
           "<dd:NotificationConditions>sendErrorsOnly</dd:NotificationConditions>"
           "<dd:NotificationMode>print</dd:NotificationMode>");

// The media size goes in as a parameter because it is a choice between two elements, named_size
// and custom_size. A caller can also pass both, which makes the document that strict reading must
// refuse.
std::string scan_settings(const std::string &media)
{
    // The numbers differ from one another within each group: 1 to 5 for the image adjustments, and
    // 1.5 and 2 to 8 for the eight erased edges. If two members were exchanged on the way, the
    // written tree would differ. The 1.5 also checks that a fraction survives.
    return el("dsd:ScanSettings",
              "<dd:BackgroundRemoval>1</dd:BackgroundRemoval><dd:Contrast>2</dd:Contrast><dd:Exposure>3</dd:Exposure>"
              "<dd:OriginalContentOrientation>ReverseLandscape</dd:OriginalContentOrientation>"
              "<dd:OriginalPageBinding>shortEdge</dd:OriginalPageBinding><dd:ScanMode>Photo</dd:ScanMode>" +
                  media +
                  "<dd:ScanPlexMode>Simplex</dd:ScanPlexMode><dd:Sharpness>4</dd:Sharpness>"
                  "<dd:TextGraphicsPriority>5</dd:TextGraphicsPriority><dd:MisfeedDetection>enabled</dd:MisfeedDetection>"
                  "<dsd:ScannerDropoutColor>green</dsd:ScannerDropoutColor><dsd:AutoStraighten>on</dsd:AutoStraighten>"
                  "<dsd:EdgeErase><dd:Unit>mm</dd:Unit><dd:FrontLeft>1.5</dd:FrontLeft><dd:FrontTop>2</dd:FrontTop>"
                  "<dd:FrontRight>3</dd:FrontRight><dd:FrontBottom>4</dd:FrontBottom><dd:BackLeft>5</dd:BackLeft>"
                  "<dd:BackTop>6</dd:BackTop><dd:BackRight>7</dd:BackRight><dd:BackBottom>8</dd:BackBottom>"
                  "</dsd:EdgeErase>");
}

// First form of the media size choice, a name from a list.
const std::string named_size = "<dd:ScanMediaSize>na_letter_8.5x11in</dd:ScanMediaSize>";
// Second form of the choice, given as length, width and unit. The width must be there in strict
// reading, as the case that sends only a unit shows.
const std::string custom_size = "<dsd:CustomScanMediaSize><dd:Length>11</dd:Length><dd:Width>8.5</dd:Width>"
                                "<dd:Unit>inch</dd:Unit></dsd:CustomScanMediaSize>";

// The file name is a parameter so that the length cases can push it to its limit: 255 characters
// are accepted and 256 are refused. All other members stay valid, so a refusal can be put down to
// the name.
std::string attachment(const std::string &file_name)
{
    // The percent signs in the format specifiers and in the %DATE% macro are ordinary text here.
    // Reader and writer must carry them unexpanded.
    return el("dsd:AttachmentSettings",
              "<dd:DSAttachmentSize>large</dd:DSAttachmentSize><dd:DSColorPreference>color</dd:DSColorPreference>"
              "<dd:DSFileType>pdf</dd:DSFileType><dd:DSImageResolution>600dpi</dd:DSImageResolution>"
              "<dd:FileName>" + file_name + "</dd:FileName><dd:FileTextLanguage>en</dd:FileTextLanguage>"
              "<dd:EncryptAttachment>disabled</dd:EncryptAttachment><dd:CompressAttachment>enabled</dd:CompressAttachment>"
              "<dsd:BlankPageSuppression>enabled</dsd:BlankPageSuppression>"
              "<dsd:SeparateOnBlankPage>disabled</dsd:SeparateOnBlankPage>"
              "<dsd:FileNameFormatSpecifier>%N</dsd:FileNameFormatSpecifier>"
              "<dsd:FileNameCollisionFormatSpecifier>%N_%C</dsd:FileNameCollisionFormatSpecifier>"
              "<dd:ColorGrayscaleTiffCompression>Lzw</dd:ColorGrayscaleTiffCompression>"
              "<dd:MonochromeTiffCompression>G4</dd:MonochromeTiffCompression>"
              "<dd:FileNameIsEditable>true</dd:FileNameIsEditable><dd:FileNamePrefix>scan</dd:FileNamePrefix>"
              "<dd:FileNameSuffix>x</dd:FileNameSuffix><dd:FileNameSupportedMacros><dd:FileNameSupportedMacro>%DATE%"
              "</dd:FileNameSupportedMacro></dd:FileNameSupportedMacros>"
              "<dsd:DSFileTypeIsEditable>false</dsd:DSFileTypeIsEditable>"
              "<dsd:AttachmentFileNameFormat>xx_of_yy</dsd:AttachmentFileNameFormat>");
}

// The four switches alternate between true and false to expose an exchange of neighbours. Name is
// the one member shown to be required: strict reading refuses the settings without it or with it
// nil, but accepts it empty.
const std::string display = el("dsd:DisplaySettings",
                               "<dd:Name>To SharePoint</dd:Name><dd:Description>d</dd:Description>"
                               "<dsd:AvailableOnHomeScreen>true</dsd:AvailableOnHomeScreen>"
                               "<dsd:OneTouchStart>false</dsd:OneTouchStart><dsd:OneTouchSidesPrompt>true"
                               "</dsd:OneTouchSidesPrompt><dsd:OneTouchLoadDocumentOptionPrompt>false"
                               "</dsd:OneTouchLoadDocumentOptionPrompt><dsd:Priority>3</dsd:Priority>");

// The seventeen members that a SharePoint default job and a predefined job share.
std::string sharepoint_job_settings(const std::string &media)
{
    // Returns bare members without a root or wrapper, because the two users place them
    // differently: inside spts:DefaultJob, or at the start of a folder:PredefinedJob with more
    // members behind them.
    return "<dd:DeviceJobName>Job</dd:DeviceJobName>" + notification + scan_settings(media) +
           "<dsd:ImagePreview>previewOptional</dsd:ImagePreview>" + attachment("scan.pdf") +
           "<dd:MaxRetryAttempts>3</dd:MaxRetryAttempts><dd:RetryInterval>60</dd:RetryInterval>"
           "<dd:MultiScan>disabled</dd:MultiScan><dsd:OneTouchSidesPrompt>true</dsd:OneTouchSidesPrompt>"
           "<dsd:OneTouchLoadDocumentOptionPrompt>false</dsd:OneTouchLoadDocumentOptionPrompt>"
           "<dsd:MetadataSettings><dd:MetadataFormatType>xml</dd:MetadataFormatType>"
           "<dd:GenerateMetadata>true</dd:GenerateMetadata></dsd:MetadataSettings>"
           "<dd:FolderVerification>true</dd:FolderVerification>"
           "<dd:SendToFolderWithoutReadAccess>false</dd:SendToFolderWithoutReadAccess>"
           "<folder:OverwriteFile>true</folder:OverwriteFile>"
           "<folder:IgnoreServerCertificates>false</folder:IgnoreServerCertificates>"
           "<folder:CaptureMode>IDCardScan</folder:CaptureMode>"
           "<folder:PromptNotificationSettingsPriorToJobStart>true</folder:PromptNotificationSettingsPriorToJobStart>";
}

// Serves the network folder and FTP jobs as well, since the destination is a parameter. It expects
// the complete list element that destinations() builds, not a bare destination.
std::string sharepoint_job(const std::string &destinations, const std::string &media = named_size)
{
    // Appends the members that a predefined job has beyond the shared seventeen: destination list,
    // display settings, home folder options, its own address and a PIN. The PIN 0000 has to come
    // back with its leading zeros, so it must be handled as text.
    return sharepoint_job_settings(media) + destinations + display +
           "<folder:AddUsersHomeFolderToDestinationList>enabled</folder:AddUsersHomeFolderToDestinationList>"
           "<dsd:HomeFolderAttributeId>homeDirectory</dsd:HomeFolderAttributeId>"
           "<folder:CreateFolderFromUserName>disabled</folder:CreateFolderFromUserName>"
           "<folder:RestrictUserNameFolderToUser>true</folder:RestrictUserNameFolderToUser>"
           "<dd:ResourceURI>/DevMgmt/SharePoint/Jobs/1</dd:ResourceURI><dd:PIN>0000</dd:PIN>";
}

// The two prompt switches are in the susb namespace here and hold false and true. A complete USB
// job also contains the display settings, where elements of the same local names in dsd hold true
// and false, so a mix-up of the two namespaces changes the result.
std::string usb_job_settings(const std::string &media)
{
    return notification + scan_settings(media) + "<dsd:ImagePreview>previewRequired</dsd:ImagePreview>" +
           attachment("usb.pdf") + "<susb:OneTouchSidesPrompt>false</susb:OneTouchSidesPrompt>"
                                   "<susb:OneTouchLoadDocumentOptionPrompt>true</susb:OneTouchLoadDocumentOptionPrompt>"
                                   "<susb:CaptureMode>bookMode</susb:CaptureMode>"
                                   "<susb:Destination><susb:Path>/scans</susb:Path></susb:Destination>";
}

// Wraps whatever it is given without checking the number of alternatives. The round trips pass
// one, and the strict cases pass none and two to provoke the refusals.
std::string destinations(const std::string &choice) { return el("folder:SendFolderDestinations", choice); }

// ---- round trips --------------------------------------------------------------------------------------

TEST(DavuServices, EveryRootReadsAndWritesBackTheSameTree)
{
    // Short names for the four mode words used in the table. The mode goes with the root: a
    // document that is refused in one word may be accepted in another, so a new row needs the word
    // that fits its root.
    const int strict = MODE_IO_STRICT, body = MODE_BODY_STRICT, walkup = MODE_UTF8_LENIENT,
              events_word = MODE_DAVU_LENIENT;
    // Each row pairs a root type with its mode and a body. The binding hides the type behind one
    // interface, which lets unrelated records share the loop below.
    struct {
        const char *name;
        Binding binding;
        int mode;
        std::string root, body;
    } cases[] = {
        {"network applications, all 24 members", BINDING(nadyn__NetAppsDyn), strict, "nadyn:NetAppsDyn", netapps},
        {"secure network applications, all 14", BINDING(nasdyn__NetAppsSecureDyn), strict, "nasdyn:NetAppsSecureDyn",
         netapps_secure},
        {"destination with settings and shortcuts", BINDING(wus__WalkupScanToCompDestination), walkup,
         "wus:WalkupScanToCompDestination", destination},
        {"destination list", BINDING(wus__WalkupScanToCompDestinations), MODE_DAVU_LENIENT,
         "wus:WalkupScanToCompDestinations",
         el("wus:WalkupScanToCompDestination", destination) +
             el("wus:WalkupScanToCompDestination", "<dd3:Hostname>usb</dd3:Hostname><wus:LinkType>USB</wus:LinkType>")},
        {"capabilities with text-field attributes", BINDING(wus__WalkupScanToCompCaps), MODE_DAVU_LENIENT,
         "wus:WalkupScanToCompCaps", caps},
        {"SNTP", BINDING(ts__SNTPSync), strict, "ts:SNTPSync", sntp},
        {"real-time clock, both boundaries", BINDING(ts__RTCSetting), strict, "ts:RTCSetting", rtc(dst_start)},
        {"two events of two payloads and one", BINDING(ev__EventTable), events_word, "ev:EventTable", events},
        {"supported events, interleaved kinds", BINDING(ev__SupportedEventList), events_word, "ev:SupportedEventList",
         "<dd:UnqualifiedEventCategory>ScanEvent</dd:UnqualifiedEventCategory><dd:UnqualifiedEventCategory>JobEvent"
         "</dd:UnqualifiedEventCategory><dd:EventCategory>Device</dd:EventCategory><dd:EventCategory>SOE"
         "</dd:EventCategory>"},
        {"SharePoint service", BINDING(spts__SharePointService), body, "spts:SharePointService",
         version + "<spts:SharePointServiceEnabled>enabled</spts:SharePointServiceEnabled>" +
             el("spts:DefaultJob", sharepoint_job_settings(custom_size))},
        {"job to a network folder, simple credentials", BINDING(folder__PredefinedJob), body, "folder:PredefinedJob",
         sharepoint_job(destinations(folder_destination))},
        {"job to FTP", BINDING(folder__PredefinedJob), body, "folder:PredefinedJob",
         sharepoint_job(destinations(ftp_destination), custom_size)},
        {"job to SharePoint, Novell credentials", BINDING(folder__PredefinedJob), body, "folder:PredefinedJob",
         sharepoint_job(destinations(sharepoint_destination))},
        {"job to a network folder, Windows credentials", BINDING(folder__PredefinedJob), body, "folder:PredefinedJob",
         sharepoint_job(destinations(el("folder:SendFolderDestination", credentials(windows))))},
        {"send-to-USB service", BINDING(susb__SendUSBServiceDyn), body, "susb:SendUSBServiceDyn",
         version + "<susb:SendUSBServiceEnabled>disabled</susb:SendUSBServiceEnabled>" +
             el("susb:DefaultJob", usb_job_settings(named_size))},
        {"send-to-USB job", BINDING(susb__PredefinedJob), body, "susb:PredefinedJob",
         usb_job_settings(custom_size) + display + "<dd:ResourceURI>/DevMgmt/SendUSB/Jobs/2</dd:ResourceURI>"},
    };
    // The job with Windows credentials has no UNC path, so the loop also covers a destination that
    // lacks this optional member and checks that none is invented on writing.
    for (const auto &c : cases) {
        // Kept in a variable because it is needed twice, first as the input and then as the
        // expected tree.
        std::string text = doc(c.root, c.body);
        // Reads the text into the record and writes that record again under the same root name.
        // Passing another name here would make the trees differ at the root.
        Trip trip = c.binding.trip(c.mode, c.root, text);
        // Stops at the first document that cannot be read, since there is then no meaningful
        // output to compare.
        ASSERT_EQ(trip.error, 0) << c.name << "\n" << text;
        // Compares trees instead of strings, so the output may differ in ways that do not change
        // the tree. An empty result means that no difference was found, and otherwise the text is
        // part of the failure message.
        EXPECT_EQ(kez::test::tree_difference(text, trip.written), "") << c.name << "\n" << trip.written;
    }
}

// The lists and the test result are only written: their writers, from records a handler fills.
TEST(DavuServices, ListsAndTheTestResultAreWrittenFromTheirRecords)
{
    // The helper supplies the soap context, and the lambda fills a record and returns the status
    // of the put call. The record can live on the stack because it is serialized before the lambda
    // returns.
    std::string jobs = kez::test::write(MODE_IO_STRICT, [](struct soap *s) {
        folder__PredefinedJobs list;
        soap_default_folder__PredefinedJobs(s, &list);
        // The count and the array must agree, since the serializer takes the number of items from
        // this member and has no other means of finding the end of the array.
        list.__sizePredefinedJob = 2;
        // The array and the strings below are allocated from the context, which keeps them until
        // it is cleaned up. Nothing here is to be deleted by hand.
        list.folder__PredefinedJob_ = soap_new_folder__PredefinedJob(s, 2);
        list.folder__PredefinedJob_[0].dd__DeviceJobName = soap_strdup(s, "one");
        list.folder__PredefinedJob_[1].dd__DeviceJobName = soap_strdup(s, "two");
        return soap_put_folder__PredefinedJobs(s, &list, "folder:PredefinedJobs", "");
    });
    Parsed p(jobs);
    // Checks number, content and order together: the vector must hold exactly one and then two.
    EXPECT_EQ(p.d.texts("/folder:PredefinedJobs/folder:PredefinedJob/dd:DeviceJobName"),
              (std::vector<std::string>{"one", "two"}));
    // The other boundary of the list: a default record with no items set must still serialize.
    std::string empty = kez::test::write(MODE_IO_STRICT, [](struct soap *s) {
        susb__PredefinedJobs list;
        soap_default_susb__PredefinedJobs(s, &list);
        return soap_put_susb__PredefinedJobs(s, &list, "susb:PredefinedJobs", "");
    });
    // The predicate leaves out text nodes, so white space inside the root would not count, while a
    // stray item element would.
    EXPECT_EQ(Parsed(empty).d.count("/susb:PredefinedJobs/node()[not(self::text())]"), 0) << empty;

    // Code 11 has a name in the writer's table and is written as that name. Code 30 has none and
    // is written as its decimal digits, so an unlisted code is neither dropped nor treated as an
    // error.
    for (const auto &[code, text] : std::vector<std::pair<int, std::string>>{{11, "ErrorWrongCredentials"}, {30, "30"}}) {
        // The init-capture makes a copy under the same name, because C++17 does not let a lambda
        // capture a structured binding directly.
        std::string out = kez::test::write(MODE_IO_STRICT, [code = code](struct soap *s) {
            spts__TestResult result;
            soap_default_spts__TestResult(s, &result);
            // The status member is a pointer, so it needs an object to point to. A local is enough
            // because the put call is finished before the lambda returns.
            int value = code;
            result.dsdyn__TestStatusCode = &value;
            return soap_put_spts__TestResult(s, &result, "spts:TestResult", "");
        });
        EXPECT_EQ(Parsed(out).d.text("/spts:TestResult/dsdyn:TestStatusCode"), text) << out;
    }
}

// ---- strict reading -----------------------------------------------------------------------------------

template <class T>
int read_as(int mode, const std::string &root, const std::string &body, T *(*get)(struct soap *, T *, const char *, const char *))
{
    // The record type is deduced from the getter, so a call names just the mode, the root, the
    // body and the getter.
    Reader r(mode, doc(root, body));
    T record;
    // Hands back the gSOAP error code alone, with 0 for success. The record is dropped, so this
    // helper suits tests about acceptance and not tests about values.
    return r.read([&](struct soap *s) { return get(s, &record, nullptr, nullptr); });
}

// Accepted documents stand beside refused ones on purpose. Each 0 marks how far a rule reaches, so
// that a reader made too strict fails here just as one made too lax does.
TEST(DavuServices, StrictBodiesRefuseWhatIsMissingOrForeign)
{
    // The file name is one character over the accepted 255. The context is 257 long and is tested
    // on the refused side alone, so the table does not show the longest one that passes.
    const std::string long_name(256, 'n'), long_context(257, 'c');
    // These small readers fix the mode, root and getter, which leaves the body as the one thing
    // that varies from row to row.
    auto net = [](const std::string &b) { return read_as(MODE_IO_STRICT, "nadyn:NetAppsDyn", b, soap_get_nadyn__NetAppsDyn); };
    auto secure = [](const std::string &b) {
        return read_as(MODE_IO_STRICT, "nasdyn:NetAppsSecureDyn", b, soap_get_nasdyn__NetAppsSecureDyn);
    };
    // Takes the mode as an argument, unlike its neighbours, because one and the same body is read
    // both strictly and leniently.
    auto clock = [](int mode, const std::string &b) { return read_as(mode, "ts:RTCSetting", b, soap_get_ts__RTCSetting); };
    auto job = [](const std::string &b) {
        return read_as(MODE_BODY_STRICT, "folder:PredefinedJob", b, soap_get_folder__PredefinedJob);
    };
    auto service = [](const std::string &b) {
        return read_as(MODE_BODY_STRICT, "spts:SharePointService", b, soap_get_spts__SharePointService);
    };
    // Count, day and month are present and hours are not. Strict reading answers SOAP_OCCURS, and
    // the lenient word accepts the identical text, which shows that the refusal comes from the
    // mode.
    const std::string no_hours = el("ts:CurrentTimeZone", el("ts:DstSettings", el("ts:DstStart",
        "<dd:DayCount>1</dd:DayCount><ts:Day>monday</ts:Day><ts:Month>march</ts:Month>")));
    // Varies just the hours of an otherwise valid boundary. 70000 is refused with SOAP_TYPE, yet
    // 25 passes: the reader checks whether the number fits its type, not whether a day has such an
    // hour.
    auto hours = [](const std::string &h) {
        return el("ts:CurrentTimeZone", el("ts:DstSettings", boundary("ts:DstEnd", "1", "monday", "march", h)));
    };
    // The reads run while this array is being initialized, so each result is already stored when
    // the loop starts. A crash in a getter would therefore appear before any row has been
    // compared.
    struct {
        const char *name;
        // SOAP_OCCURS reports a required member that is missing, SOAP_TAG_MISMATCH an element that
        // no remaining member takes, SOAP_TYPE a value outside the type and SOAP_LENGTH a text
        // that is too long. A repeated single element or a second alternative of a choice counts
        // as a tag mismatch: once the first media size is read, the second is as foreign as
        // dd:Unknown.
        int error, expected;
    } cases[] = {
        {"empty AirPrint switch", secure(el("nasdyn:AirPrintConfig", "")), SOAP_OCCURS},
        {"only remotely initiated scans",
         secure("<nasdyn:RemotelyInitiatedScans>removed</nasdyn:RemotelyInitiatedScans>"), 0},
        {"WPAD settings without status", net(el("nadyn:WPADSettings", "<nadyn:Port>80</nadyn:Port>")), SOAP_OCCURS},
        {"direct-print mode 1", net("<nadyn:DirectPrintMode>1</nadyn:DirectPrintMode>"), 0},
        {"direct-print mode 2", net("<nadyn:DirectPrintMode>2</nadyn:DirectPrintMode>"), SOAP_TYPE},
        {"a second DNS-SD element", net(el("nadyn:DNSSDConfig", "") + el("nadyn:DNSSDConfig", "")), SOAP_TAG_MISMATCH},
        {"only the SNTP state", read_as(MODE_IO_STRICT, "ts:SNTPSync", "<ts:State>disabled</ts:State>",
                                        soap_get_ts__SNTPSync), 0},
        {"daylight-saving start without hours", clock(MODE_IO_STRICT, no_hours), SOAP_OCCURS},
        {"the same, lenient", clock(MODE_UTF8_LENIENT, no_hours), 0},
        {"hours 70000", clock(MODE_IO_STRICT, hours("70000")), SOAP_TYPE},
        {"hours 25", clock(MODE_IO_STRICT, hours("25")), 0},
        {"display settings without a name", job(el("dsd:DisplaySettings", "<dd:Description>d</dd:Description>")),
         SOAP_OCCURS},
        {"display settings with an empty name", job(el("dsd:DisplaySettings", "<dd:Name/>")), 0},
        {"display name nil", job(el("dsd:DisplaySettings", "<dd:Name xsi:nil=\"true\" "
                                                            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"/>")),
         SOAP_OCCURS},
        {"no display settings", job("<dd:DeviceJobName>j</dd:DeviceJobName>"), 0},
        {"empty destination list", job(destinations("")), SOAP_OCCURS},
        {"destination list of two alternatives", job(destinations(folder_destination + ftp_destination)),
         SOAP_TAG_MISMATCH},
        {"credentials without settings",
         job(destinations(el("folder:SendFolderDestination",
                             el("security:AuthenticationSettings",
                                "<security:CredentialType>password</security:CredentialType>")))),
         SOAP_OCCURS},
        {"credentials without a type", job(destinations(el("folder:SendFolderDestination",
                                                           el("security:AuthenticationSettings", simple)))),
         SOAP_OCCURS},
        {"Windows credentials", job(destinations(el("folder:SendFolderDestination", credentials(windows)))), 0},
        {"FTP without its path suffix",
         job(destinations(el("folder:SendFTPDestination", "<dd3:NetworkID>h</dd3:NetworkID>"))), SOAP_OCCURS},
        {"FTP with an empty host", job(destinations(el("folder:SendFTPDestination",
                                                       "<dd3:NetworkID/><dd:FTPPathSuffix/>"))), 0},
        {"both media sizes", job(scan_settings(named_size + custom_size)), SOAP_TAG_MISMATCH},
        {"custom size without a width", job(el("dsd:ScanSettings", "<dsd:CustomScanMediaSize><dd:Unit>mm</dd:Unit>"
                                                                   "</dsd:CustomScanMediaSize>")), SOAP_OCCURS},
        {"an unknown element in a default job",
         service(el("spts:DefaultJob", "<dd:DeviceJobName>j</dd:DeviceJobName><dd:Unknown>x</dd:Unknown>")),
         SOAP_TAG_MISMATCH},
        {"file name of 255", job(attachment(std::string(255, 'n'))), 0},
        {"file name of 256", job(attachment(long_name)), SOAP_LENGTH},
        {"NDS context of 257",
         job(destinations(el("folder:SendFolderDestination",
                             credentials(el("security:NovellNDSAuthenticationSettings",
                                            "<dd:NDSContext>" + long_context + "</dd:NDSContext>"))))),
         SOAP_LENGTH},
        {"a recipient without an address",
         job(el("dsd:NotificationSettings", el("dd:ToAddresses", el("dd:ToAddress", "<dd:DisplayName>A</dd:DisplayName>")))),
         SOAP_OCCURS},
    };
    // Expects instead of asserting, so that one wrong row does not hide the results of the others.
    for (const auto &c : cases)
        EXPECT_EQ(c.error, c.expected) << c.name;
}

// The lenient event word does not check what strict reading demands.
TEST(DavuServices, StoredEventTablesReadLeniently)
{
    // This event lacks the version and the aging stamp and contains an unknown element. The job
    // tests above show a strict body refusing dd:Unknown, and here the table still has to load.
    Reader r(MODE_DAVU_LENIENT, doc("ev:EventTable", el("ev:Event", "<dd:EventCategory>Job</dd:EventCategory>"
                                                                     "<dd:Unknown>x</dd:Unknown>")));
    // What gSOAP reads belongs to the context used for the read, so the reader has to stay in
    // scope while the table is inspected.
    ev__EventTable table;
    ASSERT_EQ(r.read([&](struct soap *s) { return soap_get_ev__EventTable(s, &table, nullptr, nullptr); }), 0);
    // A member that was not in the document is left null and gets no empty object, so users of a
    // stored table must test for it.
    EXPECT_EQ(table.dd__Version_, nullptr);
    // Asserted because the next checks index the first item and would go beyond the array if it
    // were empty.
    ASSERT_EQ(table.__sizeEvent, 1);
    EXPECT_EQ(table.ev__Event_[0].dd__AgingStamp, nullptr);
    // The text Job is turned into its numeric code, 20. The unknown element after it was skipped
    // without disturbing the value already read.
    EXPECT_EQ(*table.ev__Event_[0].dd__EventCategory, 20);
}

// ---- walk-up documents ----------------------------------------------------------------------------------

TEST(DavuServices, WalkupDestinationsReadLeniently)
{
    // Returns the error together with a summary in the form name|host|link type, which lets a row
    // state its expectation as one string. The link type is shown as its number.
    auto read_destination = [](const std::string &root, const std::string &body, wus__WalkupScanToCompDestination *d) {
        Reader r(MODE_UTF8_LENIENT, doc(root, body));
        int error = r.read([&](struct soap *s) { return soap_get_wus__WalkupScanToCompDestination(s, d, nullptr, nullptr); });
        // The summary is built while the reader still exists, because the strings in the record
        // belong to its context. After the return a caller should not follow the pointers in d.
        // The text (null) keeps an absent member apart from an empty one.
        return std::make_pair(error, std::string(d->dd__Name_ ? d->dd__Name_ : "(null)") + "|" +
                                         (d->dd3__Hostname_ ? d->dd3__Hostname_ : "(null)") + "|" +
                                         std::to_string(d->wus__LinkType_));
    };
    // The link type may be a name or a number: Network and 1 both give 1, and 5 is kept although
    // it has no name. Wifi is neither, and even lenient reading refuses it. Of two names the first
    // wins, and the one nested in the unknown element is skipped with its parent. The missing link
    // type in that row reads as 0.
    struct {
        const char *name;
        std::string root, body;
        int error;
        std::string read;
    } cases[] = {
        {"link type 1", "wus:WalkupScanToCompDestination", "<wus:LinkType>1</wus:LinkType>", 0, "(null)|(null)|1"},
        {"link type 5", "wus:WalkupScanToCompDestination", "<wus:LinkType>5</wus:LinkType>", 0, "(null)|(null)|5"},
        {"link type text", "wus:WalkupScanToCompDestination", "<wus:LinkType>Network</wus:LinkType>", 0, "(null)|(null)|1"},
        {"link type neither", "wus:WalkupScanToCompDestination", "<wus:LinkType>Wifi</wus:LinkType>", SOAP_TYPE, ""},
        {"two names, an unknown element between", "wus:WalkupScanToCompDestination",
         "<dd:Name>first</dd:Name><dd:Unknown><dd:Name>inner</dd:Name></dd:Unknown><dd:Name>second</dd:Name>"
         "<dd3:Hostname>h</dd3:Hostname>", 0, "first|h|0"},
        {"any root name", "wus:Other", "<dd3:Hostname>h</dd3:Hostname><wus:LinkType>Network</wus:LinkType>", 0,
         "(null)|h|1"},
    };
    for (const auto &c : cases) {
        // A fresh record for each row, so that no value from an earlier document can pass for one
        // that was read now.
        wus__WalkupScanToCompDestination d;
        auto [error, read] = read_destination(c.root, c.body, &d);
        EXPECT_EQ(error, c.error) << c.name;
        // The summary is compared for accepted documents alone, since a refused read promises
        // nothing about the contents of the record.
        if (!c.error) {
            EXPECT_EQ(read, c.read) << c.name;
        }
    }
    // An unknown element inside the destination's settings is skipped, as a send job refuses it.
    wus__WalkupScanToCompDestination d;
    // The unknown element comes before the shortcut, so the reader has to get past it and go on.
    // Just the error code is checked.
    EXPECT_EQ(read_destination("wus:WalkupScanToCompDestination",
                               el("wus:WalkupScanToCompSettings", "<dd:Unknown/><wus:Shortcut>s</wus:Shortcut>"), &d)
                  .first,
              0);
}

TEST(DavuServices, WalkupWritersFormHostAndLinkType)
{
    // 0 and 1 have names and 5 has none. All three must be written and then read back to the same
    // number, so digits serve as the fallback in both directions.
    for (const auto &[code, text] : std::vector<std::pair<int, std::string>>{{0, "USB"}, {1, "Network"}, {5, "5"}}) {
        std::string out = kez::test::write(MODE_UTF8_LENIENT, [code = code](struct soap *s) {
            wus__WalkupScanToCompDestination d;
            // The defaults leave the host name unset, and only the link type is filled in
            // afterwards. This is what makes the host check below meaningful.
            soap_default_wus__WalkupScanToCompDestination(s, &d);
            d.wus__LinkType_ = code;
            return soap_put_wus__WalkupScanToCompDestination(s, &d, "wus:WalkupScanToCompDestination", "");
        });
        Parsed p(out);
        EXPECT_EQ(p.d.text("/wus:WalkupScanToCompDestination/wus:LinkType"), text) << out;
        // An unset host is still written, as exactly one element with nothing inside it. The
        // predicate would reject an element holding so much as white space.
        EXPECT_EQ(p.d.count("/wus:WalkupScanToCompDestination/dd3:Hostname[not(node())]"), 1) << out;
        // Reads the writer's own output. The round trip is not exact for the host: it went out
        // unset and comes back as an empty string, so code that tests for null sees a difference
        // after a rewrite.
        Reader r(MODE_UTF8_LENIENT, out);
        wus__WalkupScanToCompDestination back;
        ASSERT_EQ(r.read([&](struct soap *s) { return soap_get_wus__WalkupScanToCompDestination(s, &back, nullptr, nullptr); }), 0);
        // Guards the string comparison that follows, which needs a real pointer.
        ASSERT_NE(back.dd3__Hostname_, nullptr);
        EXPECT_STREQ(back.dd3__Hostname_, "");
        EXPECT_EQ(back.wus__LinkType_, code);
    }
    // The event document has its own table of names, where code 2 stands for ScanNewPageRequested.
    // It is written in the other lenient word, the one used for event tables.
    std::string event = kez::test::write(MODE_DAVU_LENIENT, [](struct soap *s) {
        wus__WalkupScanToCompEvent e;
        soap_default_wus__WalkupScanToCompEvent(s, &e);
        e.wus__WalkupScanToCompEventType_ = 2;
        return soap_put_wus__WalkupScanToCompEvent(s, &e, "wus:WalkupScanToCompEvent", "");
    });
    Parsed p(event);
    // Counts the child elements of the root, so the type must be the sole member written and no
    // empty companions may appear.
    EXPECT_EQ(p.d.count("/wus:WalkupScanToCompEvent/*"), 1) << event;
    EXPECT_EQ(p.d.text("/wus:WalkupScanToCompEvent/wus:WalkupScanToCompEventType"), "ScanNewPageRequested");
}

// A stored list is rewritten after each create and delete: host names beyond one byte per
// character come back as they were sent.
TEST(DavuServices, WalkupHostNamesSurviveAListRewrite)
{
    // An accented Latin letter as two UTF-8 bytes, two Japanese characters of three bytes each,
    // and the first of those again as a numeric reference. The hyphen also ends the last hex
    // escape, which would otherwise take in any hex digit after it.
    for (const std::string host : {"caf\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC-pc", "&#x65E5;"}) {
        std::string stored = doc("wus:WalkupScanToCompDestinations",
                                 el("wus:WalkupScanToCompDestination", "<dd3:Hostname>" + host + "</dd3:Hostname>"));
        // The UTF-8 word matters here: it lets the strings in the record hold these characters as
        // multi-byte text.
        Trip trip = BINDING(wus__WalkupScanToCompDestinations)
                        .trip(MODE_UTF8_LENIENT, "wus:WalkupScanToCompDestinations", stored);
        ASSERT_EQ(trip.error, 0) << host;
        // Both documents are parsed before comparing, because a character may be written as raw
        // bytes or as a reference and still be the same text. For the third host, the stored form
        // is itself a reference.
        Parsed once(stored), again(trip.written);
        const std::string path = "/wus:WalkupScanToCompDestinations/wus:WalkupScanToCompDestination/dd3:Hostname";
        EXPECT_EQ(again.d.text(path), once.d.text(path)) << trip.written;
    }
}

// ---- time service writers -----------------------------------------------------------------------------

TEST(DavuServices, TimeServiceWritersFormCodesAndZeros)
{
    // A default boundary holds zeros throughout, and zero is a real value for each member. The
    // writer must not take it for an absent one.
    std::string zeros = kez::test::write(MODE_IO_STRICT, [](struct soap *s) {
        ts__DstBoundary b;
        soap_default_ts__DstBoundary(s, &b);
        return soap_put_ts__DstBoundary(s, &b, "ts:DstStart", "");
    });
    Parsed z(zeros);
    // Day code 0 is sunday and month code 0 is january, so both tables count from zero. The vector
    // also fixes the order count, day, month, hours and rules out further elements.
    EXPECT_EQ(z.d.texts("/ts:DstStart/*"), (std::vector<std::string>{"0", "sunday", "january", "0"})) << zeros;

    std::string sync = kez::test::write(MODE_IO_STRICT, [](struct soap *s) {
        // This local record hides the document piece of the same name declared above for the rest
        // of the lambda.
        ts__SNTPSync sntp;
        soap_default_ts__SNTPSync(s, &sntp);
        // The member is a pointer, so the code needs storage of its own. 4 has no name in the
        // discovery table and must come out as the digit.
        static int discovery = 4;
        sntp.ts__DiscoveryStatus = &discovery;
        return soap_put_ts__SNTPSync(s, &sntp, "ts:SNTPSync", "");
    });
    EXPECT_EQ(Parsed(sync).d.text("/ts:SNTPSync/ts:DiscoveryStatus"), "4") << sync;

    // Run in both modes to show that lenient reading relaxes which elements may be missing or
    // unknown, but not how this action is spelled.
    for (int mode : {MODE_IO_STRICT, MODE_UTF8_LENIENT}) {
        // Differs from the accepted spelling in the case of one letter, which is enough for
        // SOAP_TYPE.
        EXPECT_EQ(read_as(mode, "ts:SNTPSync", el("ts:SyncSetting", "<ts:ActionType>SyncNow</ts:ActionType>"),
                          soap_get_ts__SNTPSync),
                  SOAP_TYPE);
        // The counterpart with the right spelling. It shows that the refusal above is due to the
        // letter case and not to the otherwise incomplete settings.
        EXPECT_EQ(read_as(mode, "ts:SNTPSync", el("ts:SyncSetting", "<ts:ActionType>syncNow</ts:ActionType>"),
                          soap_get_ts__SNTPSync),
                  0);
    }
}

}  // namespace
