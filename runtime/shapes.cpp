/*
 * Paints a captioned frame, a straight line and a rectangle outline by hand. Setters store their
 * value and ask for a repaint; paintEvent then draws from the stored state and the palette of that
 * moment. In the line and the outline an invalid colour, the state before one is set, means the
 * palette's window text colour.
 */
#include "runtime/shapes.h"

#include <QPainter>

namespace runtime {

namespace {

// Lays text out in the widget's own direction, not in the one its first strong letter implies.
int DirectionOf(const QWidget& widget)
{
    return widget.layoutDirection() == Qt::RightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
}

}  // namespace

Frame::Frame(QWidget* parent) : QGroupBox(parent) {}

void Frame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int middle = metrics.height() / 2;
    // An etched line: a dark one with a light one inside it.
    const QRect outline = rect().adjusted(0, middle, -2, -2);
    // Right and bottom gave up two pixels because drawRect reaches one past the rectangle's size
    // and the light copy is shifted by one more.
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(outline);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(outline.translated(1, 1));
    if (title().isEmpty()) return;
    const int inset = metrics.averageCharWidth();
    const int width = metrics.horizontalAdvance(title()) + 2 * inset;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // With a widget 200 wide, an inset of 6 and text of 40, the caption is 52 wide and starts at
    // 12, or at 136 right to left, 12 short of the right edge.
    const QRect caption(rtl ? rect().width() - 2 * inset - width : 2 * inset, 0, width, metrics.height());
    // Wipes the line behind the caption, so it comes after both outlines and before the text.
    painter.fillRect(caption, palette().color(backgroundRole()));
    painter.setPen(palette().color(isEnabled() ? QPalette::Normal : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(caption, int(Qt::AlignCenter | Qt::AlignAbsolute) | DirectionOf(*this), title());
}

Line::Line(QPoint from, QPoint to, QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    SetEnds(from, to);
}

void Line::SetEnds(QPoint from, QPoint to)
{
    from_ = from;
    to_ = to;
    // The ends may come in any order, and the +1 keeps both end pixels inside: (10,5) to (4,5)
    // gives a box at (4,5), 7 by 1, in which paintEvent draws from (6,0) to (0,0).
    setGeometry(qMin(from.x(), to.x()), qMin(from.y(), to.y()), qAbs(to.x() - from.x()) + 1,
                qAbs(to.y() - from.y()) + 1);
    update();
}

void Line::SetColour(const QColor& colour)
{
    colour_ = colour;
    update();
}

void Line::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(colour_.isValid() ? colour_ : palette().color(QPalette::WindowText), 1));
    painter.drawLine(from_ - pos(), to_ - pos());
}

Shape::Shape(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void Shape::SetRounded(bool rounded)
{
    rounded_ = rounded;
    update();
}

void Shape::SetColour(const QColor& colour)
{
    colour_ = colour;
    update();
}

QColor Shape::Colour() const { return colour_.isValid() ? colour_ : palette().color(QPalette::WindowText); }

void Shape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(Colour(), 1));
    painter.setBrush(Qt::NoBrush);
    const QRect outline = rect().adjusted(0, 0, -1, -1);
    if (rounded_) {
        painter.setRenderHint(QPainter::Antialiasing);
        // The shorter side sets the corners: 80 by 40 gives a radius of 5.
        const qreal radius = qMin(width(), height()) / 8.0;
        painter.drawRoundedRect(QRectF(outline).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    } else {
        painter.drawRect(outline);
    }
}

}  // namespace runtime
