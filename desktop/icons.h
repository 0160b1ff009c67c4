#pragma once

// The menu and window icons of the three programs, each drawn from its one description at any
// size a desktop asks for, in the classic 16 colours.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <vector>

namespace icons {

struct Icon {
    QString program;  // the executable's name
    QString folder;   // its sources', where its window icons are committed
    QString desktopId;
    void (*draw)(class QPainter& painter, int size, bool smooth);
};

// One icon a program, in the order of the list of programs.
const std::vector<Icon>& All();

// The sizes a desktop asks for, set by the build, which installs them.
inline constexpr int kSizes[] = {CALC_ICON_SIZES};
// The window icons, drawn pixel by pixel in the 16 colours and nothing else.
inline constexpr int kWindowSizes[] = {16, 32};

// Empty where the face the letters are drawn in is the one asked for; otherwise what was
// given instead and the package to install. Another face would draw other icons.
QString LetterFaceProblem();

QImage Draw(const Icon& icon, int size);
QByteArray DrawSvg(const Icon& icon);

// The 16 colours of the icons, in their classic order.
const QList<QRgb>& Palette();

}  // namespace icons
