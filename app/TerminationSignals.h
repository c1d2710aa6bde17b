#pragma once

#include <QObject>
#include <functional>

class AuctionStats;
class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, kill) end the program the way a
// confirmed quit does, so that the snipes and auctions added since the start are written
// to ls.cfg. The handler sets the program's termination request, which every wait
// honours at once, and writes a byte to a pipe; onSignal then runs in the event loop,
// wherever it is nested, also for a signal that came before this object existed (see
// InstallTerminationHandlers). One instance at a time; the destructor restores the
// default actions.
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

// Catches the signals from now on, before the application exists: a logout that comes
// while the program is still starting is kept and handled once the event loop runs. The
// signals are unblocked too, since a launcher may pass them on blocked. Called again by
// TerminationSignals; only the first call does anything.
void InstallTerminationHandlers();

// Ends the program for a termination request: the boxes, dialogs and menus that are up
// are cancelled and the window is hidden at once; once the nested waits have unwound
// (at most a couple of seconds) the window closes without asking, which writes ls.cfg
// and the completed-auction log.
void EndForTermination(AuctionStats* window);

// The last resort of the real program: ends the process after ms milliseconds should
// anything still hold it. Armed once; later calls do nothing.
void ArmExitDeadline(int ms);
