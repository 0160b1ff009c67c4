#include "boxink.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QHelpEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QToolTip>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <utility>

namespace ink {

namespace {

QRgb Background(const QImage& image, const QRect& area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y)];
    QRgb commonest = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            commonest = it.key();
        }
    return commonest;
}

bool IsInk(QRgb pixel, QRgb background)
{
    // Anti-aliased edges faint enough to pass for the background are left out.
    const int distance = std::abs(qRed(pixel) - qRed(background)) + std::abs(qGreen(pixel) - qGreen(background)) +
                         std::abs(qBlue(pixel) - qBlue(background));
    return distance > 150;
}

// The first and last rows of the area holding ink in one column; -1, -1 where none does.
std::pair<int, int> ColumnInk(const QImage& image, int x, const QRect& area, QRgb background)
{
    int top = -1;
    int bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        if (IsInk(image.pixel(x, y), background)) {
            if (top < 0) top = y;
            bottom = y;
        }
    return {top, bottom};
}

}  // namespace

QImage Grab(QWidget& widget)
{
    QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    return image;
}

QRect LineArea(const QLineEdit& box)
{
    QStyleOptionFrame panel;
    panel.initFrom(&box);
    panel.lineWidth = box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, &box) : 0;
    panel.features = QStyleOptionFrame::None;
    // Inside the frame QLineEdit keeps two pixels clear at each end of its line; the frame's
    // shading lies in the first pixel within it.
    return box.style()->subElementRect(QStyle::SE_LineEditContents, &panel, &box).adjusted(2, 2, -2, -2);
}

namespace {

// A run of neighbouring columns that hold ink: a glyph, or glyphs that touch, with the rows
// its ink spans.
struct Run {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// The runs of ink inside the area, left to right. Ink is what stands apart from the area's
// commonest colour, its background.
QList<Run> Runs(const QImage& image, const QRect& area)
{
    const QRect inside = area.intersected(image.rect());
    const QRgb background = Background(image, inside);
    QList<Run> runs;
    bool open = false;
    for (int x = inside.left(); x <= inside.right(); ++x) {
        const auto [top, bottom] = ColumnInk(image, x, inside, background);
        if (top < 0) {
            open = false;
            continue;
        }
        if (!open) runs.append({x, x, top, bottom});
        Run& run = runs.last();
        run.right = x;
        run.top = std::min(run.top, top);
        run.bottom = std::max(run.bottom, bottom);
        open = true;
    }
    return runs;
}

// What is wrong with the box's drawing as the start of a negative number: "" when its
// leftmost ink is a minus sign, flat against the digits' height, with digits after it.
QString StartsWithMinus(QLineEdit& box)
{
    const QImage image = Grab(box);
    const QRect area = LineArea(box);
    const QList<Run> runs = Runs(image, area);
    if (runs.isEmpty()) return QStringLiteral("no ink");
    // The figures' rows: from the top of the highest ink to the bottom of the lowest.
    int top = area.bottom();
    int bottom = area.top();
    for (const Run& run : runs) {
        top = std::min(top, run.top);
        bottom = std::max(bottom, run.bottom);
    }
    const int tall = bottom - top + 1;
    // Bold glyphs may touch, so the minus is read column by column from the leftmost ink: a bar
    // a few pixels high in the middle third of the figures, then a figure as tall as they are.
    const QRgb background = Background(image, area);
    int x = runs.first().left;
    int barTop = bottom;
    int barBottom = top;
    int bar = 0;
    for (; x <= area.right(); ++x) {
        const auto [inkTop, inkBottom] = ColumnInk(image, x, area, background);
        // The minus ends at a gap, or where the figure it touches begins: a column taller than
        // a bar, or one off the bar's rows (the top stroke of a 7 that reaches over it).
        if (inkTop < 0 || (inkBottom - inkTop + 1) * 3 > tall) break;
        if (bar > 0 && (inkBottom < barTop || inkTop > barBottom)) break;
        barTop = std::min(barTop, inkTop);
        barBottom = std::max(barBottom, inkBottom);
        ++bar;
    }
    const QString where =
        QStringLiteral(" (leftmost ink at %1, figures %2 to %3)").arg(runs.first().left).arg(top).arg(bottom);
    if (bar < 3) return QStringLiteral("the leftmost ink is a figure, not a minus") + where;
    if (barTop - top < tall / 3 || bottom - barBottom < tall / 3)
        return QStringLiteral("the leftmost bar, rows %1 to %2, is not at mid height").arg(barTop).arg(barBottom) +
               where;
    if (Runs(image, QRect(x, area.top(), area.right() - x + 1, area.height())).isEmpty())
        return QStringLiteral("no figure follows the minus") + where;
    return QString();
}

// The tooltip the box shows when the pointer rests on it, or "" when it shows none.
QString ToolTipOf(QWidget& widget)
{
    QToolTip::hideText();
    // A tooltip hides after a moment; waiting for it keeps the last one from being read.
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); })) return QStringLiteral("<a tooltip stays>");
    const QPoint at = widget.rect().center();
    QHelpEvent help(QEvent::ToolTip, at, widget.mapToGlobal(at));
    QApplication::sendEvent(&widget, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

}  // namespace

void LeaveScrolled(QLineEdit& box, const std::function<void()>& away)
{
    QTest::keyClick(&box, Qt::Key_Home);
    QTest::keyClick(&box, Qt::Key_End);
    QTest::keyClick(&box, Qt::Key_Left);
    away();
}

QString ShowsStart(QLineEdit& box, const std::function<void()>& putTwin, const QString& twinShown,
                   const std::function<void()>& put, const QString& shown, bool wider)
{
    const auto placed = [&](const QString& expected) -> QString {
        if (QTest::currentTestFailed()) return QStringLiteral("putting the text failed");
        if (box.text() != expected) return QStringLiteral("the box holds '%1', not '%2'").arg(box.text(), expected);
        if (box.hasFocus()) return QStringLiteral("the box still has the focus");
        return {};
    };
    putTwin();
    if (const QString wrong = placed(twinShown); !wrong.isEmpty()) return wrong;
    const QImage twinDrawn = Grab(box);
    put();
    if (const QString wrong = placed(shown); !wrong.isEmpty()) return wrong;
    if ((QFontMetrics(box.font()).horizontalAdvance(shown) > LineArea(box).width()) != wider)
        return wider ? QStringLiteral("the text fits its box, though the case wants it wider")
                     : QStringLiteral("the text is wider than its box, though the case wants it to fit");
    if (const QString minus = StartsWithMinus(box); !minus.isEmpty()) return minus;
    if (Grab(box) == twinDrawn) return QStringLiteral("the first digit is not drawn: the twin draws the same");
    const QString tip = ToolTipOf(box);
    if (tip != (wider ? shown : QString())) return QStringLiteral("the tooltip reads '%1'").arg(tip);
    return {};
}

}  // namespace ink
