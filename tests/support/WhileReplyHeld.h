// Doing something while the program certainly waits for a page: the site holds the reply
// back ("hold" fault mode), the action runs from inside the program's wait once the site
// holds it, and only then does the reply go.
#pragma once

#include "SiteProcess.h"

#include <QTimer>
#include <functional>
#include <string>

class WhileReplyHeld final {
public:
    // The next request of kind is held; action runs in the event loop of the wait for it.
    WhileReplyHeld(const SiteProcess& site, const std::string& kind, std::function<void()> action);
    // Lets go of a reply still held, so that no wait outlives the test.
    ~WhileReplyHeld();
    WhileReplyHeld(const WhileReplyHeld&) = delete;
    WhileReplyHeld& operator=(const WhileReplyHeld&) = delete;

    bool Ran() const { return m_ran; }

private:
    void Poll();

    const SiteProcess& m_site;
    std::function<void()> m_action;
    QTimer m_poll;
    bool m_ran = false;
};
