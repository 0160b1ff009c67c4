// What Brunthe's window puts on the screen, read from its pixels drawn offscreen, under the
// palette the test runs with (the desktop's default, or qt6ct's dark scheme): the frame's line
// through the middle of its caption. Its captions drawn and the text readable on its fixed
// backgrounds are the shared windows test's.

#include "square/window.h"
#include "support/drawn.h"
#include "support/openwindow.h"

#include <QGroupBox>
#include <QTest>

using look::Band;

class TestDrawn : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void frameLineRunsThroughItsCaption();

private:
    QRect Box(const char* name) const { return uitest::BoxOf(window->Form(), name); }

    std::unique_ptr<uitest::OpenWindow<square::Form1>> window;
};

void TestDrawn::initTestCase() { runtime::StartProgram({QStringLiteral("Brunthe"), QString()}); }

void TestDrawn::init()
{
    window = std::make_unique<uitest::OpenWindow<square::Form1>>();
    QVERIFY(window->Opened());
}

void TestDrawn::cleanup() { window.reset(); }

// The frame's line, on its left, runs through the middle of its caption, on its right.
void TestDrawn::frameLineRunsThroughItsCaption()
{
    const QRect frame = Box("Frame1");
    const auto& box = window->Get<QGroupBox>("Frame1");
    const int caption = QFontMetrics(box.font()).horizontalAdvance(box.title());
    const QImage drawn = uitest::Drawn(window->Form());
    const QRect strip(frame.left() + 4, frame.top(), 60, 45);
    const QRect around(frame.right() + 1 - caption - 40, frame.top(), caption + 36, 45);
    QList<Band> lines;
    for (const Band& row : look::At(drawn, strip).rows)
        if (row.most - row.least >= 50) lines << row;
    QList<Band> letters;
    for (const Band& column : look::At(drawn, around).columns)
        if (column.most - column.least > 3) letters << column;
    QVERIFY2(!lines.isEmpty() && !letters.isEmpty(), "no line and caption at the frame's top");
    const int line = lines.first().first;
    int top = letters.first().least, bottom = letters.first().most;
    for (const Band& letter : letters) {
        top = qMin(top, letter.least);
        bottom = qMax(bottom, letter.most);
    }
    QVERIFY2(
        top < line && line < bottom,
        qPrintable(QStringLiteral("the line at y %1, the caption from y %2 to %3").arg(line).arg(top).arg(bottom)));
}

QTEST_MAIN(TestDrawn)
#include "tst_drawn.moc"
