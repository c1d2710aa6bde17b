/*
 * Checks how another program finds a running daemon, first by the lock file in a folder and then
 * by asking over its Unix socket for a link to its page. The socket test puts a real HttpServer in
 * front of a ControlRouter with a fake backend. It asks three times: before a base URL is set,
 * with one, and after closing. The order matters, as each step changes what the server can answer.
 */
#include "ControlRouter.h"
#include "DaemonLink.h"
#include "FakeControlBackend.h"
#include "HttpServer.h"
#include "WaitUntil.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(DaemonLink, TellsLotsentrydsLockFromTheWindows) {
    QTemporaryDir folder;
    EXPECT_FALSE(DaemonHoldsFolder(folder.path())) << "no lock at all";
    // A lock file names the process that holds it by its program's file name.
    for (const char* program : {"lotsentryd", "lotsentry"}) {
        QFile lock(folder.filePath(QStringLiteral("lotsentry.lock")));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The test's own process id makes the lock name a process that is running, so the two
        // rounds differ just in the program name.
        lock.write(QByteArray::number(QCoreApplication::applicationPid()) + "\n" + program +
                   "\nhost\n");
        lock.close();
        EXPECT_EQ(DaemonHoldsFolder(folder.path()), std::string(program) == "lotsentryd")
            << program;
    }
}

TEST(DaemonLink, AsksForAOneTimeSignInLinkOnTheSocket) {
    QTemporaryDir folder;
    const QString socket = folder.filePath(QStringLiteral("d.sock"));
    FakeControlBackend backend;
    AccessGuard guard("token");
    ControlRouter router(backend, guard);
    HttpServer server([&router](const HttpRequest& request, HttpRespond respond) {
        router.Handle(request, respond);
    });
    std::string error;
    ASSERT_TRUE(server.ListenUnix(socket.toStdString(), error)) << error;

    const auto ask = [&socket] {
        std::optional<QString> link;
        QString why;
        std::atomic<bool> done{false};
        // DaemonPageLink returns its result directly and so holds up its thread, hence a thread of
        // its own. The join before link and why are read makes sure the client has finished
        // writing them.
        std::thread client([&] {
            link = DaemonPageLink(socket, why);
            done = true;
        });
        WaitUntil([&done] { return done.load(); });
        client.join();
        return std::make_pair(link, why);
    };
    // Without a TCP listener there is no page to link to.
    const auto [none, noPage] = ask();
    EXPECT_FALSE(none);
    EXPECT_NE(noPage.indexOf(QStringLiteral("--listen")), -1) << noPage.toStdString();

    router.SetBaseUrl("http://127.0.0.1:8123/");
    const auto [link, why] = ask();
    ASSERT_TRUE(link) << why.toStdString();
    EXPECT_TRUE(link->startsWith(QStringLiteral("http://127.0.0.1:8123/#code=")))
        << link->toStdString();

    server.Close();
    const auto [gone, unanswered] = ask();
    EXPECT_FALSE(gone);
    EXPECT_NE(unanswered.indexOf(QStringLiteral("does not answer")), -1);
}

} // namespace
