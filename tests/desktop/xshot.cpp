// Grabs one window of an X display into a PNG and says what it shows, for the checks that
// run the real programs: its size, how many colours it has, and how much ink lies in each
// of the boxes asked about.
//   xshot <window id> <out.png> [x,y,w,h ...]

#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <cstdio>

namespace {

// Pixels that differ clearly from the box's most common colour: text, lines, frames.
int Ink(const QImage& image, const QRect& box)
{
    QHash<QRgb, int> counts;
    const QRect inside = box.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) ++counts[image.pixel(x, y) & 0xFFFFFF];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    int ink = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int d = qAbs(qRed(p) - qRed(background)) + qAbs(qGreen(p) - qGreen(background)) +
                          qAbs(qBlue(p) - qBlue(background));
            if (d > 150) ++ink;
        }
    return ink;
}

}  // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: xshot <window id> <out.png> [x,y,w,h ...]\n");
        return 2;
    }
    bool ok = false;
    const WId window = QString::fromLatin1(argv[1]).toULongLong(&ok, 0);
    if (!ok) {
        std::fprintf(stderr, "xshot: bad window id %s\n", argv[1]);
        return 2;
    }
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(window).toImage();
    if (image.isNull() || !image.save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "xshot: could not grab window %s into %s\n", argv[1], argv[2]);
        return 1;
    }
    QHash<QRgb, bool> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y) & 0xFFFFFF, true);
    QStringList inks;
    for (int i = 3; i < argc; ++i) {
        const QStringList p = QString::fromLatin1(argv[i]).split(u',');
        if (p.size() != 4) return 2;
        inks << QString::number(Ink(image, QRect(p[0].toInt(), p[1].toInt(), p[2].toInt(), p[3].toInt())));
    }
    std::printf("{\"width\": %d, \"height\": %d, \"colours\": %d, \"ink\": [%s]}\n", image.width(), image.height(),
                int(colours.size()), qPrintable(inks.join(QStringLiteral(", "))));
    return 0;
}
