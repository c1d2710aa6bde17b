#include "DbFolder.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>

const std::string& WithParentFolder(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    if (file.empty() || slash == std::string::npos || slash == 0) {
        return file; // in memory, in the working folder or in the root
    }
    const std::string folder = file.substr(0, slash);
    // Each prefix in turn, like mkdir -p, but with the mode given to every new folder.
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string prefix = folder.substr(0, end);
        if (!prefix.empty() && ::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            throw std::runtime_error("cannot make the folder " + prefix + ": " +
                                     std::strerror(errno));
        }
        if (end == std::string::npos) {
            break;
        }
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        throw std::runtime_error("not a folder: " + folder);
    }
    return file;
}
