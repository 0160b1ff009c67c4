#pragma once

// The menu and window icons of the three programs, each drawn from its one description at any
// size a desktop asks for, in the classic 16 colours.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <vector>

namespace icons {

struct Icon {
    QString program;  // varnok, skelvi, brunthe
    void (*draw)(class QPainter& painter, int size, bool smooth);
};

const std::vector<Icon>& All();

// The sizes a desktop asks for; 16 and 32 are the window icons, drawn pixel by pixel in the
// 16 colours and nothing else.
inline constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256};

QImage Draw(const Icon& icon, int size);
QByteArray DrawSvg(const Icon& icon);

// The 16 colours of the icons, in their classic order.
const QList<QRgb>& Palette();

}  // namespace icons
