#pragma once

// The "almost over" sound: "doorbell.wav", played asynchronously through libcanberra.
// The file is looked for in the working directory, then next to the executable, then in
// <prefix>/share/sounds/lotsentry beside the installed bin/ folder (never in a data folder,
// which the user may delete). Without it the sound theme's "bell" event plays. Where no
// audio device exists nothing is heard and nothing is said.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

struct ca_context;

// Plays one sound without waiting for it; file is empty for the theme's bell.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // False when the sound could not be started; callers stay silent either way.
    virtual bool Play(const std::string& file) = 0;
};

// libcanberra: one context, created on the first play. Its sounds play on libcanberra's
// own threads; the destructor cancels what still plays and waits for it to stop before
// the context goes, so that no playback outlives its owner.
class CanberraPlayer final : public SoundPlayer {
public:
    CanberraPlayer();
    ~CanberraPlayer() override;
    CanberraPlayer(const CanberraPlayer&) = delete;
    CanberraPlayer& operator=(const CanberraPlayer&) = delete;

    bool Play(const std::string& file) override;

private:
    static void Finished(ca_context* context, std::uint32_t id, int code, void* player);
    bool Start(const char* property, const char* value);

    ca_context* m_context = nullptr;
    bool m_createFailed = false;
    std::mutex m_mutex;
    std::condition_variable m_finished;
    int m_playing = 0;
};

// The program's sound output for as long as it lives (main owns it, so it ends before
// exit): PlayDoorbell rings through it, and without one the doorbell stays silent.
class DoorbellOutput final {
public:
    DoorbellOutput();
    ~DoorbellOutput();
    DoorbellOutput(const DoorbellOutput&) = delete;
    DoorbellOutput& operator=(const DoorbellOutput&) = delete;

private:
    CanberraPlayer m_player;
};

// The path of the doorbell file that would play, or empty when there is none.
std::string FindDoorbellFile();

// Scheduler step 7: the doorbell, once, without waiting.
bool PlayDoorbell();

// The sound output (not owned); nullptr for none, and the doorbell stays silent. Tests put
// their own here.
void SetSoundPlayer(SoundPlayer* player);
