#pragma once

// What a widget put on the screen, read from its pixels: where its ink lies, and how it
// compares with a text drawn on its own.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

namespace uitest {

// The pixels of a drawing that stand out from its background, as a mask, placed at an offset.
struct Ink {
    QImage mask;  // Format_Grayscale8: 255 where the ink is strong, 0 where there is none
    QPoint at;    // where the mask's top left corner lies
    // The pixels with any ink at all, counted from `at`; empty with none.
    QRect Bounds() const;
    int Pixels() const;
    bool IsInk(QPoint point) const;
};

// A pixel counts as ink where it stands this far, in grey levels, from the background.
inline constexpr int kInkContrast = 64;

// What an image shows over a background colour; transparent pixels show the background.
Ink InkOf(const QImage& image, const QColor& background, QPoint at = {});

// What the widget draws by itself, placed where it lies in `window`.
Ink InkOfWidget(QWidget& widget, const QWidget& window, const QColor& background);

// The text drawn left to right by QPainter alone, in the font, on an empty image, moved right
// by a part of a pixel.
Ink InkOfText(const QString& text, const QFont& font, qreal offset = 0);

// How closely two inks draw the same shape, wherever each lies: the share of their ink both
// hold, at the best shift of at most a pixel either way. 1 for the same drawing.
double Likeness(const Ink& a, const Ink& b);
// The likeness of the ink to the text drawn left to right on its own, wherever the text
// falls between two pixels.
double LikenessToText(const Ink& ink, const QString& text, const QFont& font);

}  // namespace uitest
