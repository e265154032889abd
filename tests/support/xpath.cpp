/*
 * Parses XML with libxml2 and answers XPath questions about it, or compares two documents node by
 * node. The XmlDoc constructor parses first, then builds the XPath context and registers the
 * prefixes; each query evaluates its expression in that context, copies out what it needs and
 * frees the libxml2 result. tree_difference parses both sides as XmlDoc and hands their roots to
 * compare, which walks the trees without XPath.
 */
#include "xpath.hpp"

#include <libxml/parser.h>
#include <libxml/xpathInternals.h>

#include <algorithm>

namespace kez::test {

const std::vector<std::pair<std::string, std::string>>& known_namespaces() {
    static const std::vector<std::pair<std::string, std::string>> table = {
        {"s", "http://www.w3.org/2003/05/soap-envelope"},
        {"wsa", "http://schemas.xmlsoap.org/ws/2004/08/addressing"},
        {"wscn", "http://schemas.microsoft.com/windows/2006/08/wdp/scan"},
        {"wse", "http://schemas.xmlsoap.org/ws/2004/08/eventing"},
        {"mex", "http://schemas.xmlsoap.org/ws/2004/09/mex"},
        {"dp", "http://schemas.xmlsoap.org/ws/2006/02/devprof"},
        {"d", "http://schemas.xmlsoap.org/ws/2005/04/discovery"},
        {"pnpx", "http://schemas.microsoft.com/windows/pnpx/2005/10"},
        {"df", "http://schemas.microsoft.com/windows/2008/09/devicefoundation"},
        {"pwg", "http://www.pwg.org/schemas/2010/12/sm"},
    };
    return table;
}

XmlDoc::XmlDoc(const std::string& xml, std::initializer_list<std::pair<const char*, const char*>> extra_ns) {
    xmlParserCtxtPtr parser = xmlNewParserCtxt();
    if (parser == nullptr) return;
    // NOERROR and NOWARNING keep libxml2 from printing; the complaint is read from the parser
    // context instead, so it must be copied before that context is freed. NONET keeps parsing off
    // the network.
    doc_ = xmlCtxtReadMemory(parser, xml.data(), int(xml.size()), "document.xml", nullptr,
                             XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc_ == nullptr)
        error_ = parser->lastError.message != nullptr ? parser->lastError.message : "not well-formed";
    xmlFreeParserCtxt(parser);
    // ctx_ stays null for a document that did not parse, and the queries test for that before they
    // evaluate.
    if (doc_ == nullptr) return;
    ctx_ = xmlXPathNewContext(doc_);
    for (const auto& p : known_namespaces()) register_ns(p.first, p.second);
    // Registered after the known ones, so an extra entry with the same prefix replaces the known
    // binding.
    for (const auto& p : extra_ns) register_ns(p.first, p.second);
}

XmlDoc::~XmlDoc() {
    // The context points into the document, so it goes first.
    if (ctx_ != nullptr) xmlXPathFreeContext(ctx_);
    if (doc_ != nullptr) xmlFreeDoc(doc_);
}

void XmlDoc::register_ns(const std::string& prefix, const std::string& uri) {
    if (ctx_ != nullptr) xmlXPathRegisterNs(ctx_, BAD_CAST prefix.c_str(), BAD_CAST uri.c_str());
}

std::string XmlDoc::text(const std::string& xpath) const {
    if (ctx_ == nullptr) return "<no document>";
    // string() turns a result of whatever type into text: a node-set gives the string value of its
    // first node in document order, and count(//x) over two such nodes gives "2".
    xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST("string(" + xpath + ")").c_str(), ctx_);
    std::string out = r != nullptr && r->stringval != nullptr ? reinterpret_cast<const char*>(r->stringval)
                                                              : "<bad xpath>";
    xmlXPathFreeObject(r);
    return out;
}

std::vector<std::string> XmlDoc::texts(const std::string& xpath) const {
    std::vector<std::string> out;
    if (ctx_ == nullptr) return out;
    xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST xpath.c_str(), ctx_);
    // nodesetval is null when the expression yields a number, string or boolean, so such an
    // expression gives an empty list here and 0 in count().
    if (r != nullptr && r->nodesetval != nullptr)
        for (int i = 0; i < r->nodesetval->nodeNr; ++i) {
            // xmlNodeGetContent returns a copy the caller owns, hence the xmlFree in each round.
            xmlChar* v = xmlNodeGetContent(r->nodesetval->nodeTab[i]);
            out.push_back(v != nullptr ? reinterpret_cast<const char*>(v) : "");
            xmlFree(v);
        }
    xmlXPathFreeObject(r);
    return out;
}

int XmlDoc::count(const std::string& xpath) const {
    if (ctx_ == nullptr) return -1;
    xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST xpath.c_str(), ctx_);
    if (r == nullptr) return -1;
    const int n = r->nodesetval != nullptr ? r->nodesetval->nodeNr : 0;
    xmlXPathFreeObject(r);
    return n;
}

