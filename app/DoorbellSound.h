#pragma once

// The "almost over" sound: "doorbell.wav", played asynchronously through libcanberra.
// The file is looked for in the working directory, then next to the executable, then in
// <prefix>/share/sounds/lotsentry beside the installed bin/ folder (never in a data folder,
// which the user may delete). Without it the sound theme's "bell" event plays. Where no
// audio device exists nothing is heard and nothing is said.

#include <string>

struct ca_context;

// Plays one sound without waiting for it; file is empty for the theme's bell.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // False when the sound could not be started; callers stay silent either way.
    virtual bool Play(const std::string& file) = 0;
};

// libcanberra: one context for the whole program, created on the first play.
class CanberraPlayer final : public SoundPlayer {
public:
    CanberraPlayer();
    ~CanberraPlayer() override;
    CanberraPlayer(const CanberraPlayer&) = delete;
    CanberraPlayer& operator=(const CanberraPlayer&) = delete;

    bool Play(const std::string& file) override;

private:
    ca_context* m_context = nullptr;
    bool m_createFailed = false;
};

// The path of the doorbell file that would play, or empty when there is none.
std::string FindDoorbellFile();

// Scheduler step 7: the doorbell, once, without waiting.
bool PlayDoorbell();

// Tests: replaces the sound output (not owned); nullptr restores libcanberra.
void SetSoundPlayer(SoundPlayer* player);
