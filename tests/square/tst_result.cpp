// The result button: from the ticked boxes and the typed givens to the answer in Text5.

#include "runtime/program.h"
#include "squarewindow.h"

#include <memory>

using namespace squaretest;

// Runs the rows of a table one at a time through a square window made for that row. A row is a
// list of steps, a name for a click or "name=text" for typing, with the text Text5 must hold
// afterwards and the messages that must have been reported. init() clears the program's ended
// state and shows the window, answer() puts a marker into Text5, runs the steps and compares, and
// cleanup() destroys the window. The marker tells a press that writes nothing from one that writes
// an answer.
class TestResult : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void answer_data();
    void answer();

private:
    std::unique_ptr<square::Form1> form;
};

void TestResult::initTestCase() { runtime::StartProgram({QStringLiteral("Brunthe"), QString()}); }

void TestResult::init()
{
    // The ended state belongs to the program, not to the window, so it is cleared before the
    // window is built; answer() requires at its end that it is still clear.
    runtime::ResetProgramEndedForTesting();
    form = std::make_unique<square::Form1>();
    form->Show();
    QVERIFY(uitest::ShowAndActivate(form.get()));
}

void TestResult::cleanup() { form.reset(); }

namespace {

// What Text5 holds before the steps; the user may type into it.
const QString kEarlier = QStringLiteral("سابق");

}  // namespace

