// One copy of the real program per working folder: a second copy started in the same
// folder asks the first to show its window and ends without touching ls.cfg; copies in
// other folders run side by side; a lock left by a copy that died is taken over.
#include "SettingsFileFormat.h"
#include "SingleCopy.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

constexpr int StartMs = 30000;

bool ServiceUp(const QString& folder) {
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    return bus != nullptr && bus->isServiceRegistered(SingleCopyServiceName(folder)).value();
}

class SingleCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The copies register on the session bus: only on the test session's own.
        if (!qEnvironmentVariableIsSet("LOTSENTRY_TEST_SESSION") ||
            !QDBusConnection::sessionBus().isConnected()) {
            GTEST_SKIP() << "starts the real program: run under scripts/test-session.sh";
        }
    }
    void TearDown() override {
        for (auto& copy : copies) {
            if (copy->state() != QProcess::NotRunning) {
                copy->terminate();
                copy->waitForFinished(StartMs);
            }
        }
    }

    // A folder with an ls.cfg that watches one auction with a prepared snipe.
    static std::unique_ptr<QTemporaryDir> Folder() {
        auto dir = std::make_unique<QTemporaryDir>();
        StoredSettings s = StartValues();
        CopyField(s.UserId, "sniper");
        AuctionRecord& r = s.Auctions[s.AuctionCount++];
        InitAuctionRecord(r);
        CopyField(r.ItemNumber, "300000001");
        CopyField(r.Title, "Watched auction");
        r.EndTime = std::time(nullptr) + 86400;
        r.SnipeScheduled = 1;
        CopyField(r.SnipeMaxBid, "12.00");
        CopyField(r.SnipeQuantity, "1");
        CopyField(r.BidKey, "key1");
        EXPECT_TRUE(
            WriteFileAtomically(dir->filePath("ls.cfg").toStdString(), WriteSettingsText(s)));
        return dir;
    }

    QProcess* Start(const QString& folder) {
        auto& copy = copies.emplace_back(std::make_unique<QProcess>());
        copy->setWorkingDirectory(folder);
        copy->setProgram(QStringLiteral(LOTSENTRY_EXECUTABLE));
        copy->start();
        EXPECT_TRUE(copy->waitForStarted(StartMs));
        return copy.get();
    }

    // The folder's files with their contents and modification times.
    static QStringList Snapshot(const QString& folder) {
        QStringList files;
        for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
            QFile file(f.filePath());
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            files << f.fileName() + QLatin1Char(' ') +
                         f.lastModified().toString(Qt::ISODateWithMs) + QLatin1Char(' ') +
                         QString::fromLatin1(file.readAll().toBase64());
        }
        return files;
    }

    std::vector<std::unique_ptr<QProcess>> copies;
};

TEST_F(SingleCopyTest, ASecondCopyInTheSameFolderShowsTheFirstAndLeavesTheFolderAlone) {
    const auto dir = Folder();
    const QString folder = dir->path();
    QProcess* first = Start(folder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ServiceUp(folder); }, StartMs));
    const QStringList before = Snapshot(folder);

    QProcess* second = Start(folder);
    ASSERT_TRUE(second->waitForFinished(StartMs));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
    EXPECT_EQ(Snapshot(folder), before) << "the second copy read or wrote the folder";
    EXPECT_EQ(first->state(), QProcess::Running);

    // Another folder is another copy, running beside the first.
    const auto other = Folder();
    QProcess* elsewhere = Start(other->path());
    EXPECT_TRUE(QTest::qWaitFor([&] { return ServiceUp(other->path()); }, StartMs));
    EXPECT_EQ(elsewhere->state(), QProcess::Running);
    EXPECT_TRUE(ServiceUp(folder));
}

// The same folder reached through a symbolic link is the same folder.
TEST_F(SingleCopyTest, ASecondCopyThroughASymbolicLinkShowsTheFirst) {
    const auto dir = Folder();
    QTemporaryDir links;
    const QString link = links.filePath(QStringLiteral("via-link"));
    ASSERT_TRUE(QFile::link(dir->path(), link));
    EXPECT_EQ(SingleCopyServiceName(link), SingleCopyServiceName(dir->path()));
    QProcess* first = Start(dir->path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ServiceUp(dir->path()); }, StartMs));
    const QStringList before = Snapshot(dir->path());

    QProcess* second = Start(link);
    ASSERT_TRUE(second->waitForFinished(StartMs));
    EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
    EXPECT_EQ(Snapshot(dir->path()), before);
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(SingleCopyTest, WithoutAnAnswerTheSecondCopySaysSoAndWritesNothing) {
    const auto dir = Folder();
    // A live holder that answers nobody: this test process.
    QLockFile held(dir->filePath(QStringLiteral("lotsentry.lock")));
    ASSERT_TRUE(held.tryLock(0));
    const QStringList before = Snapshot(dir->path());

    QProcess* second = Start(dir->path());
    second->setReadChannel(QProcess::StandardError);
    // The message's own line, whatever Qt may have warned before it.
    QByteArray said;
    const auto toldSo = [&] {
        while (second->canReadLine()) {
            said += second->readLine();
            if (said.endsWith("lotsentry is already running in this folder.\n")) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor(toldSo, StartMs)) << said.toStdString();
    EXPECT_EQ(second->state(), QProcess::Running) << "the message waits for the user";
    EXPECT_EQ(Snapshot(dir->path()), before);
}

TEST_F(SingleCopyTest, ALockLeftByACopyThatDiedIsTakenOver) {
    const auto dir = Folder();
    // The lock as a copy that has since gone would have left it.
    QProcess gone;
    gone.start(QStringLiteral("sleep"), {QStringLiteral("0.1")});
    ASSERT_TRUE(gone.waitForStarted(StartMs));
    const qint64 pid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished(StartMs));
    QFile lock(dir->filePath(QStringLiteral("lotsentry.lock")));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(pid) + "\nlotsentry\n\n");
    lock.close();

    QProcess* copy = Start(dir->path());
    EXPECT_TRUE(QTest::qWaitFor([&] { return ServiceUp(dir->path()); }, StartMs));
    EXPECT_EQ(copy->state(), QProcess::Running);
}

} // namespace

namespace {

// A folder where no lock file can be made is no folder another copy could write in
// either: the copy runs. The system's own /proc stands in when this process may write
// anywhere (root).
TEST(SingleCopyFolder, AFolderWhereNoLockCanBeWrittenDoesNotStopTheProgram) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    QString folder = dir.path();
    if (::access(folder.toLocal8Bit().constData(), W_OK) == 0) {
        folder = QStringLiteral("/proc");
    }
    SingleCopy first(folder);
    EXPECT_TRUE(first.TakeFolder());
    SingleCopy second(folder);
    EXPECT_TRUE(second.TakeFolder());
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("lotsentry.lock"))));
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(SingleCopyFolder, ALinkToAHeldFolderFindsItsLock) {
    QTemporaryDir dir;
    QTemporaryDir links;
    const QString link = links.filePath(QStringLiteral("via-link"));
    ASSERT_TRUE(QFile::link(dir.path(), link));
    SingleCopy first(dir.path());
    ASSERT_TRUE(first.TakeFolder());
    SingleCopy second(link);
    EXPECT_FALSE(second.TakeFolder());
}

} // namespace
