#include "AsyncFetch.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <string.h>

AsyncFetch::AsyncFetch(const std::string& path, int serverChoice, Done done)
    : m_fetch(std::make_unique<TGetHtml>(path.c_str(), serverChoice)), m_done(std::move(done)),
      m_self(std::make_shared<AsyncFetch*>(this)) {}

AsyncFetch::~AsyncFetch() {
    *m_self = nullptr;
    m_fetch.reset(); // joins the worker
}

void AsyncFetch::UseConnection(int fd) {
    m_fetch->UseConnection(fd);
}

void AsyncFetch::Start() {
    std::weak_ptr<AsyncFetch*> self = m_self;
    m_fetch->Start([self] {
        // On the worker thread: hand the completion to the user-interface thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self] {
                const auto alive = self.lock();
                if (alive && *alive != nullptr) {
                    (*alive)->Finish();
                }
            },
            Qt::QueuedConnection);
    });
}

void AsyncFetch::Finish() {
    if (m_finished) {
        return;
    }
    m_finished = true;
    // The callback may destroy this object: nothing of it is touched afterwards.
    Done done = std::move(m_done);
    TGetHtml& fetch = *m_fetch;
    done(fetch);
}
