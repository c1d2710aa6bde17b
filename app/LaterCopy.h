#pragma once

#include <QStringList>

class QApplication;

// What a copy started in a folder that another copy already works in does instead of
// starting: it asks the running copy to show its window and ends. When that copy does
// not answer it says "lotsentry is already running in this folder." and ends once the
// box is closed. When lotsentryd holds the folder it says so and offers lotsentryd's web
// page instead. Returns the exit code; nothing in the folder is read or written.
int RunAsLaterCopy(QApplication& app, const QString& folder);
// The same for --add and --paste: the items (or the clipboard request) go to the running
// copy, which comes forward; exit code 0 once it has taken them.
int HandOverAsLaterCopy(QApplication& app, const QString& folder, const QStringList& items,
                        bool paste);
