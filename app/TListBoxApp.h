#pragma once

#include <QApplication>
#include <memory>

class AuctionStats;
class SingleCopy;

// The application: it creates the main window and runs the event loop until the main
// window has closed.
class TListBoxApp final : public QApplication {
    Q_OBJECT
public:
    TListBoxApp(int& argc, char** argv);
    ~TListBoxApp() override;

    // Creates and shows the main window, then runs the loop; returns its exit code. The
    // copy, when given, answers later copies' requests to show the window and takes the
    // auctions they hand over. items (or the clipboard, with paste) join the list once the
    // start-up is done.
    int Run(SingleCopy* copy = nullptr, const QStringList& items = {}, bool paste = false);
    AuctionStats* MainWindow() const { return m_mainWindow.get(); }

private:
    // cascadeStep: how many copies in other folders have their windows open.
    void InitMainWindow(int cascadeStep);

    std::unique_ptr<AuctionStats> m_mainWindow;
};
