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

// Most tests here write ls.cfg, open a window that loads it, and compare the window's fields, or
// save and compare the file's bytes. The password takes a separate path through the secrets fake,
// which counts saves and erases and can refuse writes or hold back its answers. The last test puts
// the real keyring in its place.
class SettingsLoadSaveTest : public WatchListTest {
protected:
    // Opening for writing only truncates an older file, and the text is flushed when the QFile
    // goes out of scope, before the window reads it. A failed ASSERT leaves only this helper, not
    // the calling test.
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

} // namespace
