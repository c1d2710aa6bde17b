#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

// One copy of lotsentry per working folder, since two copies would send the same snipes
// and overwrite each other's ls.cfg. The first copy holds the lock file "lotsentry.lock"
// in the folder (a lock left by a crashed copy is taken over) and answers on the session
// bus under a name made from the folder; a later copy asks it to show its window. The
// window's side (bringing it forward) is the program's: a copy without one serves too.
class SingleCopy final {
public:
    explicit SingleCopy(const QString& folder);
    ~SingleCopy();
    SingleCopy(const SingleCopy&) = delete;
    SingleCopy& operator=(const SingleCopy&) = delete;

    // Takes the folder's lock. False only when a running copy holds it; a folder where no
    // lock can be written at all (read-only) cannot be written over by anyone either.
    bool TakeFolder();
    // Auctions a later start handed over: item numbers, or the clipboard's (paste).
    using HandOver = std::function<void(const QStringList& items, bool paste)>;
    // Brings the program's window forward, with the later start's activation token
    // (empty when it had none).
    using Show = std::function<void(const QString& activationToken)>;
    // Answers the later copies' requests with show and hands their auctions to handOver.
    // Without a session bus the program runs on; later copies then report that it is
    // running.
    void Serve(Show show, HandOver handOver = {});

    const QString& Folder() const { return m_folder; }

private:
    QString m_folder;
    QLockFile m_lock;
    QObject* m_servant = nullptr;
    QString m_serviceName;
};

// The session-bus name of the copy working in folder.
QString SingleCopyServiceName(const QString& folder);

// The later copy: asks the copy working in folder to bring its window forward, passing
// this start's activation token along. Calls done(true) once that copy has answered,
// done(false) when none answers within a few seconds. Never waits in place.
void AskRunningCopyToShow(const QString& folder, std::function<void(bool answered)> done);
// The later copy of --add or --paste: hands the item numbers (or the request to read the
// clipboard) to the copy working in folder, which also comes forward. done as above.
void HandOverToRunningCopy(const QString& folder, const QStringList& items, bool paste,
                           std::function<void(bool answered)> done);
