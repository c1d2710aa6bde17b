#include "SingleCopy.h"

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <memory>

namespace {

constexpr char LockFileName[] = "lotsentry.lock";
constexpr char ObjectPath[] = "/MainWindow";
constexpr char Interface[] = "org.lotsentry.MainWindow";
constexpr char ShowMethod[] = "Show";
constexpr char AddItemsMethod[] = "AddItems";
constexpr char PasteMethod[] = "Paste";
// The running copy may still be starting: it takes the lock before it loads ls.cfg and
// answers only once its window exists.
constexpr int AskForMs = 5000;
constexpr int AskAgainMs = 200;
constexpr int CallTimeoutMs = 2000;

// The object on the bus: it brings the program's window forward, and takes the auctions
// a later start hands over.
class WindowServant final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.lotsentry.MainWindow")
public:
    WindowServant(SingleCopy::Show show, SingleCopy::HandOver handOver)
        : m_show(std::move(show)), m_handOver(std::move(handOver)) {}

public slots:
    Q_SCRIPTABLE void Show(const QString& activationToken) {
        if (m_show) {
            m_show(activationToken);
        }
    }
    // The window comes forward, so that what the adding says is seen; the adding itself
    // runs once this call has been answered.
    Q_SCRIPTABLE void AddItems(const QStringList& items, const QString& activationToken) {
        Show(activationToken);
        // All of them: the adding takes MostItemsAtOnce of what they name, however they
        // are split into arguments, and tells the user how many more there were.
        if (m_handOver && !items.isEmpty()) {
            QTimer::singleShot(0, this, [this, items] { m_handOver(items, false); });
        }
    }
    // The clipboard is read once the window is in front: some desktops hand the clipboard
    // only to the window that has the focus.
    Q_SCRIPTABLE void Paste(const QString& activationToken) {
        Show(activationToken);
        if (m_handOver) {
            QTimer::singleShot(PasteDelayMs, this, [this] { m_handOver({}, true); });
        }
    }

private:
    static constexpr int PasteDelayMs = 300;
    SingleCopy::Show m_show;
    SingleCopy::HandOver m_handOver;
};

QString ActivationToken() {
    const QByteArray wayland = qgetenv("XDG_ACTIVATION_TOKEN");
    return QString::fromUtf8(wayland.isEmpty() ? qgetenv("DESKTOP_STARTUP_ID") : wayland);
}

// One attempt after another until the running copy answers or time is up.
struct ShowRequest {
    QString service;
    QString method = QString::fromLatin1(ShowMethod);
    QVariantList arguments;
    QDeadlineTimer deadline{AskForMs};
    std::function<void(bool)> done;
};

void SendShow(std::shared_ptr<ShowRequest> request) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        request->done(false);
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(request->service, QString::fromLatin1(ObjectPath),
                                       QString::fromLatin1(Interface), request->method);
    call.setArguments(request->arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, CallTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [request](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         const QDBusPendingReply<> reply = *finished;
                         if (!reply.isError()) {
                             request->done(true);
                         } else if (request->deadline.hasExpired()) {
                             request->done(false);
                         } else {
                             QTimer::singleShot(AskAgainMs, [request] { SendShow(request); });
                         }
                     });
}

} // namespace

QString SingleCopyServiceName(const QString& folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    const QByteArray digest =
        QCryptographicHash::hash((canonical.isEmpty() ? folder : canonical).toUtf8(),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    // A bus name element may not start with a digit.
    return QStringLiteral("org.lotsentry.Folder.f") + QString::fromLatin1(digest);
}

SingleCopy::SingleCopy(const QString& folder)
    : m_folder(folder), m_lock(QDir(folder).filePath(QString::fromLatin1(LockFileName))) {
    // Never stale by age: the lock is held as long as the program runs. A lock whose
    // process has gone is still taken over.
    m_lock.setStaleLockTime(0);
}

SingleCopy::~SingleCopy() {
    if (!m_serviceName.isEmpty()) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(QString::fromLatin1(ObjectPath));
        bus.unregisterService(m_serviceName);
    }
    delete m_servant;
}

bool SingleCopy::TakeFolder() {
    if (m_lock.tryLock(0)) {
        return true;
    }
    return m_lock.error() != QLockFile::LockFailedError;
}

void SingleCopy::Serve(Show show, HandOver handOver) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || m_servant != nullptr) {
        return;
    }
    m_servant = new WindowServant(std::move(show), std::move(handOver));
    const QString name = SingleCopyServiceName(m_folder);
    if (!bus.registerObject(QString::fromLatin1(ObjectPath), m_servant,
                            QDBusConnection::ExportScriptableSlots)) {
        return;
    }
    if (bus.registerService(name)) {
        m_serviceName = name;
    } else {
        bus.unregisterObject(QString::fromLatin1(ObjectPath));
    }
}

void AskRunningCopyToShow(const QString& folder, std::function<void(bool)> done) {
    auto request = std::make_shared<ShowRequest>();
    request->service = SingleCopyServiceName(folder);
    request->arguments = {ActivationToken()};
    request->done = std::move(done);
    SendShow(std::move(request));
}

void HandOverToRunningCopy(const QString& folder, const QStringList& items, bool paste,
                           std::function<void(bool)> done) {
    auto request = std::make_shared<ShowRequest>();
    request->service = SingleCopyServiceName(folder);
    if (paste) {
        request->method = QString::fromLatin1(PasteMethod);
        request->arguments = {ActivationToken()};
    } else {
        request->method = QString::fromLatin1(AddItemsMethod);
        request->arguments = {items, ActivationToken()};
    }
    request->done = std::move(done);
    SendShow(std::move(request));
}

#include "SingleCopy.moc"
