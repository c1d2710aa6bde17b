/*
 * Cuts text to its leading run of allowed characters, either in place or as a view.
 */
#include "ItemPage.h"

#include <cstring>

void KeepLeadingChars(char* text, const char* set) {
    text[std::strspn(text, set)] = '\0';
}

std::string_view LeadingRun(std::string_view text, const char* set) {
    std::size_t n = 0;
    // strchr also matches the set's own terminator, so a NUL inside text must be ruled out first.
    while (n < text.size() && text[n] != '\0' && std::strchr(set, text[n]) != nullptr) {
        ++n;
    }
    return text.substr(0, n);
}
