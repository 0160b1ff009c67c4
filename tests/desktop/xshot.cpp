// Grabs one window of an X display into a PNG and says what it shows, for the checks that
// run the real programs: its size, how many colours it has, and for each of the boxes asked
// about how much ink lies in it, where (the bands of rows and of columns that carry ink), and
// how strongly its ink stands out from its background (the WCAG contrast ratio).
//   xshot [--own] <window id> <out.png> [x,y,w,h[,light|faint] ...]
// --own takes the window's own pixels, as its program drew them, instead of what the screen
// shows there: under a compositing window manager the screen shows a new frame once the
// compositor has drawn it, which mutter under load was seen to leave for seconds.
//   xshot --image <in.png> [x,y,w,h[,light|faint] ...]   the same of a screenshot taken otherwise
// ",light" counts near-white pixels as the ink, for light text on a shaded title bar; ",faint"
// counts any pixel plainly off the background, for the grey title of an inactive window.
//   xshot --advance <family> <pixels> <text>   width of the bold text on this display
//   xshot --diff <a.png> <b.png> [x,y,w,h]   the bounds of the pixels that plainly differ between
//   two screenshots, leaving out those in the box if one is given (where the pointer stands): a
//   compositor's dithered desktop differs by a level or two from frame to frame

#include "support/look.h"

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
#include <cstdlib>
#include <cstdio>
#include <xcb/xcb.h>

namespace {

QJsonArray Json(const QList<look::Band>& bands)
{
    QJsonArray out;
    for (const look::Band& b : bands) out.append(QJsonArray{b.first, b.last, b.least, b.most});
    return out;
}

QJsonObject Json(const look::Look& look)
{
    return {
        {QStringLiteral("ink"), look.ink},
        {QStringLiteral("colours"), look.colours},
        {QStringLiteral("background"), QColor(look.background).name()},
        {QStringLiteral("contrast"), std::round(look.contrast * 100) / 100},
        {QStringLiteral("rows"), Json(look.rows)},
        {QStringLiteral("columns"), Json(look.columns)},
        {QStringLiteral("hash"), QString::number(look.hash, 16)},
    };
}

bool Plainly(QRgb a, QRgb b)
{
    constexpr int kLevels = 24;
    return std::abs(qRed(a) - qRed(b)) > kLevels || std::abs(qGreen(a) - qGreen(b)) > kLevels ||
           std::abs(qBlue(a) - qBlue(b)) > kLevels;
}

// The window's contents as the X server holds them for it: under a compositor, the off-screen
// pixmap it draws the screen from.
QImage OwnPixels(WId window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return {};
    xcb_connection_t* c = x11->connection();
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, xcb_window_t(window)), nullptr);
    if (!g) return {};
    const int width = g->width, height = g->height, depth = g->depth;
    std::free(g);
    // Z-pixmap rows of 32-bit pixels in the processor's order are what QImage's RGB32 holds.
    const bool ours = (depth == 24 || depth == 32) && xcb_get_setup(c)->image_byte_order ==
                                                           (QSysInfo::ByteOrder == QSysInfo::LittleEndian
                                                                ? XCB_IMAGE_ORDER_LSB_FIRST
                                                                : XCB_IMAGE_ORDER_MSB_FIRST);
    if (!ours) return {};
    xcb_get_image_reply_t* r = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_window_t(window), 0, 0, width, height, ~0u), nullptr);
    if (!r) return {};
    QImage image;
    if (xcb_get_image_data_length(r) == width * height * 4)
        image = QImage(xcb_get_image_data(r), width, height, width * 4,
                       depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32)
                    .copy();
    std::free(r);
    return image;
}

}  // namespace

int main(int argcIn, char* argvIn[])
{
    const bool fromFile =
        argcIn >= 3 && (QByteArray(argvIn[1]) == "--image" || QByteArray(argvIn[1]) == "--diff");
    // A screenshot taken otherwise needs no display.
    qputenv("QT_QPA_PLATFORM", fromFile ? "offscreen" : "xcb");
    QGuiApplication app(argcIn, argvIn);
    // Past --own, the arguments are those of a screenshot.
    const bool own = argcIn >= 2 && QByteArray(argvIn[1]) == "--own";
    const int argc = argcIn - (own ? 1 : 0);
    char** const argv = argvIn + (own ? 1 : 0);
    if (argc == 5 && QByteArray(argv[1]) == "--advance") {
        QFont font(QString::fromLocal8Bit(argv[2]));
        font.setPixelSize(QByteArray(argv[3]).toInt());
        font.setBold(true);
        std::printf("%d\n", QFontMetrics(font).horizontalAdvance(QString::fromLocal8Bit(argv[4])));
        return 0;
    }
    if ((argc == 4 || argc == 5) && QByteArray(argv[1]) == "--diff") {
        QRect left;
        if (argc == 5) {
            const QStringList p = QString::fromLatin1(argv[4]).split(u',');
            if (p.size() != 4) {
                std::fprintf(stderr, "xshot: bad box %s\n", argv[4]);
                return 2;
            }
            left = QRect(p[0].toInt(), p[1].toInt(), p[2].toInt(), p[3].toInt());
        }
        const QImage a = QImage(QString::fromLocal8Bit(argv[2])).convertToFormat(QImage::Format_RGB32);
        const QImage b = QImage(QString::fromLocal8Bit(argv[3])).convertToFormat(QImage::Format_RGB32);
        if (a.isNull() || b.isNull() || a.size() != b.size()) {
            std::fprintf(stderr, "xshot: %s and %s are not two screenshots of one size\n", argv[2], argv[3]);
            return 1;
        }
        QRect changed;
        int count = 0;
        for (int y = 0; y < a.height(); ++y) {
            const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
            const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
            for (int x = 0; x < a.width(); ++x)
                if (Plainly(ra[x], rb[x]) && !left.contains(x, y)) {
                    changed |= QRect(x, y, 1, 1);
                    ++count;
                }
        }
        const QJsonValue bounds =
            changed.isNull() ? QJsonValue()
                             : QJsonValue(QJsonArray{changed.x(), changed.y(), changed.width(), changed.height()});
        const QJsonObject out{{QStringLiteral("changed"), bounds}, {QStringLiteral("count"), count}};
        std::fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).constData(), stdout);
        std::fputs("\n", stdout);
        return 0;
    }
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: xshot [--own] <window id> <out.png> [x,y,w,h ...]\n"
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
        image = own ? OwnPixels(window) : QGuiApplication::primaryScreen()->grabWindow(window).toImage();
        // zlib's quicker levels: a check shoots a screen many times while it waits for a change,
        // and at Qt's default level writing the PNG was most of a shot's time (170 of 200 ms for
        // 1024×768), for files a fifth smaller.
        if (image.isNull() || !image.save(QString::fromLocal8Bit(argv[2]), nullptr, 80)) {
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
        const look::Ink ink = p.size() < 5                     ? look::Ink::Dark
                              : p[4] == QLatin1String("light") ? look::Ink::Light
                                                               : look::Ink::Faint;
        const QJsonObject look =
            Json(look::At(image, QRect(p[0].toInt(), p[1].toInt(), p[2].toInt(), p[3].toInt()), ink));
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
