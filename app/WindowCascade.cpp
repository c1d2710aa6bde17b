#include "WindowCascade.h"

#include "SingleCopy.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QStringList>
#include <algorithm>

namespace {

// SingleCopy names each folder's copy under this.
const QLatin1String kFolderNames("org.lotsentry.Folder.");
constexpr int kStart = 10;
constexpr int kStep = 30;

} // namespace

int OtherRunningCopies(const QDBusConnection& bus, const QString& ownFolder) {
    if (!bus.isConnected() || bus.interface() == nullptr) {
        return 0;
    }
    const QDBusReply<QStringList> names = bus.interface()->registeredServiceNames();
    if (!names.isValid()) {
        return 0;
    }
    const QString own = SingleCopyServiceName(ownFolder);
    return static_cast<int>(
        std::count_if(names.value().cbegin(), names.value().cend(), [&](const QString& name) {
            return name.startsWith(kFolderNames) && name != own;
        }));
}

QPoint CascadedPosition(int step, const QRect& available, const QSize& window) {
    const int roomX = available.right() + 1 - kStart - window.width();
    const int roomY = available.bottom() + 1 - kStart - window.height();
    const int steps = std::max(1, std::min(roomX, roomY) / kStep + 1);
    const int place = std::max(0, step) % steps;
    return {kStart + place * kStep, kStart + place * kStep};
}
