/*
 * Measures a box of an image in two passes. The first counts colours to settle the background; the
 * second needs that background to tell ink, contrast and digest, and Bands then scans the box once
 * by rows and once by columns. Merged works afterwards on the bands of a finished Look.
 */
#include "look.h"

#include <QHash>
#include <cmath>

namespace look {

namespace {

double Luminance(QRgb p)
{
    const auto channel = [](int c) {
        const double v = c / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(p)) + 0.7152 * channel(qGreen(p)) + 0.0722 * channel(qBlue(p));
}

// The order of the colours does not matter. Black and white give 1.05 / 0.05 = 21, equal colours
// give 1.
double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

bool IsInk(QRgb p, QRgb background, Ink ink)
{
    // Light ignores the background and asks all three channels to be high, so a pure yellow, with
    // no blue, is not ink.
    if (ink == Ink::Light) return qMin(qRed(p), qMin(qGreen(p), qBlue(p))) >= 230;
    // The channel differences are summed: grey 210 on white differs by 3 * 45 = 135, which is ink
    // for Faint but not for Dark.
    const int d =
        qAbs(qRed(p) - qRed(background)) + qAbs(qGreen(p) - qGreen(background)) + qAbs(qBlue(p) - qBlue(background));
    return d > (ink == Ink::Faint ? 60 : 150);
}

QList<Band> Bands(const QImage& image, const QRect& inside, QRgb background, Ink ink, bool rows)
{
    QList<Band> bands;
    const int from = rows ? inside.top() : inside.left();
    const int to = rows ? inside.bottom() : inside.right();
    Band band;
    bool open = false;
    // The extra step past the end finds no ink, which closes a band that reaches the edge of the
    // box.
    for (int i = from; i <= to + 1; ++i) {
        int lo = -1, hi = -1;
        if (i <= to) {
            const int a = rows ? inside.left() : inside.top();
            const int b = rows ? inside.right() : inside.bottom();
            for (int j = a; j <= b; ++j) {
                if (!IsInk(rows ? image.pixel(j, i) : image.pixel(i, j), background, ink)) continue;
                if (lo < 0) lo = j;
                hi = j;
            }
        }
        if (lo >= 0) {
            if (!open) band = {i, i, lo, hi};
            open = true;
            band.least = qMin(band.least, lo);
            band.most = qMax(band.most, hi);
        } else if (open) {
            band.last = i - 1;
            bands.append(band);
            open = false;
        }
    }
    return bands;
}

}  // namespace

Look At(const QImage& image, const QRect& box, Ink ink)
{
    QHash<QRgb, int> counts;
    const QRect inside = box.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) ++counts[image.pixel(x, y) & 0xFFFFFF];
    Look look;
    int most = -1;
    // Between equally common colours the first in the hash's order wins, and that order is not
    // fixed. A box wholly outside the image leaves the counts empty and the background 0.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            look.background = it.key();
        }
    look.colours = int(counts.size());
    look.hash = 1469598103934665603ULL;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (IsInk(p, look.background, ink)) ++look.ink;
            look.contrast = qMax(look.contrast, Contrast(p, look.background));
            // Each step depends on the one before, so the same colours in other places give
            // another digest. The box's size is not mixed in.
            look.hash = (look.hash ^ (p & 0xFFFFFF)) * 1099511628211ULL;
        }
    look.rows = Bands(image, inside, look.background, ink, true);
    look.columns = Bands(image, inside, look.background, ink, false);
    return look;
}

QList<Band> Merged(const QList<Band>& bands, int gap)
{
    QList<Band> out;
    for (const Band& b : bands) {
        // With a gap of 2, a band ending at 10 joins one starting at 13, two empty lines between,
        // but not one starting at 14. The bands must come in ascending order, as Bands returns
        // them.
        if (!out.isEmpty() && b.first - out.last().last <= gap + 1) {
            Band& last = out.last();
            last = {last.first, b.last, qMin(last.least, b.least), qMax(last.most, b.most)};
        } else {
            out.append(b);
        }
    }
    return out;
}

}  // namespace look
