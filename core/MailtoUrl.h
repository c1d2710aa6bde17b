#pragma once

#include <string>
#include <string_view>

// "mailto:" and the address, with only what an address cannot carry percent-encoded:
// '?', '&', '%', '#' (which would start headers, a body or an escape), blanks, control
// characters, the characters no URL may hold ("<>\^`{|} and the double quote) and
// non-ASCII characters, which go as UTF-8. '@' and the rest stay as they are, since
// some mail programs refuse an encoded '@'. The address is 8-bit text (Latin-1).
std::string MailtoUrl(std::string_view address);
