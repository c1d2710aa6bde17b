#include "AlsaErrors.h"

#include <alsa/asoundlib.h>

namespace {

// libcanberra reports a failed playback through its own result; ALSA's words about it
// are not for the user.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

} // namespace

void QuietAlsaErrors() {
    snd_lib_error_set_handler(&IgnoreAlsaError);
}
