// LoadSettings and SaveSettings of the watch session: ls.cfg in its data folder, the
// password in the secret store.
#include "FileText.h"
#include "ProgramIds.h"
#include "ProgramSettingsPrinter.h"
#include "SettingsFileFormat.h"
#include "SiteSessionSuites.h"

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

// Helpers that put an ls.cfg in place before a session opens and read back what it saved. The
// names are relative, so the tests rely on the working directory being the session's data folder.
class SettingsLoadSaveTest : public SessionWatchListTest {
protected:
    // ASSERT_TRUE returns from this helper alone, so the calling test goes on after a failed open.
    // The file is opened without text translation, which keeps the "\r\n" of the samples, and the
    // destructor flushes it before the caller opens a session.
    static void WriteFile(const QString& name, const QByteArray& text) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    static QByteArray ReadFile(const QString& name) {
        return QByteArray::fromStdString(FileText(name.toStdString()));
    }
};

// Fills all 100 records with differing values, restarts, and compares them with copies taken
// beforehand. The tab in the titles and the quotes in the bid keys are there because item lines in
// ls.cfg separate number and title with a tab, so such characters must not split a field.
TEST_F(SettingsLoadSaveTest, AFullListWithSnipesSurvivesARestart) {
    session->ApplyAccount(EnteredAccount("sniper", "secret-pw")); // kept in the settings window
    session->ClockSynced = true;
    session->ClockOffset = -120;
    session->Settings.DeleteWhenOver = true;
    session->Settings.SnipeOffset = 9;
    session->Settings.DesktopNotifications = false;
    const ProgramSettings settings = session->Settings;
    for (int i = 0; i < 100; ++i) {
        AuctionRecord& r = session->Auctions[i];
        InitAuctionRecord(r);
        CopyField(r.ItemNumber, std::to_string(300000000 + i));
        CopyField(r.Title, "Title\twith tab " + std::to_string(i));
        r.EndTime = 1'750'000'000 + i;
        // Cycles through the four role codes: i = 5 gives '1', i = 7 gives '3'.
        r.UserStatus = UserRoleFromCode("0123"[i % 4]);
        // Every third record, 34 in all (0, 3, ... 99), has a snipe. The others keep the values
        // from InitAuctionRecord, so a snipe that moved to a neighbouring record would show.
        if (i % 3 == 0) {
            r.SnipeScheduled = 1;
            CopyField(r.SnipeQuantity, "1");
            CopyField(r.SnipeMaxBid, "$25.00");
            CopyField(r.BidKey, "key \"" + std::to_string(i) + "\"");
        }
    }
    session->AuctionCount = 100;
    AuctionRecord before[100];
    std::copy(session->Auctions, session->Auctions + 100, before);
    Restart();

    EXPECT_STREQ(session->UserId, "sniper");
    EXPECT_STREQ(session->Password, "secret-pw");
    EXPECT_TRUE(session->ClockSynced);
    EXPECT_EQ(session->ClockOffset, -120);
    EXPECT_EQ(session->Settings, settings);
    // The test sets the records directly and leaves this flag alone; after the restart it has to
    // follow from the scheduled snipes that were loaded.
    EXPECT_TRUE(session->SnipePending);
    ASSERT_EQ(session->AuctionCount, 100);
    for (int i = 0; i < 100; ++i) {
        const AuctionRecord& r = session->Auctions[i];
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

// Runs one session through a change, a repeat, a clearing and a second clearing of the password.
// The rows build on each other, so their order matters.
TEST_F(SettingsLoadSaveTest, TheKeyringChangesWhenTheSettingsAreKeptAndNeverAtQuit) {
    secrets.stored = "old-secret";
    WriteFile(QStringLiteral("ls.cfg"), "1 12 0 1 1 0 1 25 0 0\r\n2 bob\r\n");
    OpenSession();
    ASSERT_STREQ(session->Password, "old-secret");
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
    // The fake store's counters are not reset between rows: saves stays at 1 from the first row
    // on, and erases goes to 1 at the third and stays there.
    for (const auto& c : cases) {
        session->ApplyAccount(EnteredAccount(session->UserId, c.entered));
        EXPECT_EQ(secrets.stored, c.stored) << c.entered;
        EXPECT_EQ(secrets.saves, c.saves) << c.entered;
        EXPECT_EQ(secrets.erases, c.erases) << c.entered;
    }
    // Written straight into the field, bypassing ApplyAccount. The quit must not store it, and as
    // the third row erased the entry, the next start finds no password.
    CopyField(session->Password, "typed-but-not-kept");
    Restart();
    EXPECT_EQ(secrets.saves, 1) << "the quit stores nothing";
    EXPECT_STREQ(session->Password, "");
}

TEST_F(SettingsLoadSaveTest, AKeyringThatFailsToSaveKeepsThePasswordForThisSessionOnly) {
    secrets.stored = "old-secret";
    WriteFile(QStringLiteral("ls.cfg"), "1 12 0 1 1 0 1 25 0 0\r\n2 bob\r\n");
    OpenSession();
    secrets.failWrites = true;
    session->ApplyAccount(EnteredAccount("bob", "new-secret"));
    // The fake counts the attempt although it fails, and the failed write must not stay queued as
    // pending.
    EXPECT_EQ(secrets.saves, 1);
    EXPECT_EQ(PendingSecretWrites(), 0);
    EXPECT_STREQ(session->Password, "new-secret") << "used for this session";
    EXPECT_TRUE(host.shown.isEmpty());
    Restart();
    // Read after the restart, so this is the file as the closing session left it.
    EXPECT_FALSE(ReadFile(QStringLiteral("ls.cfg")).contains("new-secret")) << "never in clear";
    EXPECT_STREQ(session->Password, "old-secret") << "the keyring still holds the old one";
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
        // The old session has to be gone before the path is cleared, or its own closing could
        // write there again. Both removals are needed: remove() does not take a directory and
        // rmdir() does not take a FIFO, so one of them simply fails.
        session.reset();
        QFile::remove(QStringLiteral("ls.cfg"));
        QDir().rmdir(QStringLiteral("ls.cfg"));
        ASSERT_TRUE(c.make()) << c.kind;
        host.shown.clear();
        OpenSession();
        // Nothing could be read, so these are the defaults.
        EXPECT_EQ(session->VisibleRows, 4) << c.kind;
        EXPECT_TRUE(session->Settings.NotifyAlmostOver) << c.kind;
        // Delivers what the session posted while opening, so that its message is counted below.
        QCoreApplication::sendPostedEvents();
        ASSERT_EQ(host.texts().size(), 1) << c.kind;
        EXPECT_TRUE(host.texts().first().startsWith(QStringLiteral("ls.cfg is not a regular file")))
            << c.kind;
        // Gives the session a changed value to save, so that Shutdown has a reason to write. The
        // path must still be the same kind of object afterwards, with no temporary file beside it.
        CopyField(session->UserId, "bob");
        session->Shutdown();
        struct stat info = {};
        ASSERT_EQ(::lstat("ls.cfg", &info), 0) << c.kind;
        EXPECT_EQ(S_ISFIFO(info.st_mode), c.fifo) << c.kind;
        EXPECT_EQ(S_ISDIR(info.st_mode), !c.fifo) << c.kind;
        EXPECT_FALSE(QFile::exists(QStringLiteral("ls.cfg.tmp"))) << c.kind;
    }
    // The last case leaves a directory behind. Clear it and open an ordinary session, so the test
    // ends with a live one.
    session.reset();
    QFile::remove(QStringLiteral("ls.cfg"));
    QDir().rmdir(QStringLiteral("ls.cfg"));
    OpenSession();
}

// A session that has not loaded anything holds blank fields; saving them at Shutdown would replace
// the user's list. The file must stay the same byte for byte.
TEST_F(SettingsLoadSaveTest, NothingIsWrittenBeforeTheSettingsAreLoaded) {
    const QByteArray old =
        "1 12 0 1 1 0 1 25 0 0\r\n2 bob\r\n5 123456789\tclock\r\n6 0 1750000000 0\r\n";
    WriteFile(QStringLiteral("ls.cfg"), old);
    WatchSession early(folder.path().toStdString()); // shut down before it started
    early.Shutdown();
    EXPECT_EQ(ReadFile(QStringLiteral("ls.cfg")), old);
}

TEST_F(SettingsLoadSaveTest, TheLegacyPasswordLineIsReadAndNeverWritten) {
    secrets.stored = "older-keyring-value";
    QByteArray shifted;
    // Encodes the password as the old line held it, each byte moved up by LegacyPasswordShift.
    // Going through unsigned char keeps the sum from starting at a negative value.
    for (char c : std::string("hunter2")) {
        shifted += static_cast<char>(static_cast<unsigned char>(c) + LegacyPasswordShift);
    }
    WriteFile(QStringLiteral("ls.cfg"), "1 12 1 1 1 0 1 25 0 0\r\n2 bob\r\n3 " + shifted + "\r\n");
    OpenSession();
    // The line in the file wins over the value in the keyring, and the save then moves it there in
    // place of the older one.
    EXPECT_STREQ(session->Password, "hunter2");
    session->SaveSettings();
    const QByteArray text = ReadFile(QStringLiteral("ls.cfg"));
    EXPECT_FALSE(text.contains("\n3 ")) << text.toStdString();
    EXPECT_FALSE(text.contains(shifted));
    EXPECT_EQ(secrets.stored, "hunter2");
}

TEST_F(SettingsLoadSaveTest, AWriteThatFailsHalfWayKeepsTheOldFile) {
    const QByteArray old = "1 12 1 1 1 0 1 25 1 -120\r\n2 bob\r\n";
    WriteFile(QStringLiteral("ls.cfg"), old);
    OpenSession();
    session->AuctionCount = 0;
    for (int i = 0; i < 50; ++i) {
        InitAuctionRecord(session->Auctions[i]);
        CopyField(session->Auctions[i].ItemNumber, std::to_string(300000000 + i));
        session->AuctionCount++;
    }
    g_writeCalls = 0;
    // The first call writes half and reports that, so 1000 bytes become 500; each later call fails
    // with a full disk. The saving code therefore meets a short write before the error. The lambda
    // captures nothing, hence the counter outside it.
    SetWriteCallForTests([](int fd, const void* data, std::size_t size) -> long {
        if (g_writeCalls++ == 0) {
            return static_cast<long>(::write(fd, data, size / 2));
        }
        errno = ENOSPC;
        return -1;
    });
    session->SaveSettings();
    // Put the real call back before the checks, as the replacement would otherwise outlast this
    // test.
    SetWriteCallForTests(nullptr);
    EXPECT_EQ(ReadFile(QStringLiteral("ls.cfg")), old);
    EXPECT_FALSE(QFile::exists(QStringLiteral("ls.cfg.tmp")));
}

// Runs only inside scripts/test-session.sh, which provides a private keyring.
TEST_F(SettingsLoadSaveTest, ThePasswordReachesTheSecretServiceAndNoFile) {
    if (qEnvironmentVariableIsEmpty("LOTSENTRY_TEST_SESSION")) {
        GTEST_SKIP() << "needs the keyring of scripts/test-session.sh";
    }
    // Drops the fake store, so this test talks to the real keyring.
    SetSecretBackend(nullptr);
    WriteFile(QStringLiteral("ls.cfg"), "1 12 0 1 1 0 1 25 0 0\r\n");
    OpenSession();
    // Latin-1 text, as the settings window hands it over: the site's single-byte form.
    const std::string password = "p\xe4&1-" + std::to_string(::getpid());
    session->ApplyAccount(EnteredAccount("sniper", password));
    // Keyring writes finish in the background; restarting before they are done could read the old
    // entry.
    FinishSecretWrites(30000);
    ASSERT_EQ(PendingSecretWrites(), 0);
    Restart();
    QElapsedTimer since;
    since.start();
    // The password is also read in the background and arrives through the event loop. After 30
    // seconds the loop gives up and the comparison below fails.
    while (session->PasswordReadPending() && since.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    EXPECT_EQ(std::string(session->Password), password) << "the same bytes after a restart";
    // Searches the data folder and the home folder, hidden files and subfolders included, for the
    // raw bytes.
    for (const QString& root : {QDir::currentPath(), QDir::homePath()}) {
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            EXPECT_FALSE(ReadFile(path).contains(QByteArray::fromStdString(password)))
                << path.toStdString();
        }
    }
    // An empty password erases the entry, so the keyring is not left with it.
    session->ApplyAccount(EnteredAccount("sniper", ""));
    FinishSecretWrites(30000);
}

} // namespace
