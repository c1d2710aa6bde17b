#pragma once

#include "SingleCopy.h"

class QWidget;

// What the running copy does when a later start asks for its window: brings window
// forward, for as long as it exists.
SingleCopy::Show BringForwardOnRequest(QWidget* window);
