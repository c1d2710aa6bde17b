// A blocking HTTP/1.1 client on its own thread, for talking to a server that runs on this
// test's event loop: the loop is pumped until the whole answer is in.
#pragma once

#include <map>
#include <string>

struct RawAnswer {
    int status = 0; // 0: no answer (connection refused or closed before a status line)
    std::map<std::string, std::string> header; // names in lower case
    std::string body;
};

// Sends request bytes as given to 127.0.0.1:port, or to the UNIX socket at path.
RawAnswer SendRaw(int port, const std::string& request);
RawAnswer SendRawUnix(const std::string& path, const std::string& request);

// A whole request: method, path, extra header lines ("Name: value\r\n"), body; the Host is
// 127.0.0.1:port unless the extra lines name one.
std::string RequestText(const std::string& method, const std::string& path, int port,
                        const std::string& extraHeaders = {}, const std::string& body = {});
