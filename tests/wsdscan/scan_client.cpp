/*
 * Builds the CreateScanJob and RetrieveImage requests as SOAP text, posts each on a connection of
 * its own, and reads the answer back by XPath or by cutting the multipart body at its boundary.
 * The id and token that create_job takes from its reply are what retrieve_image has to be given.
 * Nothing here asserts: a step that fails returns the result struct as filled so far, so a test
 * looks at ok, reply_complete or status first.
 */
#include "scan_client.hpp"

#include <stdlib.h>

namespace wsdscan_test {

std::string ticket_parameters(const ScanTicket& t) {
    std::string p = "<wscn:Format>" + t.format + "</wscn:Format>";
    // A negative count leaves the element out of the ticket; 0 is still sent.
    if (t.images >= 0)
        p += "<wscn:ImagesToTransfer>" + std::to_string(t.images) + "</wscn:ImagesToTransfer>";
    p += "<wscn:InputSource>" + t.source + "</wscn:InputSource>";
    p += "<wscn:InputSize><wscn:InputMediaSize><wscn:Width>" + std::to_string(t.width) +
         "</wscn:Width><wscn:Height>" + std::to_string(t.height) +
         "</wscn:Height></wscn:InputMediaSize></wscn:InputSize>";
    p += "<wscn:MediaSides><wscn:MediaFront><wscn:ColorProcessing>" + t.color +
         "</wscn:ColorProcessing><wscn:Resolution><wscn:Width>" + std::to_string(t.dpi) +
         "</wscn:Width><wscn:Height>" + std::to_string(t.dpi) +
         "</wscn:Height></wscn:Resolution></wscn:MediaFront></wscn:MediaSides>";
    return p;
}

Job create_job(int port, const ScanTicket& t) {
    Job job;
    HttpConnection c(port);
    const std::string env = soap_envelope(
        wsa_header("CreateScanJob", "urn:uuid:create"),
        "<wscn:CreateScanJobRequest><wscn:ScanTicket><wscn:DocumentParameters>" +
            ticket_parameters(t) + "</wscn:DocumentParameters></wscn:ScanTicket>"
                                   "</wscn:CreateScanJobRequest>");
    if (!c.send_raw(http_post(env)) || !c.read_response(&job.response)) return job;
    const std::string r = "/" + soap12("Envelope") + "/" + soap12("Body") + "/" +
                          wscn("CreateScanJobResponse") + "/";
    // In a fault reply no JobId matches, so atoi gets an empty string and returns 0, which the id
    // > 0 test below turns into ok = false.
    job.id = atoi(xpath(job.response.body, "string(" + r + wscn("JobId") + ")").c_str());
    job.token = xpath(job.response.body, "string(" + r + wscn("JobToken") + ")");
    job.ok = job.response.status == 200 && job.id > 0 && !job.token.empty();
    return job;
}

namespace {

// Finds only the quoted form: for boundary="abc" the value starts after the name and the two
// characters =", and runs to the next quote. An unquoted or absent parameter gives "".
std::string param_of(const std::string& header, const std::string& name) {
    const size_t at = header.find(name + "=\"");
    if (at == std::string::npos) return "";
    const size_t from = at + name.size() + 2;
    return header.substr(from, header.find('"', from) - from);
}

}  // namespace

Side retrieve_image(int port, int id, const std::string& token) {
    Side side;
    HttpConnection c(port);
    const std::string env = soap_envelope(
        wsa_header("RetrieveImage", "urn:uuid:retrieve"),
        "<wscn:RetrieveImageRequest><wscn:JobId>" + std::to_string(id) +
            "</wscn:JobId><wscn:JobToken>" + token +
            "</wscn:JobToken><wscn:DocumentDescription><wscn:DocumentName>side"
            "</wscn:DocumentName></wscn:DocumentDescription></wscn:RetrieveImageRequest>");
    HttpResponse r;
    if (!c.send_raw(http_post(env))) return side;
    if (!c.read_response(&r, 60000)) {
        side.status = r.status;
        return side;
    }
    side.status = r.status;
    const std::string ct = r.header("content-type");
    // rfind at position 0 is a prefix test, so parameters after the media type do not matter. Any
    // other type is a reply without an image, read as a possible fault.
    if (ct.rfind("multipart/related", 0) != 0) {
        side.reply_complete = true;
        side.fault = xpath(r.body, "count(//" + soap12("Fault") + ")") == "1";
        side.fault_subcode =
            xpath(r.body, "string(//" + soap12("Subcode") + "/" + soap12("Value") + ")");
        return side;
    }
    const std::string boundary = "--" + param_of(ct, "boundary");
    // Only the closing boundary has the trailing "--"; without it the reply counts as cut short.
    const size_t end = r.body.rfind(boundary + "--");
    side.reply_complete = end != std::string::npos;
    // Parts: [root, image]; the image part follows the second boundary line.
    const size_t first = r.body.find(boundary);
    // Starting one past the first match keeps the search from finding the root part's boundary
    // again.
    const size_t second = first == std::string::npos ? first : r.body.find(boundary, first + 1);
    if (second == std::string::npos) return side;
    const size_t head_end = r.body.find("\r\n\r\n", second);
    const std::string head = r.body.substr(second, head_end - second);
    const size_t type_at = head.find("Content-Type: ");
    if (type_at != std::string::npos)
        side.content_type = head.substr(type_at + 14, head.find("\r\n", type_at) - type_at - 14);
    const size_t data = head_end + 4;
    // Without a closing boundary the image is whatever arrived, so a test can still look at a
    // partial side.
    const size_t stop = end == std::string::npos ? r.body.size() : end - 2;  // CRLF before it
    side.image = r.body.substr(data, stop - data);
    return side;
}

}  // namespace wsdscan_test
