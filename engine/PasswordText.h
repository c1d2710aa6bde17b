#pragma once

#include <QString>
#include <string>
#include <string_view>

// The password has two forms: the text the user types (kept in the keyring as UTF-8) and
// the bytes the program holds and sends to the site. The bytes are the single-byte
// Latin-1 form whenever the text fits it, the site's own encoding; a text that does not
// fit is sent as UTF-8. Bytes -> text -> bytes gives the same bytes for any byte string,
// so a password reaches the site unchanged before and after a restart.

// At most maxBytes bytes, cut only between whole characters.
std::string PasswordBytesFor(const QString& text, std::size_t maxBytes);
// UTF-8 when the bytes are UTF-8 that Latin-1 could not have written (a character past
// U+00FF), else Latin-1.
QString PasswordTextFor(std::string_view bytes);
