// The product documents: configuration and service (read by PUTs), status (read and written) and
// usage (only written). Bodies are read through the library's body helper in the word of their
// PUT; documents are checked as namespace-aware trees.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "binding_fixture.hpp"
#include "xpath.hpp"

namespace {

using kez::test::ns1;
using namespace kez::davu;

// ---- documents ----------------------------------------------------------------------------------------

const std::string dd_ns = kez::test::dd_ns();
// The dictionary and the product configuration each come in two namespaces, and a single document
// mixes them. Elements with the same local name under dd and dd2 are different elements, so a test
// body has to use the right prefix.
const std::string dd2_ns = ns1("/schemas/imaging/con/dictionaries/2008/10/10");
const std::string cfg2_ns = ns1("/schemas/imaging/con/davu/productconfigdyn/2009/03/16");
const std::string cfg_ns = ns1("/schemas/imaging/con/davu/productconfigdyn/2007/11/05");
const std::string svc_ns = ns1("/schemas/imaging/con/davu/productservicedyn/2009/01/10");
const std::string pscat_ns = ns1("/schemas/imaging/con/davu/productstatuscategories/2007/10/31");
const std::string ad_ns = ns1("/schemas/imaging/con/davu/alertdetails/2007/10/31");
const std::string psdyn_ns = ns1("/schemas/imaging/con/davu/productstatusdyn/2007/10/31");
const std::string locid_ns = ns1("/schemas/imaging/con/davu/localizationids/2007/10/31");
const std::string pudyn_ns = ns1("/schemas/imaging/con/davu/productusagedyn/2007/12/11");

// A document of the given root whose body may use every prefix of the product documents.
std::string doc(const std::string &root, const std::string &body)
{
    // All ten prefixes are declared on the root, used or not, so that any body piece can be
    // dropped in. The body is inserted as it is: callers escape it themselves, as in "Maker &amp;
    // Co". The root needs no product name; many tests use a bare "r".
    std::string decls;
    for (const auto &[prefix, uri] : std::vector<std::pair<const char *, std::string>>{
             {"dd", dd_ns}, {"dd2", dd2_ns}, {"prdcfgdyn2", cfg2_ns}, {"prdcfgdyn", cfg_ns},
             {"prdservicedyn", svc_ns}, {"pscat", pscat_ns}, {"ad", ad_ns}, {"psdyn", psdyn_ns},
             {"locid", locid_ns}, {"pudyn", pudyn_ns}})
        decls += std::string(" xmlns:") + prefix + "=\"" + uri + "\"";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + root + decls + ">" + body + "</" + root + ">";
}

// A parsed written document with the product prefixes registered for XPath.
struct Written {
    // The prefix list has to match the one in doc(), because the XPath expressions of the tests
    // use the same short names. XPath resolves them through this list, not through the
    // declarations of the document it searches.
    explicit Written(const std::string &xml)
        : text(xml),
          d(xml, {{"dd", dd_ns.c_str()}, {"dd2", dd2_ns.c_str()}, {"prdcfgdyn2", cfg2_ns.c_str()},
                  {"prdcfgdyn", cfg_ns.c_str()}, {"prdservicedyn", svc_ns.c_str()}, {"pscat", pscat_ns.c_str()},
                  {"ad", ad_ns.c_str()}, {"psdyn", psdyn_ns.c_str()}, {"locid", locid_ns.c_str()},
                  {"pudyn", pudyn_ns.c_str()}})
    {
    }
    // Kept beside the tree for failure messages, and for checks on the raw text such as the search
    // for "nil".
    std::string text;
    kez::test::XmlDoc d;
};

// One element: <tag attributes>content</tag>.
std::string el(const std::string &tag, const std::string &content, const std::string &attributes = "")
{
    // Neither the content nor the attributes are escaped. An attribute text must bring its own
    // leading space: el("a", "b", " id=\"c\"") gives <a id="c">b</a>.
    return "<" + tag + attributes + ">" + content + "</" + tag + ">";
}

// ---- the four documents' bindings ---------------------------------------------------------------------

using kez::test::Get;
using kez::test::Put;

// A document's root: its tag and binding.
struct Root {
    // The name the record is written under. The text that is read may have another root, so the
    // output can start with a different element than the input.
    const char *tag;
    kez::test::Binding binding;
    // Reads text in mode; the error, and on success the record written back under the tag.
    std::pair<int, std::string> trip(int mode, const std::string &text) const
    {
        kez::test::Trip t = binding.trip(mode, tag, text);
        return {t.error, t.written};
    }
};

// gSOAP spells the colon of a qualified name as two underscores, which is why
// prdcfgdyn2:ProductConfigDyn and prdcfgdyn2__ProductConfigDyn name the same type.
const Root config{"prdcfgdyn2:ProductConfigDyn", BINDING(prdcfgdyn2__ProductConfigDyn)};
const Root service{"prdservicedyn:ProductServiceDyn", BINDING(prdservicedyn__ProductServiceDyn)};
const Root status{"psdyn:ProductStatusDyn", BINDING(psdyn__ProductStatusDyn)};
// The usage document is only written by the library; reading it back here checks the writer.
const Root usage{"pudyn:ProductUsageDyn", BINDING(pudyn__ProductUsageDyn)};

// Reads a body in the given mode with the body helper.
template <class T>
BodyDocument<T> read_as(int mode, const std::string &text, Get<T> get)
{
    // The first null has gSOAP allocate the record, the second accepts a root element of any name,
    // and the third sets no type. The record is reached through the returned document, so callers
    // keep that document in a variable for as long as they look at the record.
    return read_document(mode, text.data(), text.size(),
                         [&](struct soap *s) { return get(s, nullptr, nullptr, nullptr); });
}

template <class T>
std::string write_as(const T &record, const char *tag, Put<T> put)
{
    // Writing is done in the strict mode word whatever mode the record was read in. The record is
    // passed by pointer to const and everything it points to must live until this call returns.
    return kez::test::write(MODE_DAVU_STRICT, [&](struct soap *s) { return put(s, &record, tag, ""); });
}

// ---- bodies that set every member ------------------------------------------------------------------

std::string counter(const std::string &tag, const std::string &value = "5") { return el(tag, value, " PEID=\"p\""); }
// A number with its unit and no attribute, unlike amount_counter below, which adds PEID. 2.5 has
// an exact binary form, so the reader and writer give back the same digits and the trees can be
// compared as text.
std::string amount(const std::string &tag) { return el(tag, el("dd:ValueFloat", "2.5") + el("dd:Unit", "m2")); }
std::string amount_counter(const std::string &tag)
{
    // 0.25 is exact in binary as well. The attribute is what separates this shape from amount().
    return el(tag, el("dd:ValueFloat", "0.25") + el("dd:Unit", "ml"), " PEID=\"a\"");
}

const std::string version = el("dd:Version", el("dd:Revision", "1.2") + el("dd:Date", "2026-12-29"));
const std::string control_panel =
    el("dd:ControlPanel", el("dd:Display", "monoLCD") + el("dd:Detachable", "false") + el("dd:Contrast", "4"));

std::string settings(const std::string &choice)
{
    // The parameter fills the one place where two forms exclude each other, the delay form or the
    // weekly schedule. With either of them the element has 51 direct children, the number the
    // completeness test expects. The latitude is given with 17 significant digits because that is
    // how the writer prints a double; "48.1" would not come back as the same text.
    return el("prdcfgdyn2:ProductSettings",
              el("dd:AssetNumber", "A-17") + el("dd:CompanyName", "Maker &amp; Co") + el("dd:CompanyContact", "Jo") +
                  el("dd:FriendlyName", "Front desk") + el("dd:PowerOnCalibration", "60minutes") +
                  el("dd:EngineCalibrationTimer", "168hours") + el("dd:PowerSaveTimeout", "PT15M") +
                  el("dd:AutoOffTime", "2hours") +
                  el("dd:AutoOffTimeDetails", el("dd:ValueFloat", "1.5") + el("dd:TimeUnits", "seconds")) + choice +
                  el("dd:DeepSleepTimeout", "PT4H") +
                  el("prdcfgdyn2:DeepSleepEnergyUsageMode", "saveMostEnergy") +
                  el("prdcfgdyn2:ShutDownDelay", "24hours") + el("prdcfgdyn2:ShutDownDelayApply", "true") +
                  el("prdcfgdyn2:AutoOffActiveConnectionOverride", "removed") +
                  el("dd:DuplexBindingOption", "shortEdge") +
                  el("prdcfgdyn:ProductLanguage",
                     el("dd:DeviceLanguage", "de") + el("dd:PreferredLanguage", "en") + el("dd:ColdResetLanguage", "fr") +
                         el("dd:ColdResetLanguageNoReboot", "it") + el("dd:ColdResetLanguageReboot", "es")) +
                  el("prdcfgdyn:CountryAndRegionName", "DE", " PEID=\"c\"") +
                  el("prdcfgdyn:CountryAndRegionNameNoReboot", "AT") + el("prdcfgdyn:CountryAndRegionNameReboot", "CH") +
                  el("dd:KeyPressVolume", "soft") + el("dd:AlarmVolume", "loud") +
                  el("dd:TimeStamp", "2026-12-29T07:00:00Z") + el("dd:TimeFormat", "HR24") +
                  el("dd:DateFormat", "YYYYMMMDD") + el("dd:RestrictColor", "disabled") +
                  el("dd:ManualFeed", "enabled") + el("dd:Fax", "No") + el("dd:QuietPrintMode", "enabled") +
                  el("prdcfgdyn2:QuietPrintModeSchedule",
                     el("prdcfgdyn:State", "enabled") +
                         el("prdcfgdyn:TimeSettings",
                            el("prdcfgdyn:TimeSetting", el("prdcfgdyn:StartTime", "22:00") +
                                                            el("prdcfgdyn:StopTime", "06:00") +
                                                            el("prdcfgdyn:DayOfWeek", "friday")) +
                                el("prdcfgdyn:TimeSetting",
                                   el("prdcfgdyn:StartTime", "23:00") + el("prdcfgdyn:StopTime", "07:00"))) +
                         el("prdcfgdyn:IsActive", "false")) +
                  el("dd:Duplex", "enabled") + el("dd:GenericCountryPrompt", "disabled") +
                  el("dd:GenericLanguagePrompt", "enabled") + el("dd:ShowIPAddress", "off") +
                  el("prdcfgdyn:QVK", el("dd:EnableDisable", "enabled") + el("dd:ResourceURI", "/a") +
                                          el("dd:ResourceURI", "/b") +
                                          el("prdcfgdyn:LanguageConfiguration",
                                             el("prdcfgdyn:LanguageSource", "browser") + el("prdcfgdyn:Language", "ja"))) +
                  el("dd:TraySelectionOption", "auto") + el("dd:PowerSave", "on") +
                  el("dd:OobePhase", "wirelessSetupSucceeded") + el("prdcfgdyn2:WOOBEState", "OperationCompleted") +
                  el("prdcfgdyn:DeviceInformation",
                     el("dd:Description", "d") + el("dd:ResourceURI", "/dev") + el("dd:DeviceLocation", "Room 4") +
                         el("prdcfgdyn:GeoLocation",
                            el("dd:GeoCoordinates", el("dd:Latitude", "48.100000000000001") +
                                                        el("dd:Longitude", "11.5") + el("dd:Altitude", "520") +
                                                        el("dd:Accuracy", "10") + el("dd:AltitudeAccuracy", "3") +
                                                        el("dd:Heading", "90") + el("dd:Speed", "0")) +
                                el("dd:TimeStamp", "1767000000"))) +
                  el("dd:Power", "off") + el("dd:FactoryDefaultToReset", "network") + el("dd:Tallowin", "enabled") +
                  el("dd:TallowinSoftwareVersion", el("dd:Revision", "2.1")) + el("dd:RegionSetup", "EU") +
                  el("dd:ControlPanelAccess", "storedJobsOnly") + control_panel +
                  el("prdcfgdyn2:UIInactivityTimeoutInSeconds", "120") + el("prdcfgdyn2:WOOBEConfig", "disabled") +
                  el("prdcfgdyn2:DisplayUnit", "imperial") + el("prdcfgdyn2:StartEngineEarlyWarmUp", "true"));
}

// First form of the power schedule. A record holds one form at a time, so the round trip runs the
// settings twice, once with this and once with the other.
const std::string auto_off_auto_on =
    el("dd:AutoOffAutoOn",
       el("dd:AutoOffDelay", el("dd:AutoOffDelaySetting", "enabled") + el("dd:AutoOffDelayTime", "30_minutes") +
                                 el("dd:AutoOnEvents", el("dd:AutoOnEvent", "usbJob"))) +
           el("dd:AutoOffAutoOnPowerMeter", "3"));
// Second form. The off part sets its time, day and deferral, while the on part carries just its
// setting, so both a full and a nearly empty half go through the reader and writer.
const std::string scheduled =
    el("dd:ScheduledOffScheduledOnTime",
       el("dd:ScheduledOff", el("dd:AutoOffTimeSetting", "enabled") +
                                 el("dd:AutoOffTimeAndDaySetting",
                                    el("dd:AutoOffTimeValue", "23:00") + el("dd:DaysOfWeek", "sunday")) +
                                 el("dd:Deferred", "true")) +
           el("dd:ScheduledOn", el("dd:AutoOnTimeSetting", "disabled")));

// Two boards are given so that a repeated member is read as a list and written back in full. They
// count once in the completeness test, which makes 27 different members. The setup code of -1
// checks that a negative number passes.
const std::string information =
    el("prdcfgdyn:ProductInformation",
       el("dd:BoardInfo", el("dd:BoardTypeEnum", "scanControl") + el("dd:ModelNumber", "B1")) +
           el("dd:BoardInfo", el("dd:BoardTypeEnum", "systemControl") + el("dd:ModelNumber", "B2")) + version +
           el("dd:MakeAndModel", "Maker S1") + el("dd:MakeAndModelBase", "S") + el("dd:MakeAndModelFamily", "SF") +
           el("dd:MakeAndModelFirmwareDownload", "SFW") + el("prdcfgdyn:SKUIdentifier", "SKU1") +
           el("dd:UUID", "0e4a1c52-8d3b-4c3f-9a43-2b1f0c7e9d11") + el("dd:SerialNumber", "SN01234567") +
           el("dd:ProductNumber", "PN-1") + el("dd:ServiceID", "20001") +
           el("dd:AvailableLanguages", el("dd:Language", "en") + el("dd:Language", "de")) +
           el("dd:LanguagePackVersion", el("dd:Revision", "7")) + el("dd:DeviceHardwareSignature", "sig") +
           el("dd:PasswordStatus", "notSet") + el("dd:PowerSave", "off") +
           el("dd:RegionInformation", el("dd:RegionIdentifier", "3") + el("dd:SuccessfulAttemptsRemaining", "2") +
                                          el("dd:FailedAttemptsRemaining", "5") + el("dd:RegionSetupCode", "-1")) +
           el("dd:FirmwareDownloadID", "0A1B2C") + el("dd:ProductDerivativeNumber", "7") +
           el("dd:ProductDerivativeFlavorStatus", "valid") + el("dd:MakeAndModelAppend", "+") +
           el("dd:ProductNumberAppend", "12") + el("dd:DuplexUnit", "Installed") +
           el("dd:ControlPanel", el("dd:Display", "CGD") + el("dd:Detachable", "true") + el("dd:Contrast", "2")) +
           el("dd:ProductNumberAppendString", "X") + el("prdcfgdyn:WOOBESeriesID", "W1") +
           el("prdcfgdyn:Manufacturer", el("dd:Name", "Maker") + el("dd:Date", "2025-11-30")));

// Two neighbouring members of the root, without a common parent. The first address has two alert
// categories and the second has none, so both the list and its absence are covered.
const std::string memory_and_alerts =
    el("prdcfgdyn:Memory",
       el("dd:AvailableMemory", "64") + el("dd:TotalMemory", "128") +
           el("dd:MemorySlot", el("dd:DigitalStorageTypeEnum", "DIMM") +
                                   el("dd:DigitalStorageConfig",
                                      el("dd:Capacity", el("dd:MaxCapacity", "128") + el("dd:Unit", "MB")) +
                                          el("dd:DigitalStorageTypeEnum", "ram") + el("dd:Sides", "one")))) +
    el("prdcfgdyn:EmailAlerts",
       el("prdcfgdyn:Address", el("dd:EmailAddress", "a@b.example") +
                                   el("prdcfgdyn:EmailAlertCategories",
                                      el("prdcfgdyn:AlertCategory", "DeviceErrors") +
                                          el("prdcfgdyn:AlertCategory", "ConsumableErrors"))) +
           el("prdcfgdyn:Address", el("dd:EmailAddress", "c@d.example")));

// This body is read strictly, so it also shows what may be left out: the engine version has no
// date, the control panel version has no revision, and three of the four maintenance counters have
// no PEID. Nine members stand at the top level, the count expected further down.
const std::string service_body =
    version + el("prdservicedyn:TelnetDebug", "disabled") + el("prdservicedyn:FWVersion", "FW 1.2") +
    el("dd:Plex", "manualDuplex") + el("prdservicedyn:ZqTcpTest", "removed") +
    el("prdservicedyn:PDLCRCData", el("dd:Red", "1") + el("dd:Green", "2") + el("dd:Blue", "3")) +
    el("prdservicedyn:ScannerMaintenance",
       counter("prdservicedyn:ScanCountAtRollerClean", "100") + el("prdservicedyn:ScanCountAtRollerReplace", "200") +
           el("prdservicedyn:RollerCleanCount", "3") + el("prdservicedyn:RollerReplaceCount", "1")) +
    el("prdservicedyn:EngineFWVersion", el("dd:Revision", "e1")) +
    el("prdservicedyn:ControlPanelFWVersion", el("dd:Date", "2026-01-02"));

// Marker colour, consumable type and user action appear twice each, next to each other. The
// completeness test counts such a run as one, which gives 18 different members. The enumeration
// values are spelled exactly as the tables expect, since an unknown name is refused even
// leniently.
const std::string alert_details =
    el("ad:AlertDetails",
       el("ad:AlertDetailsMarkerColor", "Black") + el("ad:AlertDetailsMarkerColor", "Cyan") +
           el("ad:AlertDetailsConsumableTypeEnum", "adfPickupRoller") +
           el("ad:AlertDetailsConsumableTypeEnum", "toner") + el("ad:AlertDetailsMarkerLocation", "K") +
           el("ad:AlertDetailsOutputBin", "Stacker") + el("ad:AlertDetailsInputBin", "ADF") +
           el("ad:AlertDetailsMediaType", "ZQVerdaLUXLite") + el("ad:AlertDetailsMediaSize", "iso_a4_210x297mm") +
           el("ad:AlertDetailsErrorCode", "E-12") + el("ad:AlertDetailsDoorCoverLocation", "ADFCover") +
           el("ad:AlertDetailsJamLocation", "adf") + el("ad:AlertDetailsJamClearAccessLocation", "ADFCover") +
           el("ad:AlertDetailsUserAction", "pressOK") + el("ad:AlertDetailsUserAction", "pressCancel") +
           el("ad:AlertDetailsCopyJobError", "paperSizeNotSupportedInRearTray") +
           amount("ad:AlertDetailsEstimatedTimeToCompletion") +
           el("ad:AlertDetailsSubscriptionError", "accountProblem") +
           el("ad:AlertDetailsLocation", "/DevMgmt/ProductStatusDyn.xml") +
           el("ad:AlertDetailsFirmwareUpdateType", "recommended") + el("ad:AlertDetailsTemperature", "belowRange"));

// The first status and the first alert are filled in, the second ones hold little more than what
// strict reading demands: a category, or an alert identifier, sequence number and severity.
// Because the same body is also read strictly, it marks the smallest entries that still pass.
const std::string status_body =
    version +
    el("psdyn:Status", el("pscat:StatusCategory", "scannerAdfJam") +
                           el("psdyn:LocString", "Papierstau", " lang=\"de\"") + el("psdyn:LocString", "Jam") +
                           el("psdyn:EnglishString", "Jam in the feeder") + el("locid:StringId", "42")) +
    el("psdyn:Status", el("pscat:StatusCategory", "ready")) +
    el("psdyn:AlertTable",
       el("dd:ModificationNumber", "9") +
           el("psdyn:Alert", el("ad:ProductStatusAlertID", "scannerMaintenanceCleanRollersNeeded") +
                                 el("locid:StringId", "7") + el("dd:SequenceNumber", "3") +
                                 el("ad:Severity", "Warning") + el("ad:AlertPriority", "1") + alert_details +
                                 el("dd:ResourceURI", "/DevMgmt/ProductStatusDyn.xml") +
                                 el("dd:ResourceType", "psdyn:ProductStatusDyn")) +
           el("psdyn:Alert", el("ad:ProductStatusAlertID", "scannerError") + el("dd:SequenceNumber", "4") +
                                 el("ad:Severity", "Error")));

// The A4-equivalent record, its float counters and its coverage records.
const std::string a4_body =
    el("dd:TotalImpressions", "1.5", " PEID=\"f\"") + el("dd:MonochromeImpressions", "0.5") +
    el("dd:ColorImpressions", "1") +
    el("dd:UsageByColorCategoryAndPrintQuality",
       el("dd:TotalImpressions", "2") + el("dd:ColorCategory", "fullColor") + el("dd:PrintQuality", "best")) +
    el("dd:UsageByCoverageCategoryAndMarkerColor",
       el("dd:TotalImpressions", "3") + el("dd:CoverageCategory", "CoverageCategory3") +
           el("dd:MarkerColor", "Cyan")) +
    el("dd:UsageByCoverageCategoryAndMarkerColorByTimePeriod",
       el("dd:UsageByCoverageCategoryAndMarkerColor",
          el("dd:TotalImpressions", "4") + el("dd:CoverageCategory", "CoverageCategory1") +
              el("dd:MarkerColor", "Black")) +
           el("dd:TimePeriod", "30"));

// The total carries a PEID while the other two do not, so elements with and without the attribute
// are mixed wherever this piece is used.
const std::string impressions =
    counter("dd:TotalImpressions", "10") + el("dd:MonochromeImpressions", "6") + el("dd:ColorImpressions", "4");
// Used in the printer, copy, fax, print and consumable parts, so a change here alters many
// documents at once. The printer part includes it twice in a row to form a list.
const std::string by_media =
    el("pudyn:UsageByMedia", impressions + el("dd:SimplexSheets", "2") + el("dd:DuplexSheets", "4") +
                                 el("pudyn:UsageByColorCategoryAndPrintQuality",
                                    el("dd:TotalImpressions", "1") + el("dd:ColorCategory", "accentColor") +
                                        el("dd:PrintQuality", "normal")) +
                                 el("dd:MediaSizeName", "iso_a4_210x297mm"));
// The pages-per-job value is an enumeration name, not a number, so "two" has to come back as the
// same word.
const std::string job_size = el("dd:UsageByJobSize", counter("dd:TotalImpressions") + el("dd:PagesPerJob", "two"));

std::string printer_subunit()
{
    // The subunit is put together in pieces, and the members that share one shape are added by
    // loops. The finished element has 55 different members; a name added to or dropped from a loop
    // changes that number in the completeness test.
    std::string s = impressions + el("dd:A4EquivalentImpressions", a4_body);
    for (const char *c : {"dd:SimplexSheets", "dd:DuplexSheets", "dd:JamEvents", "dd:MispickEvents"})
        s += counter(c);
    for (const char *c : {"dd:PCL6Impressions", "dd:PCL5Impressions", "dd:PostScriptImpressions"})
        s += el(c, counter("dd:TotalImpressions"));
    for (const char *c : {"dd:DraftImpressions", "dd:TotalFrontPanelCancelPresses", "dd:TotalQuickFormsButtonPresses"})
        s += counter(c);
    s += el("pudyn:UsageByMarkingAgent", amount_counter("dd2:CumulativeMarkingAgentUsed") +
                                             amount_counter("dd2:CumulativeZQMarkingAgentUsed") +
                                             amount_counter("dd:CumulativeZQMarkingAgentInserted"));
    // The same record twice, side by side. Kept apart, the two would be counted as two members by
    // the completeness test, which merges direct neighbours alone.
    s += by_media + by_media;
    s += el("pudyn:UsageByMediaType", counter("dd:TotalImpressions") + job_size + job_size +
                                          el("dd:UsageByQuality", counter("dd:NormalImpressions")) +
                                          el("dd:MediaType", "plain"));
    s += el("dd:UsageByTimeInterval", counter("dd:JobCount") + el("dd:JobDuration", "oneToThreeDays"));
    s += el("pudyn:UsageByCoverage", counter("dd:IHM_PlainNormalBest") + counter("dd:IHM_1to9PagesPerJob_Brochure") +
                                         counter("dd:IHM_10to49PagesPerJob_Brochure") +
                                         counter("dd:IHM_GT49PagesPerJob_Brochure") +
                                         el("dd:CoverageType", "lessThanThirtyPercentCoverage"));
    s += counter("dd:IHM_BrochureDuplexed") + counter("dd:IHM_PlainDuplexed");
    s += el("pudyn:UIButtonPressCounters",
            counter("dd:ButtonPressCount") + el("dd:ButtonPressOptions", "startScanButtonPress"));
    s += el("dd:UsageByTrayType", counter("dd:TotalImpressions") + el("dd:TrayType", "roll"));
    // TotalAmount is given twice to cover a repeated member inside a nested record.
    s += el("pudyn:UsageByTrayAndMedia", counter("dd:TotalImpressions") + el("dd:MediaSizeName", "na_letter_8.5x11in") +
                                             el("dd:MediaType", "plain") + el("dd:InputBin", "Tray2") +
                                             el("dd:OutputBin", "Face-down") + amount("pudyn:TotalAmount") +
                                             amount("pudyn:TotalAmount"));
    s += el("pudyn:UsageByImageType", amount("pudyn:TotalImpressions") + el("dd:ImageType", "TextOrDrawings"));
    for (const char *c : {"dd:DetachableUIAppsLaunchCount", "dd:DetachableUIAppsImpressions", "dd:BluetoothImpressions",
                          "dd:QVKAccessCount", "dd:NetworkImpressions", "dd:WirelessNetworkImpressions",
                          "dd:VideoClipImpressions", "pudyn:UserRequestedPrime"})
        s += counter(c);
    s += el("pudyn:UsageByMediaSourceTypeAndPrintQuality", counter("dd:TotalImpressions") + el("dd:InputBin", "All") +
                                                               el("dd:MediaType", "glossy") +
                                                               el("dd:PrintQuality", "draft"));
    s += counter("pudyn:SubscriptionImpressions") + counter("pudyn:TotalEnginePageCount");
    s += el("pudyn:WirelessConfigUserSelectedOption", "noSelectionMade", " PEID=\"w\"");
    for (const char *c : {"pudyn:OriginalZQColorAgentCount", "pudyn:OriginalZQMonochromeAgentCount",
                          "pudyn:OriginalZQColorImpressions", "pudyn:OriginalZQMonochromeImpressions"})
        s += counter(c);
    s += el("pudyn:QuietModeImpressions", counter("pudyn:TotalImpressions") + counter("pudyn:MonochromeImpressions") +
                                              counter("pudyn:ColorImpressions"));
    s += el("pudyn:UsageByConsumableSubscription",
            counter("pudyn:TrialEnrolledImpressions") + counter("pudyn:TrialUnenrolledImpressions"));
    s += el("pudyn:UsageByDataPath",
            el("pudyn:ImpressionsByDataPathID", counter("dd:TotalImpressions") + el("pudyn:DataPathID", "googleLocal")));
    s += el("pudyn:UsageByMediaKey",
            counter("dd:TotalImpressions") +
                el("pudyn:UsageByConsumable", el("pudyn:Consumable", el("dd:ConsumableStation", "K"))) +
                amount("pudyn:TotalAreaUsed") + el("dd:MediaKey", "k1"));
    s += el("pudyn:PowerUsage", amount("pudyn:CumulativePowerOnTime") + amount("pudyn:CumulativePowerOffTime") +
                                    amount("pudyn:CumulativePowerSaveTime"));
    s += amount("pudyn:CumulativeIdleTime") + amount("pudyn:CumulativeStartupTime") +
         amount("pudyn:CumulativePrintingTime");
    s += el("pudyn:CalibrationUsage", counter("pudyn:SuccessCount") + counter("pudyn:FailureCount") +
                                          counter("pudyn:CancelledCount") + counter("pudyn:SkippedCount") +
                                          el("pudyn:Status", "obsoleted", " PEID=\"s\""));
    s += el("pudyn:OOBESetupBy", el("pudyn:SetupByOS", "Windows10", " PEID=\"o\"") + el("pudyn:SetupByApp", "Other"));
    for (const char *c : {"pudyn:RechargeCartridgesSuccessfullyDocked", "pudyn:RechargeCartridgesEjectedEarly",
                          "pudyn:RechargeCartridgesFailedToDockTonerFull", "pudyn:RechargeCartridgesFailedToDockDrumTooLow"})
        s += counter(c);
    return el("pudyn:PrinterSubunit", s);
}

// Serves both as a part of the usage root and, inside consumable(), as a part of the previous
// cartridge's data, so one type is checked at two depths.
const std::string copy_subunit =
    el("pudyn:CopyApplicationSubunit",
       counter("dd:TotalImpressions") + el("dd:ColorImpressions", "1") + el("dd:MonochromeImpressions", "2") +
           el("dd:AdfImages", "3") + el("dd:FlatbedImages", "4") + by_media + counter("pudyn:TotalAdfLegallmages") +
           el("pudyn:A4EquivalentImpressions", a4_body) + amount("pudyn:TotalAreaScanned"));

std::string consumable()
{
    // The count of -2 and the average of 0.75 check that counters keep a sign and a fraction. The
    // value is carried as text between reading and writing, in the member __item.
    std::string s = el("dd:ConsumableStation", "K") + el("dd:MarkerColor", "Black") +
                    el("dd:ConsumableTypeEnum", "adfPickupRoller") + counter("dd2:CumulativeConsumableCount", "-2") +
                    amount_counter("dd2:CumulativeMarkingAgentUsed") + impressions +
                    el("dd:A4EquivalentImpressions", a4_body) + by_media + el("dd:EstimatedPagesRemaining", "900") +
                    el("pudyn:ApproximatePagesRemainingSymbol", "greaterThan") + el("dd:ConsumableState", "wornOut") +
                    counter("dd:AverageLifetimeFivePercentCoverageImpressions", "0.75");
    for (const char *c : {"dd:GreaterThanZeroToTwoPercentSaturatedImpressions",
                          "dd:GreaterThanTwoToFourPercentSaturatedImpressions",
                          "dd:GreaterThanFourToEightPercentSaturatedImpressions",
                          "dd:GreaterThanEightToTwelvePercentSaturatedImpressions",
                          "dd:GreaterThanTwelveToOneHundredPercentSaturatedImpressions",
                          "dd:FormatterColorImpressionCount"})
        s += counter(c, "11");
    s += el("dd:ConsumableRawPercentageLevelRemaining", "37");
    // dd:PVPCartridgeCounter stands twice in this list on purpose, as a repeated member. The two
    // must remain neighbours, or the count of 47 different members no longer holds.
    for (const char *c : {"dd:SupplyRegion", "dd:SupplyFillLevel", "dd:SupplyFamilyNumber", "dd:SupplyModelNumber",
                          "dd:SupplySerialNumber", "dd:SupplyStatusBits", "dd:SupplyRefilledStateCounter",
                          "dd:PVPCartridgeCounter", "dd:PVPCartridgeCounter", "dd:PostInkAlertCounter",
                          "dd:PrimeEventCounter", "dd:PrimeEventLevel0Counter", "dd:PrimeEventLevel1Counter",
                          "dd:PrimeEventLevel2Counter"})
        s += counter(c);
    // The nested record reuses the pieces of the outer one. Its Capacity carries an attribute
    // called id, not PEID, so that this other attribute name is covered too.
    s += el("pudyn:PreviousCartridgeData",
            impressions + el("dd:A4EquivalentImpressions", a4_body) + by_media + counter("dd:FormatterImpressionsAtOut") +
                el("dd:ConsumablePercentageLevelRemaining", "12") + el("dd:ConsumableRawPercentageLevelRemaining", "13") +
                el("dd:Installation", el("dd:Date", "2025-06-01")) + el("dd:ConsumableLastUsedDate", "2026-12-01") +
                el("dd:Capacity", el("dd:MaxCapacity", "5000") + el("dd:Unit", "pages"), " id=\"c\"") + copy_subunit +
                counter("dd:FormatterColorImpressionCount", "8") +
                el("pudyn:UsageByProductNumber",
                   el("dd:ProductNumber", "PN-7") + counter("dd2:CumulativeConsumableCount", "1") +
                       amount_counter("dd2:CumulativeMarkingAgentUsed") +
                       amount_counter("dd2:CumulativeZQMarkingAgentUsed") + counter("pudyn:NumberOfInsertions")));
    s += el("dd:UsageByMarkingAgentCount",
            counter("dd:MarkingAgentCount") + el("dd:MarkingAgentCountType", "serviceDropsCount"));
    s += el("dd:UsageByPenStall", el("dd:PenStall", counter("dd:PenStallValue")) + el("dd:PenStallNumber", "1"));
    s += el("dd:RefilledCount", counter("dd:CounterfeitRefilledCount") + counter("dd:GenuineRefilledCount"));
    s += counter("dd:PenInsertionTriggerSnapshotCounter") + amount_counter("dd2:CumulativeZQMarkingAgentUsed") +
         amount("pudyn:UsageTime");
    s += el("pudyn:ConsumableATCounters",
            el("pudyn:ConsumableATCounter",
               counter("pudyn:ConsumableATFailureCount") + el("pudyn:ConsumableATName", "anti-theft")));
    s += el("pudyn:UsedSupplyFullAtInstall", "true", " PEID=\"u\"") +
         amount("pudyn:CumulativeZQAlteredMarkingAgentUsed") +
         amount("pudyn:CumulativeNonZQCompatibleMarkingAgentUsed") + counter("pudyn:TotalSafeStopModeCounter") +
         counter("pudyn:TotalDotCount");
    return el("pudyn:Consumable", s);
}

// The second media size has no counter. Together with the strict reading of the usage documents,
// this shows that the counter may be missing there while the size name is enough.
std::string scanner_engine()
{
    return el("pudyn:ScannerEngineSubunit",
              counter("dd:ScanImages", "1200") +
                  el("pudyn:UsageByScanMediaSize", counter("dd:ScanImages") + el("dd:ScanMediaSize", "iso_a4_210x297mm")) +
                  el("pudyn:UsageByScanMediaSize", el("dd:ScanMediaSize", "na_legal_8.5x14in")) +
                  counter("dd:TMAScanToHostImages") + counter("dd:AdfImages", "1100") + counter("dd:DuplexSheets", "300") +
                  counter("dd:FlatbedImages", "100") + counter("dd:JamEvents", "2") + counter("dd:MispickEvents", "1") +
                  counter("pudyn:MultipickEvents") + counter("pudyn:SlowPickEvents") + counter("dd:ScanToCardCount") +
                  el("pudyn:UsageByADF",
                     job_size + counter("pudyn:TotalLegalScanlmages") +
                         el("pudyn:UsageByJobSizeAndMedia",
                            el("pudyn:UsageByJobSize", counter("dd:TotalImpressions") + el("dd:PagesPerJob", "one")) +
                                el("pudyn:MediaSizeName", "iso_a5_148x210mm"))));
}

// The driver is a parameter so that the callers can send four different names of one enumeration
// through the round trip. The second ink entry has a colour and no amount, which leaves one
// optional part empty.
std::string device_usage(const char *tag, const char *driver)
{
    return el(tag, el("pudyn:Counter", counter("pudyn:TotalImpressions") + counter("pudyn:ScanImages") +
                                           el("pudyn:TotalInkUsed", amount_counter("dd2:CumulativeMarkingAgentUsed") +
                                                                        el("dd:MarkerColor", "Cyan")) +
                                           el("pudyn:TotalInkUsed", el("dd:MarkerColor", "Black")) +
                                           amount("pudyn:TotalAreaUsed")) +
                       el("pudyn:RemoteDeviceType", "phone") + el("pudyn:DocumentFormat", "application/pdf") +
                       el("pudyn:DriverType", driver));
}

std::string every_subunit()
{
    // A shared body for the six scan elements, which have the same two members under different
    // names.
    const std::string scan_area = counter("dd:TotalImpressions") + amount("pudyn:TotalAreaScanned");
    std::string scan = counter("dd:AdfImages") + counter("dd:FlatbedImages") + counter("dd:ImagesSentToEmail") +
                       counter("dd:ImagesSentToFolder") + counter("dd:ScanToHostImages") + counter("dd:ColorImpressions") +
                       counter("dd:MonochromeImpressions") +
                       el("pudyn:ScanByFileType", counter("dd:TotalImpressions") + el("dd:ImageFileEnums", "pdfa"));
    for (const char *c : {"pudyn:ScanToUSB", "pudyn:ScanToNetwork", "pudyn:ScanToRepro", "pudyn:ScanToEmail",
                          "pudyn:ScanToOvreldandShare", "pudyn:UsageByScan"})
        scan += el(c, scan_area);
    std::string fax = counter("dd:TotalImpressions");
    for (const char *c : {"dd:ColorImpressions", "dd:MonochromeImpressions", "dd:AdfImages", "dd:FlatbedImages",
                          "dd:ImagesSentToPC", "dd:ImagesReceivedFromPC", "dd:TotalReceivedImages",
                          "dd:ImagesSentToEmail", "dd:ImagesSentToFolder", "dd:TotalImagesSent"})
        fax += counter(c);
    fax += by_media + counter("pudyn:ImagesSentOverIPP") + counter("pudyn:TotalAdfLegallmages") +
           el("pudyn:A4EquivalentImpressions", a4_body);
    std::string print = counter("dd:TotalImpressions") + counter("dd:PhotoImpressions") +
                        counter("dd:MediaSize_4x6in_10x15cm_Impressions") + counter("dd:IHMPrintViewImpressions") +
                        counter("dd:CloudPrintImpressions") + counter("dd:SIPSAliveImpressions") + by_media +
                        el("pudyn:A4EquivalentImpressions", a4_body);
    std::string mass = counter("dd:TotalImpressions") + counter("dd:ColorImpressions") +
                       counter("dd:MonochromeImpressions") + counter("dd:MemoryDevicesInserted") +
                       counter("dd:PhotoCardInserts") + counter("dd:PictbridgeImpressions") +
                       counter("dd:PictbridgeConnections") +
                       el("pudyn:UsageByPhotocard", counter("dd:TotalImpressions") + el("dd:PhotoCardType", "frameImpressions")) +
                       el("pudyn:UsageByDocumentType",
                          counter("pudyn:TotalImpressions") + el("pudyn:DocumentType", "photo"));
    // The printer and consumable parts are kept small here because their full forms have round
    // trips of their own. The two colours and the counter values 1 and 2 differ on purpose: a list
    // that repeated its first entry would not compare equal.
    return version + el("pudyn:PrinterSubunit", counter("dd:TotalImpressions")) +
           el("pudyn:ConsumableSubunit", el("pudyn:Consumable", el("dd:MarkerColor", "Cyan")) +
                                             el("pudyn:Consumable", el("dd:MarkerColor", "Black"))) +
           scanner_engine() + el("pudyn:MassStorageSubunit", mass) + copy_subunit +
           el("pudyn:ScanApplicationSubunit", scan) + el("pudyn:FaxApplicationSubunit", fax) +
           el("pudyn:PrintApplicationSubunit", print) +
           el("pudyn:HarlowMereSubunit", counter("pudyn:PECounter", "1") + counter("pudyn:PECounter", "2")) +
           el("pudyn:MobileApplicationSubunit", device_usage("pudyn:TotalUsage", "inOS") +
                                                    device_usage("pudyn:TotalUsage", "discrete") +
                                                    device_usage("pudyn:DocumentUsage", "oVreld") +
                                                    device_usage("pudyn:PhotoUsage", "UniversalPrintDriver"));
}

// ---- round trips ----------------------------------------------------------------------------------------

TEST(DavuProduct, EveryDocumentReadsAndWritesBackTheSameTree)
{
    struct {
        const char *name;
        // A reference to one of the namespace-scope roots above, which outlive the table.
        const Root &root;
        // The three usage cases are read strictly, so a misspelt or unknown element in the test
        // body is an error and not a silent omission.
        int read_mode;  // the word of the document's PUT (or, never read by the library, strict)
        std::string body;
    } cases[] = {
        {"settings, delay form", config, MODE_DAVU_LENIENT, settings(auto_off_auto_on)},
        {"settings, weekly schedule", config, MODE_DAVU_LENIENT, settings(scheduled)},
        {"information, memory and alerts", config, MODE_DAVU_LENIENT, version + information + memory_and_alerts},
        {"information read strictly", config, MODE_DAVU_STRICT, information},
        {"service document", service, MODE_DAVU_STRICT, service_body},
        {"status with every alert detail", status, MODE_DAVU_LENIENT, status_body},
        {"status read strictly", status, MODE_DAVU_STRICT, status_body},
        {"printer subunit", usage, MODE_DAVU_STRICT, version + printer_subunit()},
        {"consumable with a previous cartridge", usage, MODE_DAVU_STRICT,
         version + el("pudyn:ConsumableSubunit", consumable())},
        {"every subunit", usage, MODE_DAVU_STRICT, every_subunit()},
    };
    for (const auto &c : cases) {
        std::string text = doc(c.root.tag, c.body);
        auto [error, written] = c.root.trip(c.read_mode, text);
        // Fatal, because without a successful reading there is no written document to compare. The
        // message includes the input text to show what was refused.
        ASSERT_EQ(error, 0) << c.name << "\n" << text;
        // The comparison is between trees and not strings, since equal documents may differ in
        // their text. An empty result means no difference, and otherwise the text names it.
        EXPECT_EQ(kez::test::tree_difference(text, written), "") << c.name << "\n" << written;
    }
}

// The documents set every member their Parts list (so a missing member is no silent gap).
TEST(DavuProduct, TheRoundTripDocumentsSetEveryMember)
{
    // The expressions ending in preceding-sibling::*[1] count an element only if its left
    // neighbour has another local name, so a run of repeated elements counts once: two
    // UsageByMedia in a row add 1. Prefixes are not compared there. The documents are parsed
    // directly and do not pass through the library, so this checks the test data itself.
    struct {
        const char *name;
        std::string document;
        const char *xpath;
        // Worked out from the body pieces above. Adding a member to a record means extending its
        // piece and raising this number by one.
        int count;
    } cases[] = {
        {"settings", doc("r", settings(auto_off_auto_on)), "/*/prdcfgdyn2:ProductSettings/*", 51},
        {"information", doc("r", information),
         "/*/*/*[not(self::dd:BoardInfo) or not(preceding-sibling::dd:BoardInfo)]", 27},
        {"service", doc("r", service_body), "/*/*", 9},
        {"alert details", doc("r", status_body),
         "//ad:AlertDetails/*[not(local-name()=local-name(preceding-sibling::*[1]))]", 18},
        {"printer subunit", doc("r", printer_subunit()),
         "/*/pudyn:PrinterSubunit/*[not(local-name()=local-name(preceding-sibling::*[1]))]", 55},
        {"consumable", doc("r", consumable()),
         "/*/pudyn:Consumable/*[not(local-name()=local-name(preceding-sibling::*[1]))]", 47},
    };
    for (const auto &c : cases) {
        Written w(c.document);
        // Fatal, because an XPath count over a document that did not parse would say nothing about
        // its members.
        ASSERT_TRUE(w.d.ok()) << c.name << ": " << w.d.error();
        EXPECT_EQ(w.d.count(c.xpath), c.count) << c.name;
    }
}

// ---- configuration PUT (lenient, namespaces matched) -------------------------------------------------------

TEST(DavuProduct, ConfigurationBodiesReadLeniently)
{
    // The prefixes look right but are bound to other names. Elements are matched by the namespace
    // name behind the prefix, so the reader sees unknown elements and, being lenient, skips them:
    // no error, and nothing in the record.
    const std::string other_names = "<?xml version=\"1.0\"?><prdcfgdyn2:ProductConfigDyn "
                                    "xmlns:prdcfgdyn2=\"urn:other:cfg2\" xmlns:dd=\"urn:other:dd\">" +
                                    el("prdcfgdyn2:ProductSettings", el("dd:FriendlyName", "n")) +
                                    "</prdcfgdyn2:ProductConfigDyn>";
    // The limits are tested on both sides: 127 characters pass and 128 give SOAP_LENGTH for the
    // friendly name, 32 and 33 do the same for the serial number. Spaces around an enumeration
    // name are ignored, spaces inside it are not. Characters up to U+00FF fit, such as the
    // two-byte sequence C3 BC, while the euro sign at U+20AC gives SOAP_TYPE.
    struct {
        const char *name;
        std::string text;
        int error;
        // Null where an error is expected, since a failed reading leaves no document to search.
        // The predicate count(*)=2 in the first case proves that the unknown element left nothing
        // behind.
        const char *xpath;  // over the document written back; selects one node
    } cases[] = {
        {"an unknown element is skipped, later members read",
         doc("r", el("prdcfgdyn2:ProductSettings", el("dd:Unknown", el("dd:FriendlyName", "inner")) +
                                                       el("dd:FriendlyName", "outer") + el("dd:AutoOffTime", "1hour"))),
         0, "/*/prdcfgdyn2:ProductSettings[dd:FriendlyName='outer'][dd:AutoOffTime='1hour'][count(*)=2]"},
        {"\"2hours\" is code 8", doc("r", el("prdcfgdyn2:ProductSettings", el("dd:AutoOffTime", "2hours"))), 0,
         "/*/*/dd:AutoOffTime[.='2hours']"},
        {"\"30_minutes\" is code 6",
         doc("r", el("prdcfgdyn2:ProductSettings", el("prdcfgdyn2:ShutDownDelay", " 30_minutes "))), 0,
         "/*/*/prdcfgdyn2:ShutDownDelay[.='30_minutes']"},
        {"\"2 hours\" fails", doc("r", el("prdcfgdyn2:ProductSettings", el("dd:AutoOffTime", "2 hours"))), SOAP_TYPE,
         nullptr},
        {"a friendly name of 127 characters",
         doc("r", el("prdcfgdyn2:ProductSettings", el("dd:FriendlyName", std::string(127, 'f')))), 0,
         "/*/*/dd:FriendlyName[string-length()=127]"},
        {"a friendly name of 128 characters fails",
         doc("r", el("prdcfgdyn2:ProductSettings", el("dd:FriendlyName", std::string(128, 'f')))), SOAP_LENGTH,
         nullptr},
        {"a serial number of 32 characters",
         doc("r", el("prdcfgdyn:ProductInformation", el("dd:SerialNumber", std::string(32, '7')))), 0,
         "/*/*/dd:SerialNumber[string-length()=32]"},
        {"a serial number of 33 characters fails",
         doc("r", el("prdcfgdyn:ProductInformation", el("dd:SerialNumber", std::string(33, '7')))), SOAP_LENGTH,
         nullptr},
        {"a friendly name above U+00FF is refused, not cut to its low bytes",
         doc("r", el("prdcfgdyn2:ProductSettings", el("dd:FriendlyName", "Scan \xe2\x82\xac"))), SOAP_TYPE, nullptr},
        {"a friendly name in Latin-1 is kept",
         doc("r", el("prdcfgdyn2:ProductSettings", el("dd:FriendlyName", "B\xc3\xbcro"))), 0,
         "/*/*/dd:FriendlyName[.='B\xc3\xbcro']"},
        {"prefixes bound to other names give an empty record", other_names, 0, "/*[count(*)=0]"},
        {"an undeclared prefix fails", "<r>" + el("x:ProductSettings", "") + "</r>", SOAP_SYNTAX_ERROR, nullptr},
    };
    for (const auto &c : cases) {
        auto [error, written] = config.trip(MODE_DAVU_LENIENT, c.text);
        EXPECT_EQ(error, c.error) << c.name;
        // In the successful cases the record is examined through its written form, so one
        // expression checks the reader and the writer together.
        if (c.xpath) {
            Written w(written);
            EXPECT_EQ(w.d.count(c.xpath), 1) << c.name << "\n" << written;
        }
    }
}

TEST(DavuProduct, ConfigurationEnumerationCodes)
{
    // The record is examined directly here, because the written text would show the names again
    // and not the codes stored for them.
    auto body = read_as<prdcfgdyn2__ProductConfigDyn>(
        MODE_DAVU_LENIENT,
        doc("r", el("prdcfgdyn2:ProductSettings", el("dd:AutoOffTime", "2hours") +
                                                      el("prdcfgdyn2:ShutDownDelay", "30_minutes") +
                                                      el("dd:PowerOnCalibration", "99"))),
        soap_get_prdcfgdyn2__ProductConfigDyn);
    ASSERT_TRUE(body.ok()) << body.error;
    // Points into the record held by body, so it may be used only while body exists.
    const prdcfgdyn2__ProductSettings *s = body.record->prdcfgdyn2__ProductSettings_;
    ASSERT_NE(s, nullptr);
    // An optional enumeration is a pointer that stays null when the element is absent. It is
    // checked before the value is read, so a missing member ends the test and does not crash it.
    ASSERT_NE(s->dd__AutoOffTime_, nullptr);
    EXPECT_EQ(*s->dd__AutoOffTime_, 8);
    EXPECT_EQ(*s->prdcfgdyn2__ShutDownDelay, 6);
    // Leniently any number is a code, and is written back as the number.
    EXPECT_EQ(*s->dd__PowerOnCalibration_, 99);
    // Neither alternative of the power schedule was present.
    EXPECT_LE(s->__union_ProductSettings, 0);
}

TEST(DavuProduct, APowerScheduleOfNeitherFormWritesNeitherAndReadsBack)
{
    // Two forms exist, so 0, -1 and 3 each select none of them. The writer has to leave the whole
    // choice out and must not follow a form that was not set.
    for (int selector : {0, -1, 3}) {
        prdcfgdyn2__ProductSettings settings_record;
        // Gives all members their defaults first. The selector and the name set below are then the
        // only differences from an empty record.
        soap_default_prdcfgdyn2__ProductSettings(nullptr, &settings_record);
        settings_record.__union_ProductSettings = selector;
        // gSOAP strings are char pointers, so a literal needs the cast. The writer only reads the
        // text; the literal must not be modified through this member.
        settings_record.dd__FriendlyName_ = (char *)"n";
        prdcfgdyn2__ProductConfigDyn root;
        soap_default_prdcfgdyn2__ProductConfigDyn(nullptr, &root);
        root.prdcfgdyn2__ProductSettings_ = &settings_record;
        std::string out = write_as(root, "prdcfgdyn2:ProductConfigDyn", soap_put_prdcfgdyn2__ProductConfigDyn);
        Written w(out);
        // One child means that the friendly name was written and no trace of a schedule beside it.
        EXPECT_EQ(w.d.count("/*/prdcfgdyn2:ProductSettings/*"), 1) << selector << "\n" << out;
        auto [error, again] = config.trip(MODE_DAVU_LENIENT, out);
        EXPECT_EQ(error, 0) << selector;
        EXPECT_EQ(kez::test::tree_difference(out, again), "") << selector;
    }
}

TEST(DavuProduct, ConfigurationWritersFormNumbersAndCodes)
{
    dd__GeoCoordinates where;
    soap_default_dd__GeoCoordinates(nullptr, &where);
    where.dd__Latitude = 48.1;
    where.dd__Longitude = -0.5;
    // The alert categories have names for 0 to 3, so 4 is the first code without one and has to be
    // written as its number.
    static int category = 4;
    prdcfgdyn__EmailAlertCategories categories;
    soap_default_prdcfgdyn__EmailAlertCategories(nullptr, &categories);
    // A list is a pair of count and pointer. Both are set together: the count tells the writer how
    // many entries it may read from the pointer.
    categories.__sizeAlertCategory = 1;
    categories.prdcfgdyn__AlertCategory_ = &category;

    Written geo(write_as(where, "dd:GeoCoordinates", soap_put_dd__GeoCoordinates));
    // The writer uses 17 significant digits, enough to restore any double exactly. 48.1 has no
    // exact binary form and therefore shows its nearest value, while -0.5 below is exact and stays
    // short.
    EXPECT_EQ(geo.d.text("/*/dd:Latitude"), "48.100000000000001") << geo.text;
    EXPECT_EQ(geo.d.text("/*/dd:Longitude"), "-0.5");
    // Accuracy was not set above and is still written, because it is held by value and has no
    // state for "absent". The optional coordinates are left out.
    EXPECT_EQ(geo.d.count("/*/*"), 3) << "latitude, longitude and accuracy are values\n" << geo.text;
    Written alerts(write_as(categories, "prdcfgdyn:EmailAlertCategories", soap_put_prdcfgdyn__EmailAlertCategories));
    EXPECT_EQ(alerts.d.text("/*/prdcfgdyn:AlertCategory"), "4") << alerts.text;
}

// ---- service PUT (strict, namespaces matched) -------------------------------------------------------------

TEST(DavuProduct, ServiceBodiesReadStrictly)
{
    // None of these counters has a PEID, and the strict reader still takes them, so the attribute
    // is optional in both modes.
    const std::string maintenance =
        el("prdservicedyn:ScannerMaintenance",
           el("prdservicedyn:ScanCountAtRollerClean", "1") + el("prdservicedyn:ScanCountAtRollerReplace", "2") +
               el("prdservicedyn:RollerCleanCount", "3") + el("prdservicedyn:RollerReplaceCount", "4"));
    // Strict mode tells the faults apart: an element outside the vocabulary is SOAP_TAG_MISMATCH
    // at any depth shown, a missing required one is SOAP_OCCURS, and a number outside the table is
    // SOAP_TYPE. The table for dd:Plex ends at 2, so 2 passes and 3 does not.
    struct {
        const char *name;
        std::string body;
        int error;
    } cases[] = {
        {"only the scanner maintenance", maintenance, 0},
        {"telnet debug is part of the vocabulary", el("prdservicedyn:TelnetDebug", "enabled"), 0},
        {"an extra element at the root", maintenance + el("prdservicedyn:Extra", "1"), SOAP_TAG_MISMATCH},
        {"an extra element inside a member",
         el("prdservicedyn:ScannerMaintenance", el("prdservicedyn:RollerCleanCount", "3") + el("dd:Extra", "")),
         SOAP_TAG_MISMATCH},
        {"colour data without blue", el("prdservicedyn:PDLCRCData", el("dd:Red", "1") + el("dd:Green", "2")),
         SOAP_OCCURS},
        {"an enumeration number past the table", el("dd:Plex", "3"), SOAP_TYPE},
        {"the last number of the table", el("dd:Plex", "2"), 0},
    };
    for (const auto &c : cases) {
        // All these bodies sit in the proper root element, so the expected error can come only
        // from the body under test.
        auto body = read_as<prdservicedyn__ProductServiceDyn>(MODE_DAVU_STRICT, doc("prdservicedyn:ProductServiceDyn", c.body),
                                                              soap_get_prdservicedyn__ProductServiceDyn);
        EXPECT_EQ(body.error, c.error) << c.name;
    }
    // The root is called x here and strict reading still succeeds, because read_as asks for no
    // particular root name. What is strict is the content below it.
    auto body = read_as<prdservicedyn__ProductServiceDyn>(MODE_DAVU_STRICT, doc("x", maintenance),
                                                          soap_get_prdservicedyn__ProductServiceDyn);
    ASSERT_TRUE(body.ok());
    // The pointers are checked from the outside in, as each of them is followed by the next line.
    ASSERT_NE(body.record->prdservicedyn__ScannerMaintenance_, nullptr);
    ASSERT_NE(body.record->prdservicedyn__ScannerMaintenance_->prdservicedyn__RollerReplaceCount, nullptr);
    // The counter keeps its value as text, hence the string comparison with "4".
    EXPECT_STREQ(body.record->prdservicedyn__ScannerMaintenance_->prdservicedyn__RollerReplaceCount->__item, "4");
    // With other namespace names the strict reader refuses the body.
    const std::string other = "<s xmlns:prdservicedyn=\"urn:other\">" + maintenance + "</s>";
    // The test requires an error but leaves open which one. Unlike the lenient configuration
    // reader, which returns an empty record for foreign names, this mode must not accept such a
    // body.
    EXPECT_NE(read_as<prdservicedyn__ProductServiceDyn>(MODE_DAVU_STRICT, other,
                                                        soap_get_prdservicedyn__ProductServiceDyn)
                  .error,
              0);
}

// ---- required members of the records ---------------------------------------------------------------------

TEST(DavuProduct, StrictReadingDemandsTheRequiredMembers)
{
    // Each body lacks one required member of its record, or is empty. The same text is read in
    // both modes, so the only thing that can turn the result from SOAP_OCCURS into success is the
    // mode word.
    struct {
        const char *name;
        // The bindings are those of the inner records, so a record can be tested as a document of
        // its own, without the members its parents would demand.
        kez::test::Binding binding;
        std::string root, body;
    } cases[] = {
        {"server settings without their switch", BINDING(prdcfgdyn__QVK), "prdcfgdyn:QVK",
         el("dd:ResourceURI", "/a")},
        {"language configuration without its source", BINDING(prdcfgdyn__LanguageConfiguration),
         "prdcfgdyn:LanguageConfiguration", el("prdcfgdyn:Language", "en")},
        {"quiet schedule without its state", BINDING(prdcfgdyn__QuietPrintModeSchedule),
         "prdcfgdyn:QuietPrintModeSchedule", el("prdcfgdyn:IsActive", "true")},
        {"time setting without its stop", BINDING(prdcfgdyn__TimeSetting), "prdcfgdyn:TimeSetting",
         el("prdcfgdyn:StartTime", "22:00")},
        {"time settings without an entry", BINDING(prdcfgdyn__TimeSettings), "prdcfgdyn:TimeSettings", ""},
        {"alert categories without an entry", BINDING(prdcfgdyn__EmailAlertCategories),
         "prdcfgdyn:EmailAlertCategories", ""},
        {"an e-mail address entry without its address", BINDING(prdcfgdyn__Address), "prdcfgdyn:Address",
         el("prdcfgdyn:EmailAlertCategories", el("prdcfgdyn:AlertCategory", "DeviceErrors"))},
        {"colour without blue", BINDING(dd__RGBColor), "dd:RGBColor", el("dd:Red", "1") + el("dd:Green", "2")},
        {"status without its category", BINDING(psdyn__Status), "psdyn:Status", el("psdyn:EnglishString", "x")},
        {"alert table without its number", BINDING(psdyn__AlertTable), "psdyn:AlertTable", ""},
        {"alert without its sequence number", BINDING(psdyn__Alert), "psdyn:Alert",
         el("ad:ProductStatusAlertID", "scannerError") + el("ad:Severity", "Error")},
        {"status document without its table", BINDING(psdyn__ProductStatusDyn), "psdyn:ProductStatusDyn", ""},
    };
    for (const auto &c : cases) {
        std::string text = doc(c.root, c.body);
        // SOAP_OCCURS is expected exactly. Another error would mean that the body was refused for
        // some reason other than the missing member.
        EXPECT_EQ(c.binding.trip(MODE_DAVU_STRICT, c.root, text).error, SOAP_OCCURS) << c.name;
        EXPECT_EQ(c.binding.trip(MODE_DAVU_LENIENT, c.root, text).error, 0) << c.name;
    }
    // An alert category number is a code leniently, and strictly only 0 to 3.
    for (const auto &[text, strict] : std::vector<std::pair<const char *, int>>{{"3", 0}, {"4", SOAP_TYPE}}) {
        // The number goes in as element text, where a name such as DeviceErrors would normally
        // stand. It is the last number of the table in the first round and the one after it in the
        // second.
        std::string body = doc("prdcfgdyn:EmailAlertCategories", el("prdcfgdyn:AlertCategory", text));
        auto binding = BINDING(prdcfgdyn__EmailAlertCategories);
        EXPECT_EQ(binding.trip(MODE_DAVU_STRICT, "prdcfgdyn:EmailAlertCategories", body).error, strict) << text;
        EXPECT_EQ(binding.trip(MODE_DAVU_LENIENT, "prdcfgdyn:EmailAlertCategories", body).error, 0) << text;
    }
}

// ---- status -------------------------------------------------------------------------------------------------

// Writes a status document with one status of the given category and, when alert >= 0, an alert.
std::string status_with(int category, int alert)
{
    // The records are locals that point at each other, which is enough because write_as has
    // returned the finished text before they go out of scope.
    psdyn__Status s;
    soap_default_psdyn__Status(nullptr, &s);
    s.pscat__StatusCategory_ = category;
    psdyn__Alert a;
    soap_default_psdyn__Alert(nullptr, &a);
    a.ad__ProductStatusAlertID_ = alert;
    psdyn__AlertTable table;
    soap_default_psdyn__AlertTable(nullptr, &table);
    table.dd__ModificationNumber = (char *)"1";
    // With a negative alert the pointer set on the next line still leads to a record, but the
    // count of 0 keeps the writer from using it.
    table.__sizeAlert = alert >= 0 ? 1 : 0;
    table.psdyn__Alert_ = &a;
    psdyn__ProductStatusDyn root;
    soap_default_psdyn__ProductStatusDyn(nullptr, &root);
    root.__sizeStatus = 1;
    root.psdyn__Status_ = &s;
    root.psdyn__AlertTable_ = &table;
    return write_as(root, "psdyn:ProductStatusDyn", soap_put_psdyn__ProductStatusDyn);
}

TEST(DavuProduct, StatusCodesAreTheirOwnListsAndUnnamedCodesAreNumbers)
{
    // The same text has a different code in each list: scannerError is 178 as a category and 160
    // as an alert, and tonerRechargeMotorError is 254 and 231. Sharing one table would mix them
    // up. 255 and 232 lie just past the last names and are written as digits.
    struct {
        int category, alert;
        const char *category_text, *alert_text;
    } cases[] = {
        {254, 158, "tonerRechargeMotorError", "scannerMaintenanceCleanRollersNeeded"},
        {255, 159, "255", "scannerMaintenanceReplaceRollersNeeded"},
        {178, 160, "scannerError", "scannerError"},
        {175, 156, "scannerAdfJam", "scannerAdfJam"},
        {164, 232, "ready", "232"},
        {179, 231, "scanProcessing", "tonerRechargeMotorError"},
    };
    for (const auto &c : cases) {
        Written w(status_with(c.category, c.alert));
        EXPECT_EQ(w.d.text("/*/psdyn:Status/pscat:StatusCategory"), c.category_text) << c.category;
        EXPECT_EQ(w.d.text("/*/psdyn:AlertTable/psdyn:Alert/ad:ProductStatusAlertID"), c.alert_text) << c.alert;
        // Read back leniently, the texts give the codes again.
        auto body = read_as<psdyn__ProductStatusDyn>(MODE_DAVU_LENIENT, w.text, soap_get_psdyn__ProductStatusDyn);
        ASSERT_TRUE(body.ok()) << body.error;
        // Lenient reading takes digits as a code, so the unnamed 255 also returns as 255 and not
        // as an error.
        EXPECT_EQ(body.record->psdyn__Status_[0].pscat__StatusCategory_, c.category);
        EXPECT_EQ(body.record->psdyn__AlertTable_->psdyn__Alert_[0].ad__ProductStatusAlertID_, c.alert);
    }
}

TEST(DavuProduct, StateNamesAreNoAlertsAndRollerAlertsNoCategories)
{
    // Names that describe what the device is doing. They belong to the category list alone: a
    // state moved into the alert table would break the loop below.
    const char *states[] = {"cancelJob", "closePrintheadLatchDoor", "copying", "faxBlocking", "faxBusy",
                            "faxConnecting", "faxDialing", "faxNoAnswer", "faxReceiveError", "faxReceiving",
                            "faxRedialPending", "faxSending", "faxT30CommError", "genericProductPrompt",
                            "initializing", "processing", "ready", "rotatingCarousel", "scannerAdfEmpty",
                            "scannerAdfLoaded", "scanProcessing", "scanToDestinationNotSet", "scanWaitingForPC",
                            "shuttingDown", "upgrading"};
    // Lenient mode matters here. The alert has no sequence number and no severity, so a strict
    // reading could fail with SOAP_OCCURS and hide whether the name itself is known.
    auto alert_read = [](const std::string &id) {
        return read_as<psdyn__ProductStatusDyn>(
                   MODE_DAVU_LENIENT,
                   doc("r", el("psdyn:AlertTable", el("psdyn:Alert", el("ad:ProductStatusAlertID", id)))),
                   soap_get_psdyn__ProductStatusDyn)
            .error;
    };
    // Lenient for the same reason: this document has no alert table, which strict reading demands.
    auto category_read = [](const std::string &category) {
        return read_as<psdyn__ProductStatusDyn>(MODE_DAVU_LENIENT,
                                                doc("r", el("psdyn:Status", el("pscat:StatusCategory", category))),
                                                soap_get_psdyn__ProductStatusDyn)
            .error;
    };
    for (const char *state : states) {
        // Lenient reading skips unknown elements and accepts numbers, but an unknown name as an
        // enumeration value is still an error.
        EXPECT_EQ(alert_read(state), SOAP_TYPE) << state;
        EXPECT_EQ(category_read(state), 0) << state;
    }
    // The reverse case: these two are known as alerts, with codes 158 and 159, and unknown as
    // categories.
    for (const char *roller : {"scannerMaintenanceCleanRollersNeeded", "scannerMaintenanceReplaceRollersNeeded"}) {
        EXPECT_EQ(category_read(roller), SOAP_TYPE) << roller;
        EXPECT_EQ(alert_read(roller), 0) << roller;
    }
}

TEST(DavuProduct, StatusBodies)
{
    auto read = [](int mode, const std::string &body) {
        return read_as<psdyn__ProductStatusDyn>(mode, doc("psdyn:ProductStatusDyn", body),
                                                soap_get_psdyn__ProductStatusDyn);
    };
    // Supplies all members that an alert needs, so that the user action is the only part that
    // changes between the calls.
    auto with_action = [](const std::string &action) {
        return el("psdyn:AlertTable",
                  el("dd:ModificationNumber", "2") +
                      el("psdyn:Alert", el("ad:ProductStatusAlertID", "scannerMaintenanceReplaceRollersNeeded") +
                                            el("dd:SequenceNumber", "1") + el("ad:Severity", "Info") +
                                            el("ad:AlertDetails", el("ad:AlertDetailsUserAction", action))));
    };
    {
        auto body = read(MODE_DAVU_LENIENT, with_action("pressOK"));
        ASSERT_TRUE(body.ok()) << body.error;
        const ad__AlertDetails *d = body.record->psdyn__AlertTable_->psdyn__Alert_[0].ad__AlertDetails_;
        ASSERT_NE(d, nullptr);
        // Fatal, because the next line reads the first entry of the list.
        ASSERT_EQ(d->__sizeAlertDetailsUserAction, 1);
        // The name pressOK has been turned into its code, 3; the comparison is with the stored
        // number.
        EXPECT_EQ(d->ad__AlertDetailsUserAction_[0], 3);
        EXPECT_EQ(body.record->psdyn__AlertTable_->psdyn__Alert_[0].ad__ProductStatusAlertID_, 159);
    }
    // Enumeration names are compared with regard to case, in lenient mode too.
    EXPECT_EQ(read(MODE_DAVU_LENIENT, with_action("pressok")).error, SOAP_TYPE);
    {
        auto body = read(MODE_DAVU_LENIENT, el("psdyn:Status", el("pscat:StatusCategory", "ready")));
        ASSERT_TRUE(body.ok()) << "a lenient body needs no table: " << body.error;
        EXPECT_EQ(body.record->psdyn__AlertTable_, nullptr);
        EXPECT_EQ(read(MODE_DAVU_STRICT, el("psdyn:Status", el("pscat:StatusCategory", "ready"))).error, SOAP_OCCURS);
    }
    // The limit of the English string is 256 characters, both sides of which are tried. It is a
    // limit of its own and not the 127 of the friendly name.
    struct {
        const char *name;
        std::string body;
        int error;
    } lengths[] = {
        {"an English string of 256 characters",
         el("psdyn:Status", el("pscat:StatusCategory", "ready") + el("psdyn:EnglishString", std::string(256, 'e'))), 0},
        {"an English string of 257 characters",
         el("psdyn:Status", el("pscat:StatusCategory", "ready") + el("psdyn:EnglishString", std::string(257, 'e'))),
         SOAP_LENGTH},
    };
    for (const auto &c : lengths)
        EXPECT_EQ(read(MODE_DAVU_LENIENT, c.body).error, c.error) << c.name;
    {
        auto body = read(MODE_DAVU_LENIENT, el("psdyn:Status", el("pscat:StatusCategory", "ready") +
                                                                   el("psdyn:LocString", "Bereit", " lang=\"de\"") +
                                                                   el("psdyn:LocString", "Ready")));
        ASSERT_TRUE(body.ok());
        // A reference into the record owned by body, used here and for writing the same record
        // back below.
        const psdyn__Status &s = body.record->psdyn__Status_[0];
        ASSERT_EQ(s.__sizeLocString, 2);
        EXPECT_STREQ(s.psdyn__LocString_[0].lang, "de");
        // A missing attribute is a null pointer and not an empty string. The writer relies on this
        // difference to decide whether to write lang at all, as the two expressions below confirm.
        EXPECT_EQ(s.psdyn__LocString_[1].lang, nullptr);
        Written w(write_as(*body.record, "psdyn:ProductStatusDyn", soap_put_psdyn__ProductStatusDyn));
        // The predicate not(@*) excludes any attribute, so an empty lang="" would fail the check.
        EXPECT_EQ(w.d.count("//psdyn:LocString[.='Ready'][not(@*)]"), 1) << w.text;
        EXPECT_EQ(w.d.count("//psdyn:LocString[.='Bereit'][@lang='de']"), 1) << w.text;
    }
}

TEST(DavuProduct, StatusTablesAndRequiredMembersAreWrittenEmpty)
{
    psdyn__ProductStatusDyn root;
    soap_default_psdyn__ProductStatusDyn(nullptr, &root);
    // The root has no table, yet the table is a required member. The writer puts an empty element
    // in its place, and count(*)=1 shows that no status is written along with it.
    Written none(write_as(root, "psdyn:ProductStatusDyn", soap_put_psdyn__ProductStatusDyn));
    EXPECT_EQ(none.d.count("/*[count(*)=1]/psdyn:AlertTable[not(node())]"), 1) << none.text;

    psdyn__AlertTable table;
    soap_default_psdyn__AlertTable(nullptr, &table);
    table.dd__ModificationNumber = (char *)"0";
    // The same root is used again with a table. Later changes to table therefore reach the next
    // document without touching root.
    root.psdyn__AlertTable_ = &table;
    Written empty_table(write_as(root, "psdyn:ProductStatusDyn", soap_put_psdyn__ProductStatusDyn));
    EXPECT_EQ(empty_table.d.count("/*/psdyn:AlertTable[count(*)=1]/dd:ModificationNumber[.='0']"), 1)
        << empty_table.text;

    psdyn__Alert alert;
    soap_default_psdyn__Alert(nullptr, &alert);
    // Back to null, so that this document has a required text missing at two levels: the number of
    // the table and the sequence number of the alert.
    table.dd__ModificationNumber = nullptr;
    table.__sizeAlert = 1;
    table.psdyn__Alert_ = &alert;
    Written bare(write_as(root, "psdyn:ProductStatusDyn", soap_put_psdyn__ProductStatusDyn));
    // The identifier and the severity are codes held by value and so always have something to
    // write. The sequence number is a null pointer and is written as an empty element. No optional
    // member may join these three.
    std::vector<std::string> expected = {"ad:ProductStatusAlertID", "dd:SequenceNumber", "ad:Severity"};
    std::vector<std::string> children;
    // XPath positions begin at 1. The function name() returns the prefix together with the local
    // name, in the form used by the expected list.
    for (int i = 1; i <= bare.d.count("//psdyn:Alert/*"); ++i)
        children.push_back(bare.d.text("name(//psdyn:Alert/*[" + std::to_string(i) + "])"));
    EXPECT_EQ(children, expected) << bare.text;
    EXPECT_EQ(bare.d.count("//dd:SequenceNumber[not(node())]"), 1);
    EXPECT_EQ(bare.d.count("//dd:ModificationNumber[not(node())]"), 1);
    // A missing required text must show as a plain empty element, without an xsi:nil attribute.
    EXPECT_EQ(bare.text.find("nil"), std::string::npos);
}

// ---- usage (written only) -----------------------------------------------------------------------------------

// The names of the root's children of a written usage document.
std::vector<std::string> children_of(const Written &w, const std::string &parent = "/*")
{
    // The names are collected in document order, so comparing two lists also checks the sequence
    // of the members. An empty parent gives an empty list.
    std::vector<std::string> names;
    // The number of children is taken once at the start; each round then asks for the name at one
    // position, which starts from 1.
    for (int i = 1, n = w.d.count(parent + "/*"); i <= n; ++i)
        names.push_back(w.d.text("name(" + parent + "/*[" + std::to_string(i) + "])"));
    return names;
}

TEST(DavuProduct, UsageWritesWhatIsSetAndRequiredMembersEmpty)
{
    // The sample records are static because the fill functions of the table capture nothing: a
    // lambda without captures can name static variables but not ordinary locals. It also keeps the
    // pointers stored in a root valid.
    static dd__IntegerCounter scans = [] {
        dd__IntegerCounter c;
        soap_default_dd__IntegerCounter(nullptr, &c);
        c.__item = (char *)"1200";
        return c;
    }();
    static dd__Version v = [] {
        dd__Version r;
        soap_default_dd__Version(nullptr, &r);
        r.dd__Revision_ = (char *)"1";
        return r;
    }();
    // Has one counter set and nothing else, so that its written form must have exactly one child.
    static pudyn__ScannerEngineSubunit engine = [] {
        pudyn__ScannerEngineSubunit e;
        soap_default_pudyn__ScannerEngineSubunit(nullptr, &e);
        e.dd__ScanImages = &scans;
        return e;
    }();
    // Left with defaults alone, as are the copy, fax and print records that follow. Their written
    // forms show which members are required.
    static pudyn__PrinterSubunit printer;
    soap_default_pudyn__PrinterSubunit(nullptr, &printer);
    static pudyn__CopyApplicationSubunit copy;
    soap_default_pudyn__CopyApplicationSubunit(nullptr, &copy);
    static pudyn__FaxApplicationSubunit fax;
    soap_default_pudyn__FaxApplicationSubunit(nullptr, &fax);
    static pudyn__PrintApplicationSubunit print;
    soap_default_pudyn__PrintApplicationSubunit(nullptr, &print);

    // The missing total is treated in two ways. In the printer, copy and fax parts it is required
    // and appears as an empty element; in the print part it is optional and nothing is written. In
    // the cases that set no version, an empty dd:Version still comes first, since the root
    // requires it.
    struct {
        const char *name;
        // Sets the members for one case on a root that already has its defaults.
        std::function<void(pudyn__ProductUsageDyn &)> fill;
        std::vector<std::string> children;
        const char *xpath;  // selects one node, or nullptr
    } cases[] = {
        {"version and scanner engine alone",
         [](pudyn__ProductUsageDyn &r) {
             r.dd__Version_ = &v;
             r.pudyn__ScannerEngineSubunit_ = &engine;
         },
         {"dd:Version", "pudyn:ScannerEngineSubunit"},
         "/*/pudyn:ScannerEngineSubunit[count(*)=1]/dd:ScanImages[.='1200'][not(@*)]"},
        {"a null version is written empty", [](pudyn__ProductUsageDyn &) {}, {"dd:Version"},
         "/*/dd:Version[not(node())]"},
        {"printer subunit without a total",
         [](pudyn__ProductUsageDyn &r) { r.pudyn__PrinterSubunit_ = &printer; },
         {"dd:Version", "pudyn:PrinterSubunit"}, "/*/pudyn:PrinterSubunit[count(*)=1]/dd:TotalImpressions[not(node())]"},
        {"copy subunit without a total",
         [](pudyn__ProductUsageDyn &r) { r.pudyn__CopyApplicationSubunit_ = &copy; },
         {"dd:Version", "pudyn:CopyApplicationSubunit"},
         "/*/pudyn:CopyApplicationSubunit[count(*)=1]/dd:TotalImpressions[not(node())]"},
        {"fax subunit without a total",
         [](pudyn__ProductUsageDyn &r) { r.pudyn__FaxApplicationSubunit_ = &fax; },
         {"dd:Version", "pudyn:FaxApplicationSubunit"},
         "/*/pudyn:FaxApplicationSubunit[count(*)=1]/dd:TotalImpressions[not(node())]"},
        {"print subunit: its total is optional",
         [](pudyn__ProductUsageDyn &r) { r.pudyn__PrintApplicationSubunit_ = &print; },
         {"dd:Version", "pudyn:PrintApplicationSubunit"}, "/*/pudyn:PrintApplicationSubunit[not(node())]"},
    };
    for (const auto &c : cases) {
        // A new root in each round, so that a part set by one case does not show up in the next.
        pudyn__ProductUsageDyn root;
        soap_default_pudyn__ProductUsageDyn(nullptr, &root);
        c.fill(root);
        Written w(write_as(root, "pudyn:ProductUsageDyn", soap_put_pudyn__ProductUsageDyn));
        ASSERT_TRUE(w.d.ok()) << c.name << ": " << w.d.error();
        // The full list of children is compared, so a part that was not set must be absent, not
        // just empty.
        EXPECT_EQ(children_of(w), c.children) << c.name << "\n" << w.text;
        if (c.xpath) {
            EXPECT_EQ(w.d.count(c.xpath), 1) << c.name << "\n" << w.text;
        }
        EXPECT_EQ(w.text.find("nil"), std::string::npos) << c.name;
    }
}

TEST(DavuProduct, UsageEnumerationsWriteNamesOrNumbers)
{
    // 0, 1 and 3 have names; 4 and -1 have none and are written as numbers, the minus sign
    // included. The writer does not fail on such a code although it runs in strict mode.
    struct {
        int driver;
        const char *text;
    } cases[] = {{0, "inOS"}, {1, "oVreld"}, {3, "discrete"}, {4, "4"}, {-1, "-1"}};
    for (const auto &c : cases) {
        // The enumeration is handled as a plain int, so T is int here and the address of this copy
        // goes to the writer.
        int code = c.driver;
        Written w(write_as(code, "pudyn:DriverType", soap_put_pudyn__DriverType));
        EXPECT_EQ(w.d.text("/*"), c.text) << c.driver;
    }
    pudyn__SetupByApp app;
    soap_default_pudyn__SetupByApp(nullptr, &app);
    // The record holds the code in __item as element content and the PEID as an attribute. Code 6
    // has the name PrinterUI.
    app.__item = 6;
    Written unset(write_as(app, "pudyn:SetupByApp", soap_put_pudyn__SetupByApp));
    EXPECT_EQ(unset.d.count("/*[.='PrinterUI'][not(@*)]"), 1) << unset.text;
    // Only the attribute changes, so the second document has to differ from the first in the PEID
    // alone.
    app.PEID = (char *)"id-1";
    Written set(write_as(app, "pudyn:SetupByApp", soap_put_pudyn__SetupByApp));
    EXPECT_EQ(set.d.count("/*[.='PrinterUI'][@PEID='id-1']"), 1) << set.text;
}

TEST(DavuProduct, AnInstallationWritesOnlyItsDate)
{
    // The date is a required member: with a null pointer its element is still written, but empty.
    dd__Installation i;
    soap_default_dd__Installation(nullptr, &i);
    Written empty(write_as(i, "dd:Installation", soap_put_dd__Installation));
    EXPECT_EQ(children_of(empty), std::vector<std::string>{"dd:Date"}) << empty.text;
    EXPECT_EQ(empty.d.count("/*/dd:Date[not(node())]"), 1);
    i.dd__Date_ = (char *)"2025-06-01";
    Written dated(write_as(i, "dd:Installation", soap_put_dd__Installation));
    EXPECT_EQ(dated.d.text("normalize-space(/*)"), "2025-06-01") << "nothing but the date is written\n" << dated.text;
}

}  // namespace
