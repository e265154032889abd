// What the product documents' writers share: the version record and sending the root record.
#pragma once

#include "davuH.h"

namespace kez::davu {

inline dd__Version product_version(const char *revision, const char *date)
{
    dd__Version v{};
    v.dd__Revision_ = const_cast<char *>(revision);
    v.dd__Date_ = const_cast<char *>(date);
    return v;
}

// Begins sending, serialises and puts the root record under its tag, ends sending; the context's
// error tells a failure (write_document then serves no document).
template <class T>
void send_root(struct soap *soap, const T *root, const char *tag, void (*serialize)(struct soap *, const T *),
               int (*put)(struct soap *, const T *, const char *, const char *))
{
    if (soap_begin_send(soap) != SOAP_OK)
        return;
    serialize(soap, root);
    if (put(soap, root, tag, "") == SOAP_OK)
        soap_end_send(soap);
}

}  // namespace kez::davu
