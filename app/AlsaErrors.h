#pragma once

// ALSA's library prints its own errors on standard error: without a sound card, every
// doorbell fills the terminal with lines about devices that are not there. Quieted once
// at start, before any sound; the doorbell stays as silent as it was without a card.
void QuietAlsaErrors();
