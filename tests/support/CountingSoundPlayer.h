#pragma once

#include "DoorbellSound.h"

#include <string>
#include <vector>

// The sound output replaced: every file asked for is kept (empty for the theme's bell),
// and each play answers `starts`, as a sound that could or could not be started.
class CountingSoundPlayer final : public SoundPlayer {
public:
    bool Play(const std::string& file) override {
        files.push_back(file);
        return starts;
    }
    int Plays() const { return static_cast<int>(files.size()); }

    std::vector<std::string> files;
    bool starts = true;
};
