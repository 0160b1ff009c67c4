// What Brunthe's window puts on the screen, read from its pixels drawn offscreen, under the
// palette the test runs with (the desktop's default, or qt6ct's dark scheme): its captions
// drawn, the frame's line through the middle of its caption, and readable text on the fixed
// backgrounds of its notes and formulas.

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

    void captionsDrawn();
    void frameLineRunsThroughItsCaption();
    void textOnFixedBackgroundsReadable_data();
    void textOnFixedBackgroundsReadable();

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

void TestDrawn::captionsDrawn() { uitest::CompareCaptionsDrawn(window->Form(), {"Label9", "Label1", "Label2"}); }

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

void TestDrawn::textOnFixedBackgroundsReadable_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QStringList>("clicks");
    QTest::newRow("the note") << "Label9" << QStringList();
    QTest::newRow("the name") << "Label10" << QStringList();
    QTest::newRow("a formula") << "Label5" << QStringList{"Check1", "Check6"};
}

void TestDrawn::textOnFixedBackgroundsReadable()
{
    QFETCH(QString, control);
    QFETCH(QStringList, clicks);
    uitest::MessageRecorder messages;
    for (const QString& name : clicks) uitest::Click(&window->Check(qPrintable(name)));
    QVERIFY(window->Get(qPrintable(control)).isVisible());
    uitest::CompareReadable(window->Form(), Box(qPrintable(control)));
}

QTEST_MAIN(TestDrawn)
#include "tst_drawn.moc"
