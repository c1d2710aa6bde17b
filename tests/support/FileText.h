#pragma once

#include <fstream>
#include <sstream>
#include <string>

// A whole file's bytes; empty when it does not exist.
inline std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
