#pragma once

#include <string>

// Makes the folders missing on the way to a state file, each private to the user (0700),
// so that `--db ~/.local/share/lotsentry/site.db` works before lotsentry has ever made its
// data folder. Folders that exist keep their modes. Throws std::runtime_error naming the
// folder that cannot be made; returns the path unchanged.
const std::string& WithParentFolder(const std::string& file);
