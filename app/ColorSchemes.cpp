// The six colour schemes and stepping through them.
#include "AuctionStats.h"
#include "ODListBox.h"
#include "TODButton.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// Role order: Face, Light, Dark, Shadow, StatusBk, StatusText, ListBk, ListText, ListSelBk,
// ListSelText, HeaderText, BannerText, Banner, Frame.
struct FixedScheme {
    // Plain QRgb integers let the table be constexpr. The position alone gives a value its role,
    // so this order, the rows of kFixed and the pointer list in FromFixed must change together.
    QRgb colors[14];
};

// Row n holds scheme n + 1. The empty third row keeps the later ones in place: without it, scheme
// 4 would read the colours of scheme 5. Its zeros are never shown, as SchemeFor turns to the
// palette for scheme 3 before it indexes the table.
constexpr FixedScheme kFixed[6] = {
    {{qRgb(16, 96, 128), qRgb(20, 120, 160), qRgb(4, 24, 32), qRgb(8, 64, 96), qRgb(0, 0, 0),
      qRgb(192, 192, 192), qRgb(232, 232, 232), qRgb(0, 0, 0), qRgb(192, 192, 192), qRgb(0, 0, 0),
      qRgb(192, 192, 192), qRgb(255, 255, 255), qRgb(20, 120, 160), qRgb(8, 64, 96)}},
    {{qRgb(0, 0, 0), qRgb(96, 96, 96), qRgb(32, 32, 32), qRgb(48, 48, 48), qRgb(0, 0, 0),
      qRgb(255, 255, 0), qRgb(0, 0, 0), qRgb(192, 192, 192), qRgb(192, 192, 192), qRgb(0, 0, 0),
      qRgb(255, 255, 255), qRgb(255, 255, 255), qRgb(96, 96, 96), qRgb(96, 96, 96)}},
    {}, // scheme 3 is read from the system
    {{qRgb(160, 80, 0), qRgb(192, 96, 0), qRgb(32, 16, 0), qRgb(96, 48, 0), qRgb(0, 0, 0),
      qRgb(255, 255, 0), qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(192, 192, 192), qRgb(0, 0, 0),
      qRgb(255, 255, 255), qRgb(255, 255, 255), qRgb(192, 96, 0), qRgb(96, 48, 0)}},
    {{qRgb(192, 192, 192), qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(128, 128, 128), qRgb(0, 0, 0),
      qRgb(0, 255, 0), qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(192, 192, 192), qRgb(0, 0, 0),
      qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(128, 128, 128), qRgb(128, 128, 128)}},
    {{qRgb(160, 160, 0), qRgb(192, 192, 0), qRgb(32, 32, 0), qRgb(96, 96, 0), qRgb(0, 0, 0),
      qRgb(0, 255, 0), qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(192, 192, 192), qRgb(0, 0, 0),
      qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(96, 96, 0), qRgb(96, 96, 0)}},
};

SchemeColors FromFixed(const FixedScheme& f) {
    SchemeColors c;
    // Pointers to the members of c in the table's role order, so that one loop can fill them:
    // colors[0] goes to FaceColor, colors[13] to FrameColor. They point into the local c and must
    // not outlive this call.
    QColor* roles[14] = {&c.FaceColor,        &c.LightColor,      &c.DarkColor,
                         &c.ShadowColor,      &c.StatusBkColor,   &c.StatusTextColor,
                         &c.ListBkColor,      &c.ListTextColor,   &c.ListSelBkColor,
                         &c.ListSelTextColor, &c.HeaderTextColor, &c.BannerTextColor,
                         &c.BannerColor,      &c.FrameColor};
    for (int i = 0; i < 14; ++i) {
        *roles[i] = QColor::fromRgb(f.colors[i]);
    }
    return c;
}

// The desktop's own colours: button face and its 3-D edges, the window and selection
// colours, and the selection colours standing in for the title bar.
SchemeColors FromSystem(const QPalette& system) {
    // Each palette colour is read from the Active group by name, so the result does not depend on
    // the palette's current group.
    SchemeColors c;
    c.FaceColor = system.color(QPalette::Active, QPalette::Button);
    c.LightColor = system.color(QPalette::Active, QPalette::Light);
    c.DarkColor = QColor(0, 0, 0);
    c.ShadowColor = system.color(QPalette::Active, QPalette::Dark);
    // The status area does not follow the desktop: green on black, as in schemes 5 and 6.
    c.StatusBkColor = QColor(0, 0, 0);
    c.StatusTextColor = QColor(0, 255, 0);
    c.ListBkColor = system.color(QPalette::Active, QPalette::Base);
    c.ListTextColor = system.color(QPalette::Active, QPalette::Text);
    c.ListSelBkColor = system.color(QPalette::Active, QPalette::Highlight);
    c.ListSelTextColor = system.color(QPalette::Active, QPalette::HighlightedText);
    // Button text, because this colour is also the focus colour of the buttons that
    // ApplySchemeToControls paints on the face colour.
    c.HeaderTextColor = system.color(QPalette::Active, QPalette::ButtonText);
    c.BannerTextColor = system.color(QPalette::Active, QPalette::HighlightedText);
    c.BannerColor = system.color(QPalette::Active, QPalette::Highlight);
    // Copies ShadowColor, so it has to come after that assignment.
    c.FrameColor = c.ShadowColor;
    return c;
}

} // namespace

SchemeColors AuctionStats::SchemeFor(int index, const QPalette& system) {
    // Must precede the table lookup, since row 3 holds no colours.
    if (index == 3) {
        return FromSystem(system);
    }
    // Any number outside 1 to 6 falls back to scheme 1, which keeps index - 1 within 0 to 5. Both
    // 0 and 7 therefore give the first row.
    if (index < 1 || index > 6) {
        index = 1;
    }
    return FromFixed(kFixed[index - 1]);
}

void AuctionStats::NextColorScheme() {
    // Steps 1 to 6 and round again: from 6 the index becomes 7 and is set back to 1.
    ++SchemeIndex;
    if (SchemeIndex > 6) {
        SchemeIndex = 1;
    }
    // The system colours are read now, not followed afterwards.
    Colors = SchemeFor(SchemeIndex, QGuiApplication::palette());
    // Colors must already hold the new scheme, because the controls take their colours from it;
    // update() then schedules the repaint of the window itself.
    ApplySchemeToControls();
    update();
}

void AuctionStats::ApplySchemeToControls() {
    // Works on a copy of the window's palette, so the roles other than Window keep their colours.
    QPalette own = palette();
    own.setColor(QPalette::Window, Colors.FaceColor);
    setPalette(own);
    for (auto& [id, button] : m_buttons) {
        // These three buttons take the banner's colours as their background and focus; the others
        // take the face colour, so each blends with what is behind it.
        const bool onBanner =
            id == Command::Minimise || id == Command::CloseBox || id == Command::NextColorScheme;
        button->SetBkgndColor(onBanner ? Colors.BannerColor : Colors.FaceColor);
        button->SetFocusColor(onBanner ? Colors.BannerTextColor : Colors.HeaderTextColor);
    }
    List->SetColors(Colors.ListBkColor, Colors.ListTextColor, Colors.ListSelBkColor,
                    Colors.ListSelTextColor);
}
