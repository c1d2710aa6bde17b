// The push notifications against a stand-in push service on a loopback port of its own:
// what one POST carries, the one retry, the log line either way, and URLs that are not
// used.
#include "PushNotifier.h"
#include "UnusedPort.h"
#include "WaitUntil.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Exchanges real HTTP between PushNotifier and a small server living on the test's own event loop,
// so the server answers only while a test waits. The server stores each complete POST and replies
// with a scripted status, while the fixture gathers the notifier's log signals. A test calls Watch
// before Notify, or the log line could be missed, and then waits in Settled before it looks at the
// requests and the log.
struct Received {
    QByteArray requestLine;
    QByteArray title;
    QByteArray contentType;
    QByteArray body;
};

// Answers each POST with the next status of its script (200 once the script is spent),
// one request per connection.
class PushStandIn final : public QObject {
public:
    // Port 0 lets the system pick a free port, so Url is right only once listen has succeeded. The
    // check is an EXPECT because gtest's fatal assertions cannot be used in a constructor.
    explicit PushStandIn(std::vector<int> statuses) : m_statuses(std::move(statuses)) {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
            }
        });
    }
    QString Url(const char* topic = "/lotsentry-buyer") const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(topic);
    }
    std::vector<Received> received;

private:
    // A request may arrive in several pieces, so the bytes gather per socket and the method
    // returns until the head, and then the body, is complete.
    void Read(QTcpSocket* socket) {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            return;
        }
        Received request;
        qsizetype length = 0;
        // Splitting at the line feed leaves a carriage return on the lines, which trimmed takes
        // off. Header names are compared in lower case, as HTTP ignores their case. The request
        // line passes through the loop too but matches none of the names.
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        request.requestLine = lines.front().trimmed();
        for (const QByteArray& raw : lines) {
            const QByteArray line = raw.trimmed();
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = line.left(colon).toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "title") {
                request.title = value;
            } else if (name == "content-type") {
                request.contentType = value;
            } else if (name == "content-length") {
                length = value.toLongLong();
            }
        }
        // The 4 is the blank line's CR LF CR LF. With a head of 120 bytes and a body of 35,
        // nothing is answered until 159 bytes are there. Without a Content-Length the body counts
        // as empty.
        if (buffer.size() < headEnd + 4 + length) {
            return;
        }
        request.body = buffer.mid(headEnd + 4, length);
        received.push_back(request);
        // The position in the script belongs to the server, not the connection, so a retry on a
        // new connection gets the next status.
        const int status = m_next < m_statuses.size() ? m_statuses[m_next++] : 200;
        socket->write(
            QStringLiteral("HTTP/1.1 %1 X\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}")
                .arg(status)
                .toLatin1());
        // Qt sends what is still waiting to be written before it closes the connection.
        socket->disconnectFromHost();
        // This ends the life of what buffer refers to, so it has to come after the last use of it.
        m_buffers.remove(socket);
    }

    QTcpServer m_server;
    std::vector<int> m_statuses;
    std::size_t m_next = 0;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

struct LogLine {
    QString text;
    bool failed;
};

class PushNotifierTest : public ::testing::Test {
protected:
    void Watch(PushNotifier& push) {
        QObject::connect(&push, &PushNotifier::LogLine, &push,
                         [this](const QString& text, bool failed) {
                             log.push_back({text, failed});
                         });
    }
    // Waits for both conditions, so it does not matter which comes first. The line count must
    // match exactly: a surplus line makes the wait fail instead of passing unnoticed.
    bool Settled(const PushNotifier& push, std::size_t lines) {
        return WaitUntil([&] { return push.Pending() == 0 && log.size() == lines; });
    }
    std::vector<LogLine> log;
};

TEST_F(PushNotifierTest, OnePostCarriesTheTextAsBodyAndTheTitleInItsHeader) {
    PushStandIn service({});
    PushNotifier push(service.Url());
    Watch(push);
    ASSERT_TRUE(push.Enabled());
    push.Notify(QStringLiteral("Snipe sent"),
                QStringLiteral("$12.50 on Brass compass (100000001)"));
    EXPECT_EQ(push.Pending(), 1) << "Notify returns before the service answers";
    ASSERT_TRUE(Settled(push, 1));

    ASSERT_EQ(service.received.size(), 1u);
    EXPECT_EQ(service.received[0].requestLine, "POST /lotsentry-buyer HTTP/1.1");
    EXPECT_EQ(service.received[0].title, "Snipe sent");
    EXPECT_EQ(service.received[0].contentType, "text/plain; charset=utf-8");
    EXPECT_EQ(service.received[0].body, "$12.50 on Brass compass (100000001)");
    EXPECT_EQ(log[0].text, QStringLiteral("Push notification sent: Snipe sent"));
    EXPECT_FALSE(log[0].failed);
}

