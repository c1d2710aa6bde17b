#include "TFileView.h"

QPointer<TFileView> ActiveSnipeViewer;

TFileView::TFileView(QWidget* mainWindow)
    : LogViewer(mainWindow, {"snipe", QStringLiteral("This month's completed snipes"),
                             QStringLiteral("Last month's completed snipes")}) {}

TFileView* TFileView::OpenOrRaise(QWidget* mainWindow) {
    return OpenOrRaiseIn(ActiveSnipeViewer, mainWindow);
}
