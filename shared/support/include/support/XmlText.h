#pragma once
// Text for XML 1.0 documents that other programs read (descriptions,
// office documents). XML 1.0 holds only the characters tab, line feed,
// carriage return, U+0020..U+D7FF, U+E000..U+FFFD and U+10000..U+10FFFF, and
// only as well-formed UTF-8; a control character is not allowed even as a
// character reference ("&#1;"), so a strict reader refuses the whole
// document for one such character. Texts that reach a document from meter
// headers, file names or the user may hold any byte.

#include <string>
#include <string_view>

namespace kel {

// True when text is well-formed UTF-8 of XML 1.0 characters only.
bool IsXmlText(std::string_view text);

// text with each character XML cannot hold - a forbidden code point, a byte
// that is no part of well-formed UTF-8 (each such byte alone) - replaced by
// replacement (empty: dropped). Everything else stays as it is.
std::string XmlSafeText(std::string_view text, std::string_view replacement);

} // namespace kel
