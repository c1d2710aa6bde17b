#pragma once

#include <QObject>
#include <functional>

class AuctionStats;
class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, kill) end the program the way a
// confirmed quit does, so that the snipes and auctions added since the start are written
// to ls.cfg. The signal handler only writes a byte to a pipe; onSignal runs in the event
// loop. One instance at a time; the destructor restores the default actions.
class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(std::function<void()> onSignal, QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    void Drain();

    std::function<void()> m_onSignal;
    QSocketNotifier* m_notifier = nullptr;
};

// Closes the main window without asking once no operation is talking to the site (an
// update pass or a bid in progress finishes first).
void CloseWhenIdle(AuctionStats* window);
