#pragma once

class QWidget;

// Brings a top-level window to the front and asks for the keyboard. raise() alone does
// nothing on Wayland, where only an activation request can bring a window forward.
void BringWindowToFront(QWidget* window);
