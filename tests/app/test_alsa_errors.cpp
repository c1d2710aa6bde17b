// ALSA's own error printing, which fills a terminal without a sound card, is quieted.
#include "AlsaErrors.h"

#include <alsa/asoundlib.h>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

// What opening a device that does not exist prints on standard error.
std::string StderrOfAMissingDevice() {
    std::fflush(stderr);
    std::FILE* capture = std::tmpfile();
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(::fileno(capture), STDERR_FILENO);
    snd_pcm_t* pcm = nullptr;
    const int opened = snd_pcm_open(&pcm, "lotsentry_no_such_device", SND_PCM_STREAM_PLAYBACK, 0);
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    EXPECT_LT(opened, 0);
    std::string text;
    std::rewind(capture);
    for (int c = std::fgetc(capture); c != EOF; c = std::fgetc(capture)) {
        text += static_cast<char>(c);
    }
    std::fclose(capture);
    return text;
}

TEST(AlsaErrors, QuietedTheLibraryPrintsNothing) {
    snd_lib_error_set_handler(nullptr); // ALSA's own printing, as before the program starts
    EXPECT_NE(StderrOfAMissingDevice().find("lotsentry_no_such_device"), std::string::npos);
    QuietAlsaErrors();
    EXPECT_EQ(StderrOfAMissingDevice(), "");
    snd_lib_error_set_handler(nullptr);
    snd_config_update_free_global(); // the configuration ALSA read and keeps
}

} // namespace
