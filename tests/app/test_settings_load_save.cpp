// LoadSettings and SaveSettings of the main window: ls.cfg in the working directory,
// the password in the secret store.
#include "ProgramIds.h"
#include "ProgramSettingsPrinter.h"
#include "SettingsFileFormat.h"
#include "SiteWindowSuites.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The write calls of one save, for a replaced write(2) that must count them.
int g_writeCalls = 0;

class SettingsLoadSaveTest : public WatchListTest {
protected:
    static void WriteFile(const QString& name, const QByteArray& text) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    static QByteArray ReadFile(const QString& name) {
        return QByteArray::fromStdString(FileText(name.toStdString()));
    }
};

TEST_F(SettingsLoadSaveTest, WithoutAFileTheMissingFileValuesApply) {
    EXPECT_EQ(window->Session().VisibleRows, 4);
    ProgramSettings missing;
    missing.NotifyAlmostOver = true;
    EXPECT_EQ(window->Session().Settings, missing);
    EXPECT_STREQ(window->Session().UserId, "");
    EXPECT_STREQ(window->Session().Password, "");
    EXPECT_EQ(window->Session().AuctionCount, 0);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("lotsentry"));
}

TEST_F(SettingsLoadSaveTest, AFileOverridesTheStartValues) {
    secrets.stored = "from-keyring";
    WriteFile(QStringLiteral("ls.cfg"), "1 12 0 1 1 0 1 25 0 0\r\n2 bob\r\n5 123456789\t\r\n"
                                        "6 3 1750000000 0\r\n9 x\r\n5 123456788\tlost\r\n"
                                        "6 0 1750000000 0\r\n");
    OpenWindow();
    EXPECT_EQ(window->Session().VisibleRows, 12);
    EXPECT_FALSE(window->Session().Settings.NotifyAlmostOver);
    EXPECT_FALSE(window->Session().ClockSynced);
    EXPECT_EQ(window->Session().ClockOffset, 0);
    EXPECT_STREQ(window->Session().UserId, "bob");
    EXPECT_STREQ(window->Session().Password, "from-keyring");
    EXPECT_EQ(window->windowTitle(), QStringLiteral("lotsentry - bob"));
    ASSERT_EQ(window->Session().AuctionCount, 1); // the '9' line ends the reading
    EXPECT_STREQ(window->Session().Auctions[0].Title, "");
    EXPECT_EQ(window->Session().Auctions[0].UserStatus, UserRole::Outbid);
    EXPECT_EQ(window->List->count(), 1);
    // The user is told once, from the event loop, what the damage left out.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().first().startsWith(
        QStringLiteral("ls.cfg had a damaged line: 5.\nThe item it touched: 123456788.")))
        << dialogs.texts().first().toStdString();
}

