// What Varnok's window puts on the screen, read from its pixels drawn offscreen, under the
// palette the test runs with (the desktop's default, or qt6ct's dark scheme): no entry
// highlighted in a focused list with none chosen, and the rounded corners of both outlines. Its
// captions drawn are the shared windows test's.

#include "converter/window.h"
#include "support/drawn.h"
#include "support/openwindow.h"

#include <QTest>

class TestDrawn : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void focusedListWithNoneChosenHighlightsNothing();
    void outlinesHaveRoundedCorners_data();
    void outlinesHaveRoundedCorners();

private:
    QRect Box(const char* name) const { return uitest::BoxOf(window->Form(), name); }

    std::unique_ptr<uitest::OpenWindow<converter::Form1>> window;
};

void TestDrawn::initTestCase() { runtime::StartProgram({QStringLiteral("Varnok"), QString()}); }

void TestDrawn::init()
{
    window = std::make_unique<uitest::OpenWindow<converter::Form1>>();
    QVERIFY(window->Opened());
}

void TestDrawn::cleanup() { window.reset(); }

// The focused source list and the target list show the same entries, none chosen: inside their
// frames they look alike, pixel for pixel.
void TestDrawn::focusedListWithNoneChosenHighlightsNothing()
{
    QCOMPARE(QApplication::focusWidget(), &window->List("List1"));
    const QImage drawn = uitest::Drawn(window->Form());
    const look::Look focused = look::At(drawn, uitest::Inner(Box("List1")));
    const look::Look other = look::At(drawn, uitest::Inner(Box("List2")));
    QVERIFY2(focused.hash == other.hash,
             qPrintable(QStringLiteral("%1 colours against %2").arg(focused.colours).arg(other.colours)));
}

void TestDrawn::outlinesHaveRoundedCorners_data()
{
    QTest::addColumn<QString>("shape");
    QTest::newRow("outer") << "Shape1";
    QTest::newRow("inner") << "Shape2";
}

// The outline draws its border along its top, and leaves its very corner blank.
void TestDrawn::outlinesHaveRoundedCorners()
{
    QFETCH(QString, shape);
    const QRect box = Box(qPrintable(shape));
    const QImage drawn = uitest::Drawn(window->Form());
    QVERIFY2(look::At(drawn, QRect(box.left() + box.width() / 2 - 1, box.top(), 3, 3)).ink > 0, "no border");
    QCOMPARE(look::At(drawn, QRect(box.topLeft(), QSize(2, 2))).ink, 0);
}

QTEST_MAIN(TestDrawn)
#include "tst_drawn.moc"
