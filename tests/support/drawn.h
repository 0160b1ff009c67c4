#pragma once

// A window drawn offscreen, measured as the checks of the real windows measure a screenshot
// (support/look.h), with its controls' boxes in window pixels.

#include "support/look.h"

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QWidget>

namespace uitest {

// The window as it is drawn now, with every control in it.
inline QImage Drawn(QWidget& window) { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The box of the window's control of that name, in the window's pixels.
inline QRect BoxOf(const QWidget& window, const char* name)
{
    const auto* control = window.findChild<const QWidget*>(QString::fromLatin1(name));
    return control ? QRect(control->mapTo(&window, QPoint(0, 0)), control->size()) : QRect();
}

inline QRect Inner(const QRect& box, int by = 3) { return box.adjusted(by, by, -by, -by); }

// The width of the control's text in its font, laid out on one line.
inline int AdvanceOf(const QWidget& window, const char* name)
{
    const auto* label = window.findChild<const QLabel*>(QString::fromLatin1(name));
    return label ? QFontMetrics(label->font()).horizontalAdvance(label->text()) : 0;
}

// WCAG's least contrast for text.
inline constexpr double kLeastContrast = 4.5;

}  // namespace uitest
