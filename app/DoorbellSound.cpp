#include "DoorbellSound.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <canberra.h>

namespace {

constexpr char DoorbellFileName[] = "doorbell.wav";
constexpr char ThemeBell[] = "bell";

// The same sound id for every play: a new doorbell does not stop the previous one.
constexpr std::uint32_t DoorbellSoundId = 1;

SoundPlayer* g_player = nullptr;

SoundPlayer& Player() {
    static CanberraPlayer canberra;
    return g_player != nullptr ? *g_player : canberra;
}

QString ExistingFile(const QString& dir) {
    const QFileInfo info(QDir(dir), QString::fromLatin1(DoorbellFileName));
    return info.isFile() ? info.absoluteFilePath() : QString();
}

// The desktop's sound server first; without one, ALSA directly. A driver is only
// known to work once the context has been opened.
ca_context* OpenContext(const char* driver) {
    ca_context* context = nullptr;
    if (ca_context_create(&context) != CA_SUCCESS) {
        return nullptr;
    }
    ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "lotsentry", CA_PROP_APPLICATION_ID,
                            "lotsentry", nullptr);
    if ((driver == nullptr || ca_context_set_driver(context, driver) == CA_SUCCESS) &&
        ca_context_open(context) == CA_SUCCESS) {
        return context;
    }
    ca_context_destroy(context);
    return nullptr;
}

} // namespace

CanberraPlayer::CanberraPlayer() = default;

CanberraPlayer::~CanberraPlayer() {
    if (m_context != nullptr) {
        ca_context_destroy(m_context);
    }
}

bool CanberraPlayer::Play(const std::string& file) {
    if (m_context == nullptr && !m_createFailed) {
        m_context = OpenContext(nullptr);
        if (m_context == nullptr) {
            m_context = OpenContext("alsa");
        }
        m_createFailed = m_context == nullptr; // no sound system: stay silent from now on
    }
    if (m_context == nullptr) {
        return false;
    }
    if (!file.empty() &&
        ca_context_play(m_context, DoorbellSoundId, CA_PROP_MEDIA_FILENAME, file.c_str(),
                        CA_PROP_EVENT_DESCRIPTION, "Auction almost over", nullptr) == CA_SUCCESS) {
        return true;
    }
    // No file, or one that would not play: the theme's bell instead.
    return ca_context_play(m_context, DoorbellSoundId, CA_PROP_EVENT_ID, ThemeBell,
                           CA_PROP_EVENT_DESCRIPTION, "Auction almost over", nullptr) == CA_SUCCESS;
}

std::string FindDoorbellFile() {
    QString found = ExistingFile(QDir::currentPath());
    if (found.isEmpty() && QCoreApplication::instance() != nullptr) {
        const QString exeDir = QCoreApplication::applicationDirPath();
        found = ExistingFile(exeDir);
        if (found.isEmpty()) {
            found = ExistingFile(exeDir + QStringLiteral("/../share/sounds/lotsentry"));
        }
    }
    return found.toStdString();
}

bool PlayDoorbell() {
    return Player().Play(FindDoorbellFile());
}

void SetSoundPlayer(SoundPlayer* player) {
    g_player = player;
}
