// Number, enumeration and boolean converters of the binding.
//
// The runtime refuses an empty element of a number type (SOAP_EMPTY); our documents accept it
// and leave 0. So the number types are declared to the generator as extern types too and read
// through the runtime's converters with that one exception.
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

// Writes one element whose content is the text that text() gives, escaped (a code's name may hold
// '&', as "(GMT-05:00) Eastern Time (US & Canada)"). It is called after the start tag is written:
// the runtime's converters leave their text in a buffer that writing the start tag reuses.
template <class Text>
int text_out(struct soap *soap, const char *tag, int id, const char *type, Text text)
{
    if (soap_element_begin_out(soap, tag, id, type) || soap_string_out(soap, text(), 0))
        return soap->error;
    return soap_element_end_out(soap, tag);
}

// Reads one element of a value type T with convert(soap, text, T *), as the generated readers do.
template <class T, class Convert>
T *value_in(struct soap *soap, const char *tag, T *a, const char *type, int type_id, Convert convert)
{
    if (soap_element_begin_in(soap, tag, 0, type))
        return nullptr;
    a = (T *)soap_id_enter(soap, soap->id, a, type_id, sizeof(T), nullptr, nullptr, nullptr, nullptr);
    if (!a)
        return nullptr;
    if (*soap->href != '#') {
        int err = convert(soap, soap_value(soap), a);
        if ((soap->body && soap_element_end_in(soap, tag)) || err)
            return nullptr;
    } else {
        a = (T *)soap_id_forward(soap, soap->href, (void *)a, 0, type_id, type_id, sizeof(T), 0, nullptr, nullptr);
        if (soap->body && soap_element_end_in(soap, tag))
            return nullptr;
    }
    return a;
}

// A number: the runtime's converter; an empty text leaves 0.
template <class T>
int number_s2(struct soap *soap, const char *text, T *value, int (*convert)(struct soap *, const char *, T *))
{
    if (text && !*text) {
        *value = 0;
        return SOAP_OK;
    }
    return convert(soap, text, value);
}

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

// Defines the binding functions of one number type T held as C, over the runtime's converters of
// its built-in type R (soap_s2R, soap_R2s).
#define KEZ_BINDING_NUMBER(T, C, R)                                                                    \
    void soap_default_##T(struct soap *, C *a) { *a = 0; }                                             \
    const char *soap_##T##2s(struct soap *soap, C n) { return soap_##R##2s(soap, n); }                 \
    int soap_s2##T(struct soap *soap, const char *s, C *a) { return kez::binding::number_s2<C>(soap, s, a, soap_s2##R); } \
    int soap_out_##T(struct soap *soap, const char *tag, int id, const C *a, const char *type)        \
    {                                                                                                  \
        return kez::binding::text_out(soap, tag, soap_embedded_id(soap, id, a, SOAP_TYPE_##T), type,  \
                                      [&] { return soap_##R##2s(soap, *a); });                         \
    }                                                                                                  \
    C *soap_in_##T(struct soap *soap, const char *tag, C *a, const char *type)                         \
    {                                                                                                  \
        return kez::binding::value_in<C>(soap, tag, a, type, SOAP_TYPE_##T, soap_s2##T);               \
    }
