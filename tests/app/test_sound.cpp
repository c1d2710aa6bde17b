#include "CountingSoundPlayer.h"
#include "DoorbellSound.h"
#include "FileText.h"

#include <QDir>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>
#include <vector>

namespace {

const std::filesystem::path CommittedDoorbell =
    std::filesystem::path(LOTSENTRY_SOURCE_DIR) / "resources/sound/doorbell.wav";

// Runs each test in an empty working directory of its own.
class DoorbellTest : public ::testing::Test {
protected:
    // The old directory is noted before the switch, since TearDown has to return to it. The
    // process ID in the name keeps test programs running side by side out of each other's files.
    void SetUp() override {
        m_previous = std::filesystem::current_path();
        m_dir = std::filesystem::temp_directory_path() /
                ("lotsentry-sound-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        std::filesystem::current_path(m_dir);
        SetSoundPlayer(&m_player);
    }
    // The player is unhooked while m_player still exists, so no pointer to a dead member stays
    // behind. The working directory is left before it is deleted; a test may have moved into a
    // subfolder of it.
    void TearDown() override {
        SetSoundPlayer(nullptr);
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_dir);
    }

    CountingSoundPlayer m_player;
    std::filesystem::path m_previous;
    std::filesystem::path m_dir;
};

TEST_F(DoorbellTest, WorkingDirectoryFileIsPlayedElseTheThemeBell) {
    ASSERT_EQ(FindDoorbellFile(), ""); // nothing beside the test program either
    PlayDoorbell();
    std::filesystem::copy_file(CommittedDoorbell, m_dir / "doorbell.wav");
    EXPECT_EQ(FindDoorbellFile(), (m_dir / "doorbell.wav").string());
    PlayDoorbell();
    std::filesystem::create_directory(m_dir / "sub");
    std::filesystem::current_path(m_dir / "sub");
    std::filesystem::create_directory("doorbell.wav"); // a folder is no sound file
    PlayDoorbell();
    // One entry per PlayDoorbell call: no file gives an empty path, the copied file its full path,
    // and the folder of the same name an empty path again.
    EXPECT_EQ(m_player.files,
              (std::vector<std::string>{"", (m_dir / "doorbell.wav").string(), ""}));
}

TEST_F(DoorbellTest, TellsWhetherTheSoundCouldBeStarted) {
    for (const bool starts : {true, false}) {
        m_player.starts = starts;
        EXPECT_EQ(PlayDoorbell(), starts);
    }
    EXPECT_EQ(m_player.Plays(), 2);
}

// Under scripts/test-session.sh the default ALSA device is a null sink, so this plays for
// real without being heard; elsewhere it would ring on the developer's speakers.
TEST(CanberraPlayerTest, PlaysWithoutWaitingOnTheNullSink) {
    if (!qEnvironmentVariableIsSet("LOTSENTRY_TEST_SESSION")) {
        GTEST_SKIP() << "needs the null audio sink of scripts/test-session.sh";
    }
    const std::string file = std::filesystem::canonical(CommittedDoorbell).string();
    CanberraPlayer player;
    EXPECT_TRUE(player.Play(file));
    EXPECT_TRUE(player.Play(file)); // while the first still sounds
    EXPECT_TRUE(player.Play(""));   // the theme's bell
    // A true result means only that the start was accepted: a path with no file behind it gets
    // true as well.
    EXPECT_TRUE(player.Play("/nonexistent/doorbell.wav"));
}

// A quit right after a doorbell: each player goes while its sound still plays, and the
// program must neither crash then nor at its exit.
TEST(CanberraPlayerTest, GoesWhileItsSoundStillPlays) {
    if (!qEnvironmentVariableIsSet("LOTSENTRY_TEST_SESSION")) {
        GTEST_SKIP() << "needs the null audio sink of scripts/test-session.sh";
    }
    const std::string file = std::filesystem::canonical(CommittedDoorbell).string();
    for (int i = 0; i < 20; ++i) {
        CanberraPlayer player;
        ASSERT_TRUE(player.Play(file));
    }
    const DoorbellOutput output;
    EXPECT_TRUE(PlayDoorbell()) << "the program's output rings";
}

TEST(DoorbellOutputTest, WithoutAnOutputTheDoorbellIsSilent) {
    SetSoundPlayer(nullptr);
    EXPECT_FALSE(PlayDoorbell());
}

TEST(DoorbellFile, IsAShortMono16BitWave) {
    const std::string bytes = FileText(CommittedDoorbell.string());
    const std::vector<unsigned char> wav(bytes.begin(), bytes.end());
    // The fixed offsets below reach up to byte 43, so a shorter file must stop the test here.
    ASSERT_GE(wav.size(), 44u);
    EXPECT_LT(wav.size(), 100u * 1024);
    auto u16 = [&](std::size_t at) { return wav[at] | (wav[at + 1] << 8); };
    auto u32 = [&](std::size_t at) {
        // The upper half is widened to unsigned before the shift; as an int, a half of 0x8000 or
        // more would not fit after moving up 16 bits.
        return std::uint32_t(u16(at)) | (std::uint32_t(u16(at + 2)) << 16);
    };
    EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(u16(20), 1); // PCM
    EXPECT_EQ(u16(22), 1); // mono
    EXPECT_EQ(u16(34), 16);
    const std::uint32_t rate = u32(24);
    ASSERT_EQ(std::memcmp(wav.data() + 36, "data", 4), 0);
    const std::uint32_t samples = u32(40) / 2;
    // Two bytes per sample after a 44-byte header must account for the whole file. This also keeps
    // the peak loop inside the vector.
    ASSERT_EQ(44 + samples * 2, wav.size());
    EXPECT_GT(samples, rate / 2);
    EXPECT_LT(samples, rate * 3);
    int peak = 0;
    for (std::uint32_t i = 0; i < samples; ++i) {
        // The cast restores the sign: bytes FF FF read as 65535 and become -1.
        const int value = static_cast<std::int16_t>(u16(44 + 2 * i));
        peak = std::max(peak, std::abs(value));
    }
    EXPECT_GT(peak, 8000);  // audible
    EXPECT_LT(peak, 32767); // not clipped
}

} // namespace
