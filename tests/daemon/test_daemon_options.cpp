/*
 * Checks how the daemon's options come together from the XDG variables, the command line and a
 * settings file. Parsing yields a DaemonOptions whose kind tells a usable result from a bad one.
 * ApplyDaemonSettingsFile then fills that same object, so it has to run second.
 */
#include "DaemonOptions.h"
#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

namespace {

TEST(DaemonOptions, TheFolderAndSocketComeFromTheXdgFolders) {
    ScopedEnvironment data("XDG_DATA_HOME", "/home/u/.local/share");
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", "/run/user/1000");
    const DaemonOptions options = ParseDaemonArguments({});
    EXPECT_EQ(options.kind, DaemonOptions::Kind::Run);
    EXPECT_EQ(options.folder, "/home/u/.local/share/lotsentry");
    EXPECT_EQ(options.socketPath, "/run/user/1000/lotsentry/lotsentryd.sock");
    EXPECT_FALSE(options.listen);

    const DaemonOptions given =
        ParseDaemonArguments({"--dir", "/srv/ls", "--listen", "8080", "--password-file", "/p"});
    EXPECT_EQ(given.folder, "/srv/ls");
    EXPECT_TRUE(given.listen);
    EXPECT_EQ(given.listenAddress, "127.0.0.1");
    EXPECT_EQ(given.listenPort, 8080);
    EXPECT_EQ(given.passwordFile, "/p");
}

TEST(DaemonOptions, ListenAddresses) {
    struct Case {
        const char* text;
        bool valid;
        const char* address;
        int port;
    };
    // A port without a host means loopback, so a bare 8080 is not opened to the network. An IPv6
    // address needs brackets, since the end of ::1:8080 could belong to the address itself. Port
    // 70000 is above the limit of 65535, while 0 is accepted and leaves the choice to the system.
    const Case cases[] = {
        {"127.0.0.1:8080", true, "127.0.0.1", 8080},
        {"0.0.0.0:0", true, "0.0.0.0", 0},
        {":9000", true, "127.0.0.1", 9000},
        {"[::1]:8080", true, "::1", 8080},
        {"8080", true, "127.0.0.1", 8080},
        {"host:80x", false, "", 0},
        {"1.2.3.4:70000", false, "", 0},
        {"::1:8080", false, "", 0},
        {"[::1]8080", false, "", 0},
        {"", false, "", 0},
    };
    for (const Case& c : cases) {
        std::string address;
        // Starting at -1 keeps a port that was not written from passing as the 0 case.
        int port = -1;
        EXPECT_EQ(ParseListenAddress(c.text, address, port), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(address, c.address) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        }
    }
    // The port is valid here, so it is the host name that gets refused.
    const DaemonOptions bad = ParseDaemonArguments({"--listen", "localhost:8080"});
    EXPECT_EQ(bad.kind, DaemonOptions::Kind::Bad);
    EXPECT_EQ(ParseDaemonArguments({"--dir"}).kind, DaemonOptions::Kind::Bad);
    EXPECT_EQ(ParseDaemonArguments({"--bogus"}).kind, DaemonOptions::Kind::Bad);
}

TEST(DaemonOptions, TheSettingsFileFillsWhatTheCommandLineLeftOpen) {
    DaemonOptions options = ParseDaemonArguments({"--push-url", "http://a/b"});
    // The comment, the CRLF ending and the extra blanks must not end up in a value, and an unknown
    // key does not make the call fail.
    EXPECT_TRUE(ApplyDaemonSettingsFile(options, "# mine\r\n listen  192.168.1.2:8181 \r\n"
                                                 "password-file /home/u/pw\npush-url http://x/y\n"
                                                 "user-id buyer\n"
                                                 "unknown thing\n"));
    EXPECT_TRUE(options.listen);
    EXPECT_EQ(options.listenAddress, "192.168.1.2");
    EXPECT_EQ(options.listenPort, 8181);
    EXPECT_EQ(options.passwordFile, "/home/u/pw");
    EXPECT_EQ(options.pushUrl, "http://a/b") << "the command line wins";
    EXPECT_EQ(options.userId, "buyer");

    DaemonOptions wrong = ParseDaemonArguments({});
    // The value is neither an address nor a port, and the error has to name the key at fault.
    EXPECT_FALSE(ApplyDaemonSettingsFile(wrong, "listen here\n"));
    EXPECT_NE(wrong.error.find("listen"), std::string::npos);
}

} // namespace
