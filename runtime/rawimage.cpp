// Build tool: a window icon's PNG as the raw pixels the runtime reads (runtime/icon.cpp), so that
// no program decodes a PNG while it starts.
//   rawimage IN.png OUT.argb
// OUT holds the image's rows top to bottom, each pixel a 32-bit premultiplied ARGB word in this
// machine's byte order: QImage::Format_ARGB32_Premultiplied, what a pixmap holds.
#include <QFile>
#include <QImage>
#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: rawimage IN.png OUT.argb\n");
        return 2;
    }
    const QImage image = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        std::fprintf(stderr, "rawimage: cannot read %s\n", argv[1]);
        return 1;
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "rawimage: cannot write %s\n", argv[2]);
        return 1;
    }
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const char*>(image.constScanLine(y));
        if (out.write(row, image.width() * 4) != image.width() * 4) return 1;
    }
    return out.flush() ? 0 : 1;
}