TEST_F(SettingsLoadSaveTest, AFullListWithSnipesSurvivesARestart) {
    window->Session().ApplyAccount(
        EnteredAccount("sniper", "secret-pw")); // kept in the settings window
    window->Session().ClockSynced = true;
    window->Session().ClockOffset = -120;
    window->Session().Settings.DeleteWhenOver = true;
    window->Session().Settings.SnipeOffset = 9;
    window->Session().Settings.DesktopNotifications = false;
    const ProgramSettings settings = window->Session().Settings;
    for (int i = 0; i < 100; ++i) {
        AuctionRecord& r = window->Session().Auctions[i];
        InitAuctionRecord(r);
        CopyField(r.ItemNumber, std::to_string(300000000 + i));
        CopyField(r.Title, "Title\twith tab " + std::to_string(i));
        r.EndTime = 1'750'000'000 + i;
        r.UserStatus = UserRoleFromCode("0123"[i % 4]);
        if (i % 3 == 0) {
            r.SnipeScheduled = 1;
            CopyField(r.SnipeQuantity, "1");
            CopyField(r.SnipeMaxBid, "$25.00");
            CopyField(r.BidKey, "key \"" + std::to_string(i) + "\"");
        }
    }
    window->Session().AuctionCount = 100;
    AuctionRecord before[100];
    std::copy(window->Session().Auctions, window->Session().Auctions + 100, before);
    Restart();

    EXPECT_STREQ(window->Session().UserId, "sniper");
    EXPECT_STREQ(window->Session().Password, "secret-pw");
    EXPECT_TRUE(window->Session().ClockSynced);
    EXPECT_EQ(window->Session().ClockOffset, -120);
    EXPECT_EQ(window->Session().Settings, settings);
    EXPECT_TRUE(window->Session().SnipePending);
    ASSERT_EQ(window->Session().AuctionCount, 100);
    for (int i = 0; i < 100; ++i) {
        const AuctionRecord& r = window->Session().Auctions[i];
        EXPECT_STREQ(r.ItemNumber, before[i].ItemNumber);
        EXPECT_STREQ(r.Title, before[i].Title);
        EXPECT_EQ(r.EndTime, before[i].EndTime);
        EXPECT_EQ(r.UserStatus, before[i].UserStatus);
        EXPECT_EQ(r.SnipeScheduled, before[i].SnipeScheduled);
        EXPECT_STREQ(r.SnipeMaxBid, before[i].SnipeMaxBid);
        EXPECT_STREQ(r.SnipeQuantity, before[i].SnipeQuantity);
        EXPECT_STREQ(r.BidKey, before[i].BidKey);
    }
    EXPECT_FALSE(ReadFile(QStringLiteral("ls.cfg")).contains("secret-pw"));
}

TEST_F(SettingsLoadSaveTest, TheKeyringChangesWhenTheSettingsAreKeptAndNeverAtQuit) {
    secrets.stored = "old-secret";
    WriteFile(QStringLiteral("ls.cfg"), "1 12 0 1 1 0 1 25 0 0\r\n2 bob\r\n");
    OpenWindow();
    ASSERT_STREQ(window->Session().Password, "old-secret");
    const struct {
        const char* entered;
        std::optional<std::string> stored;
        int saves, erases;
    } cases[] = {
        {"new-secret", "new-secret", 1, 0},
        {"new-secret", "new-secret", 1, 0}, // unchanged: the keyring is left alone
        {"", std::nullopt, 1, 1},           // cleared: it must not come back at the next start
        {"", std::nullopt, 1, 1},           // nothing stored any more: nothing to erase
    };
    for (const auto& c : cases) {
        window->Session().ApplyAccount(EnteredAccount(window->Session().UserId, c.entered));
        EXPECT_EQ(secrets.stored, c.stored) << c.entered;
        EXPECT_EQ(secrets.saves, c.saves) << c.entered;
        EXPECT_EQ(secrets.erases, c.erases) << c.entered;
    }
    CopyField(window->Session().Password, "typed-but-not-kept");
    Restart();
    EXPECT_EQ(secrets.saves, 1) << "the quit stores nothing";
    EXPECT_STREQ(window->Session().Password, "");
}

TEST_F(SettingsLoadSaveTest, AKeyringThatFailsToSaveKeepsThePasswordForThisSessionOnly) {
    secrets.stored = "old-secret";
    WriteFile(QStringLiteral("ls.cfg"), "1 12 0 1 1 0 1 25 0 0\r\n2 bob\r\n");
    OpenWindow();
    secrets.failWrites = true;
    window->Session().ApplyAccount(EnteredAccount("bob", "new-secret"));
    EXPECT_EQ(secrets.saves, 1);
    EXPECT_EQ(PendingSecretWrites(), 0);
    EXPECT_STREQ(window->Session().Password, "new-secret") << "used for this session";
    EXPECT_TRUE(dialogs.shown.isEmpty());
    Restart();
    EXPECT_FALSE(ReadFile(QStringLiteral("ls.cfg")).contains("new-secret")) << "never in clear";
    EXPECT_STREQ(window->Session().Password, "old-secret") << "the keyring still holds the old one";
}

