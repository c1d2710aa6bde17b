#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

constexpr std::size_t MaxLineLength = 1023;

// Reads a NUL-terminated reply line by line without copying: a line ends at a line
// feed (not part of it), and a longer line comes out as pieces of MaxLineLength
// characters. A line of exactly MaxLineLength characters and its line feed is one line.
class LineReader final {
public:
    explicit LineReader(const char* text) : m_pos(text), m_end(text + std::strlen(text)) {}

    bool Next(std::string_view& line) {
        if (m_pos >= m_end) {
            return false;
        }
        const std::size_t left = static_cast<std::size_t>(m_end - m_pos);
        const std::size_t look = left < MaxLineLength + 1 ? left : MaxLineLength + 1;
        const auto* feed = static_cast<const char*>(std::memchr(m_pos, '\n', look));
        if (feed != nullptr) {
            line = {m_pos, static_cast<std::size_t>(feed - m_pos)};
            m_pos = feed + 1;
        } else {
            const std::size_t n = left < MaxLineLength ? left : MaxLineLength;
            line = {m_pos, n};
            m_pos += n;
        }
        return true;
    }

private:
    const char* m_pos;
    const char* m_end;
};
