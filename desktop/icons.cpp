#include "desktop/icons.h"

#include "programs.h"

#include <QBuffer>
#include <QFont>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QSvgGenerator>
#include <QTextLayout>
#include <cstring>

namespace icons {

namespace {

enum Colour { Black = 0, Maroon = 1, Olive = 3, Navy = 4, Silver = 7, Grey = 8, Red = 9, Yellow = 11, White = 15 };

// The colour of the icons' sixteen-colour palette.
QColor PaletteColour(Colour c) { return QColor(Palette()[c]); }

// Large sizes and the scalable icon are drawn from the same description as the window icons,
// in the same colours, with smooth edges.
constexpr int kSmoothFrom = 48;

// The sheet: grey with a dark blue border, a corner left for the drawing to stand out.
void Sheet(QPainter& p, int size)
{
    const int inset = size / 16;
    const int border = size >= 32 ? 2 * size / 32 : 1;
    p.setPen(Qt::NoPen);
    p.setBrush(PaletteColour(Navy));
    p.drawRect(inset, 0, size - 2 * inset, size);
    p.setBrush(PaletteColour(Silver));
    p.drawRect(inset + border, border, size - 2 * inset - 2 * border, size - 2 * border);
}

void Blank(QPainter& p, int size, bool) { Sheet(p, size); }

// A balance over a yellow ruler.
void Converter(QPainter& p, int size, bool)
{
    const qreal s = size / 32.0;
    Sheet(p, size);
    p.setPen(QPen(PaletteColour(Black), qMax(1.0, s)));
    p.drawLine(QPointF(16 * s, 5 * s), QPointF(16 * s, 19 * s));
    p.drawLine(QPointF(8 * s, 7 * s), QPointF(24 * s, 7 * s));
    p.drawLine(QPointF(8 * s, 7 * s), QPointF(6 * s, 13 * s));
    p.drawLine(QPointF(8 * s, 7 * s), QPointF(10 * s, 13 * s));
    p.drawLine(QPointF(24 * s, 7 * s), QPointF(22 * s, 13 * s));
    p.drawLine(QPointF(24 * s, 7 * s), QPointF(26 * s, 13 * s));
    p.setPen(QPen(PaletteColour(Maroon), qMax(1.0, s)));
    p.setBrush(PaletteColour(Red));
    p.drawChord(QRectF(4 * s, 10 * s, 8 * s, 6 * s), 180 * 16, 180 * 16);
    p.drawChord(QRectF(20 * s, 10 * s, 8 * s, 6 * s), 180 * 16, 180 * 16);
    const qreal thin = size >= kSmoothFrom ? s : 1;
    p.setPen(QPen(PaletteColour(Olive), thin));
    p.setBrush(PaletteColour(Yellow));
    p.drawRect(QRectF(1 * s, 21 * s, 30 * s - 1, 8 * s - 1));
    p.setPen(QPen(PaletteColour(Black), thin));
    for (int x = 3; x <= 29; x += (size >= 32 ? 3 : 4)) {
        const qreal tall = (x % 6 == 3) ? 4 : 2;
        p.drawLine(QPointF(x * s, 21 * s), QPointF(x * s, (21 + tall) * s));
    }
}

// The face the icons' letters are drawn in; its package is a build dependency.
const QString kLetterFamily = QStringLiteral("Noto Sans Arabic UI");
const QString kLetterPackage = QStringLiteral("fonts-noto-ui-core");
const QString kLetters = QStringLiteral("س");

QFont LetterFont()
{
    QFont font(kLetterFamily);
    font.setBold(true);
    font.setPixelSize(200);
    return font;
}

QPainterPath LetterPath(const QString& letter, QRectF* bounds)
{
    QPainterPath path;
    path.addText(0, 0, LetterFont(), letter);
    *bounds = path.boundingRect();
    return path;
}

// The letter's outline fitted to the box. At window-icon sizes it is drawn large and smooth,
// then brought down to the icon's pixels: a font's own unsmoothed rendering loses its bowl.
void Letter(QPainter& p, const QRect& box, const QString& letter, const QColor& colour, bool smooth)
{
    QRectF bounds;
    const QPainterPath path = LetterPath(letter, &bounds);
    if (smooth) {
        const qreal fit = qMin(box.width() / bounds.width(), box.height() / bounds.height());
        p.save();
        p.translate(QRectF(box).center());
        p.scale(fit, fit);
        p.translate(-bounds.center());
        p.fillPath(path, colour);
        p.restore();
        return;
    }
    constexpr int scale = 8;
    const qreal fit = qMin(box.width() * scale / bounds.width(), box.height() * scale / bounds.height());
    QImage big(box.size() * scale, QImage::Format_ARGB32);
    big.fill(Qt::transparent);
    {
        QPainter q(&big);
        q.setRenderHint(QPainter::Antialiasing);
        q.translate(big.width() / 2.0, big.height() / 2.0);
        q.scale(fit, fit);
        q.translate(-bounds.center());
        q.fillPath(path, Qt::black);
    }
    const QImage small = big.scaled(box.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    p.setPen(colour);
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x)
            if (qAlpha(small.pixel(x, y)) > (box.width() >= 12 ? 100 : 40)) p.drawPoint(box.left() + x, box.top() + y);
}

// "س =" read from the right: the unknown in red, then the sign drawn as two bars.
void Solver(QPainter& p, int size, bool smooth)
{
    const qreal s = size / 32.0;
    Sheet(p, size);
    Letter(p, QRect(int(14 * s), int(7 * s), int(15 * s), int(15 * s)), QStringLiteral("س"), PaletteColour(Red),
           smooth);
    p.setPen(Qt::NoPen);
    p.setBrush(PaletteColour(Navy));
    p.drawRect(QRectF(5 * s, 12 * s, 7 * s, 2 * s));
    p.drawRect(QRectF(5 * s, 17 * s, 7 * s, 2 * s));
}

// A grey sheet with a dark blue border bearing a red exclamation mark, and a yellow block laid
// across its left edge, as rectangles on a grid of 16 and one of 32 pixels (left, top, right,
// bottom, inclusive), later ones over earlier ones. Sizes from 32 up scale the finer grid.
struct Cell {
    int left, top, right, bottom;
    Colour colour;
};

// clang-format off
const Cell kSquare16[] = {
    {4, 1, 14, 14, Navy},  {5, 2, 13, 13, Silver},                      // the sheet and its border
    {5, 2, 12, 2, White},  {5, 2, 5, 12, White},                        // lit edges
    {13, 3, 13, 13, Grey}, {6, 13, 13, 13, Grey},                       // shaded edges
    {9, 3, 10, 9, Red},    {9, 11, 10, 12, Red},                        // the mark's stroke and dot
    {1, 5, 7, 10, Black},  {2, 6, 6, 9, Yellow},                        // the block and its outline
    {6, 6, 6, 9, Olive},   {2, 9, 6, 9, Olive},                         // its shade
};
// clang-format on

// clang-format off
const Cell kSquare32[] = {
    {8, 1, 29, 30, Navy},     {10, 3, 27, 28, Silver},
    {10, 3, 26, 3, White},    {10, 3, 10, 27, White},
    {26, 4, 27, 28, Grey},    {11, 27, 27, 28, Grey},
    {18, 6, 21, 17, Red},     {17, 7, 22, 13, Red},   {19, 18, 20, 19, Red}, {18, 22, 21, 25, Red},
    {2, 11, 15, 20, Black},   {3, 12, 14, 19, Yellow},
    {13, 13, 14, 19, Olive},  {4, 18, 14, 19, Olive},
};
// clang-format on

void Square(QPainter& p, int size, bool)
{
    const bool fine = size >= 32;
    const qreal s = size / (fine ? 32.0 : 16.0);
    p.setPen(Qt::NoPen);
    auto draw = [&](const auto& cells) {
        for (const Cell& c : cells)
            p.fillRect(QRectF(c.left * s, c.top * s, (c.right - c.left + 1) * s, (c.bottom - c.top + 1) * s),
                       PaletteColour(c.colour));
    };
    if (fine)
        draw(kSquare32);
    else
        draw(kSquare16);
}

}  // namespace

const QList<QRgb>& Palette()
{
    static const QList<QRgb> palette = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
    };
    return palette;
}

