#pragma once

#include <QColor>

// The fourteen colours of the current scheme, in the main window's order.
struct SchemeColors {
    QColor FaceColor{0, 0, 0};
    QColor LightColor{0, 0, 0};
    QColor DarkColor{0, 0, 0};
    QColor ShadowColor{0, 0, 0};
    QColor StatusBkColor{0, 0, 0};
    QColor StatusTextColor{0, 0, 0};
    QColor ListBkColor{0, 0, 0};
    QColor ListTextColor{0, 0, 0};
    QColor ListSelBkColor{0, 0, 0};
    QColor ListSelTextColor{0, 0, 0};
    QColor HeaderTextColor{0, 0, 0};
    QColor BannerTextColor{0, 0, 0};
    QColor BannerColor{0, 0, 0};
    QColor FrameColor{0, 0, 0};
};

// The five colours the secondary windows copy when they open.
struct WindowColors {
    QColor FaceColor;
    QColor LightColor;
    QColor ShadowColor;
    QColor DarkColor;
    QColor HeaderTextColor;
};

inline WindowColors CopyWindowColors(const SchemeColors& scheme) {
    return {scheme.FaceColor, scheme.LightColor, scheme.ShadowColor, scheme.DarkColor,
            scheme.HeaderTextColor};
}
