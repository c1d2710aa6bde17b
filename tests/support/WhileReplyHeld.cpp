#include "WhileReplyHeld.h"

namespace {

// How often the site is asked whether it holds the reply yet; the wait itself is on the
// site's side, so this only sets how soon the action follows the request.
constexpr int PollMs = 5;

} // namespace

WhileReplyHeld::WhileReplyHeld(const SiteProcess& site, const std::string& kind,
                               std::function<void()> action)
    : m_site(site), m_action(std::move(action)) {
    m_site.AddFault("hold", kind, 1);
    m_poll.setInterval(PollMs);
    QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });
    m_poll.start();
}

WhileReplyHeld::~WhileReplyHeld() {
    m_poll.stop();
    try {
        m_site.ReleaseHeldReplies();
    } catch (const std::exception&) {
        // The site is gone, and what it held with it.
    }
}

void WhileReplyHeld::Poll() {
    if (m_ran || m_site.HeldReplies() == 0) {
        return;
    }
    m_poll.stop();
    m_ran = true;
    m_action();
    m_site.ReleaseHeldReplies();
}
