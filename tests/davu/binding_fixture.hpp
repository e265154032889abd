// Helpers of the binding tests: read a text through the library's receive hook, write a record
// into a string.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "davuH.h"
#include "davuparser.h"
#include "document_file.hpp"
#include "namespace_hosts.h"

namespace kez::test {

inline std::string ns1(const std::string &path) { return "http://" KEZ_NS_HOST + path; }
inline std::string ns2(const std::string &path) { return "http://" KEZ_NS_HOST2 + path; }
inline std::string dd_ns() { return ns1("/schemas/imaging/con/dictionaries/1.0/"); }

// A document of one root element (with the attributes given) whose body uses the prefixes dd and
// dd2 of the dictionary.
inline std::string dd_document(const std::string &root, const std::string &body, const std::string &attributes = "")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + root + " xmlns:dd=\"" + dd_ns() + "\" xmlns:dd2=\"" +
           ns1("/schemas/imaging/con/dictionaries/2008/10/10") + "\"" + attributes + ">" + body + "</" + root + ">";
}

// A context of the given mode reading text as the body helper does; the tree stays in the
// context while the Reader lives.
class Reader {
public:
    Reader(int mode, const std::string &text) : ctx_(mode), text_(text) {}
    struct soap *soap() const { return ctx_.get(); }
    // Runs the root reader; returns the context's error (0 when the read succeeded).
    template <class Get>
    int read(Get get)
    {
        return kez::davu::read_body(soap(), text_.data(), text_.size(),
                                    [&](struct soap *s) { return get(s) != nullptr; });
    }

private:
    kez::davu::BindingContext ctx_;
    std::string text_;
};

// Writes a document with a context of the given mode and returns it.
inline std::string write(int mode, const std::function<int(struct soap *)> &put)
{
    char path[] = "/tmp/kez_binding_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return "";
    close(fd);
    char *out = nullptr;
    int length = 0;
    kez::davu::write_document(path, mode, 0600,
                              [&](struct soap *soap) {
                                  if (soap_begin_send(soap) == SOAP_OK && put(soap) == SOAP_OK)
                                      soap_end_send(soap);
                              },
                              &out, &length);
    unlink(path);
    std::string s = out ? std::string(out, (size_t)length) : std::string();
    std::free(out);
    return s;
}

// Reads text as a T in the given word and writes the record back under the same root tag; the
// error of the read (the written document is "" when it failed).
struct Trip {
    int error = 0;
    std::string written;
};

template <class T>
using Get = T *(*)(struct soap *, T *, const char *, const char *);
template <class T>
using Put = int (*)(struct soap *, const T *, const char *, const char *);

template <class T>
Trip read_and_write(int mode, const std::string &root, const std::string &text, Get<T> get, Put<T> put)
{
    Trip trip;
    Reader r(mode, text);
    T record;
    trip.error = r.read([&](struct soap *s) { return get(s, &record, nullptr, nullptr); });
    if (!trip.error)
        trip.written = kez::test::write(mode, [&](struct soap *s) { return put(s, &record, root.c_str(), ""); });
    return trip;
}

// One type's reader and writer, by name.
struct Binding {
    std::function<Trip(int mode, const std::string &root, const std::string &text)> trip;
    std::function<std::string(int mode, const std::string &root)> write_default;
};

template <class T>
Binding binding_of(Get<T> get, Put<T> put, void (*reset)(struct soap *, T *))
{
    return Binding{[=](int mode, const std::string &root, const std::string &text) {
                       return read_and_write<T>(mode, root, text, get, put);
                   },
                   [=](int mode, const std::string &root) {
                       return kez::test::write(mode, [&](struct soap *s) {
                           T record;
                           reset(s, &record);
                           return put(s, &record, root.c_str(), "");
                       });
                   }};
}

}  // namespace kez::test

// The Binding of the type T by its generated names.
#define BINDING(T) kez::test::binding_of<T>(soap_get_##T, soap_put_##T, soap_default_##T)

