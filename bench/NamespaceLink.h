#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Two network namespaces of their own joined by a delaying link, so that a benchmark
// talks kernel TCP, handshake included, over a long path: Debian's vde2, a hub switch
// with a tap in the site's namespace and a wirefilter between the switch and a tap in
// the program's namespace, delaying each frame by delay +- jitter in each direction.
// Static neighbour entries on both sides keep ARP out of every exchange. Needs root;
// without it (or without vde2 and iproute2), Started() is false and WhyNot() says why.
// Everything is taken down again by the destructor.
class NamespaceLink final {
public:
    static constexpr const char* SiteIp = "10.77.0.1";
    static constexpr const char* ProgramIp = "10.77.0.2";

    NamespaceLink(int delayMs, int jitterMs);
    ~NamespaceLink();
    NamespaceLink(const NamespaceLink&) = delete;
    NamespaceLink& operator=(const NamespaceLink&) = delete;

    bool Started() const { return m_started; }
    const std::string& WhyNot() const { return m_whyNot; }
    // Open descriptors of the two namespaces, for setns.
    int SiteNamespace() const { return m_siteFd; }
    int ProgramNamespace() const { return m_programFd; }

private:
    bool SetUp(int delayMs, int jitterMs);
    bool Fail(const std::string& why);
    // A long-running vde2 program inside a namespace, its standard input a pipe that
    // stays open until the destructor (either program ends at the end of its input).
    pid_t Spawn(int namespaceFd, const std::vector<std::string>& args, int& input);

    std::string m_siteName;
    std::string m_programName;
    std::string m_socketDir;
    int m_siteFd = -1;
    int m_programFd = -1;
    pid_t m_switch = -1;
    pid_t m_filter = -1;
    int m_switchInput = -1;
    int m_filterInput = -1;
    bool m_started = false;
    std::string m_whyNot;
};

// Puts the calling thread into a network namespace for its lifetime: the sockets made
// meanwhile, and the threads and processes started meanwhile, belong to it. -1: stays.
class InNamespace final {
public:
    explicit InNamespace(int namespaceFd);
    ~InNamespace();
    InNamespace(const InNamespace&) = delete;
    InNamespace& operator=(const InNamespace&) = delete;

private:
    int m_previous = -1;
};