TEST_F(PushNotifierTest, AFailedPostIsSentOnceMoreAndLoggedOnce) {
    // A script of just 503 lets the retry meet the default 200 and succeed. With 500 and then 502
    // the log names the second status. The unused 200 in the last row would turn a third try into
    // a success, so it shows that there is none.
    const struct {
        std::vector<int> statuses;
        std::size_t posts;
        bool failed;
        const char* line;
    } cases[] = {
        {{503}, 2, false, "Push notification sent: Won: Brass compass"},
        {{500, 502},
         2,
         true,
         "Push notification not sent, also on the second try (HTTP 502): Won: Brass compass"},
        {{404, 404, 200},
         2,
         true,
         "Push notification not sent, also on the second try (HTTP 404): Won: Brass compass"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The log belongs to the fixture, so a line left from the row before would make the count
        // two and Settled would fail.
        log.clear();
        PushStandIn service(c.statuses);
        PushNotifier push(service.Url());
        Watch(push);
        push.Notify(QStringLiteral("Won: Brass compass"), QStringLiteral("for $12.50"));
        ASSERT_TRUE(Settled(push, 1));
        EXPECT_EQ(service.received.size(), c.posts);
        for (const Received& post : service.received) {
            EXPECT_EQ(post.body, "for $12.50") << "the retry sends the same notification";
        }
        EXPECT_EQ(log[0].text.toStdString(), c.line);
        EXPECT_EQ(log[0].failed, c.failed);
    }
}

TEST_F(PushNotifierTest, AServiceThatCannotBeReachedIsLoggedWithoutItsAddress) {
    const UnusedPort nobody;
    const QString url = QStringLiteral("http://127.0.0.1:%1/secret-topic").arg(nobody.Port());
    PushNotifier push(url);
    Watch(push);
    push.Notify(QStringLiteral("Clock not synced"), QStringLiteral("Snipes wait for the clock."));
    ASSERT_TRUE(Settled(push, 1));
    EXPECT_TRUE(log[0].failed);
    EXPECT_EQ(log[0].text, QStringLiteral("Push notification not sent, also on the second try "
                                          "(connection refused): Clock not synced"));
    EXPECT_FALSE(log[0].text.contains(QStringLiteral("secret-topic")));
}

TEST_F(PushNotifierTest, TitlesBeyondAsciiAndLineBreaksStayOneHeader) {
    EXPECT_EQ(PushNotifier::TitleHeader(QStringLiteral("Lost: Brass compass")),
              "Lost: Brass compass");
    // CR and LF become one space each, hence the two spaces. Left in, they would end the title and
    // begin a header of their own.
    EXPECT_EQ(PushNotifier::TitleHeader(QStringLiteral("At risk\r\nX-Evil: 1")),
              "At risk  X-Evil: 1");
    const QByteArray encoded =
        PushNotifier::TitleHeader(QStringLiteral("Won: Kompass \u00e0 l'ancienne"));
    ASSERT_TRUE(encoded.startsWith("=?UTF-8?B?") && encoded.endsWith("?="));
    // The encoded-word prefix is 10 bytes and the suffix 2, so size minus 12 is the base64 between
    // them. This title is 26 bytes of UTF-8, which makes 36 base64 characters in a header of 48.
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(encoded.mid(10, encoded.size() - 12))),
              QStringLiteral("Won: Kompass \u00e0 l'ancienne"));

    PushStandIn service({});
    PushNotifier push(service.Url());
    Watch(push);
    push.Notify(QStringLiteral("Won: Kompass \u00e0 l'ancienne"), QStringLiteral("f\u00fcr $3"));
    ASSERT_TRUE(Settled(push, 1));
    ASSERT_EQ(service.received.size(), 1u);
    // Only the title needs the encoding; the body travels as plain UTF-8 bytes.
    EXPECT_EQ(service.received[0].title, encoded);
    EXPECT_EQ(service.received[0].body, QStringLiteral("f\u00fcr $3").toUtf8());
}

TEST_F(PushNotifierTest, AnUnusableUrlSendsNothing) {
    // The file URL is told it is no valid address although its scheme is wrong as well, while the
    // ftp URL, which has a host, gets the message about the scheme.
    const struct {
        const char* url;
        const char* why;
    } cases[] = {
        {"", "no push URL is set"},
        {"ftp://127.0.0.1/topic", "the push URL must begin with http:// or https://"},
        {"file:///etc/passwd", "the push URL is not a valid address"},
        {"http://", "the push URL is not a valid address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        QString why;
        EXPECT_FALSE(PushNotifier::UsableUrl(QString::fromLatin1(c.url), &why));
        EXPECT_EQ(why.toStdString(), c.why);
        PushNotifier push(QString::fromLatin1(c.url));
        EXPECT_FALSE(push.Enabled());
        // Calling Notify on a disabled notifier is allowed: it leaves nothing pending, so there is
        // no answer to wait for.
        push.Notify(QStringLiteral("Snipe sent"), QStringLiteral("x"));
        EXPECT_EQ(push.Pending(), 0);
    }
    EXPECT_TRUE(PushNotifier::UsableUrl(QStringLiteral("https://ntfy.sh/lotsentry-buyer")));
}

} // namespace