QString LetterFaceProblem()
{
    // QFontInfo names only the Latin face: the face that draws the Arabic letters is the one of
    // their glyph run, as fontconfig's fallback chose it.
    QTextLayout layout(kLetters, LetterFont());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList faces;
    bool asked = true;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont face = run.rawFont();
        faces << QStringLiteral("%1 %2").arg(face.familyName(), face.styleName());
        asked = asked && face.familyName() == kLetterFamily && face.weight() >= QFont::Bold &&
                !run.glyphIndexes().contains(0);
    }
    if (asked && !faces.isEmpty()) return {};
    return QStringLiteral(
               "the icons' letters \"%1\" are drawn in %2 Bold, but the fonts installed give %3; "
               "install %4")
        .arg(kLetters, kLetterFamily, faces.isEmpty() ? QStringLiteral("no face") : faces.join(QStringLiteral(", ")),
             kLetterPackage);
}

const std::vector<Icon>& All()
{
    struct Drawing {
        const char* program;
        void (*draw)(QPainter& painter, int size, bool smooth);
    };
    static constexpr Drawing kDrawings[] = {{"varnok", Converter}, {"skelvi", Solver}, {"brunthe", Square}};
    static const std::vector<Icon> all = [] {
        std::vector<Icon> icons;
        for (const programs::Program& program : programs::kAll) {
            // A program whose picture is not drawn yet shows the bare sheet.
            void (*draw)(QPainter&, int, bool) = Blank;
            for (const Drawing& drawing : kDrawings)
                if (std::strcmp(drawing.program, program.name) == 0) draw = drawing.draw;
            icons.push_back({QString::fromUtf8(program.name), QString::fromUtf8(program.folder),
                             QString::fromUtf8(program.desktopId), draw});
        }
        return icons;
    }();
    return all;
}

QImage Draw(const Icon& icon, int size)
{
    const bool smooth = size >= kSmoothFrom;
    QImage canvas(size, size, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing, smooth);
        icon.draw(p, size, smooth);
    }
    if (smooth) return canvas;
    // Sixteen colours and a transparent entry; no dithering, so every pixel keeps its colour.
    QList<QRgb> table = Palette();
    table.prepend(qRgba(0, 0, 0, 0));
    return canvas.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither | Qt::AvoidDither);
}

QByteArray DrawSvg(const Icon& icon)
{
    // Drawn on the 256 px grid and viewed at any size.
    constexpr int grid = 256;
    QByteArray svg;
    QBuffer buffer(&svg);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(grid, grid));
    generator.setViewBox(QRect(0, 0, grid, grid));
    generator.setTitle(icon.program);
    {
        QPainter p(&generator);
        p.setRenderHint(QPainter::Antialiasing);
        icon.draw(p, grid, true);
    }
    return svg;
}

}  // namespace icons
