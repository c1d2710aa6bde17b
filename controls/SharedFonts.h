#pragma once

#include <QFont>

// The one set of fonts every window takes its fonts from. The numbers are character-cell
// heights in pixels; the pixel size is chosen so the cell fits (see SharedFonts.cpp).
namespace SharedFonts {
const QFont& List();    // Arial 13
const QFont& Banner();  // Small Fonts 10
const QFont& Status();  // Arial 13
const QFont& Label();   // MS Sans Serif 12
const QFont& Heading(); // Arial 15 bold
const QFont& Title();   // MS Sans Serif 18 bold
const QFont& Panel();   // Courier New 15
} // namespace SharedFonts
