#include "ItemPage.h"

#include <cstring>

void StripTags(const char* source, char* destination, std::size_t capacity) {
    if (capacity == 0) {
        return;
    }
    const std::size_t limit = capacity - 1;
    std::size_t written = 0;
    // Start inside a tag: the status line, the headers and the first tag go.
    const char* p = std::strchr(source, '>');
    while (p != nullptr && written < limit) {
        ++p; // past the '>'; now outside a tag
        for (;;) {
            const auto c = static_cast<unsigned char>(*p);
            if (c == '<' || c == '\0') {
                break;
            }
            if ((c >= 32 && c <= 126 && c != '>') || c == '\n') {
                destination[written++] = static_cast<char>(c);
                if (written == limit) {
                    break;
                }
            }
            ++p;
        }
        if (*p == '\0' || written == limit) {
            break;
        }
        // Inside a tag: nothing is copied up to the next '>'; another '<' changes nothing.
        p = std::strchr(p, '>');
    }
    destination[written] = '\0';
}
