/*
 * Renders a window and fails the running test when it looks blank, a named caption leaves too
 * little ink, or a box's contrast is too low.
 */
#include "drawn.h"

#include <QColor>
#include <QTest>

namespace uitest {

void CompareCaptionsDrawn(QWidget& window, std::initializer_list<const char*> names)
{
    // One rendering serves every check; blankness goes first so an empty window isn't reported as
    // a missing caption.
    const QImage drawn = Drawn(window);
    QVERIFY2(look::At(drawn, drawn.rect()).colours >= 8, "the window is blank");
    for (const char* name : names) QVERIFY2(look::At(drawn, BoxOf(window, name)).ink >= 25, name);
}

// A failed check returns only from here, so callers wanting to stop must test
// QTest::currentTestFailed().
void CompareReadable(QWidget& window, const QRect& box)
{
    const look::Look seen = look::At(Drawn(window), box);
    QVERIFY2(
        seen.contrast >= kLeastContrast,
        qPrintable(QStringLiteral("a contrast of %1:1 on %2").arg(seen.contrast).arg(QColor(seen.background).name())));
}

}  // namespace uitest
