// What Skelvi's windows put on the screen, read from their pixels drawn offscreen, under the
// palette the test runs with (the desktop's default, or qt6ct's dark scheme): each "س" clear of
// the box beside it, the result row read from the right, every step caption whole, nothing left
// after a failed press, and the help labels against their edges. Its captions drawn and the text
// readable on its fixed backgrounds are the shared windows test's.

#include "solver/helpwindow.h"
#include "solver/window.h"
#include "support/drawn.h"
#include "support/openwindow.h"

#include <QTest>
#include <algorithm>

using look::Band;
using look::Merged;

namespace {

const char* const kCoefficientBoxes[] = {"Text1", "Text4", "Text5", "Text7"};
const char* const kStepCaptions[] = {"Label8", "Label11", "Label14", "Label15"};
const char* const kStepDisplay[] = {"Label8",  "Label11", "Label14", "Label15", "Label9",
                                    "Label10", "Label12", "Label13", "Line1"};

// Differences too wide for the first row's boxes.
const QStringList kLongNegative = {"-1.23456789012346E+32", "0", "0", "-0.000123456789012345"};

// Beyond a double, then in range: the press fails on the quotient.
const QStringList kQuotientBeyond = {"1E-300", "0", "0", "1E300"};

}  // namespace

class TestDrawn : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void eachSeenClearOfTheBoxBesideIt_data();
    void eachSeenClearOfTheBoxBesideIt();
    void resultRowReadsFromTheRight();
    void stepCaptionsWhole_data();
    void stepCaptionsWhole();
    void longFirstRowApartAndInOrder();
    void failedPressLeavesNoInk_data();
    void failedPressLeavesNoInk();
    void helpLabelsAgainstTheirEdges();

private:
    look::Look Look(const QRect& box) { return look::At(uitest::Drawn(*form), box); }
    QRect Box(const char* name) const { return uitest::BoxOf(*form, name); }
    void Press(const QStringList& four);

    std::unique_ptr<uitest::OpenWindow<solver::Form1>> window;
    solver::Form1* form = nullptr;
};

void TestDrawn::initTestCase() { runtime::StartProgram({QStringLiteral("Skelvi"), QString()}); }

void TestDrawn::init()
{
    window = std::make_unique<uitest::OpenWindow<solver::Form1>>();
    form = &window->Form();
    QVERIFY(window->Opened());
}

void TestDrawn::cleanup()
{
    form = nullptr;
    window.reset();
}

void TestDrawn::Press(const QStringList& four)
{
    for (int i = 0; i < 4; ++i) {
        auto& box = window->Text(kCoefficientBoxes[i]);
        QTest::mouseClick(&box, Qt::LeftButton);
        uitest::Retype(&box, four[i]);
    }
    uitest::Click(&window->Button("Command1"));
}

void TestDrawn::eachSeenClearOfTheBoxBesideIt_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("cover");
    QTest::newRow("before the equals sign") << "Label1"
                                            << "Text1";
    QTest::newRow("after it") << "Label3"
                              << "Text5";
}

// Each "س" is seen whole, clear of the green box stacked over its box.
void TestDrawn::eachSeenClearOfTheBoxBesideIt()
{
    QFETCH(QString, label);
    QFETCH(QString, cover);
    const QRect box = Box(qPrintable(label));
    const int edge = Box(qPrintable(cover)).left();
    const QList<Band> runs = Merged(Look(QRect(box.left(), box.top(), edge - box.left(), box.height())).columns);
    QVERIFY(!runs.isEmpty());
    const int right = runs.last().last;
    const int width = right - runs.first().first + 1;
    const int advance = uitest::AdvanceOf(*form, qPrintable(label));
    QVERIFY2(
        right <= edge - 2 && width >= advance - 6,
        qPrintable(QStringLiteral("ink %1 px wide up to x %2, the box starts at %3").arg(width).arg(right).arg(edge)));
}

// The result row reads "س", "=", x from the right: the seen, whose bowl reaches lowest, stands
// right of the equals sign.
void TestDrawn::resultRowReadsFromTheRight()
{
    const QList<Band> runs = Merged(Look(Box("Label6")).columns, 3);
    QCOMPARE(runs.size(), 2);
    const auto lowest = [](const Band& a, const Band& b) { return a.most < b.most; };
    const Band seen = *std::max_element(runs.begin(), runs.end(), lowest);
    const Band equals = *std::min_element(runs.begin(), runs.end(), lowest);
    QVERIFY2(seen.first > equals.last, "\"=\" stands right of \"س\"");
}

void TestDrawn::stepCaptionsWhole_data()
{
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("negative differences") << QStringList{"-1234.5", "0", "0", "-98765.25"};
    QTest::newRow("eighteen digits") << QStringList{"2", "0", "1", "123456789012345678"};
    QTest::newRow("long negative differences") << kLongNegative;
}

