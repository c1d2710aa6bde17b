/*
 * Turns a list page into plain text with one line per table row and tabs where tags stood before
 * text. ReduceListPage runs the two steps in order: ExtractTableRows keeps the rows and ends each
 * with a line feed, then StripTagsTabbed drops the tags. The line feeds must be in place before
 * the tags go, as nothing else then marks where a row ends.
 */
#include "ListReplies.h"

#include <cstring>
#include <memory>

void ExtractTableRows(const char* source, char* destination, std::size_t capacity) {
    if (capacity == 0) {
        return;
    }
    const std::size_t limit = capacity - 1;
    std::size_t written = 0;
    auto put = [&](char c) {
        if (written < limit) {
            destination[written++] = c;
        }
    };
    bool inRow = false;
    for (const char* p = source; *p != '\0'; ++p) {
        if (!inRow) {
            p = std::strstr(p, "<tr>"); // text between rows is dropped
            if (p == nullptr) {
                break;
            }
            for (int i = 0; i < 4; ++i) {
                put(p[i]);
            }
            // Stops on the '>' of "<tr>"; the loop's ++p moves on to the row's first character.
            p += 3;
            inRow = true;
            continue;
        }
        // A row began at least four characters back, so the look-behind stays inside.
        if (*p == '>' && p[-3] == '/' && p[-2] == 't' && p[-1] == 'r') {
            put('>');
            put('\n');
            inRow = false;
        } else {
            // A line feed inside a row becomes a blank, so that only the one put after "/tr>" ends
            // the line.
            put(*p == '\n' ? ' ' : *p);
        }
    }
    destination[written] = '\0';
}

void StripTagsTabbed(const char* source, char* destination, std::size_t capacity) {
    if (capacity == 0) {
        return;
    }
    const std::size_t limit = capacity - 1 < TabbedTextLimit ? capacity - 1 : TabbedTextLimit;
    std::size_t written = 0;
    bool inTag = true;
    bool tabPending = false;
    for (const char* p = source; *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '<') {
            inTag = true;
            tabPending = false;
        } else if (c == '>') {
            inTag = false;
            tabPending = true;
        } else if (!inTag && written < TabbedTextLimit - 1) {
            // A run of tags gives one tab, written when text follows: "<tr><td>A</td></tr>" and
            // its line feed become tab, A, tab, line feed.
            if (tabPending) {
                tabPending = false;
                if (written < limit) {
                    destination[written++] = '\t';
                }
            }
            if (((c >= 32 && c <= 126) || c == '\n') && written < limit) {
                destination[written++] = static_cast<char>(c);
            }
        }
    }
    destination[written] = '\0';
}

void ReduceListPage(const char* reply, char* destination) {
    const auto work = std::make_unique_for_overwrite<char[]>(ListBufferSize);
    ExtractTableRows(reply, work.get(), ListBufferSize);
    StripTagsTabbed(work.get(), destination, ListBufferSize);
}