TEST_F(SettingsLoadSaveTest, AKeyringThatDoesNotAnswerHoldsNothingUp) {
    secrets.stored = "from-keyring";
    secrets.silent = true;
    WriteFile(QStringLiteral("ls.cfg"), "1 12 0 1 1 0 1 25 0 0\r\n2 bob\r\n");
    OpenWindow();
    // Set-up has finished without the password; the answer fills it in when it comes.
    EXPECT_TRUE(window->Session().SettingsLoaded());
    EXPECT_TRUE(window->Session().PasswordReadPending());
    EXPECT_STREQ(window->Session().Password, "");
    secrets.AnswerLoads();
    EXPECT_STREQ(window->Session().Password, "from-keyring");

    // A password the user keeps first wins over a late answer.
    OpenWindow();
    window->Session().ApplyAccount(EnteredAccount("bob", "typed-first"));
    secrets.AnswerLoads();
    EXPECT_STREQ(window->Session().Password, "typed-first");

    // The settings window opened before the answer showed no password: kept as shown,
    // it neither erases nor replaces the one that has arrived since.
    secrets.stored = "from-keyring";
    OpenWindow();
    window->DispatchCommand(Command::OpenSettings);
    secrets.AnswerLoads();
    window->Session().ApplyAccount(EnteredAccount("bob", ""));
    EXPECT_STREQ(window->Session().Password, "from-keyring");
    EXPECT_EQ(secrets.stored, "from-keyring");
}

TEST_F(SettingsLoadSaveTest, AnLsCfgThatIsNoRegularFileIsLeftAlone) {
    // A FIFO would block an ordinary open until a writer came; a directory cannot be read.
    const struct {
        const char* kind;
        std::function<bool()> make;
        bool fifo;
    } cases[] = {
        {"fifo", [] { return ::mkfifo("ls.cfg", 0600) == 0; }, true},
        {"directory", [] { return QDir().mkdir(QStringLiteral("ls.cfg")); }, false},
    };
    for (const auto& c : cases) {
        window.reset();
        QFile::remove(QStringLiteral("ls.cfg"));
        QDir().rmdir(QStringLiteral("ls.cfg"));
        ASSERT_TRUE(c.make()) << c.kind;
        dialogs.shown.clear();
        OpenWindow();
        EXPECT_EQ(window->Session().VisibleRows, 4) << c.kind;
        EXPECT_TRUE(window->Session().Settings.NotifyAlmostOver) << c.kind;
        QCoreApplication::sendPostedEvents();
        ASSERT_EQ(dialogs.texts().size(), 1) << c.kind;
        EXPECT_TRUE(
            dialogs.texts().first().startsWith(QStringLiteral("ls.cfg is not a regular file")))
            << c.kind;
        CopyField(window->Session().UserId, "bob");
        window->CleanupWindow();
        struct stat info = {};
        ASSERT_EQ(::lstat("ls.cfg", &info), 0) << c.kind;
        EXPECT_EQ(S_ISFIFO(info.st_mode), c.fifo) << c.kind;
        EXPECT_EQ(S_ISDIR(info.st_mode), !c.fifo) << c.kind;
        EXPECT_FALSE(QFile::exists(QStringLiteral("ls.cfg.tmp"))) << c.kind;
    }
    window.reset();
    QFile::remove(QStringLiteral("ls.cfg"));
    QDir().rmdir(QStringLiteral("ls.cfg"));
    OpenWindow();
}

TEST_F(SettingsLoadSaveTest, NothingIsWrittenBeforeTheSettingsAreLoaded) {
    const QByteArray old =
        "1 12 0 1 1 0 1 25 0 0\r\n2 bob\r\n5 123456789\tclock\r\n6 0 1750000000 0\r\n";
    WriteFile(QStringLiteral("ls.cfg"), old);
    AuctionStats early; // closed before its set-up ran
    early.CleanupWindow();
    EXPECT_EQ(ReadFile(QStringLiteral("ls.cfg")), old);
}

