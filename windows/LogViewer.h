#pragma once

#include "PopupWindow.h"

#include <QPointer>
#include <QString>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// This month's and last month's log, read once when the window opens and shown
// read-only, one month at a time. The viewers ignore the colour schemes and use the
// system colours.
class LogViewer : public PopupWindow {
    Q_OBJECT
public:
    struct Texts {
        const char* baseName; // log name as MakeLogFileName takes it
        QString thisMonthTitle;
        QString lastMonthTitle;
    };

    LogViewer(QWidget* mainWindow, const Texts& texts);
    Q_DISABLE_COPY_MOVE(LogViewer)

    // Switches between the two months (the month button).
    void SwitchMonth();
    bool ShowingThisMonth() const { return m_showingThisMonth; }

    // The file's bytes as they are, as Latin-1 text; empty when it cannot be read.
    static QString ReadLog(const QString& path);

protected:
    // At most one viewer of each kind is open, and open holds it: brings it to the front,
    // or opens one (which reads both logs anew) and remembers it until it closes.
    template <class Viewer>
    static Viewer* OpenOrRaiseIn(QPointer<Viewer>& open, QWidget* mainWindow);

    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPlainTextEdit* MakeBox(const char* fileName);

    // Forgets this viewer as its kind's open one; the window is deleted only later.
    std::function<void()> m_forget;

    Texts m_texts;
    QPushButton* m_closeButton = nullptr;
    QPushButton* m_monthButton = nullptr;
    QPlainTextEdit* m_thisMonthBox = nullptr;
    QPlainTextEdit* m_lastMonthBox = nullptr;
    QLabel* m_title = nullptr;
    bool m_showingThisMonth = true;
};

template <class Viewer>
Viewer* LogViewer::OpenOrRaiseIn(QPointer<Viewer>& open, QWidget* mainWindow) {
    if (Viewer* shown = open.data()) {
        shown->BringToFront();
        return shown;
    }
    auto* viewer = new Viewer(mainWindow);
    open = viewer;
    viewer->m_forget = [&open, viewer] {
        if (open == viewer) {
            open = nullptr;
        }
    };
    viewer->show();
    return viewer;
}
