#pragma once

// Registers the compiled-in images. A static library's resource object is only linked
// when something refers to it, so every user of the images calls this first (cheap
// after the first call).
void InitLotsentryResources();
