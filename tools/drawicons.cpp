// Draws the menu icons of the converter and the solver in the spirit of the square
// calculator's icon: a grey sheet with a dark blue border, in the classic 16 colours.
// Run once by hand; the PNG files it writes are committed beside each program's sources.
//   g++ -std=c++20 -fPIC drawicons.cpp $(pkg-config --cflags --libs Qt6Gui) -o drawicons
//   ./drawicons <source tree>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

const QList<QRgb> kPalette = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),     qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128),   qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),     qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255),   qRgb(0, 255, 255), qRgb(255, 255, 255),
};

enum Colour { Black = 0, Maroon = 1, Olive = 3, Navy = 4, Silver = 7, Grey = 8, Red = 9, Yellow = 11, White = 15 };

QColor C(Colour c) { return QColor(kPalette[c]); }

// The sheet: grey with a dark blue border, a corner left for the drawing to stand out.
void Sheet(QPainter& p, int size)
{
    const int inset = size / 16;
    const int border = size >= 32 ? 2 : 1;
    p.setPen(Qt::NoPen);
    p.setBrush(C(Navy));
    p.drawRect(inset, 0, size - 2 * inset, size);
    p.setBrush(C(Silver));
    p.drawRect(inset + border, border, size - 2 * inset - 2 * border, size - 2 * border);
}

void Converter(QPainter& p, int size)
{
    const qreal s = size / 32.0;
    Sheet(p, size);
    // A balance: post, beam and two pans.
    p.setPen(QPen(C(Black), qMax(1.0, s)));
    p.drawLine(QPointF(16 * s, 5 * s), QPointF(16 * s, 19 * s));
    p.drawLine(QPointF(8 * s, 7 * s), QPointF(24 * s, 7 * s));
    p.drawLine(QPointF(8 * s, 7 * s), QPointF(6 * s, 13 * s));
    p.drawLine(QPointF(8 * s, 7 * s), QPointF(10 * s, 13 * s));
    p.drawLine(QPointF(24 * s, 7 * s), QPointF(22 * s, 13 * s));
    p.drawLine(QPointF(24 * s, 7 * s), QPointF(26 * s, 13 * s));
    p.setPen(QPen(C(Maroon), qMax(1.0, s)));
    p.setBrush(C(Red));
    p.drawChord(QRectF(4 * s, 10 * s, 8 * s, 6 * s), 180 * 16, 180 * 16);
    p.drawChord(QRectF(20 * s, 10 * s, 8 * s, 6 * s), 180 * 16, 180 * 16);
    // A yellow ruler laid across the bottom, with its ticks.
    p.setPen(QPen(C(Olive), 1));
    p.setBrush(C(Yellow));
    p.drawRect(QRectF(1 * s, 21 * s, 30 * s - 1, 8 * s - 1));
    p.setPen(QPen(C(Black), 1));
    for (int x = 3; x <= 29; x += (size >= 32 ? 3 : 4)) {
        const qreal tall = (x % 6 == 3) ? 4 : 2;
        p.drawLine(QPointF(x * s, 21 * s), QPointF(x * s, (21 + tall) * s));
    }
}

// The letter's outline fitted to the box, drawn large and smooth, then brought down to the
// icon's pixels: at icon sizes a font's own unsmoothed rendering loses the letter's bowl.
void Letter(QPainter& p, const QRect& box, const QString& letter, const QColor& colour)
{
    constexpr int scale = 8;
    QFont font(QStringLiteral("Noto Sans Arabic UI"));
    font.setBold(true);
    font.setPixelSize(200);
    QPainterPath path;
    path.addText(0, 0, font, letter);
    const QRectF bounds = path.boundingRect();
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

void Solver(QPainter& p, int size)
{
    const qreal s = size / 32.0;
    Sheet(p, size);
    // "س =" read from the right: the unknown in red, then the sign drawn as two bars.
    Letter(p, QRect(int(14 * s), int(7 * s), int(15 * s), int(15 * s)), QStringLiteral("س"), C(Red));
    p.setPen(Qt::NoPen);
    p.setBrush(C(Navy));
    p.drawRect(QRectF(5 * s, 12 * s, 7 * s, 2 * s));
    p.drawRect(QRectF(5 * s, 17 * s, 7 * s, 2 * s));
}

void Save(void (*draw)(QPainter&, int), int size, const QString& path)
{
    QImage canvas(size, size, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing, false);
        draw(p, size);
    }
    // Sixteen colours and a transparent entry; no dithering, so every pixel keeps its colour.
    QList<QRgb> table = kPalette;
    table.prepend(qRgba(0, 0, 0, 0));
    QImage indexed = canvas.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither | Qt::AvoidDither);
    if (!indexed.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString tree = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    for (int size : {16, 32}) {
        Save(Converter, size, QStringLiteral("%1/converter/icons/varnok-%2.png").arg(tree).arg(size));
        Save(Solver, size, QStringLiteral("%1/solver/icons/skelvi-%2.png").arg(tree).arg(size));
    }
    return 0;
}
