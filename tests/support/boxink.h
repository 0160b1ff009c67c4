#pragma once

// What a widget draws, read from its pixels: where its ink lies, and whether a box shows a
// number from its start.

#include <QImage>
#include <QRect>
#include <QString>
#include <functional>

class QLineEdit;
class QWidget;

namespace ink {

// The widget as it is drawn now, at one pixel a logical pixel.
QImage Grab(QWidget& widget);

// The part of a text box its line is drawn in, as its style frames it.
QRect LineArea(const QLineEdit& box);

// Leaves a box whose number was put in scrolled by the keys to a place short of its end (Home,
// End, Left), the focus then taken away by `away`.
void LeaveScrolled(QLineEdit& box, const std::function<void()>& away);

// Fills the box with a twin of the number (the same text but its first digit) and then with
// the number, each put leaving the box without the focus; "" when the box then shows the
// number from its start: its minus drawn first, its first digit drawn (the twin draws
// otherwise), and the whole text in its tooltip exactly where it is wider than the box.
QString ShowsStart(QLineEdit& box, const std::function<void()>& putTwin, const QString& twinShown,
                   const std::function<void()>& put, const QString& shown, bool wider);

}  // namespace ink
