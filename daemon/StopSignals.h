#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP end lotsentryd as the quit button ends the window: the
// handler sets the termination request, which every wait honours at once, and onSignal
// runs from the event loop (a signal that came before, during the start, included).
class StopSignals final : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(std::function<void()> onSignal, QObject* parent = nullptr);
    ~StopSignals() override;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Catches the signals from the first moment of main; later calls do nothing.
    static void Install();

private:
    std::function<void()> m_onSignal;
    QSocketNotifier* m_notifier = nullptr;
};
