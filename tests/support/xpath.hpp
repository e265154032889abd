// Namespace-aware reading of XML documents in tests (libxml2's XPath).
#pragma once

#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace kez::test {

// The published namespaces the services' documents use, with the prefixes tests write in their
// XPath: s (SOAP 1.2), wsa (WS-Addressing 2004/08), wscn (WS-Scan), wse (WS-Eventing), mex, dp,
// d, pnpx, df, pwg. The maker's namespaces (eSCL, DAVU) depend on the build's namespace host:
// tests register them with register_ns or the constructor's extra list.
const std::vector<std::pair<std::string, std::string>>& known_namespaces();

// A parsed document. Prefixes of known_namespaces() and the extra ones given are registered.
class XmlDoc {
public:
    explicit XmlDoc(const std::string& xml,
                    std::initializer_list<std::pair<const char*, const char*>> extra_ns = {});
    ~XmlDoc();
    XmlDoc(const XmlDoc&) = delete;
    XmlDoc& operator=(const XmlDoc&) = delete;

    // True when the text was well-formed XML.
    bool ok() const { return doc_ != nullptr; }
    // The parser's complaint when it was not.
    const std::string& error() const { return error_; }
    void register_ns(const std::string& prefix, const std::string& uri);
    // XPath string() of the expression ("" when it selects nothing; "<bad xpath>" when the
    // expression does not compile, so that a typo cannot pass as an empty match).
    std::string text(const std::string& xpath) const;
    // The string values of the nodes the expression selects, in document order.
    std::vector<std::string> texts(const std::string& xpath) const;
    // Number of nodes the expression selects (-1 when it does not compile or the document
    // did not parse).
    int count(const std::string& xpath) const;
    // The namespace the prefix is bound to on the first node the expression selects.
    std::string ns_of_prefix(const std::string& xpath, const std::string& prefix) const;
    xmlDocPtr doc() const { return doc_; }

private:
    xmlDocPtr doc_ = nullptr;
    xmlXPathContextPtr ctx_ = nullptr;
    std::string error_;
};

// One expression over one document: XmlDoc(xml).text(expr).
std::string xpath_text(const std::string& xml, const std::string& xpath);

// An XPath step for an element of the namespace whatever its prefix:
// ns_step(uri, "To") -> *[local-name()='To' and namespace-uri()='uri'].
std::string ns_step(const std::string& uri, const std::string& local);

// Compares two documents as namespace-aware trees: elements by namespace name and local name,
// their attributes (namespace declarations aside) as a set, their text, their children in order;
// text that is only white space between elements (indentation) does not count, prefixes do not.
// Returns "" when the trees are equal, else where they first differ.
std::string tree_difference(const std::string& a, const std::string& b);

}  // namespace kez::test
