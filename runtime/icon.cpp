#include "runtime/icon.h"

#include <QImage>
#include <QPixmap>
#include <QResource>

namespace runtime {

QIcon WindowIcon(const QString& base)
{
    QIcon icon;
    for (int size : {16, 32}) {
        // The pixels as the build left them beside the PNG (rawimage): decoding the PNG would load
        // and run the PNG decoder, which costs start-up more time and memory than the icon itself.
        const QResource raw(QStringLiteral("%1-%2.argb").arg(base).arg(size));
        const QByteArray pixels = raw.isValid() ? raw.uncompressedData() : QByteArray();
        if (pixels.size() != qsizetype(size) * size * 4) continue;
        const QImage image(reinterpret_cast<const uchar*>(pixels.constData()), size, size, size * 4,
                           QImage::Format_ARGB32_Premultiplied);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace runtime
