/*
 * Turns drawings into masks of how far each pixel's grey lies from the background, and compares
 * two masks by shape. Widget grabs and texts painted on white both pass through InkOf, so their
 * masks share one scale. Likeness lines two masks up by their Bounds, so the place each was drawn
 * at drops out, and LikenessToText keeps the best score over several placements of the text within
 * a pixel.
 */
#include "support/ink.h"

#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cstdlib>

namespace uitest {

namespace {}  // namespace

// Uniting with a null rectangle gives the other one, so the first ink pixel starts the bounds and
// a mask without ink leaves them empty.
QRect Ink::Bounds() const
{
    QRect bounds;
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* row = mask.constScanLine(y);
        for (int x = 0; x < mask.width(); ++x)
            if (row[x] >= kInkContrast) bounds |= QRect(at.x() + x, at.y() + y, 1, 1);
    }
    return bounds;
}

int Ink::Pixels() const
{
    int count = 0;
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* row = mask.constScanLine(y);
        for (int x = 0; x < mask.width(); ++x) count += row[x] >= kInkContrast;
    }
    return count;
}

bool Ink::IsInk(QPoint point) const
{
    const QPoint p = point - at;
    // The containment test comes first, since a point outside the mask has no pixel to read; it
    // counts as no ink.
    return mask.rect().contains(p) && mask.constScanLine(p.y())[p.x()] >= kInkContrast;
}

Ink InkOf(const QImage& image, const QColor& background, QPoint at)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const int ground = qGray(background.rgb());
    Ink ink{QImage(argb.size(), QImage::Format_Grayscale8), at};
    for (int y = 0; y < argb.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        uchar* out = ink.mask.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            const int alpha = qAlpha(in[x]);
            // Blends the pixel over the background by its alpha: black at alpha 128 on white gives
            // 255 * 127 / 255 = 127, which stands 128 from the ground and so counts as ink.
            const int shown = (qGray(in[x]) * alpha + ground * (255 - alpha)) / 255;
            out[x] = uchar(std::min(255, std::abs(shown - ground)));
        }
    }
    return ink;
}

Ink InkOfWidget(QWidget& widget, const QWidget& window, const QColor& background)
{
    return InkOf(widget.grab().toImage(), background, widget.mapTo(&window, QPoint(0, 0)));
}

Ink InkOfText(const QString& text, const QFont& font, qreal offset)
{
    const QFontMetrics metrics(font);
    const int pad = 8;
    QImage image(metrics.horizontalAdvance(text) + 2 * pad, metrics.height() + 2 * pad, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The painter ends with this block, so the drawing is finished before InkOf reads the
        // image.
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(image.rect().adjusted(pad, pad, -pad, -pad)).translated(offset, 0),
                         int(Qt::AlignLeft | Qt::AlignTop) | Qt::TextForceLeftToRight, text);
    }
    return InkOf(image, Qt::white);
}

double Likeness(const Ink& a, const Ink& b)
{
    const QRect ba = a.Bounds();
    const QRect bb = b.Bounds();
    if (ba.isEmpty() || bb.isEmpty()) return 0;
    // Grey levels weighed, not counted: the soft pixels of a small glyph carry much of its shape;
    // each ink measured against its strongest pixel, so that its colour does not count.
    auto strongest = [](const Ink& ink) {
        int most = 1;
        for (int y = 0; y < ink.mask.height(); ++y)
            for (int x = 0; x < ink.mask.width(); ++x) most = std::max(most, int(ink.mask.constScanLine(y)[x]));
        return most;
    };
    const int mostA = strongest(a);
    const int mostB = strongest(b);
    auto level = [](const Ink& ink, const QRect& bounds, int most, int x, int y) {
        // Coordinates count from the top left of the ink's bounds; taking off `at` turns them into
        // mask coordinates. Outside the mask the level is 0.
        const QPoint p = bounds.topLeft() - ink.at + QPoint(x, y);
        return ink.mask.rect().contains(p) ? int(ink.mask.constScanLine(p.y())[p.x()]) * 255 / most : 0;
    };
    double best = 0;
    const int w = std::max(ba.width(), bb.width()) + 2;
    const int h = std::max(ba.height(), bb.height()) + 2;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            long both = 0;
            long either = 0;
            // The margin around the larger bounds takes in soft pixels below kInkContrast, and
            // keeps the whole shape in range when b is shifted.
            for (int y = -2; y < h; ++y) {
                for (int x = -2; x < w; ++x) {
                    const int inA = level(a, ba, mostA, x, y);
                    const int inB = level(b, bb, mostB, x + dx, y + dy);
                    both += std::min(inA, inB);
                    either += std::max(inA, inB);
                }
            }
            // Shared ink over combined ink: one pixel at levels 255 and 127 scores 127 / 255,
            // about 0.5.
            if (either) best = std::max(best, double(both) / double(either));
        }
    }
    return best;
}

double LikenessToText(const Ink& ink, const QString& text, const QFont& font)
{
    double best = 0;
    for (const qreal offset : {0.0, 0.25, 0.5, 0.75})
        best = std::max(best, Likeness(ink, InkOfText(text, font, offset)));
    return best;
}

}  // namespace uitest
