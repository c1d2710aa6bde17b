#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QDBusConnection;
class QString;

// Copies in other folders open offset, as window managers cascade new windows, instead
// of exactly on top of each other at the described (10, 10).

// How many copies run now in folders other than this one: each holds its folder's name
// on the session bus (SingleCopy). 0 without a bus.
int OtherRunningCopies(const QDBusConnection& bus, const QString& ownFolder);

// (10, 10) for step 0, each further step 30 pixels right and down; back to the start
// where a window of this size would leave the available area.
QPoint CascadedPosition(int step, const QRect& available, const QSize& window);
