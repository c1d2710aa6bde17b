#pragma once

class QApplication;
class QString;

// What a copy started in a folder that another copy already works in does instead of
// starting: it asks the running copy to show its window and ends. When that copy does
// not answer it says "lotsentry is already running in this folder." and ends once the
// box is closed. Returns the exit code; nothing in the folder is read or written.
int RunAsLaterCopy(QApplication& app, const QString& folder);
