#include "runtime/icon.h"

#include <QImageReader>
#include <QPixmap>

namespace runtime {

QIcon WindowIcon(const QString& base)
{
    QIcon icon;
    for (int size : {16, 32}) {
        // Read as PNG outright: QIcon::addFile asks every image format plugin whether it can read
        // the file, and loading them all costs start-up more time and memory than the icon itself.
        QImageReader reader(QStringLiteral("%1-%2.png").arg(base).arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace runtime
