#pragma once

#include <QColor>
#include <QPalette>

// A dark theme as desktops set one: light text on dark grey, a blue highlight.
inline QPalette DarkPalette()
{
    QPalette p;
    const QColor window(0x35, 0x35, 0x35), text(0xe6, 0xe6, 0xe6);
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
        p.setColor(group, QPalette::AlternateBase, QColor(0x42, 0x42, 0x42));
        p.setColor(group, QPalette::Button, window);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Light, QColor(0x50, 0x50, 0x50));
        p.setColor(group, QPalette::Midlight, QColor(0x45, 0x45, 0x45));
        p.setColor(group, QPalette::Mid, QColor(0x2a, 0x2a, 0x2a));
        p.setColor(group, QPalette::Dark, QColor(0x20, 0x20, 0x20));
        p.setColor(group, QPalette::Shadow, QColor(0x14, 0x14, 0x14));
        p.setColor(group, QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    return p;
}
