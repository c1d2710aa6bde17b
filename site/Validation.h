#pragma once

#include <string>
#include <string_view>

// Checks on what users, seeds and the admin interface put into the site, so that no
// stored text can break a page's line structure.
bool ValidUserId(std::string_view id);         // 1..64 of letters, digits, '.', '_', '-'
bool ValidEmail(std::string_view email);       // one '@', no blanks, controls or markup
bool ValidItemNumber(std::string_view item);   // 8 or 9 digits
bool ValidPassword(std::string_view password); // 1..128 printable characters

// Control characters (line feeds included) become blanks; runs of blanks shrink to
// one; blanks at both ends go.
std::string CleanText(std::string_view text);
