#pragma once

#include "LogViewer.h"

#include <QPointer>

// Shows the log of executed snipes (Command::ViewSnipes) of this month and last month.
class TFileView final : public LogViewer {
    Q_OBJECT
public:
    explicit TFileView(QWidget* mainWindow);
    Q_DISABLE_COPY_MOVE(TFileView)

    // Brings the open viewer to the front, or opens one that reads both logs anew.
    // Rolled up, the main window opens nothing: that check is the caller's.
    static TFileView* OpenOrRaise(QWidget* mainWindow);
};

// The open viewer of this kind, or none.
extern QPointer<TFileView> ActiveSnipeViewer;
