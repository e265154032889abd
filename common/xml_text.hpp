// Text placed into XML documents that the services write as text.
#pragma once

#include <string>

namespace kez {

// The text with &, <, >, " and ' escaped, fit for element content and attribute values.
// Characters XML does not allow (control characters other than tab, newline and carriage return)
// and broken UTF-8 sequences are dropped, so outside input never makes the document ill-formed.
std::string xml_escape(const std::string& text);

}  // namespace kez
