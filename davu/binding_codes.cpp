// Converters shared by every number, enumeration and boolean of the binding (see
// binding_codes.hpp), and the code tables of the DAVU vocabulary outside the dictionary.
#include "binding_codes.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace kez::binding {

namespace {

// Parses a whole decimal integer within the 32-bit range.
bool parse_decimal(const char *text, int *value)
{
    if (!text || !*text)
        return false;
    char *end = nullptr;
    errno = 0;
    long n = std::strtol(text, &end, 10);
    if (errno || *end || n < INT_MIN || n > INT_MAX)
        return false;
    *value = (int)n;
    return true;
}

}  // namespace

int codes_s2(struct soap *soap, const CodeTable &table, const char *text, int *code)
{
    if (!text)
        return soap->error;
    for (int i = 0; i < table.count; ++i) {
        if (!std::strcmp(text, table.names[i])) {
            *code = i;
            return SOAP_OK;
        }
    }
    if (!*text) {
        *code = 0;
        return SOAP_OK;
    }
    int n = 0;
    if (!parse_decimal(text, &n))
        return soap->error = SOAP_TYPE;
    if ((soap->mode & SOAP_XML_STRICT) && (n < 0 || n >= table.count))
        return soap->error = SOAP_TYPE;
    *code = n;
    return SOAP_OK;
}

const char *codes_2s(struct soap *soap, const CodeTable &table, int code)
{
    if (code >= 0 && code < table.count)
        return table.names[code];
    return soap_long2s(soap, (long)code);
}

int codes_out(struct soap *soap, const char *tag, int id, const int *code, const char *type, int type_id,
              const CodeTable &table)
{
    return text_out(soap, tag, soap_embedded_id(soap, id, code, type_id), type,
                    [&] { return codes_2s(soap, table, *code); });
}

int *codes_in(struct soap *soap, const char *tag, int *code, const char *type, int type_id, const CodeTable &table)
{
    return value_in<int>(soap, tag, code, type, type_id,
                         [&table](struct soap *soap, const char *s, int *a) { return codes_s2(soap, table, s, a); });
}

int boolean_s2(struct soap *soap, const char *text, int *value)
{
    if (!text)
        return soap->error;
    if (!std::strcmp(text, "false") || !std::strcmp(text, "0"))
        *value = 0;
    else if (!std::strcmp(text, "true") || !std::strcmp(text, "1"))
        *value = 1;
    else
        return soap->error = SOAP_TYPE;
    return SOAP_OK;
}

const char *boolean_2s(int value)
{
    return value ? "true" : "false";
}

int boolean_out(struct soap *soap, const char *tag, int id, const int *value, const char *type, int type_id)
{
    return text_out(soap, tag, soap_embedded_id(soap, id, value, type_id), type, [&] { return boolean_2s(*value); });
}

int *boolean_in(struct soap *soap, const char *tag, int *value, const char *type, int type_id)
{
    return value_in<int>(soap, tag, value, type, type_id, boolean_s2);
}

}  // namespace kez::binding

// ---- numbers ----------------------------------------------------------------------------------
KEZ_BINDING_NUMBER(dd__Int, int, int)
KEZ_BINDING_NUMBER(dd__Port, unsigned short, unsignedShort)
KEZ_BINDING_NUMBER(dd__Float, float, float)
KEZ_BINDING_NUMBER(dd__ValueFloat, float, float)
KEZ_BINDING_NUMBER(xsd__int, int, int)
KEZ_BINDING_NUMBER(xsd__long, LONG64, LONG64)
KEZ_BINDING_NUMBER(xsd__double, double, double)

// ---- booleans ---------------------------------------------------------------------------------
KEZ_BINDING_BOOLEAN(xsd__boolean)
KEZ_BINDING_BOOLEAN(dd__Boolean)

// ---- shared enumerations (the dictionary's are in dictionary_codes.cpp) ----------------------------
KEZ_BINDING_CODES(wifi__RsnEncryption, "AES", "AESOrTKIP", "none", "TKIP", "WEP")

// ---- discovery tree and resource map -------------------------------------------------------------
KEZ_BINDING_CODES(davu__access, "readOnly", "readWrite", "writeOnly")
KEZ_BINDING_CODES(map__Base, "Root", "Child")
KEZ_BINDING_CODES(map__Verb, "Get", "Post", "Put", "Delete")
KEZ_BINDING_CODES(map__Role, "admin", "superAdmin")

// ---- usage counter values ---------------------------------------------------------------------------
// Text as xsd:integer; a counter without a value is written as an empty element, which keeps the
// PEID attribute the runtime would drop together with an absent value.
void soap_default_dd__CounterValue(struct soap *, char **a) { *a = nullptr; }
void soap_serialize_dd__CounterValue(struct soap *soap, char *const *a) { soap_serialize_xsd__integer(soap, a); }
const char *soap_dd__CounterValue2s(struct soap *, char *s) { return s; }
int soap_s2dd__CounterValue(struct soap *soap, const char *s, char **a) { return soap_s2xsd__integer(soap, s, a); }
int soap_out_dd__CounterValue(struct soap *soap, const char *tag, int id, char *const *a, const char *type)
{
    if (!*a)
        return soap_element_empty(soap, tag, 0, nullptr);
    return soap_out_xsd__integer(soap, tag, id, a, type);
}
char **soap_in_dd__CounterValue(struct soap *soap, const char *tag, char **a, const char *type)
{
    return soap_in_xsd__integer(soap, tag, a, type);
}
