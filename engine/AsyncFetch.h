#pragma once

#include "TGetHtml.h"

#include <functional>
#include <memory>
#include <string>

// One fetch that is started and completed later: the callback runs on the user-interface
// thread from the event loop once the reply is in, so nothing waits on the stack for it.
// Destroying the object abandons the fetch; its callback then never runs.
class AsyncFetch final {
public:
    using Done = std::function<void(TGetHtml& fetch)>;

    AsyncFetch(const std::string& path, int serverChoice, Done done);
    ~AsyncFetch();
    AsyncFetch(const AsyncFetch&) = delete;
    AsyncFetch& operator=(const AsyncFetch&) = delete;

    // Before Start: send on this connection, opened ahead (TGetHtml::UseConnection).
    void UseConnection(int fd);
    void Start();
    bool Finished() const { return m_finished; }

private:
    void Finish();

    std::unique_ptr<TGetHtml> m_fetch;
    Done m_done;
    bool m_finished = false;
    // Shared with the queued completion, which must not reach a destroyed object.
    std::shared_ptr<AsyncFetch*> m_self;
};