// Whole numbers in the step display: never wrapped, never cut at their start.
void TestDrawn::stepCaptionsWhole()
{
    QFETCH(QStringList, boxes);
    const int bar = Box("Line1").top();
    Press(boxes);
    const QImage drawn = uitest::Drawn(*form);
    for (const char* name : kStepCaptions) {
        QRect box = Box(name);
        // The fraction bar is no part of the caption.
        if (box.top() <= bar && bar < box.bottom() + 1) {
            if (bar - box.top() > box.bottom() + 1 - bar)
                box.setBottom(bar - 1);
            else
                box.setTop(bar + 1);
        }
        const look::Look seen = look::At(drawn, box);
        const QList<Band> lines = Merged(seen.rows, 1);
        const QList<Band> runs = Merged(seen.columns, 4);
        const int width = runs.isEmpty() ? 0 : runs.last().last - runs.first().first + 1;
        const QString text = form->Get<QLabel>(name).text();
        const int advance = uitest::AdvanceOf(*form, name);
        QVERIFY2(lines.size() == 1,
                 qPrintable(QStringLiteral("%1 shows %2 on %3 lines").arg(name, text).arg(lines.size())));
        QVERIFY2(width >= advance - 5,
                 qPrintable(
                     QStringLiteral("%1 shows %2 of the %3 pixels of %4").arg(name).arg(width).arg(advance).arg(text)));
    }
}

// Long negative differences: the first row shows a − c, "س", "=" and d − b, each with ink, from
// the right in that order, apart and inside the window.
void TestDrawn::longFirstRowApartAndInOrder()
{
    Press(kLongNegative);
    const QImage drawn = uitest::Drawn(*form);
    int leftEdgeOfTheRight = -1;
    const char* right = nullptr;
    for (const char* name : {"Label8", "Label9", "Label10", "Label11"}) {
        const QRect box = Box(name);
        QVERIFY2(box.left() >= 0 && box.right() < form->width(),
                 qPrintable(QStringLiteral("%1 lies from x %2 to %3").arg(name).arg(box.left()).arg(box.right())));
        // The boxes of "=" and "س" share a column: each is read a pixel inside its edges.
        const QList<Band> runs = Merged(look::At(drawn, box.adjusted(1, 0, -1, 0)).columns, 4);
        QVERIFY2(!runs.isEmpty(), name);
        if (right)
            QVERIFY2(runs.last().last + 1 < leftEdgeOfTheRight,
                     qPrintable(QStringLiteral("%1 (ink to x %2) is not apart from and left of %3 (ink from x %4)")
                                    .arg(name)
                                    .arg(runs.last().last)
                                    .arg(right)
                                    .arg(leftEdgeOfTheRight)));
        right = name;
        leftEdgeOfTheRight = runs.first().first;
    }
}

void TestDrawn::failedPressLeavesNoInk_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("messages");
    QTest::newRow("after a solution") << QStringList{"2", "0", "1", "123456789012345678"} << 1;
    QTest::newRow("after no solution") << QStringList{"1", "0", "1", "3"} << 2;
}

// A failed press leaves nothing of an earlier answer: no result, no steps.
void TestDrawn::failedPressLeavesNoInk()
{
    QFETCH(QStringList, before);
    QFETCH(int, messages);
    uitest::MessageRecorder recorder;
    QRect region;
    for (const char* name : kStepDisplay) region |= Box(name);
    const QRect answer = uitest::Inner(Box("Text9"), 4);

    Press({"2", "0", "1", "123456789012345678"});
    QVERIFY2(Look(region).ink > 0 && Look(answer).ink > 0, "no answer to check against");
    Press(before);
    Press(kQuotientBeyond);
    QCOMPARE(recorder.Texts().size(), messages);
    QCOMPARE(Look(region).ink, 0);
    QCOMPARE(Look(answer).ink, 0);
}

// The heading stands against the left edge of its box, every other line against the right.
void TestDrawn::helpLabelsAgainstTheirEdges()
{
    uitest::Click(&window->Button("Command3"));
    solver::Form2* help = form->HelpWindow();
    QVERIFY(help && uitest::ShowAndActivate(help));
    const QImage drawn = uitest::Drawn(*help);
    for (int i = 1; i <= 13; ++i) {
        const QByteArray name = "Label" + QByteArray::number(i);
        const QRect box = uitest::BoxOf(*help, name.constData());
        const QList<Band> lines = Merged(look::At(drawn, box).rows, 1);
        QVERIFY2(!lines.isEmpty(), name.constData());
        for (const Band& line : lines) {
            if (i == 1)
                QVERIFY2(line.least <= box.left() + 3,
                         qPrintable(QStringLiteral("the heading's ink from x %1, its box from %2")
                                        .arg(line.least)
                                        .arg(box.left())));
            else
                QVERIFY2(line.most >= box.right() - 3, qPrintable(QStringLiteral("%1's ink to x %2, its box to %3")
                                                                      .arg(name.constData())
                                                                      .arg(line.most)
                                                                      .arg(box.right())));
        }
    }
}

QTEST_MAIN(TestDrawn)
#include "tst_drawn.moc"
