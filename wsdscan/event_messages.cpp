#include "wsdscan/event_messages.hpp"

#include "common/xml_text.hpp"

namespace wsdscan {

using kez::xml_escape;

namespace {

const char kNsScan[] = "http://schemas.microsoft.com/windows/2006/08/wdp/scan";

// The envelope around one event body: declaration, the four namespaces, To, Action, MessageID.
std::string event_envelope(const EventHeader& h, const char* event, const std::string& body) {
    std::string s;
    s.reserve(768 + body.size());
    s += "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    s += "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\""
         " xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\""
         " xmlns:wse=\"http://schemas.xmlsoap.org/ws/2004/08/eventing\""
         " xmlns:wscn=\"";
    s += kNsScan;
    s += "\"><soap:Header><wsa:To>";
    s += xml_escape(h.to);
    s += "</wsa:To><wsa:Action>";
    s += kNsScan;
    s += "/";
    s += event;
    s += "</wsa:Action><wsa:MessageID>";
    s += xml_escape(h.message_id);
    s += "</wsa:MessageID></soap:Header><soap:Body>";
    s += body;
    s += "</soap:Body></soap:Envelope>";
    return s;
}

// "<wscn:name>text</wscn:name>" with the text escaped.
std::string scan_element(const char* name, const std::string& text) {
    return std::string("<wscn:") + name + ">" + xml_escape(text) + "</wscn:" + name + ">";
}

std::string text_or_empty(const char* s) { return s != nullptr ? s : ""; }

}  // namespace

std::string event_to_address(const std::string& url_host, int port, const std::string& path) {
    return "http://" + url_host + ":" + std::to_string(port) + path;
}

std::string event_job_status(const EventHeader& h, int job_id, const char* job_state,
                             int scans_completed) {
    const std::string body = "<wscn:JobStatusEvent><wscn:JobStatus>" +
                             scan_element("JobId", std::to_string(job_id)) +
                             scan_element("JobState", text_or_empty(job_state)) +
                             scan_element("ScansCompleted", std::to_string(scans_completed)) +
                             "</wscn:JobStatus></wscn:JobStatusEvent>";
    return event_envelope(h, "JobStatusEvent", body);
}

std::string event_job_end_state(const EventHeader& h, int job_id, const char* completed_state,
                                const char* reason, const std::string& job_name,
                                const std::string& user_name, int scans_completed) {
    const std::string body =
        "<wscn:JobEndStateEvent><wscn:JobEndState>" +
        scan_element("JobId", std::to_string(job_id)) +
        scan_element("JobCompletedState", text_or_empty(completed_state)) +
        "<wscn:JobCompletedStateReasons>" + scan_element("JobStateReason", text_or_empty(reason)) +
        "</wscn:JobCompletedStateReasons>" + scan_element("JobName", job_name) +
        scan_element("JobOriginatingUserName", user_name) +
        scan_element("ScansCompleted", std::to_string(scans_completed)) +
        "</wscn:JobEndState></wscn:JobEndStateEvent>";
    return event_envelope(h, "JobEndStateEvent", body);
}

std::string event_scanner_status_summary(const EventHeader& h, const char* scanner_state,
                                         const char* reason) {
    const std::string body = "<wscn:ScannerStatusSummaryEvent><wscn:StatusSummary>" +
                             scan_element("ScannerState", text_or_empty(scanner_state)) +
                             "<wscn:ScannerStateReasons>" +
                             scan_element("ScannerStateReason", text_or_empty(reason)) +
                             "</wscn:ScannerStateReasons></wscn:StatusSummary>"
                             "</wscn:ScannerStatusSummaryEvent>";
    return event_envelope(h, "ScannerStatusSummaryEvent", body);
}

}  // namespace wsdscan
