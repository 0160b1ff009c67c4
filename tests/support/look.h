#pragma once

// What a drawn box shows, measured as the checks of the real windows measure a screenshot: how
// much ink lies in it, the bands of rows and of columns that carry ink, how strongly the ink
// stands out from the background (the WCAG contrast ratio), and a digest of its pixels. The
// window tests measure a window drawn offscreen with it; xshot measures the X server's.

#include <QImage>
#include <QList>
#include <QRect>
#include <QRgb>

namespace look {

// Consecutive rows (or columns) that carry ink: the first and the last, and the least and the
// most the ink reaches across them.
struct Band {
    int first = 0;
    int last = 0;
    int least = 0;
    int most = 0;
};

enum class Ink {
    Dark,   // far from the background: text on a plain box
    Light,  // near white: light text on a shaded title bar
    Faint,  // plainly off the background: the grey title of an inactive window
};

struct Look {
    int ink = 0;      // pixels of ink
    int colours = 0;  // distinct colours
    QRgb background = 0;
    double contrast = 1;  // the strongest of any pixel against the background
    QList<Band> rows;
    QList<Band> columns;
    quint64 hash = 0;
};

// The box of the image; the background is its commonest colour.
Look At(const QImage& image, const QRect& box, Ink ink = Ink::Dark);

// The bands that lie closer than `gap` pixels, joined.
QList<Band> Merged(const QList<Band>& bands, int gap = 2);

}  // namespace look