std::string XmlDoc::ns_of_prefix(const std::string& xpath, const std::string& prefix) const {
    if (ctx_ == nullptr) return "";
    xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST xpath.c_str(), ctx_);
    std::string out;
    if (r != nullptr && r->nodesetval != nullptr && r->nodesetval->nodeNr > 0) {
        // Looks up the prefix as the document itself declares it, on the node and then its
        // ancestors; prefixes registered for XPath play no part. An unbound prefix or an empty
        // selection gives "".
        xmlNsPtr ns = xmlSearchNs(doc_, r->nodesetval->nodeTab[0], BAD_CAST prefix.c_str());
        if (ns != nullptr) out = reinterpret_cast<const char*>(ns->href);
    }
    xmlXPathFreeObject(r);
    return out;
}

std::string xpath_text(const std::string& xml, const std::string& xpath) { return XmlDoc(xml).text(xpath); }

std::string ns_step(const std::string& uri, const std::string& local) {
    // Both values are put between single quotes unescaped, so neither may contain one.
    return "*[local-name()='" + local + "' and namespace-uri()='" + uri + "']";
}

namespace {

std::string qualified(const xmlChar* ns, const xmlChar* name) {
    // Gives {uri}name, or {}name without a namespace, so the prefix never enters a comparison.
    return "{" + std::string(ns ? (const char*)ns : "") + "}" + (const char*)name;
}

// The children that count: elements, and text that is not indentation (adjacent text and CDATA
// merged into one string).
std::vector<std::pair<const xmlNode*, std::string>> content(const xmlNode* e) {
    std::vector<std::pair<const xmlNode*, std::string>> out;
    std::string text;
    // Ends the current run of text, at each element and after the last child. Comments do not end
    // a run: a<!--x-->b is the one text "ab". Text that is not all blank keeps its outer spaces.
    auto flush = [&] {
        bool only_blank = text.find_first_not_of(" \t\r\n") == std::string::npos;
        if (!text.empty() && !only_blank) out.emplace_back(nullptr, text);
        text.clear();
    };
    for (const xmlNode* c = e->children; c; c = c->next) {
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
            if (c->content) text += (const char*)c->content;
        } else if (c->type == XML_ELEMENT_NODE) {
            flush();
            out.emplace_back(c, "");
        }
    }
    flush();
    return out;
}

// Depth-first and stops at the first difference: name, then attributes, then children in order.
// path grows by one qualified name per level, so the message shows where in the first tree it was
// found.
std::string compare(const xmlNode* a, const xmlNode* b, const std::string& path) {
    std::string name_a = qualified(a->ns ? a->ns->href : nullptr, a->name);
    std::string name_b = qualified(b->ns ? b->ns->href : nullptr, b->name);
    std::string here = path + "/" + name_a;
    if (name_a != name_b) return here + ": element " + name_a + " against " + name_b;
    std::vector<std::string> attrs[2];
    const xmlNode* both[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        // libxml2 keeps namespace declarations in nsDef, not in properties, so they drop out here;
        // sorting then makes the attribute order irrelevant.
        for (const xmlAttr* at = both[i]->properties; at; at = at->next) {
            xmlChar* v = xmlNodeListGetString(both[i]->doc, at->children, 1);
            attrs[i].push_back(qualified(at->ns ? at->ns->href : nullptr, at->name) + "=" + (v ? (const char*)v : ""));
            xmlFree(v);
        }
        std::sort(attrs[i].begin(), attrs[i].end());
    }
    if (attrs[0] != attrs[1]) {
        std::string la, lb;
        for (const auto& x : attrs[0]) la += " " + x;
        for (const auto& x : attrs[1]) lb += " " + x;
        return here + ": attributes [" + la + " ] against [" + lb + " ]";
    }
    auto ca = content(a), cb = content(b);
    // Runs to the longer list, so a difference among the shared children is reported before a
    // differing count: with 2 against 3 children, the count is reported at i = 2, once the first
    // two have matched.
    for (size_t i = 0; i < ca.size() || i < cb.size(); ++i) {
        if (i >= ca.size() || i >= cb.size())
            return here + ": " + std::to_string(ca.size()) + " children against " + std::to_string(cb.size());
        bool ea = ca[i].first != nullptr, eb = cb[i].first != nullptr;
        if (ea != eb) return here + ": child " + std::to_string(i) + " is text on one side only";
        if (!ea && ca[i].second != cb[i].second)
            return here + ": text \"" + ca[i].second + "\" against \"" + cb[i].second + "\"";
        if (ea) {
            std::string d = compare(ca[i].first, cb[i].first, here);
            if (!d.empty()) return d;
        }
    }
    return "";
}

}  // namespace

std::string tree_difference(const std::string& a, const std::string& b) {
    // Both documents must outlive compare, which works on pointers into their trees.
    XmlDoc da(a), db(b);
    if (!da.ok()) return "first document: " + da.error();
    if (!db.ok()) return "second document: " + db.error();
    return compare(xmlDocGetRootElement(da.doc()), xmlDocGetRootElement(db.doc()), "");
}

}  // namespace kez::test
