// Enumeration and boolean converters of the binding.
//
// The runtime's generated converters range-check a decimal code in every mode; our documents
// want it taken as any code in a lenient context and only within the table in a strict one. So
// every enumeration is declared to the generator as an extern 32-bit type and gets its element
// reader, writer and the two converters here, from one code table.
#pragma once

#include "davuH.h"

namespace kez::binding {

// A code table: the names in code order (code i is names[i]).
struct CodeTable {
    const char *const *names;
    int count;
};

// Name to code: a table name (case matters), else a decimal integer (any value when lenient,
// 0 to the last code when strict). An empty text is accepted and leaves code 0.
int codes_s2(struct soap *soap, const CodeTable &table, const char *text, int *code);
// Code to name; a code outside the table is written as its decimal number.
const char *codes_2s(struct soap *soap, const CodeTable &table, int code);
int codes_out(struct soap *soap, const char *tag, int id, const int *code, const char *type, int type_id,
              const CodeTable &table);
int *codes_in(struct soap *soap, const char *tag, int *code, const char *type, int type_id, const CodeTable &table);

// Booleans: "false"/"true" or the numbers 0 and 1 in every mode; any non-zero code writes "true".
int boolean_s2(struct soap *soap, const char *text, int *value);
const char *boolean_2s(int value);
int boolean_out(struct soap *soap, const char *tag, int id, const int *value, const char *type, int type_id);
int *boolean_in(struct soap *soap, const char *tag, int *value, const char *type, int type_id);

}  // namespace kez::binding

// Defines the binding functions of one enumeration T over the names given in code order.
#define KEZ_BINDING_CODES(T, ...)                                                                       \
    static const char *const T##_names[] = {__VA_ARGS__};                                              \
    static const kez::binding::CodeTable T##_table = {T##_names,                                       \
                                                      (int)(sizeof(T##_names) / sizeof(T##_names[0]))}; \
    void soap_default_##T(struct soap *, int *a) { *a = 0; }                                           \
    const char *soap_##T##2s(struct soap *soap, int n) { return kez::binding::codes_2s(soap, T##_table, n); } \
    int soap_s2##T(struct soap *soap, const char *s, int *a) { return kez::binding::codes_s2(soap, T##_table, s, a); } \
    int soap_out_##T(struct soap *soap, const char *tag, int id, const int *a, const char *type)      \
    {                                                                                                  \
        return kez::binding::codes_out(soap, tag, id, a, type, SOAP_TYPE_##T, T##_table);              \
    }                                                                                                  \
    int *soap_in_##T(struct soap *soap, const char *tag, int *a, const char *type)                     \
    {                                                                                                  \
        return kez::binding::codes_in(soap, tag, a, type, SOAP_TYPE_##T, T##_table);                   \
    }

// Defines the binding functions of one boolean type T.
#define KEZ_BINDING_BOOLEAN(T)                                                                         \
    void soap_default_##T(struct soap *, int *a) { *a = 0; }                                           \
    const char *soap_##T##2s(struct soap *, int n) { return kez::binding::boolean_2s(n); }             \
    int soap_s2##T(struct soap *soap, const char *s, int *a) { return kez::binding::boolean_s2(soap, s, a); } \
    int soap_out_##T(struct soap *soap, const char *tag, int id, const int *a, const char *type)      \
    {                                                                                                  \
        return kez::binding::boolean_out(soap, tag, id, a, type, SOAP_TYPE_##T);                       \
    }                                                                                                  \
    int *soap_in_##T(struct soap *soap, const char *tag, int *a, const char *type)                     \
    {                                                                                                  \
        return kez::binding::boolean_in(soap, tag, a, type, SOAP_TYPE_##T);                            \
    }
