#include "DoorbellSound.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <canberra.h>
#include <chrono>
#include <dlfcn.h>
#include <link.h>
#include <string_view>

namespace {

constexpr char DoorbellFileName[] = "doorbell.wav";
constexpr char ThemeBell[] = "bell";

// The same sound id for every play: a new doorbell does not stop the previous one.
constexpr std::uint32_t DoorbellSoundId = 1;

SoundPlayer* g_player = nullptr;

// libcanberra unloads its driver module when a context is destroyed, while the module's
// detached playback thread may still be on its last instructions after saying it has
// finished. Kept loaded, that code stays mapped until the process ends.
void KeepDriverModulesLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            const std::string_view path = info->dlpi_name != nullptr ? info->dlpi_name : "";
            const std::string_view name = path.substr(path.rfind('/') + 1);
            if (name.starts_with("libcanberra-") && name.find(".so") != std::string_view::npos) {
                // Never closed: the point is to stay.
                dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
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
    if (m_context == nullptr) {
        return;
    }
    ca_context_cancel(m_context, DoorbellSoundId);
    {
        // A cancelled sound reports at once; the limit only keeps a broken driver from
        // holding up the exit.
        std::unique_lock lock(m_mutex);
        m_finished.wait_for(lock, std::chrono::seconds(3), [this] { return m_playing <= 0; });
    }
    ca_context_destroy(m_context);
}

void CanberraPlayer::Finished(ca_context*, std::uint32_t, int, void* player) {
    auto* self = static_cast<CanberraPlayer*>(player);
    const std::lock_guard lock(self->m_mutex);
    --self->m_playing;
    self->m_finished.notify_all();
}

bool CanberraPlayer::Start(const char* property, const char* value) {
    ca_proplist* props = nullptr;
    if (ca_proplist_create(&props) != CA_SUCCESS) {
        return false;
    }
    ca_proplist_sets(props, property, value);
    ca_proplist_sets(props, CA_PROP_EVENT_DESCRIPTION, "Auction almost over");
    {
        const std::lock_guard lock(m_mutex);
        ++m_playing;
    }
    const bool started =
        ca_context_play_full(m_context, DoorbellSoundId, props, &Finished, this) == CA_SUCCESS;
    ca_proplist_destroy(props);
    if (!started) {
        // Not started: no finish will be reported for it.
        const std::lock_guard lock(m_mutex);
        --m_playing;
    }
    return started;
}

bool CanberraPlayer::Play(const std::string& file) {
    if (m_context == nullptr && !m_createFailed) {
        m_context = OpenContext(nullptr);
        if (m_context == nullptr) {
            m_context = OpenContext("alsa");
        }
        m_createFailed = m_context == nullptr; // no sound system: stay silent from now on
        if (m_context != nullptr) {
            KeepDriverModulesLoaded();
        }
    }
    if (m_context == nullptr) {
        return false;
    }
    if (!file.empty() && Start(CA_PROP_MEDIA_FILENAME, file.c_str())) {
        return true;
    }
    // No file, or one that would not play: the theme's bell instead.
    return Start(CA_PROP_EVENT_ID, ThemeBell);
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
    return g_player != nullptr && g_player->Play(FindDoorbellFile());
}

void SetSoundPlayer(SoundPlayer* player) {
    g_player = player;
}

DoorbellOutput::DoorbellOutput() {
    SetSoundPlayer(&m_player);
}

DoorbellOutput::~DoorbellOutput() {
    SetSoundPlayer(nullptr);
}
