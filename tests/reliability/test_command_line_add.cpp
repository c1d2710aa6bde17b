// lotsentry --add from a terminal: bad arguments end at once with exit code 2 and a
// message; good ones go to the copy running in the folder, and the start ends with 0.
#include "SingleCopy.h"
#include "SiteProcess.h"
#include "StartRequest.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// Upper limit in milliseconds for each single wait on a process or on the bus name, not a delay: a
// wait returns as soon as its condition holds.
constexpr int StartMs = 30000;

// Each test gets a temporary folder and a site of its own, and runs the real executable with that
// folder as working directory. The folder also determines the bus name that ServiceUp looks for,
// so starts within one test can find each other.
class CommandLineAdd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(site.Started());
        // The stream is a temporary, closed at the end of this statement, so the whole file is on
        // disk before any process starts.
        std::ofstream(dir.filePath("site.cfg").toStdString()) << site.SiteConfigText();
    }
    void TearDown() override {
        // Copies still running are ended here, while the site and the folder exist; runs that
        // ended by themselves are passed over.
        for (auto& copy : copies) {
            if (copy->state() != QProcess::NotRunning) {
                copy->terminate();
                copy->waitForFinished(StartMs);
            }
        }
    }
    QProcess* Start(const QStringList& arguments) {
        // The vector holds pointers, so the QProcess returned stays at its address when a later
        // start makes the vector grow. The fixture keeps ownership.
        auto& copy = copies.emplace_back(std::make_unique<QProcess>());
        copy->setWorkingDirectory(dir.path());
        copy->start(QStringLiteral(LOTSENTRY_EXECUTABLE), arguments);
        EXPECT_TRUE(copy->waitForStarted(StartMs));
        return copy.get();
    }
    bool ServiceUp() const {
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        // Without a session bus the interface is null, which counts as not up.
        return bus != nullptr &&
               bus->isServiceRegistered(SingleCopyServiceName(dir.path())).value();
    }
    QString PageOf(const std::string& item) const {
        return QString::fromStdString("http://" + site.Address() +
                                      "/aw-cgi/eBayISAPI.dll?ViewItem&item=" + item);
    }

    // Members are destroyed in reverse order: the processes first, then the site, and the folder
    // last.
    QTemporaryDir dir;
    // No items are seeded, so the numbers used below name no auction on the site; the tests check
    // messages, exit codes and process states.
    SiteProcess site{R"({"users": [{"id": "alice", "password": "pw"}], "items": []})"};
    std::vector<std::unique_ptr<QProcess>> copies;
};

TEST_F(CommandLineAdd, BadArgumentsEndWithTwoAndSayWhy) {
    const struct {
        QStringList arguments;
        const char* said;
    } cases[] = {
        {{"--add"}, "lotsentry: --add needs at least one item number or item page address"},
        {{"--add", "12345678", "hello"},
         "lotsentry: 'hello' is not an auction number or an item page of the site"},
        {{"--add", "http://10.0.0.1/aw-cgi/eBayISAPI.dll?ViewItem&item=123456789"},
         "lotsentry: 'http://10.0.0.1/aw-cgi/eBayISAPI.dll?ViewItem&item=123456789' is not"},
        {{"--bogus"}, "lotsentry: unknown option '--bogus'"},
    };
    for (const auto& c : cases) {
        QProcess* run = Start(c.arguments);
        ASSERT_TRUE(run->waitForFinished(StartMs));
        EXPECT_EQ(run->exitCode(), 2) << c.said;
        const QString said = QString::fromLocal8Bit(run->readAllStandardError());
        // A line of its own: a Qt warning may come before it (no XDG_RUNTIME_DIR, say).
        const QStringList lines = said.split(QLatin1Char('\n'));
        // Comparing only the start of a line lets an expected text stop early, as the third case
        // does at "is not".
        EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(), [&](const QString& line) {
            return line.startsWith(QString::fromLatin1(c.said));
        })) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("Usage: lotsentry"))) << said.toStdString();
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("ls.cfg"))))
        << "a bad start touched the folder";
}

// A terminal with no display at all: Qt picks no platform of the test's, nor finds one.
TEST_F(CommandLineAdd, HelpAndVersionNeedNoDisplay) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("DISPLAY"), QString());
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QString());
    const struct {
        const char* argument;
        QString said;
    } cases[] = {
        {"--version", QStringLiteral("lotsentry " LOTSENTRY_VERSION "\n")},
        {"--help", QString::fromStdString(StartUsageText())},
    };
    for (const auto& c : cases) {
        // Run directly because Start takes no environment; being local, it is not among the copies
        // TearDown ends.
        QProcess run;
        run.setProcessEnvironment(environment);
        run.setWorkingDirectory(dir.path());
        run.start(QStringLiteral(LOTSENTRY_EXECUTABLE), {QString::fromLatin1(c.argument)});
        ASSERT_TRUE(run.waitForFinished(StartMs)) << c.argument;
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << c.argument;
        EXPECT_EQ(run.exitCode(), 0)
            << c.argument << ": " << run.readAllStandardError().toStdString();
        // The whole output is compared, so one extra line on standard output fails the test.
        EXPECT_EQ(QString::fromLocal8Bit(run.readAllStandardOutput()), c.said) << c.argument;
    }
}

TEST_F(CommandLineAdd, ItemsGoToTheRunningCopyAndTheStartEndsWithZero) {
    // The hand-over needs the bus: without it ServiceUp stays false and the wait below would run
    // its full time.
    if (!QDBusConnection::sessionBus().isConnected()) {
        GTEST_SKIP() << "no session bus (run under scripts/test-session.sh)";
    }
    // No copy runs: this start is the copy, and stays.
    QProcess* first = Start({QStringLiteral("--add"), QStringLiteral("100000001")});
    // The later start must not come before the name is registered, or it could find no running
    // copy and stay as one itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ServiceUp(); }, StartMs));
    EXPECT_EQ(first->state(), QProcess::Running);

    // Page addresses and a bare number are mixed in one request, covering both accepted forms.
    QProcess* later = Start({QStringLiteral("--add"), PageOf("100000002"), PageOf("100000003"),
                             QStringLiteral("100000004")});
    ASSERT_TRUE(later->waitForFinished(StartMs));
    EXPECT_EQ(later->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(later->exitCode(), 0) << later->readAllStandardError().toStdString();
    EXPECT_EQ(first->state(), QProcess::Running);
}

} // namespace
