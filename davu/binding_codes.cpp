// Converters shared by every enumeration and boolean of the binding (see binding_codes.hpp), and
// the code tables of the DAVU vocabulary.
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

// Reads the element's text with the given converter, as the generated readers do.
int *value_in(struct soap *soap, const char *tag, int *a, const char *type, int type_id,
              int (*convert)(struct soap *, const char *, int *, const void *), const void *arg)
{
    if (soap_element_begin_in(soap, tag, 0, type))
        return nullptr;
    a = (int *)soap_id_enter(soap, soap->id, a, type_id, sizeof(int), nullptr, nullptr, nullptr, nullptr);
    if (!a)
        return nullptr;
    if (*soap->href != '#') {
        int err = convert(soap, soap_value(soap), a, arg);
        if ((soap->body && soap_element_end_in(soap, tag)) || err)
            return nullptr;
    } else {
        a = (int *)soap_id_forward(soap, soap->href, (void *)a, 0, type_id, type_id, sizeof(int), 0, nullptr,
                                   nullptr);
        if (soap->body && soap_element_end_in(soap, tag))
            return nullptr;
    }
    return a;
}

int convert_code(struct soap *soap, const char *s, int *a, const void *arg)
{
    return codes_s2(soap, *static_cast<const CodeTable *>(arg), s, a);
}

int convert_boolean(struct soap *soap, const char *s, int *a, const void *)
{
    return boolean_s2(soap, s, a);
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
    if (soap_element_begin_out(soap, tag, soap_embedded_id(soap, id, code, type_id), type) ||
        soap_send(soap, codes_2s(soap, table, *code)))
        return soap->error;
    return soap_element_end_out(soap, tag);
}

int *codes_in(struct soap *soap, const char *tag, int *code, const char *type, int type_id, const CodeTable &table)
{
    return value_in(soap, tag, code, type, type_id, convert_code, &table);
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
    if (soap_element_begin_out(soap, tag, soap_embedded_id(soap, id, value, type_id), type) ||
        soap_send(soap, boolean_2s(*value)))
        return soap->error;
    return soap_element_end_out(soap, tag);
}

int *boolean_in(struct soap *soap, const char *tag, int *value, const char *type, int type_id)
{
    return value_in(soap, tag, value, type, type_id, convert_boolean, nullptr);
}

}  // namespace kez::binding

// ---- booleans ---------------------------------------------------------------------------------
KEZ_BINDING_BOOLEAN(xsd__boolean)
KEZ_BINDING_BOOLEAN(dd__Boolean)

// ---- dictionary and shared enumerations ---------------------------------------------------------
KEZ_BINDING_CODES(dd__OnOff, "on", "off")
KEZ_BINDING_CODES(dd__Privacy, "anonymous", "default")
KEZ_BINDING_CODES(wifi__RsnEncryption, "AES", "AESOrTKIP", "none", "TKIP", "WEP")

// ---- discovery tree and resource map -------------------------------------------------------------
KEZ_BINDING_CODES(davu__access, "readOnly", "readWrite", "writeOnly")
KEZ_BINDING_CODES(map__Base, "Root", "Child")
KEZ_BINDING_CODES(map__Verb, "Get", "Post", "Put", "Delete")
KEZ_BINDING_CODES(map__Role, "admin", "superAdmin")
