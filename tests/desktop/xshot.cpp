// Grabs one window of an X display into a PNG and says what it shows, for the checks that
// run the real programs: its size, how many colours it has, and for each of the boxes asked
// about how much ink lies in it, where (the bands of rows and of columns that carry ink), and
// how strongly its ink stands out from its background (the WCAG contrast ratio).
//   xshot <window id> <out.png> [x,y,w,h[,light|faint] ...]
//   xshot --image <in.png> [x,y,w,h[,light|faint] ...]   the same of a screenshot taken otherwise
// ",light" counts near-white pixels as the ink, for light text on a shaded title bar; ",faint"
// counts any pixel plainly off the background, for the grey title of an inactive window.
//   xshot --advance <family> <pixels> <text>   width of the bold text on this display

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <cmath>
#include <cstdio>

namespace {

double Luminance(QRgb p)
{
    const auto channel = [](int c) {
        const double v = c / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(p)) + 0.7152 * channel(qGreen(p)) + 0.0722 * channel(qBlue(p));
}

double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// Set for the box being looked at: light text on a background with no one colour of its own.
bool lightInk = false;
// Set for the box being looked at: text only a little darker than its background.
bool faintInk = false;

bool IsInk(QRgb p, QRgb background)
{
    if (lightInk) return qMin(qRed(p), qMin(qGreen(p), qBlue(p))) >= 230;
    const int d =
        qAbs(qRed(p) - qRed(background)) + qAbs(qGreen(p) - qGreen(background)) + qAbs(qBlue(p) - qBlue(background));
    return d > (faintInk ? 60 : 150);
}

// Bands of consecutive rows (or columns) that carry ink: [first, last, least, most] with the
// extent of the ink across the band.
QJsonArray Bands(const QImage& image, const QRect& inside, QRgb background, bool rows)
{
    QJsonArray bands;
    const int from = rows ? inside.top() : inside.left();
    const int to = rows ? inside.bottom() : inside.right();
    int start = -1, least = 0, most = 0;
    for (int i = from; i <= to + 1; ++i) {
        int lo = -1, hi = -1;
        if (i <= to) {
            const int a = rows ? inside.left() : inside.top();
            const int b = rows ? inside.right() : inside.bottom();
            for (int j = a; j <= b; ++j) {
                const QRgb p = rows ? image.pixel(j, i) : image.pixel(i, j);
                if (!IsInk(p, background)) continue;
                if (lo < 0) lo = j;
                hi = j;
            }
        }
        if (lo >= 0) {
            if (start < 0) {
                start = i;
                least = lo;
                most = hi;
            }
            least = qMin(least, lo);
            most = qMax(most, hi);
        } else if (start >= 0) {
            bands.append(QJsonArray{start, i - 1, least, most});
            start = -1;
        }
    }
    return bands;
}

QJsonObject Look(const QImage& image, const QRect& box)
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
    double contrast = 1.0;
    quint64 hash = 1469598103934665603ULL;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (IsInk(p, background)) ++ink;
            contrast = qMax(contrast, Contrast(p, background));
            hash = (hash ^ (p & 0xFFFFFF)) * 1099511628211ULL;
        }
    return {
        {QStringLiteral("ink"), ink},
        {QStringLiteral("colours"), int(counts.size())},
        {QStringLiteral("background"), QColor(background).name()},
        {QStringLiteral("contrast"), std::round(contrast * 100) / 100},
        {QStringLiteral("rows"), Bands(image, inside, background, true)},
        {QStringLiteral("columns"), Bands(image, inside, background, false)},
        {QStringLiteral("hash"), QString::number(hash, 16)},
    };
}

}  // namespace

int main(int argc, char* argv[])
{
    const bool fromFile = argc >= 3 && QByteArray(argv[1]) == "--image";
    // A screenshot taken otherwise needs no display.
    qputenv("QT_QPA_PLATFORM", fromFile ? "offscreen" : "xcb");
    QGuiApplication app(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == "--advance") {
        QFont font(QString::fromLocal8Bit(argv[2]));
        font.setPixelSize(QByteArray(argv[3]).toInt());
        font.setBold(true);
        std::printf("%d\n", QFontMetrics(font).horizontalAdvance(QString::fromLocal8Bit(argv[4])));
        return 0;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: xshot <window id> <out.png> [x,y,w,h ...]\n"
                             "       xshot --image <in.png> [x,y,w,h ...]\n");
        return 2;
    }
    QImage image;
    if (fromFile) {
        image = QImage(QString::fromLocal8Bit(argv[2]));
        if (image.isNull()) {
            std::fprintf(stderr, "xshot: could not read %s\n", argv[2]);
            return 1;
        }
    } else {
        bool ok = false;
        const WId window = QString::fromLatin1(argv[1]).toULongLong(&ok, 0);
        if (!ok) {
            std::fprintf(stderr, "xshot: bad window id %s\n", argv[1]);
            return 2;
        }
        image = QGuiApplication::primaryScreen()->grabWindow(window).toImage();
        if (image.isNull() || !image.save(QString::fromLocal8Bit(argv[2]))) {
            std::fprintf(stderr, "xshot: could not grab window %s into %s\n", argv[1], argv[2]);
            return 1;
        }
    }
    QHash<QRgb, bool> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y) & 0xFFFFFF, true);
    QJsonArray inks;
    QJsonArray boxes;
    for (int i = 3; i < argc; ++i) {
        const QStringList p = QString::fromLatin1(argv[i]).split(u',');
        if (p.size() != 4 && !(p.size() == 5 && (p[4] == QLatin1String("light") || p[4] == QLatin1String("faint"))))
            return 2;
        lightInk = p.size() == 5 && p[4] == QLatin1String("light");
        faintInk = p.size() == 5 && p[4] == QLatin1String("faint");
        const QJsonObject look = Look(image, QRect(p[0].toInt(), p[1].toInt(), p[2].toInt(), p[3].toInt()));
        inks.append(look[QStringLiteral("ink")]);
        boxes.append(look);
    }
    const QJsonObject out{
        {QStringLiteral("width"), image.width()},
        {QStringLiteral("height"), image.height()},
        {QStringLiteral("colours"), int(colours.size())},
        {QStringLiteral("ink"), inks},
        {QStringLiteral("boxes"), boxes},
    };
    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
    return 0;
}
