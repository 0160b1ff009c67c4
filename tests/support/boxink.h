#pragma once

// What a widget draws, read from its pixels: where its ink lies, and whether a box shows a
// number from its start.

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <functional>

class QLineEdit;
class QWidget;

namespace ink {

// The widget as it is drawn now, at one pixel a logical pixel.
QImage Grab(QWidget& widget);

// A run of neighbouring columns that hold ink: a glyph, or glyphs that touch, with the rows
// its ink spans.
struct Run {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

// The runs of ink inside the area, left to right. Ink is what stands apart from the area's
// commonest colour, its background.
QList<Run> Runs(const QImage& image, const QRect& area);

// The part of a text box its line is drawn in, as its style frames it.
QRect LineArea(const QLineEdit& box);

// What is wrong with the box's drawing as the start of a negative number: "" when its
// leftmost ink is a minus sign, flat against the digits' height, with digits after it.
QString StartsWithMinus(QLineEdit& box);

// The tooltip the box shows when the pointer rests on it, or "" when it shows none.
QString ToolTipOf(QWidget& widget);

// The ways the user leaves a box whose number was put in: scrolled by the keys to a place short
// of its end (Home, End, Left), the focus then taken away by `away`; or passed through, clicked
// into, sent to its end and left by Tab.
void LeaveScrolled(QLineEdit& box, const std::function<void()>& away);
void PassThrough(QLineEdit& box);

// Fills the box with a twin of the number (the same text but its first digit) and then with
// the number, each put leaving the box without the focus; "" when the box then shows the
// number from its start: its minus drawn first, its first digit drawn (the twin draws
// otherwise), and the whole text in its tooltip exactly where it is wider than the box.
QString ShowsStart(QLineEdit& box, const std::function<void()>& putTwin, const QString& twinShown,
                   const std::function<void()>& put, const QString& shown, bool wider);

}  // namespace ink
