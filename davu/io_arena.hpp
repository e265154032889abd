// Arena copies for the records of one I/O document: everything lives in the binding context and
// goes with it.
#pragma once

#include <cstring>
#include <string>

#include "davuH.h"

namespace kez::davu {

struct Arena {
    struct soap *soap;
    int *number(int v)
    {
        int *p = (int *)soap_malloc(soap, sizeof(int));
        if (p)
            *p = v;
        return p;
    }
    char *text(const std::string &s) { return soap_strdup(soap, s.c_str()); }
    template <class T>
    T *make(size_t n = 1)
    {
        T *p = (T *)soap_malloc(soap, sizeof(T) * n);
        if (p)
            std::memset((void *)p, 0, sizeof(T) * n);
        return p;
    }
    xsd__hexBinary octets(const std::string &s)
    {
        xsd__hexBinary h{};
        h.__ptr = (unsigned char *)soap_malloc(soap, s.size() + 1);
        if (h.__ptr) {
            std::memcpy(h.__ptr, s.data(), s.size());
            h.__size = (int)s.size();
        }
        return h;
    }
};

}  // namespace kez::davu
