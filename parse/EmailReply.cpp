#include "LineReader.h"
#include "ListReplies.h"

#include <cstring>
#include <string_view>

int ParseEmailReply(const char* text, char* address) {
    if (std::strstr(text, "password invalid") != nullptr) {
        return 2;
    }
    if (std::strstr(text, "via e-mail:") == nullptr) {
        return 3;
    }
    // Without a line that actually carries an address there is nothing to mail to:
    // that is "no address", not success with whatever the buffer held before.
    bool taken = false;
    LineReader reader(text);
    std::string_view line;
    while (reader.Next(line)) {
        if (line.find("via e-mail:") == std::string_view::npos) {
            continue;
        }
        const std::string_view after = line.substr(line.find(':') + 1);
        if (after.empty()) {
            continue;
        }
        CopyText(address, EmailAddressSize, after.substr(1));
        taken = true;
    }
    return taken ? 1 : 3;
}