// Qt Test calls init() and cleanup() around every row, so no tick or typed text carries over from
// one row to the next.
void TestResult::answer_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("text5");
    QTest::addColumn<QStringList>("messages");
    const QStringList none;

    QTest::newRow("side from the perimeter") << QStringList{"Check3", "Text3=10", "Check5", "Command1"} << "2.5" << none;
    QTest::newRow("side from the area") << QStringList{"Check4", "Text4=16", "Check5", "Command1"} << "4" << none;
    QTest::newRow("perimeter from the area") << QStringList{"Check4", "Text4=16", "Check6", "Command1"} << "16" << none;
    QTest::newRow("perimeter from the side") << QStringList{"Check1", "Text1=3", "Check6", "Command1"} << "12" << none;
    QTest::newRow("area from the side") << QStringList{"Check1", "Text1=3", "Check7", "Command1"} << "9" << none;
    QTest::newRow("area from the perimeter") << QStringList{"Check3", "Text3=10", "Check7", "Command1"} << "6.25" << none;
    // The root 1.41421356237309505 rounds to 15 significant digits as 1.41421356237310, and the
    // trailing zero is dropped.
    QTest::newRow("root of an area not a square") << QStringList{"Check4", "Text4=2", "Check5", "Command1"}
                                                  << "1.4142135623731" << none;
    QTest::newRow("exponent form") << QStringList{"Check1", "Text1=1e10", "Check7", "Command1"} << "1E+20" << none;
    // The given is 2.5 in Arabic-Indic digits with the Arabic decimal separator; the answer, 4 ×
    // 2.5, comes back in ASCII digits.
    QTest::newRow("Arabic-Indic digits") << QStringList{"Check1", "Text1=٢٫٥", "Check6", "Command1"} << "10" << none;

    // The box is read by its leading number.
    QTest::newRow("empty box reads as 0") << QStringList{"Check1", "Check6", "Command1"} << "0" << none;
    QTest::newRow("12abc reads as 12") << QStringList{"Check1", "Text1=12abc", "Check6", "Command1"} << "48" << none;
    QTest::newRow("negative perimeter, side") << QStringList{"Check3", "Text3=-8", "Check5", "Command1"} << "-2" << none;
    // The side is -8 ÷ 4 = -2 and its square 4: a negative perimeter is computed with, not
    // refused.
    QTest::newRow("negative perimeter, area") << QStringList{"Check3", "Text3=-8", "Check7", "Command1"} << "4" << none;

    // One given and one answer a press, by the fixed orders.
    QTest::newRow("perimeter and area given: from the perimeter")
        << QStringList{"Check3", "Text3=10", "Check4", "Text4=100", "Check5", "Command1"} << "2.5" << none;
    QTest::newRow("side and area required: the side")
        << QStringList{"Check3", "Text3=10", "Check5", "Check7", "Command1"} << "2.5" << none;
    // Check7 is ticked first, yet the answer is 4 × 3 = 12 and not the area 9, so the order of
    // ticking does not decide.
    QTest::newRow("perimeter and area required: the perimeter")
        << QStringList{"Check1", "Text1=3", "Check7", "Check6", "Command1"} << "12" << none;
    // Text3 still holds 10 when Check3 is cleared; the side now comes from the area, the root of
    // 16, and not from 10 ÷ 4.
    QTest::newRow("a cleared given no longer counts")
        << QStringList{"Check3", "Text3=10", "Check4", "Text4=16", "Check5", "Check3", "Command1"} << "4" << none;
    QTest::newRow("each press answers anew")
        << QStringList{"Check1", "Text1=3", "Check6", "Command1", "Text1=5", "Command1"} << "20" << none;

    // Nothing is written: the earlier text stays.
    QTest::newRow("area required, only its own given")
        << QStringList{"Check4", "Check1", "Text4=16", "Check7", "Check1", "Command1"} << kEarlier << none;
    QTest::newRow("no required box") << QStringList{"Check1", "Text1=3", "Command1"} << kEarlier << none;
    QTest::newRow("required box cleared again")
        << QStringList{"Check1", "Text1=3", "Check6", "Check6", "Command1"} << kEarlier << none;
    // The first press writes 12. The second finds no required box ticked and leaves that 12 alone.
    QTest::newRow("the last answer stays")
        << QStringList{"Check1", "Text1=3", "Check6", "Command1", "Check6", "Command1"} << "12" << none;

    // A failing step is reported and Text5 keeps its text.
    QTest::newRow("negative area, side") << QStringList{"Check4", "Text4=-4", "Check5", "Command1"} << kEarlier
                                         << QStringList{kNegativeRoot};
    QTest::newRow("negative area, perimeter") << QStringList{"Check4", "Text4=-4", "Check6", "Command1"} << kEarlier
                                              << QStringList{kNegativeRoot};
    QTest::newRow("negative area keeps the last answer")
        << QStringList{"Check4", "Text4=9", "Check5", "Command1", "Text4=-4", "Command1"} << "3"
        << QStringList{kNegativeRoot};
    QTest::newRow("after a failure the next press answers")
        << QStringList{"Check4", "Text4=-4", "Check5", "Command1", "Text4=0.25", "Command1"} << "0.5"
        << QStringList{kNegativeRoot};
    // The square, 1e400, lies beyond the largest double, about 1.8e308, although the given itself
    // fits.
    QTest::newRow("square beyond a double") << QStringList{"Check1", "Text1=1e200", "Check7", "Command1"} << kEarlier
                                            << QStringList{kOverflow};
    // 1e308 fits in a double, 4 × 1e308 does not.
    QTest::newRow("product beyond a double") << QStringList{"Check1", "Text1=1e308", "Check6", "Command1"}
                                             << kEarlier << QStringList{kOverflow};
    QTest::newRow("given beyond a double") << QStringList{"Check3", "Text3=1e999", "Check5", "Command1"} << kEarlier
                                           << QStringList{kOverflow};
}

void TestResult::answer()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, text5);
    QFETCH(QStringList, messages);

    // The recorder has to exist before the first step, since a click on a box can already report a
    // message.
    uitest::MessageRecorder recorder;
    const QString typed = Do(*form, {QStringLiteral("Text5=") + kEarlier});
    QVERIFY2(typed.isEmpty(), qPrintable(typed));
    // Do() returns an empty text when all steps went through; otherwise its text becomes the
    // failure message.
    const QString done = Do(*form, steps);
    QVERIFY2(done.isEmpty(), qPrintable(done));

    QCOMPARE(form->Get<QLineEdit>("Text5").text(), text5);
    // The window's own message for a missing given is not what this table is about.
    QStringList reports = recorder.Texts();
    reports.removeAll(kMissingGivens);
    QCOMPARE(reports, messages);
    QVERIFY(!runtime::ProgramHasEnded());
}

QTEST_MAIN(TestResult)
#include "tst_result.moc"