TEST_F(SettingsLoadSaveTest, WhatIsWrittenAndWhatIsNot) {
    CopyField(window->Session().UserId, "b");
    CopyField(window->Session().Password, "p");
    window->resize(500, 200);
    window->Session().SaveSettings();
    const QByteArray text = ReadFile(QStringLiteral("ls.cfg"));
    // (200 - 56) / 13 rows fit; a one-character user ID and password are not kept.
    EXPECT_EQ(text, QByteArray("1 11 1 1 1 0 1 25 0 0\r\n"));
    EXPECT_EQ(secrets.saves, 0);
    window->Collapsed = true;
    window->Session().SaveSettings();
    EXPECT_TRUE(ReadFile(QStringLiteral("ls.cfg")).startsWith("1 0 "));
}

TEST_F(SettingsLoadSaveTest, TheLegacyPasswordLineIsReadAndNeverWritten) {
    secrets.stored = "older-keyring-value";
    QByteArray shifted;
    for (char c : std::string("hunter2")) {
        shifted += static_cast<char>(static_cast<unsigned char>(c) + LegacyPasswordShift);
    }
    WriteFile(QStringLiteral("ls.cfg"), "1 12 1 1 1 0 1 25 0 0\r\n2 bob\r\n3 " + shifted + "\r\n");
    OpenWindow();
    EXPECT_STREQ(window->Session().Password, "hunter2");
    window->Session().SaveSettings();
    const QByteArray text = ReadFile(QStringLiteral("ls.cfg"));
    EXPECT_FALSE(text.contains("\n3 ")) << text.toStdString();
    EXPECT_FALSE(text.contains(shifted));
    EXPECT_EQ(secrets.stored, "hunter2");
}

TEST_F(SettingsLoadSaveTest, AWriteThatFailsHalfWayKeepsTheOldFile) {
    const QByteArray old = "1 12 1 1 1 0 1 25 1 -120\r\n2 bob\r\n";
    WriteFile(QStringLiteral("ls.cfg"), old);
    OpenWindow();
    window->Session().AuctionCount = 0;
    for (int i = 0; i < 50; ++i) {
        InitAuctionRecord(window->Session().Auctions[i]);
        CopyField(window->Session().Auctions[i].ItemNumber, std::to_string(300000000 + i));
        window->Session().AuctionCount++;
    }
    g_writeCalls = 0;
    SetWriteCallForTests([](int fd, const void* data, std::size_t size) -> long {
        if (g_writeCalls++ == 0) {
            return static_cast<long>(::write(fd, data, size / 2));
        }
        errno = ENOSPC;
        return -1;
    });
    window->Session().SaveSettings();
    SetWriteCallForTests(nullptr);
    EXPECT_EQ(ReadFile(QStringLiteral("ls.cfg")), old);
    EXPECT_FALSE(QFile::exists(QStringLiteral("ls.cfg.tmp")));
}

// Runs only inside scripts/test-session.sh, which provides a private keyring.
TEST_F(SettingsLoadSaveTest, ThePasswordReachesTheSecretServiceAndNoFile) {
    if (qEnvironmentVariableIsEmpty("LOTSENTRY_TEST_SESSION")) {
        GTEST_SKIP() << "needs the keyring of scripts/test-session.sh";
    }
    SetSecretBackend(nullptr);
    WriteFile(QStringLiteral("ls.cfg"), "1 12 0 1 1 0 1 25 0 0\r\n");
    OpenWindow();
    // Latin-1 text, as the settings window hands it over: the site's single-byte form.
    const std::string password = "p\xe4&1-" + std::to_string(::getpid());
    window->Session().ApplyAccount(EnteredAccount("sniper", password));
    FinishSecretWrites(30000);
    ASSERT_EQ(PendingSecretWrites(), 0);
    Restart();
    QElapsedTimer since;
    since.start();
    while (window->Session().PasswordReadPending() && since.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    EXPECT_EQ(std::string(window->Session().Password), password)
        << "the same bytes after a restart";
    for (const QString& root : {QDir::currentPath(), QDir::homePath()}) {
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            EXPECT_FALSE(ReadFile(path).contains(QByteArray::fromStdString(password)))
                << path.toStdString();
        }
    }
    window->Session().ApplyAccount(EnteredAccount("sniper", ""));
    FinishSecretWrites(30000);
}

} // namespace
