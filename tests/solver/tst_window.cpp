// Skelvi's two windows driven as a user drives them: what each press writes where, the help
// window and back, the keyboard and ending the program.

#include "solver/window.h"
#include "solver/helpwindow.h"
#include "nosinglesolution.h"

#include "runtime/accessibility.h"
#include "runtime/controls.h"
#include "runtime/numerictext.h"
#include "runtime/program.h"
#include "support/hostile.h"
#include "support/ink.h"
#include "support/openwindow.h"
#include "support/randomwalk.h"
#include "support/uitest.h"

#include <QApplication>
#include <QPalette>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

using runtime::CommandButton;
using runtime::Label;
using runtime::TextBox;

using solvercases::kEveryNumber;
using solvercases::kNoSolution;

namespace {

// The boxes in the order a, b, c, d of a س + b = c س + d. Enter and the random walk pair entry i
// of a list with box i, so a changed order here would swap coefficients in every row of boxes.
const char* const kBoxes[] = {"Text1", "Text4", "Text5", "Text7"};
// The row a − c, "س", "=", d − b. StepDisplay expects exactly four visible names here, so a
// caption added to the row needs that count changed too.
const char* const kFirstRow[] = {"Label8", "Label9", "Label10", "Label11"};
// "س", "=", the numerator d − b, the denominator a − c and the bar between them. The bar counts as
// a part of the row, which is why StepDisplay expects five.
const char* const kSecondRow[] = {"Label12", "Label13", "Label14", "Label15", "Line1"};

// Compared word for word with what the message presenter receives, so a change of wording in the
// program has to be made here as well. This one reports a difference or a quotient beyond a
// double, the next one a typed number beyond it.
const QString kOverflow = QStringLiteral("الناتج أكبر من أن يُحسب");
const QString kOutOfRange = QStringLiteral("العدد خارج المدى المسموح به");

// What can be seen of the two step rows taken together. StepDisplay can also return Steps(-1),
// which equals none of these, so a comparison with any of them fails when a row is only partly
// shown.
enum class Steps { Hidden, Shown, FirstRowOnly };

// Words for the random walk's report. A value outside the enumerators, such as the Steps(-1) of a
// half shown display, falls through the switch and gives a null string.
QString Name(Steps steps)
{
    switch (steps) {
    case Steps::Hidden:
        return QStringLiteral("hidden");
    case Steps::Shown:
        return QStringLiteral("shown");
    case Steps::FirstRowOnly:
        return QStringLiteral("first row only");
    }
    return {};
}

// Counts by object name over all top-level widgets, hidden ones included. A help window that was
// opened and left again therefore still counts as 1; only its destruction brings the number back
// to 0.
int HelpWindowsAlive()
{
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("Form2")) ++count;
    return count;
}

}  // namespace

// Drives a real solver window with mouse and keyboard events and reads the outcome from its
// controls. init builds a new window for each test function and each data row, and cleanup
// destroys it, so no row sees the texts or the help window of another. The helpers carry the
// common path: Enter types the four boxes, PressResult clicks the result button, and StepDisplay
// and Caption read back what is on view. OpenHelp must come before ReturnFromHelp, because the
// help window does not exist until it is first asked for.
class TestWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void solves_data();
    void solves();
    void noSingleSolution_data();
    void noSingleSolution();
    void failedPressLeavesNoEarlierEquation_data();
    void failedPressLeavesNoEarlierEquation();

    void startsEmptyWithTheStepsHidden();
    void textsAreTheSystems_data();
    void textsAreTheSystems();
    void rowsReadFromTheRight();
    void captionsFitTheirBoxes_data();
    void captionsFitTheirBoxes();
    void stepRowsShowEveryNumberWhole_data();
    void stepRowsShowEveryNumberWhole();
    // Runs on the same pairs as the whole-number test. The dark column comes along but is not
    // fetched by the ink test, which copies whatever palette each caption has.
    void stepRowsKeepTheirInk_data() { stepRowsShowEveryNumberWhole_data(); }
    void stepRowsKeepTheirInk();
    void stepRowsReadInTheirOrder_data();
    void stepRowsReadInTheirOrder();

    void resetAfterASolution();
    void resetInAFreshWindowChangesNothing();
    void helpAndBackKeepEverything();
    void resultBoxIsOverwrittenAndReset();
    void workBoxesNeverTakeTheFocus();
    void enterPressesOnlyAFocusedButton();
    void exitEndsTheProgram();
    void closingTheHelpWindowLeadsBack();
    void closingTheSolverWindowEndsTheProgram_data();
    void closingTheSolverWindowEndsTheProgram();

    void randomWalk();

private:
    // Looks a text box up by its object name, whether it is on view or not; this is how the hidden
    // work boxes Text3 and Text8 are read.
    TextBox& Box(const char* name) const { return window->Text(name); }
    QString Caption(const char* name) const { return form->Get<Label>(name).text(); }
    Steps StepDisplay() const;
    void Enter(const QStringList& four);
    // Presses with the mouse, so the click goes through the button's own event handling. Enter
    // must have filled the boxes before, as the press reads what they hold at that moment.
    void PressResult() { uitest::Click(&form->Get<CommandButton>("Command1")); }
    void OpenHelp();
    void ReturnFromHelp();

    // Owns the solver window of the current row. form below is only a shortcut into it and is
    // valid from init to cleanup.
    std::unique_ptr<uitest::OpenWindow<solver::Form1>> window;
    solver::Form1* form = nullptr;
};

// Runs once, before the first window is built. The program's start-up is thus shared by all rows,
// while the windows are not.
void TestWindow::initTestCase()
{
    runtime::StartProgram({QStringLiteral("Skelvi"), QStringLiteral("org.arabiccalc.skelvi")});
}

// Called by Qt Test before each data row as well as before each plain test. A window that does not
// open fails here, and the test body is then not run on it.
void TestWindow::init()
{
    window = std::make_unique<uitest::OpenWindow<solver::Form1>>();
    form = &window->Form();
    QVERIFY(window->Opened());
}

// The shortcut is cleared before its owner goes, so nothing is left pointing at a destroyed
// window. The count then shows that the help window, if the row opened one, went together with the
// solver window.
void TestWindow::cleanup()
{
    form = nullptr;
    window.reset();
    QCOMPARE(HelpWindowsAlive(), 0);
}

// Adds up the visible parts of each row and accepts only 0 and 0, 4 and 5, or 4 and 0. isVisible
// is false for a child of a hidden window, so the answer describes the step display only while the
// solver window itself is on view; during a visit to the help window it would be Hidden whatever
// was solved.
Steps TestWindow::StepDisplay() const
{
    int first = 0;
    int second = 0;
    for (const char* name : kFirstRow) first += form->Get(name).isVisible();
    for (const char* name : kSecondRow) second += form->Get(name).isVisible();
    if (first == 0 && second == 0) return Steps::Hidden;
    if (first == 4 && second == 5) return Steps::Shown;
    if (first == 4 && second == 0) return Steps::FirstRowOnly;
    // Names the counts before the odd value is returned, for the comparison that then fails cannot
    // say which part of a row is missing. With the bar alone hidden it would report 4 and 4.
    qWarning("step display half shown: %d of the first row, %d of the second", first, second);
    return Steps(-1);
}

// Needs a list of at least four texts, in the order of kBoxes. Each box is clicked first, so that
// it has the focus as under a user's hands, and then retyped, so that the text replaces what an
// earlier call left there. A box that does not read exactly as typed records a failure and ends
// this helper, not the test that called it.
void TestWindow::Enter(const QStringList& four)
{
    for (int i = 0; i < 4; ++i) {
        TextBox& box = Box(kBoxes[i]);
        QTest::mouseClick(&box, Qt::LeftButton);
        uitest::Retype(&box, four[i]);
        QCOMPARE(box.text(), four[i]);
    }
}

// The first press creates the help window and later ones show the same one again. It has to be
// active before a test sends it keys or asks for the focus, hence the wait in the last line.
void TestWindow::OpenHelp()
{
    uitest::Click(&form->Get<CommandButton>("Command3"));
    QVERIFY(form->HelpWindow());
    QVERIFY(uitest::ShowAndActivate(form->HelpWindow()));
}

// HelpWindow() is null in a fresh window, so OpenHelp has to come first. Both windows have a
// Command1; the one pressed here is looked up in the help window. Waiting until the solver window
// is active again lets the caller go on typing at once.
void TestWindow::ReturnFromHelp()
{
    uitest::Click(&form->HelpWindow()->Get<CommandButton>("Command1"));
    QVERIFY(uitest::ShowAndActivate(form));
}

// What a solving press writes where: the work boxes, the result box, the step captions; the
// table of equations is the solving's own test.
void TestWindow::solves_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("aMinusC");
    QTest::addColumn<QString>("dMinusB");
    QTest::addColumn<QString>("x");

    // a − c = 2 − 1 = 1 and d − b = 5 − 3 = 2, so x = 2 ÷ 1 = 2.
    QTest::newRow("2س+3=س+5") << QStringList{"2", "3", "1", "5"} << "1" << "2" << "2";
    // The third box reads as −4 although a letter follows it: a − c = 0 − (−4) = 4, d − b = 0 − 9
    // = −9 and x = −9 ÷ 4 = −2.25.
    QTest::newRow("help 4, -4س in the third box") << QStringList{"0", "9", QStringLiteral("-4س"), "0"} << "4" << "-9"
                                                  << "-2.25";
    // a − c = −3 − 4 = −7 and d − b = 12 − (−4) = 16. The quotient does not end, so it is cut to
    // fifteen significant digits, which makes it the wide text the cursor check in the test is
    // about.
    QTest::newRow("help 6, 15 digits") << QStringList{"-3", "-4", "4", "12"} << "-7" << "16" << "-2.28571428571429";
    QTest::newRow("Arabic-Indic digits") << QStringList{"٢", "٣", "١", "٥"} << "1" << "2" << "2";
    // The empty third box counts as 0, so a − c is the first number unchanged. 1 divided by it is
    // small enough to be written with an exponent.
    QTest::newRow("a small x") << QStringList{"123456789.123456", "0", "", "1"} << "123456789.123456" << "1"
                               << "8.10000006561005E-09";
    // clang-format on
}

void TestWindow::solves()
{
    QFETCH(QStringList, boxes);
    QFETCH(QString, aMinusC);
    QFETCH(QString, dMinusB);
    QFETCH(QString, x);
    // Has to exist before the press, because a message is recorded only while a recorder is there
    // to take it.
    uitest::MessageRecorder messages;

    Enter(boxes);
    PressResult();

    QCOMPARE(Box("Text3").text(), aMinusC);
    QCOMPARE(Box("Text8").text(), dMinusB);
    QCOMPARE(Box("Text9").text(), x);
    // A result wider than its box (help 6's fifteen digits) shows its sign and leading digits.
    QCOMPARE(Box("Text9").cursorPosition(), 0);
    QCOMPARE(Caption("Label8"), aMinusC);
    QCOMPARE(Caption("Label11"), dMinusB);
    // In the fraction the two differences change places against the first row: d − b is the
    // numerator and a − c the denominator. With help 6 the first row reads −7 س = 16 and the
    // fraction 16 over −7.
    QCOMPARE(Caption("Label14"), dMinusB);
    QCOMPARE(Caption("Label15"), aMinusC);
    QCOMPARE(StepDisplay(), Steps::Shown);
    // The work boxes are written on every solving press but are not for the user's eyes; their
    // texts can be read all the same.
    QVERIFY(!Box("Text3").isVisible());
    QVERIFY(!Box("Text8").isVisible());
    QVERIFY(messages.Texts().isEmpty());
    // The press reads the four boxes and leaves them as typed: "-4س" keeps its letter and the
    // Arabic-Indic digits stay what they are.
    for (int i = 0; i < 4; ++i) QCOMPARE(Box(kBoxes[i]).text(), boxes[i]);
}

// a − c = 0: no single x. The first row shows 0 س = d − b, the fraction is hidden, the result
// box is emptied and a message says which case it is; the next solvable press shows it all.
void TestWindow::noSingleSolution_data() { solvercases::AddNoSingleSolutionRows(); }

void TestWindow::noSingleSolution()
{
    QFETCH(QStringList, boxes);
    QFETCH(QString, dMinusB);
    QFETCH(QString, message);
    QFETCH(QString, xWithTenInTheFirstBox);

    // A solution first, so that nothing of it may linger.
    Enter({"2", "3", "1", "5"});
    PressResult();
    QCOMPARE(Box("Text9").text(), "2");

    // What the window shows while the message is up.
    QStringList seen;
    Steps stepsSeen = Steps::Hidden;
    // A start value that the press cannot produce. An empty string afterwards then proves both
    // that the message came and that the result box had been emptied by that time.
    QString resultSeen = QStringLiteral("unset");
    QString firstRowSeen;
    // The presenter is called from inside the press, which makes it the one place where the window
    // can be looked at while the message is up. It holds references to the locals above, so the
    // previous presenter is put back before anything in this function can return; for that reason
    // the checks wait until after the press.
    const auto previous = runtime::SetMessagePresenter([&](const QString& text) {
        seen << text;
        stepsSeen = StepDisplay();
        resultSeen = Box("Text9").text();
        firstRowSeen = Caption("Label8") + "|" + Caption("Label11");
    });
    Enter(boxes);
    PressResult();
    runtime::SetMessagePresenter(previous);

    // Compares the whole list, so a second message from the same press fails just as a missing one
    // does.
    QCOMPARE(seen, QStringList{message});
    QCOMPARE(stepsSeen, Steps::FirstRowOnly);
    QCOMPARE(resultSeen, QString());
    QCOMPARE(firstRowSeen, "0|" + dMinusB);
    QCOMPARE(Box("Text3").text(), "0");
    QCOMPARE(Box("Text8").text(), dMinusB);
    QCOMPARE(Box("Text9").text(), QString());
    QCOMPARE(StepDisplay(), Steps::FirstRowOnly);
    // The hidden fraction holds the same differences.
    QCOMPARE(Caption("Label14"), dMinusB);
    QCOMPARE(Caption("Label15"), "0");

    // From here only the first box changes. b and d stay, so d − b must still be the text of the
    // row, while a − c becomes 10 − c and a single x exists.
    uitest::MessageRecorder messages;
    TextBox& first = Box("Text1");
    QTest::mouseClick(&first, Qt::LeftButton);
    uitest::Retype(&first, "10");
    PressResult();
    QVERIFY(messages.Texts().isEmpty());
    QCOMPARE(StepDisplay(), Steps::Shown);
    QCOMPARE(Box("Text9").text(), xWithTenInTheFirstBox);
    QCOMPARE(Caption("Label15"), Box("Text3").text());
    QCOMPARE(Caption("Label14"), dMinusB);
}

// A press that fails leaves nothing of an earlier equation on view: the result and the step
// captions are emptied and the step display hidden while the report is up, and after it.
void TestWindow::failedPressLeavesNoEarlierEquation_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("earlier");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("aMinusC");
    QTest::addColumn<QString>("dMinusB");

    // These leave a − c = 1 and d − b = 2 in the work boxes, the other list 3 − 3 = 0 and 4 − 1 =
    // 3. Where a failing press stops early, these are the values expected to remain.
    const QStringList solved = {"2", "3", "1", "5"};
    const QStringList noSolution = {"3", "1", "3", "4"};
    // The work boxes keep what they held where the press did not get to write them.
    QTest::newRow("a number beyond a double") << solved << QStringList{"1E400", "0", "0", "1"} << kOutOfRange << "1"
                                              << "2";
    // 1.5E308 − (−1.5E308) would be 3E308, above the largest double of about 1.8E308. It is the
    // first difference computed, so neither work box is written and both keep 1 and 2.
    QTest::newRow("a − c beyond a double") << solved << QStringList{"1.5E308", "0", "-1.5E308", "1"} << kOverflow
                                           << "1" << "2";
    // a − c = 3 − 1 = 2 is written before d − b = −1.7E308 − 1.7E308 fails. The first 2 is
    // therefore new, and the second is what the earlier equation left.
    QTest::newRow("d − b beyond a double") << solved << QStringList{"3", "1.7E308", "1", "-1.7E308"} << kOverflow
                                           << "2" << "2";
    // Both differences are fine and written; only 1E300 ÷ 1E-300 = 1E600 is beyond a double. The
    // expected "1E+300" is the program's own way of writing the number typed as 1E300.
    QTest::newRow("the quotient beyond a double, after a solution")
        << solved << QStringList{"1E-300", "0", "0", "1E300"} << kOverflow << "1E-300" << "1E+300";
    QTest::newRow("the quotient beyond a double, after no solution")
        << noSolution << QStringList{"1E-300", "0", "0", "1E300"} << kOverflow << "1E-300" << "1E+300";
    // Only the last box is out of range, so a − c = 2 − 1 = 1 replaces the earlier 0, while d − b
    // keeps the 3 of the equation before.
    QTest::newRow("a number beyond a double, after no solution")
        << noSolution << QStringList{"2", "1", "1", "1E309"} << kOutOfRange << "1" << "3";
    // clang-format on
}

void TestWindow::failedPressLeavesNoEarlierEquation()
{
    QFETCH(QStringList, earlier);
    QFETCH(QStringList, boxes);
    QFETCH(QString, message);
    QFETCH(QString, aMinusC);
    QFETCH(QString, dMinusB);

    {
        // Takes the message of the rows whose earlier equation has no solution. Its block ends
        // before the presenter below is installed, so that message cannot get into the list
        // checked there.
        uitest::MessageRecorder ignored;
        Enter(earlier);
        PressResult();
        // Makes sure that there is something to hide; without it the later check for Hidden would
        // pass on a window that never showed a step.
        QVERIFY(StepDisplay() != Steps::Hidden);
    }

    // What the window shows while the report is up.
    QStringList seen;
    // Starts as the opposite of what is expected, so the check fails if the presenter is never
    // called.
    Steps stepsSeen = Steps::Shown;
    QString onView = QStringLiteral("unset");
    // Joins the result and the captions in the order x, a − c, d − b, numerator, denominator. Five
    // empty texts give four bars, "||||", and any leftover shows up between them in the failure
    // output.
    const auto captions = [this] {
        QStringList texts = {Box("Text9").text()};
        for (const char* name : {"Label8", "Label11", "Label14", "Label15"}) texts << Caption(name);
        return texts.join(u'|');
    };
    // Looks at the window in the middle of the press, as the report is given. It refers to locals
    // of this function and must be taken out again before the function can return, so no check
    // stands between here and the restoring call.
    const auto previous = runtime::SetMessagePresenter([&](const QString& text) {
        seen << text;
        stepsSeen = StepDisplay();
        onView = captions();
    });
    Enter(boxes);
    PressResult();
    runtime::SetMessagePresenter(previous);

    QCOMPARE(seen, QStringList{message});
    QCOMPARE(stepsSeen, Steps::Hidden);
    QCOMPARE(onView, "||||");
    QCOMPARE(StepDisplay(), Steps::Hidden);
    QCOMPARE(captions(), "||||");
    // The captions are emptied but the work boxes are not: they show how far the press got.
    QCOMPARE(Box("Text3").text(), aMinusC);
    QCOMPARE(Box("Text8").text(), dMinusB);
    for (int i = 0; i < 4; ++i) QCOMPARE(Box(kBoxes[i]).text(), boxes[i]);
    QVERIFY(form->isVisible());
    // A reported failure ends the press, not the program, and the window stays usable for the next
    // equation.
    QVERIFY(!runtime::ProgramHasEnded());

    // The next press that solves shows it all again.
    uitest::MessageRecorder messages;
    Enter({"-3", "4", "-5", "-3"});
    PressResult();
    QVERIFY(messages.Texts().isEmpty());
    QCOMPARE(StepDisplay(), Steps::Shown);
    // From a − c = −3 + 5 = 2 and d − b = −3 − 4 = −7 follows x = −3.5; the fraction then repeats
    // the differences as −7 over 2.
    QCOMPARE(captions(), "-3.5|2|-7|-7|2");
}

// Fixes the state the other tests start from: the focus in the first box, no text, no steps and no
// help window yet.
void TestWindow::startsEmptyWithTheStepsHidden()
{
    QCOMPARE(QApplication::focusWidget(), &Box("Text1"));
    QCOMPARE(StepDisplay(), Steps::Hidden);
    QVERIFY(!form->HelpWindow());
    QCOMPARE(HelpWindowsAlive(), 0);
    for (const char* name : {"Text1", "Text4", "Text5", "Text7", "Text9", "Text3", "Text8"})
        QVERIFY2(Box(name).text().isEmpty(), name);
    for (const char* name : {"Label8", "Label11", "Label14", "Label15"}) QVERIFY2(Caption(name).isEmpty(), name);
    for (const char* name : {"Text3", "Text8"}) {
        QVERIFY(!Box(name).isVisible());
        // isVisible alone would also be false if the whole window were hidden. isVisibleTo asks
        // whether the box would show along with the window, so this proves that the box itself is
        // hidden.
        QVERIFY(!Box(name).isVisibleTo(form));
    }
    // A default button would be pressed by Enter from within a text box;
    // enterPressesOnlyAFocusedButton relies on there being none.
    QVERIFY(!form->DefaultButton());
    QCOMPARE(form->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(form->size(), QSize(426, 292));
    for (const char* name : kBoxes) QCOMPARE(Box(name).palette().color(QPalette::Base), QColor(192, 255, 192));
    QCOMPARE(form->Get<Label>("Label7").palette().color(QPalette::Window), QColor(255, 224, 192));
}

// Each row gives a window, a control and the exact text, spelling and double spaces included. A
// row whose control has the window's own name stands for the window title.
void TestWindow::textsAreTheSystems_data()
{
    // clang-format off
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");

    // Builds the row's name from window and control, for example "Form2 Label4", so that a failure
    // names the place. The text is given as UTF-8 bytes and has to be decoded as such, being
    // Arabic.
    const auto row = [](const char* window, const char* control, const char* text) {
        QTest::addRow("%s %s", window, control) << window << control << QString::fromUtf8(text);
    };
    row("Form1", "Form1", "برنامج لحل Skelvi");
    row("Form1", "Command1", "النتيجة");
    row("Form1", "Command2", "خروج");
    row("Form1", "Command3", "طريقة الأستخدام");
    row("Form1", "Command4", "من جديد");
    row("Form1", "Label1", "س");
    row("Form1", "Label2", "=");
    row("Form1", "Label3", "س");
    row("Form1", "Label4", "+");
    row("Form1", "Label5", "+");
    row("Form1", "Label6", "= س");
    row("Form1", "Label7", "Orvenko");
    row("Form1", "Label9", "س");
    row("Form1", "Label10", "=");
    row("Form1", "Label12", "س");
    row("Form1", "Label13", "=");
    row("Form1", "Label16",
        "عند كتابة عدد سالب فإنا نقوم أولاً بكتابة الأشارة ثم العدد وعليه فقد تتحول الأشارة عن يسار العدد أحياناً "
        "وهذا لا يؤثر على النتيجة فكل أشارة تظهر على يسار العدد تعني إن العدد سالب");
    row("Form2", "Form2", "طريقة أستخدام البرنامج");
    row("Form2", "Command1", "البرنامج");
    row("Form2", "Label1", "شرح طريقة عمل البرنامج");
    row("Form2", "Label2", "لحل معادلة على الصورة -3س+4=-5س-3");
    row("Form2", "Label3",
        "من جهة اليمين نقوم بوضع -3 في المربع الأول و4 في المربع الثاني و-5 في المربع الثالث و-3 في المربع الرابع");
    row("Form2", "Label4", "لحل معادلة على الصورة  -س -3=-7");
    row("Form2", "Label5", "نقوم بوضع  -1 في المربع الأول و-3 في المربع الثاني وصفر في المربع الثالث و-7 في المربع الرابع");
    row("Form2", "Label6", "لحل معادلة على الصورة  7-5س = 9");
    row("Form2", "Label7", "نقوم بوضع -5 في المربع الأول و7 في المربع الثاني وصفر في المربع الثالث و9 في المربع الرابع");
    row("Form2", "Label8", "لحل معادلة على الصورة 9=-4س");
    row("Form2", "Label9",
        "نقوم بوضع صفر في المربع الأول و9في المربع الثاني و -4س في المربع الثالث وصفر في المربع الرابع");
    row("Form2", "Label10", "لحل معادلة على الصورة 5(س-1)=3س+4");
    row("Form2", "Label11",
        "أصل المعادلة هو 5س -5=3س+4 بضرب 5 ×س و5×-1 وبعد ذلك نقوم بكتابة 5 في المربع الأول و-5 في المربع الثاني و3 "
        "في المربع الثالث و4 في المربع الرابع");
    row("Form2", "Label12", "لحل معادلة على الصورة(-3س-4)=(4س+12) ،");
    row("Form2", "Label13", "نقوم بوضع -3 في المربع الأول و -4 في المربع الثاني و4 في المربع الثالث و12 في المربع الرابع");
    // clang-format on
}

void TestWindow::textsAreTheSystems()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, text);
    runtime::Form* owner = form;
    // The help texts exist only once that window has been created, so these rows open it first,
    // each in its own fresh solver window.
    if (window == QLatin1String("Form2")) {
        OpenHelp();
        owner = form->HelpWindow();
    }
    QCOMPARE(owner->objectName(), window);
    if (control == window) {
        QCOMPARE(owner->windowTitle(), text);
        return;
    }
    // Whatever is not a label is taken to be a push button and the cast is used without a test, so
    // the table may name only windows, labels and buttons. The Latin-1 copy of the name lives
    // until the end of this statement, long enough for the lookup.
    QWidget& widget = owner->Get(control.toLatin1().constData());
    if (auto* label = qobject_cast<QLabel*>(&widget))
        QCOMPARE(label->text(), text);
    else
        QCOMPARE(qobject_cast<QPushButton*>(&widget)->text(), text);
}

// Read from the right: a س + b = c س + d, then a − c س = d − b, then س = the fraction, then
// س = x; the bar lies between the numerator and the denominator.
void TestWindow::rowsReadFromTheRight()
{
    // Fills both rows, with −7 and 16 for the differences, so that the fraction has its parts on
    // view when the window is drawn below.
    Enter({"-3", "-4", "4", "12"});
    PressResult();
    const auto centre = [this](const char* name) { return form->Get(name).geometry().center(); };
    // Walks the names from right to left. Each centre must lie left of the one before it and
    // within 10 pixels of its height. INT_MAX and −1 let the first name pass, as it has nothing
    // before it. The list returned holds the faults, so an empty one means that the row is in
    // order.
    const auto rightToLeft = [&](std::initializer_list<const char*> names) {
        QStringList order;
        int previous = INT_MAX;
        int top = -1;
        for (const char* name : names) {
            const QPoint c = centre(name);
            if (c.x() >= previous) order << QStringLiteral("%1 is not left of the one before").arg(name);
            if (top >= 0 && qAbs(c.y() - top) > 10) order << QStringLiteral("%1 is off the row").arg(name);
            previous = c.x();
            top = c.y();
        }
        return order;
    };
    QCOMPARE(rightToLeft({"Text1", "Label1", "Label4", "Text4", "Label2", "Text5", "Label3", "Label5", "Text7"}),
             QStringList());
    QCOMPARE(rightToLeft({"Label8", "Label9", "Label10", "Label11"}), QStringList());
    // The numerator and denominator are left out because they lie above and below the bar, not in
    // line with it; their place is checked against the bar further down.
    QCOMPARE(rightToLeft({"Label12", "Label13", "Line1"}), QStringList());
    QCOMPARE(rightToLeft({"Command1", "Label6", "Text9"}), QStringList());

    const auto& bar = form->Get<runtime::Line>("Line1");
    // The line runs from its right end to its left end, so To() has the smaller x. The width
    // checks and the pixel loop below depend on this direction.
    QCOMPARE(bar.From(), QPoint(240, 160));
    QCOMPARE(bar.To(), QPoint(192, 160));
    const QRect numerator = form->Get("Label14").geometry();
    const QRect denominator = form->Get("Label15").geometry();
    QCOMPARE(denominator.top(), bar.From().y());
    QVERIFY(numerator.top() < bar.From().y());
    QVERIFY(numerator.left() <= bar.To().x() && bar.From().x() <= numerator.right());

    // The numerator's text stands above the bar, the denominator's below it.
    const auto& top = form->Get<Label>("Label14");
    // The numerator's box is not required to end at the bar, so its geometry alone does not prove
    // that the text stays clear. The font's height is therefore measured against the space between
    // the top of the box and the bar.
    QVERIFY(top.fontMetrics().height() <= bar.From().y() - numerator.top());
    const QImage image = form->grab().toImage();
    // Counts the dark pixels along the bar's own row. From 192 to 240 there are 49 columns, and
    // more than 40 must be dark, which leaves a little room at the ends. Window coordinates serve
    // directly as image positions, which holds at a device pixel ratio of 1.
    int ink = 0;
    for (int x = bar.To().x(); x <= bar.From().x(); ++x) ink += image.pixelColor(x, bar.From().y()).lightness() < 128;
    QVERIFY2(ink > 40, "the fraction bar is not drawn");
}

// The help texts, the note and the captions are whole in their boxes.
void TestWindow::captionsFitTheirBoxes_data()
{
    // clang-format off
    QTest::addColumn<QString>("window");
    for (const char* window : {"Form1", "Form2"}) QTest::newRow(window) << window;
    // clang-format on
}

// Measures with each control's own font instead of looking at pixels. All labels are collected,
// hidden ones included, but in a fresh window the number captions are empty and are skipped; their
// fit is the step row tests' concern.
void TestWindow::captionsFitTheirBoxes()
{
    QFETCH(QString, window);
    runtime::Form* owner = form;
    if (window == QLatin1String("Form2")) {
        OpenHelp();
        owner = form->HelpWindow();
    }
    QStringList clipped;
    for (Label* label : owner->findChildren<Label*>()) {
        const QString text = label->text();
        if (text.isEmpty()) continue;
        const QFontMetrics metrics = label->fontMetrics();
        // Chooses the way of measuring. A longer text with spaces wraps, so its height at the
        // label's width counts; anything else must fit on one line. "= س" has a space but only
        // three characters and is measured as one line, while the note in Label16 is measured as a
        // paragraph.
        const bool prose = text.contains(u' ') && text.size() > 8;
        const bool fits = prose ? label->heightForWidth(label->width()) <= label->height()
                                : metrics.horizontalAdvance(text) <= label->width();
        if (!fits) clipped << label->objectName();
    }
    for (QPushButton* button : owner->findChildren<QPushButton*>()) {
        const QFontMetrics metrics = button->fontMetrics();
        // The 8 pixels are room kept for the button's frame: a caption 70 pixels wide needs a
        // button of at least 78.
        if (metrics.horizontalAdvance(button->text()) + 8 > button->width() || metrics.height() > button->height())
            clipped << button->objectName();
    }
    QCOMPARE(clipped, QStringList());
}

// Each number of the two step rows is drawn whole, apart from its neighbours and inside the
// window, in the row's reading order and with its sign on its left, for texts of every length
// and form a difference takes; read from the pixels of the window and of each caption alone.
void TestWindow::stepRowsShowEveryNumberWhole_data()
{
    // The texts must be written just as the program writes its results, because the tests type
    // them next to zeros and expect the same characters back. Their quotient must also stay within
    // a double, or the press would fail and show no steps; the longest pair gives about 0.55.
    QTest::addColumn<QString>("aMinusC");
    QTest::addColumn<QString>("dMinusB");
    // Switches the window to light text on a dark ground, so that the row is also proved in
    // colours that the designer's defaults do not supply.
    QTest::addColumn<bool>("dark");
    // clang-format off
    const char* const pairs[][2] = {
        {"7", "-7"},                                          // 1 and 2 characters
        {"-7", "42"},
        {"0.5", "-35"},                                       // 3
        {"-0.5", "1234"},                                     // 4
        {"1E+15", "-123456789012345"},                        // 5 and 16
        {"-1E+15", "0.0001"},                                 // 6
        {"1234567", "-1E-05"},                                // 7
        {"-98765.4", "123456.78"},                            // 8 and 9
        {"123456.789", "987654.321"},                         // 10
        {"-123456.78", "-98765.4321"},                        // 10 and 11
        {"123456789012", "-123456789012"},                    // 12 and 13
        {"12345678.90123", "1"},                              // 14
        {"1.23456789012345", "-98765.4321"},
        {"-12345678.90123", "98765432109876.5"},              // 15
        {"-1.23456789012345", "-1.2345678901234E-05"},        // 17 and 20
        {"1.2345678901234E-05", "1.234567890123E+20"},        // 19 and 18
        {"0.0001234567890123", "-1.2345678901234E+20"},
        {"1.23456789012346E+32", "-1.23456789012346E+32"},
        {"-1.23456789012346E+32", "-1.23456789012346E+32"},   // 21
        {"-0.000123456789012345", "98765432109876.5"},
        {"-0.000123456789012345", "-1.23456789012346E+32"},
        {"-1.79769313486231E+308", "-9.87654321098765E+307"}, // 22, the longest there is
        {"2", "-7"},
        {"-7", "16"},
    };
    // clang-format on
    for (const bool dark : {false, true})
        for (const auto& pair : pairs)
            QTest::addRow("%s | %s%s", pair[0], pair[1], dark ? " dark" : "")
                << QString::fromLatin1(pair[0]) << QString::fromLatin1(pair[1]) << dark;
}

// Each number of both step rows keeps the ink its glyphs reach past their advance: drawn alone in
// a box wider by 40 pixels, its ink lies within as many columns as its own box has, and those
// columns are what its own box shows.
void TestWindow::stepRowsKeepTheirInk()
{
    QFETCH(QString, aMinusC);
    QFETCH(QString, dMinusB);
    // With zeros in the second and third boxes a − c is a and d − b is d, so each caption should
    // carry the very text of the row.
    Enter({aMinusC, "0", "0", dMinusB});
    PressResult();
    QCOMPARE(StepDisplay(), Steps::Shown);
    QStringList cut;
    for (const char* name : {"Label8", "Label11", "Label14", "Label15"}) {
        auto& label = form->Get<Label>(name);
        // A label without a parent inherits nothing from the window, so everything that decides
        // how the text is drawn is copied over. Only the width differs, which is what makes the
        // two pictures comparable.
        Label wide;
        wide.setFont(label.font());
        wide.setLayoutDirection(label.layoutDirection());
        wide.setAlignment(label.alignment());
        wide.setPalette(label.palette());
        wide.SetCaption(label.text());
        wide.resize(label.width() + 40, label.height());
        // Both pictures are brought to one format, since they are compared pixel by pixel below
        // and a difference in the alpha channel must not count.
        const QImage own = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage whole = wide.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The corner pixel is taken for the background, which supposes that no glyph reaches the
        // top left corner of the widened label.
        const QColor ground = whole.pixelColor(0, 0);
        // Starting past the right edge and before the left one, the first ink pixel sets both
        // limits. If last is still −1 after the loops, nothing was drawn.
        int first = whole.width();
        int last = -1;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                if (whole.pixelColor(x, y) != ground) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        if (last < 0) {
            cut << QStringLiteral("%1 draws nothing alone").arg(name);
            continue;
        }
        bool shown = false;
        // Slides a frame as wide as the label's box over the wide picture, trying only positions
        // that contain all the ink. With a box of 60 columns and ink from 35 to 84, the shift runs
        // from 85 − 60 = 25 to 35. With ink from 30 to 94 it would have to start at 35, already
        // past 30, so the loop does not run and the number is reported as cut.
        for (int shift = std::max(0, last + 1 - label.width()); shift <= first && !shown; ++shift)
            shown = own == whole.copy(shift, 0, label.width(), label.height());
        if (!shown)
            cut << QStringLiteral("%1 cuts %2: drawn alone its ink spans %3 columns, its box %4")
                       .arg(name, label.text())
                       .arg(last - first + 1)
                       .arg(label.width());
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
}

// Four typed texts and the two lines expected from them. In the first row −3 − 4 = −7 is read with
// a word for its sign, and in the second the coefficient 1 is read out although one would not
// write it.
void TestWindow::stepRowsReadInTheirOrder_data()
{
    QTest::addColumn<QStringList>("four");
    QTest::addColumn<QStringList>("read");
    // clang-format off
    QTest::newRow("-3x - 4 = 4x + 12") << QStringList{"-3", "-4", "4", "12"}
        << QStringList{QStringLiteral("الخطوة الأولى: سالب 7 س يساوي 16"),
                       QStringLiteral("الخطوة الثانية: س يساوي 16 على سالب 7")};
    QTest::newRow("2x + 1 = x + 5") << QStringList{"2", "1", "1", "5"}
        << QStringList{QStringLiteral("الخطوة الأولى: 1 س يساوي 4"), QStringLiteral("الخطوة الثانية: س يساوي 4 على 1")};
    // −1.5E+20 − 1 is still −1.5E+20, as the 1 is far below a double's precision at that size, and
    // −98765.5 − 0.25 = −98765.75. The exponent is read as a power of ten.
    QTest::newRow("long differences") << QStringList{"-1.5E+20", "0.25", "1", "-98765.5"}
        << QStringList{QStringLiteral("الخطوة الأولى: سالب 1.5 في 10 أس 20 س يساوي سالب 98765.75"),
                       QStringLiteral("الخطوة الثانية: س يساوي سالب 98765.75 على سالب 1.5 في 10 أس 20")};
    // clang-format on
}

// A screen reader reads each step row as one line, from the right as it shows, and as a voice
// says it, its signs and relations in words: a − c, x, "=", d − b; then x, "=", the numerator,
// "on" for the bar, the denominator.
void TestWindow::stepRowsReadInTheirOrder()
{
    QFETCH(QStringList, four);
    QFETCH(QStringList, read);
    Enter(four);
    PressResult();
    // Only texts on view are read, so the rows must be showing before the reading is compared.
    QCOMPARE(StepDisplay(), Steps::Shown);
    // The lists are compared whole: besides the two step rows nothing else in the window may be
    // offered as a line read as one.
    QCOMPARE(runtime::ShownTextsReadAsOne(form), read);
}

// Draws the window once and each caption by itself, reduces both to ink, and keeps each caption's
// ink bounds for the checks of place that follow. All faults are gathered and reported together at
// the end, so one run shows everything that a change of font or layout upsets.
void TestWindow::stepRowsShowEveryNumberWhole()
{
    QFETCH(QString, aMinusC);
    QFETCH(QString, dMinusB);
    QFETCH(bool, dark);
    uitest::MessageRecorder messages;
    // Set on the window before anything is typed. Starting from the present palette keeps the
    // colours of the roles not named here.
    if (dark) {
        QPalette palette = form->palette();
        for (const auto role : {QPalette::Window, QPalette::Button, QPalette::Base})
            palette.setColor(role, QColor(45, 45, 48));
        for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            palette.setColor(role, QColor(235, 235, 235));
        form->setPalette(palette);
    }

    // The boxes a − c, 0, 0, d − b: the differences are the very texts typed.
    Enter({aMinusC, "0", "0", dMinusB});
    PressResult();
    QCOMPARE(messages.Texts(), QStringList());
    QCOMPARE(Caption("Label8"), aMinusC);
    QCOMPARE(Caption("Label11"), dMinusB);
    QCOMPARE(StepDisplay(), Steps::Shown);

    // Ink is whatever differs from this colour, so it is read after the dark palette has been set;
    // read earlier, the dark ground itself would count as ink.
    const QColor ground = form->palette().color(QPalette::Window);
    const uitest::Ink window = uitest::InkOf(form->grab().toImage(), ground);
    QStringList problems;
    // Ink bounds by control name, in window coordinates. A control that draws nothing still gets
    // its empty rectangle, so the later lookups find an entry for each name.
    QHash<QString, QRect> seen;
    struct Shown {
        const char* name;
        QString text;
    };
    const Shown shown[] = {{"Label8", aMinusC},
                           {"Label9", QStringLiteral("س")},
                           {"Label10", "="},
                           {"Label11", dMinusB},
                           {"Label12", QStringLiteral("س")},
                           {"Label13", "="},
                           {"Label14", dMinusB},
                           {"Label15", aMinusC}};
    // Every caption goes through the same checks, the fixed "س" and "=" too, since a wide number
    // beside them could cover them.
    for (const Shown& s : shown) {
        auto& label = form->Get<Label>(s.name);
        const uitest::Ink ink = uitest::InkOfWidget(label, *form, ground);
        const QRect bounds = ink.Bounds();
        seen[s.name] = bounds;
        if (bounds.isEmpty()) {
            problems << QStringLiteral("%1 draws nothing").arg(s.name);
            continue;
        }
        if (!form->rect().contains(bounds))
            problems << QStringLiteral("%1 draws outside the window, at %2,%3 to %4,%5")
                            .arg(s.name)
                            .arg(bounds.left())
                            .arg(bounds.top())
                            .arg(bounds.right())
                            .arg(bounds.bottom());
        // What the caption draws reaches the window: nothing stacked over it hides it.
        int hidden = 0;
        // Counts pixels that the caption draws alone but that the window's picture lacks, which
        // happens where another control lies on top. Up to a tenth may differ: of 200 ink pixels
        // 20 missing are accepted, 21 are not.
        for (int y = bounds.top(); y <= bounds.bottom(); ++y)
            for (int x = bounds.left(); x <= bounds.right(); ++x) hidden += ink.IsInk({x, y}) && !window.IsInk({x, y});
        if (hidden * 10 > ink.Pixels()) problems << QStringLiteral("%1 is hidden in the window").arg(s.name);
        // Whole and in the order a number reads: the same shape as the text drawn left to right
        // on its own, as wide as it needs.
        const uitest::Ink alone = uitest::InkOfText(s.text, label.font());
        const int needed = alone.Bounds().width();
        // One column less than the text needs alone is tolerated; anything narrower means that a
        // part of the number is missing.
        if (bounds.width() < needed - 1)
            problems << QStringLiteral("%1 shows %2 of the %3 pixels of %4")
                            .arg(s.name)
                            .arg(bounds.width())
                            .arg(needed)
                            .arg(s.text);
        // Width alone would not notice digits drawn in another order, so the shape is compared as
        // well. Below 0.75 the caption counts as drawing something other than its text.
        const double likeness = uitest::LikenessToText(ink, s.text, label.font());
        if (likeness < 0.75)
            problems << QStringLiteral("%1 does not draw %2 as it reads (likeness %3)")
                            .arg(s.name, s.text)
                            .arg(likeness, 0, 'f', 2);
        // The sign on the left: the ink is more like the number than like its digits followed
        // by the sign.
        if (s.text.startsWith(u'-')) {
            // In a right-to-left window a minus sign can move to the other end of the number. "-7"
            // is therefore also compared with "7-", and the caption must be strictly more like the
            // first; a tie is a fault too.
            const QString signLast = s.text.mid(1) + u'-';
            if (uitest::LikenessToText(ink, signLast, label.font()) >= likeness)
                problems << QStringLiteral("%1 shows the sign of %2 on its right").arg(s.name, s.text);
        }
    }
    const QRect bar = uitest::InkOfWidget(form->Get("Line1"), *form, ground).Bounds();
    if (bar.isEmpty()) problems << QStringLiteral("the fraction bar is not drawn");
    seen[QStringLiteral("Line1")] = bar;

    // Apart from each other: no two inks touch, not even at a corner.
    const QStringList names = seen.keys();
    // Looks at each pair once. Growing one rectangle by a pixel on all sides makes direct
    // neighbours overlap: ink in columns 10 to 19 grows to 9 to 20 and meets ink that begins at
    // 20, while ink that begins at 21 is far enough away. The hash gives its names in no fixed
    // order, so the order of the reports may vary.
    for (qsizetype i = 0; i < names.size(); ++i)
        for (qsizetype j = i + 1; j < names.size(); ++j)
            if (!seen[names[i]].isEmpty() && seen[names[i]].adjusted(-1, -1, 1, 1).intersects(seen[names[j]]))
                problems << QStringLiteral("%1 and %2 touch").arg(names[i], names[j]);

    // Read from the right: a − c, "س", "=", d − b; then "س", "=", the fraction, its numerator
    // over the bar over its denominator, the bar as wide as both.
    auto leftOf = [&](const char* left, const char* right) {
        if (seen[left].right() >= seen[right].left())
            problems << QStringLiteral("%1 is not left of %2").arg(left, right);
    };
    // The order is checked from neighbour to neighbour on ink, not on boxes: the left one's last
    // column must lie before the right one's first. Both parts of the fraction are held against
    // the same "=", as they stand one above the other.
    leftOf("Label9", "Label8");
    leftOf("Label10", "Label9");
    leftOf("Label11", "Label10");
    leftOf("Label13", "Label12");
    leftOf("Label14", "Label13");
    leftOf("Label15", "Label13");
    // The "=" serves as the measure of the first row: each part must share at least one pixel row
    // with it. Each must also end above the highest ink of the second row, which may be the
    // numerator or one of the signs beside it.
    for (const char* name : {"Label8", "Label9", "Label10", "Label11"}) {
        const QRect r = seen[name];
        if (r.bottom() < seen["Label10"].top() || r.top() > seen["Label10"].bottom())
            problems << QStringLiteral("%1 is off the first row").arg(name);
        if (r.bottom() >= std::min({seen["Label12"].top(), seen["Label13"].top(), seen["Label14"].top()}))
            problems << QStringLiteral("%1 reaches the second row").arg(name);
    }
    // The "س" and "=" of the second row belong beside the bar, not beside the numerator. Their ink
    // must reach the bar's height, give or take one pixel.
    for (const char* name : {"Label12", "Label13"})
        if (seen[name].bottom() < bar.top() - 1 || seen[name].top() > bar.bottom() + 1)
            problems << QStringLiteral("%1 is not level with the bar").arg(name);
    if (seen["Label14"].bottom() >= bar.top()) problems << QStringLiteral("the numerator is not over the bar");
    if (seen["Label15"].top() <= bar.bottom()) problems << QStringLiteral("the denominator is not under the bar");
    // The bar has to span the wider of the two numbers, so both its ends are held against the
    // outermost ink of numerator and denominator.
    if (bar.left() > std::min(seen["Label14"].left(), seen["Label15"].left()) ||
        bar.right() < std::max(seen["Label14"].right(), seen["Label15"].right()))
        problems << QStringLiteral("the bar is narrower than the fraction");

    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

void TestWindow::resetAfterASolution()
{
    Enter({"2", "3", "1", "5"});
    PressResult();
    Box("Text9").setFocus();
    // Adds something to the result box that no press wrote, so that the reset is seen to clear the
    // user's typing along with the result.
    uitest::Type(&Box("Text9"), "7");
    auto& reset = form->Get<CommandButton>("Command4");
    uitest::Click(&reset);

    for (const char* name : {"Text1", "Text4", "Text5", "Text7", "Text9"}) QVERIFY2(Box(name).text().isEmpty(), name);
    QCOMPARE(StepDisplay(), Steps::Hidden);
    // The work boxes and the hidden captions keep the last differences.
    QCOMPARE(Box("Text3").text(), "1");
    QCOMPARE(Box("Text8").text(), "2");
    QCOMPARE(Caption("Label8"), "1");
    QCOMPARE(Caption("Label14"), "2");
    // The button keeps the focus after the click; the reset does not send it back to the first
    // box.
    QCOMPARE(QApplication::focusWidget(), &reset);

    // Shows that the differences left behind by the reset are replaced on the next press: the
    // captions turn from 1 and 2 to 2 and −7.
    Enter({"-3", "4", "-5", "-3"});
    PressResult();
    QCOMPARE(StepDisplay(), Steps::Shown);
    QCOMPARE(Caption("Label8"), "2");
    QCOMPARE(Caption("Label14"), "-7");
    QCOMPARE(Box("Text9").text(), "-3.5");

    // Reset also clears the first-row state of a − c = 0.
    uitest::MessageRecorder messages;
    // a − c = 1 − 1 = 0 and d − b = 2 − 1 = 1, which shows the first row and gives a message; the
    // recorder above is there to take it.
    Enter({"1", "1", "1", "2"});
    PressResult();
    QCOMPARE(StepDisplay(), Steps::FirstRowOnly);
    uitest::Click(&reset);
    QCOMPARE(StepDisplay(), Steps::Hidden);
}

void TestWindow::resetInAFreshWindowChangesNothing()
{
    // One line per child widget with its name, visibility and text. Two such lists are equal only
    // if no control was shown, hidden, rewritten, added or removed in between. The focus is not
    // part of it, since the press itself moves it.
    const auto state = [this] {
        QStringList s;
        for (QWidget* w : form->findChildren<QWidget*>()) {
            QString text;
            if (auto* box = qobject_cast<QLineEdit*>(w)) text = box->text();
            if (auto* label = qobject_cast<QLabel*>(w)) text = label->text();
            s << QStringLiteral("%1 %2 %3").arg(w->objectName()).arg(w->isVisible()).arg(text);
        }
        return s;
    };
    const QStringList before = state();
    auto& reset = form->Get<CommandButton>("Command4");
    reset.setFocus();
    // Presses by the keyboard, the space bar being the key that works a focused button.
    uitest::Press(&reset, Qt::Key_Space);
    QCOMPARE(state(), before);
    QVERIFY(!form->HelpWindow());
}

void TestWindow::helpAndBackKeepEverything()
{
    uitest::MessageRecorder messages;
    Enter({"-3", "-4", "4", "12"});
    PressResult();
    Box("Text5").setFocus();
    // Typed after the press, so box and solution no longer belong together. If coming back from
    // the help window computed or reset anything, either "4abc" or the old result would change.
    uitest::Type(&Box("Text5"), "abc");
    QCOMPARE(Box("Text5").text(), "4abc");

    solver::Form2* help = nullptr;
    // Three visits, because the first one creates the window and the later ones must reuse it: the
    // pointer kept from the first visit has to match each time, and the count has to stay at 1.
    for (int visit = 0; visit < 3; ++visit) {
        OpenHelp();
        if (visit == 0) help = form->HelpWindow();
        QCOMPARE(help->windowIcon().availableSizes(), form->windowIcon().availableSizes());
        QCOMPARE(help->windowIcon().availableSizes(), QList<QSize>({QSize(16, 16), QSize(32, 32)}));
        QCOMPARE(form->HelpWindow(), help);
        QCOMPARE(HelpWindowsAlive(), 1);
        QVERIFY(help->isVisible());
        QVERIFY(!form->isVisible());
        // A window of its own, which the desktop is told belongs to the solver window.
        QVERIFY(help->isWindow());
        QVERIFY(help->windowHandle());
        // Being transient for the solver window is what lets a window manager keep the two
        // together, though each is a window in its own right.
        QCOMPARE(help->windowHandle()->transientParent(), form->windowHandle());
        // Asked on each visit, so the return button must have the focus again when the window is
        // shown anew and not only when it is created.
        QCOMPARE(QApplication::focusWidget(), &help->Get<CommandButton>("Command1"));
        QCOMPARE(help->TabOrder().size(), size_t(1));

        if (visit == 1) {
            // Enter on the focused return button presses it.
            uitest::Press(QApplication::focusWidget(), Qt::Key_Return);
            QVERIFY(uitest::ShowAndActivate(form));
        } else {
            ReturnFromHelp();
        }
        QVERIFY(form->isVisible());
        QVERIFY(!help->isVisible());
        // Leaving the help window hides it without unloading it, which is why the next visit finds
        // the same object.
        QVERIFY(help->IsLoaded());

        QCOMPARE(Box("Text1").text(), "-3");
        QCOMPARE(Box("Text4").text(), "-4");
        QCOMPARE(Box("Text5").text(), "4abc");
        QCOMPARE(Box("Text7").text(), "12");
        QCOMPARE(Box("Text9").text(), "-2.28571428571429");
        QCOMPARE(Caption("Label14"), "16");
        QCOMPARE(Caption("Label15"), "-7");
        QCOMPARE(StepDisplay(), Steps::Shown);
    }
    QVERIFY(messages.Texts().isEmpty());
}

void TestWindow::resultBoxIsOverwrittenAndReset()
{
    TextBox& result = Box("Text9");
    QTest::mouseClick(&result, Qt::LeftButton);
    // A text with a letter and an Arabic digit shows that the result box takes free typing, and
    // the press then replaces it whole.
    uitest::Type(&result, QStringLiteral("س = ٥"));
    QCOMPARE(result.text(), QStringLiteral("س = ٥"));
    Enter({"2", "3", "1", "5"});
    PressResult();
    QCOMPARE(result.text(), "2");

    QTest::mouseClick(&result, Qt::LeftButton);
    // The four boxes are unchanged, so a second press must give 2 again whatever stands in the
    // result box.
    uitest::Retype(&result, "99");
    // Nothing reads the result box.
    PressResult();
    QCOMPARE(result.text(), "2");
    // Once more, so that the reset and not the press is what empties a typed text.
    uitest::Retype(&result, "99");
    uitest::Click(&form->Get<CommandButton>("Command4"));
    QCOMPARE(result.text(), QString());
}

// Shown or not, the work boxes never take the focus; the window's tab order is the shared windows
// test's.
void TestWindow::workBoxesNeverTakeTheFocus()
{
    // Tabs on from wherever the focus is and looks at each stop before leaving it. The same walk
    // follows a solving press, when the two boxes hold −2 and 2, since having a text must not make
    // them a stop either.
    for (int i = 0; i < 12; ++i) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus != &Box("Text3") && focus != &Box("Text8"));
        uitest::Press(focus, Qt::Key_Tab);
    }
    Enter({"1", "2", "3", "4"});
    PressResult();
    for (int i = 0; i < 12; ++i) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus != &Box("Text3") && focus != &Box("Text8"));
        uitest::Press(focus, Qt::Key_Tab);
    }
}

void TestWindow::enterPressesOnlyAFocusedButton()
{
    Enter({"2", "3", "1", "5"});
    // Qt reports the main Enter key and the one on the number pad as different keys, so both are
    // tried in a text box; neither may solve the equation.
    uitest::Press(&Box("Text7"), Qt::Key_Return);
    uitest::Press(&Box("Text7"), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(StepDisplay(), Steps::Hidden);
    QCOMPARE(Box("Text9").text(), QString());

    // The focus is moved by Tab instead of being set, so this also fixes that the result button
    // follows the last box and the reset button follows the result button.
    uitest::Press(&Box("Text7"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), &form->Get<CommandButton>("Command1"));
    uitest::Press(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(Box("Text9").text(), "2");
    QCOMPARE(StepDisplay(), Steps::Shown);

    uitest::Press(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), &form->Get<CommandButton>("Command4"));
    uitest::Press(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(StepDisplay(), Steps::Hidden);
    // Tells the reset from the exit button: the steps are gone, but the window is still there.
    QVERIFY(form->isVisible());
}

void TestWindow::exitEndsTheProgram()
{
    // Has the help window loaded and hidden, so that ending the program is tried with both windows
    // in existence and the check on the help window below has an object to ask.
    OpenHelp();
    ReturnFromHelp();
    // Typed but not solved: the result box is still empty when the program ends. A press that was
    // still handled afterwards would write 2 there, which the last line would notice.
    Enter({"2", "3", "1", "5"});
    uitest::Click(&form->Get<CommandButton>("Command2"));
    QVERIFY(runtime::ProgramHasEnded());
    QVERIFY(!form->isVisible());
    QVERIFY(!form->HelpWindow()->isVisible());
    // No handler runs after the end.
    form->Get<CommandButton>("Command1").click();
    QCOMPARE(Box("Text9").text(), QString());
}

void TestWindow::closingTheHelpWindowLeadsBack()
{
    Enter({"5", "-5", "3", "4"});
    PressResult();
    for (int visit = 0; visit < 2; ++visit) {
        OpenHelp();
        solver::Form2* help = form->HelpWindow();
        // Closes through the platform window, the way a window's own close button does, and not
        // through the return button. It has to lead back to the solver window just the same, with
        // x = 9 ÷ 2 = 4.5 still on view, and the second visit shows that the help window survives
        // it.
        help->windowHandle()->close();
        QVERIFY(!runtime::ProgramHasEnded());
        QVERIFY(uitest::ShowAndActivate(form));
        QVERIFY(form->isVisible());
        QVERIFY(!help->isVisible());
        QCOMPARE(form->HelpWindow(), help);
        QCOMPARE(Box("Text9").text(), "4.5");
    }
    QCOMPARE(HelpWindowsAlive(), 1);
}

void TestWindow::closingTheSolverWindowEndsTheProgram_data()
{
    // clang-format off
    QTest::addColumn<bool>("helpLoaded");
    // The two cases differ in whether a second top-level window exists when the solver window
    // closes; a hidden one must neither keep the program running nor come back on view.
    QTest::newRow("help never opened") << false;
    QTest::newRow("help loaded and hidden") << true;
    // clang-format on
}

void TestWindow::closingTheSolverWindowEndsTheProgram()
{
    QFETCH(bool, helpLoaded);
    if (helpLoaded) {
        OpenHelp();
        ReturnFromHelp();
    }
    form->windowHandle()->close();
    QVERIFY(runtime::ProgramHasEnded());
    QVERIFY(!form->isVisible());
    // Goes over all top-level widgets and not just the two known windows, so anything else left on
    // screen is found and named.
    for (QWidget* w : QApplication::topLevelWidgets()) QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
}

// Random user actions; after every one the window must hold together.
void TestWindow::randomWalk()
{
    // A mixture that reaches each outcome of a press: equal texts in the first and third boxes
    // give a − c = 0, an empty text and words count as 0, "-4س" has a letter after its number, and
    // "1E400" cannot be held in a double. Repeating an entry or adding one changes the walk that
    // the fixed seed produces.
    const QStringList tokens = {"2",
                                "-3",
                                "0",
                                "",
                                QStringLiteral("صفر"),
                                QStringLiteral("٣"),
                                "7",
                                "1.5",
                                "-0.25",
                                "1E3",
                                QStringLiteral("-4س"),
                                " 5",
                                "12",
                                "-7",
                                "x",
                                "0.1",
                                "1E400"};
    uitest::MessageRecorder messages;
    // What the walk expects of the window, kept up by the actions.
    QStringList typed = {"", "", "", ""};
    Steps expected = Steps::Hidden;
    solver::Form2* help = nullptr;
    bool pressed = false;
    // An action returns a description of what it did, not a verdict. A fault that can be seen only
    // in the middle of one is kept here until the invariant reports it.
    QString actionFault;

    // Each action begins with this, so the invariant judges only the messages and the press of the
    // action just done.
    const auto start = [&] {
        messages.Clear();
        pressed = false;
    };
    // Goes to the help window and back within one action. That the help window was on view alone
    // has to be checked on the way, because by the time the invariant runs the solver window is
    // back.
    const auto visitHelp = [&](bool closeIt) {
        start();
        uitest::Click(&form->Get<CommandButton>("Command3"));
        if (!help) help = form->HelpWindow();
        if (form->HelpWindow() != help || !help->isVisible() || form->isVisible())
            actionFault = QStringLiteral("the help window is not on view alone");
        if (closeIt)
            help->windowHandle()->close();
        else
            uitest::Click(&help->Get<CommandButton>("Command1"));
        return QString();
    };

    // The hostile actions paste a text that begins with a letter, so it never lengthens a number
    // it is pasted after.
    const QString prose = hostile::Prose();
    // Where the text goes in: after what is there, or in place of everything. In the box actions
    // it is drawn before the box is chosen, and that order is part of what a given seed replays.
    const auto hostileAt = [](QRandomGenerator& random) {
        return random.bounded(2) ? hostile::At::End : hostile::At::Everything;
    };
    // act works on a randomly chosen box and returns the text that the box should hold afterwards.
    // That goes into the model, and the invariant compares it with the box.
    const auto hostileInto = [&](QRandomGenerator& random, auto act) {
        start();
        const int i = int(random.bounded(4));
        typed[i] = act(Box(kBoxes[i]));
        return QString::fromLatin1(kBoxes[i]);
    };

    // The ordinary actions weigh 10 times their share, so that one action in about 21 is hostile.
    const QList<uitest::WalkAction> actions = {
        {QStringLiteral("type a coefficient"), 40,
         [&](QRandomGenerator& random) {
             start();
             const int i = int(random.bounded(4));
             const QString token = tokens[random.bounded(tokens.size())];
             TextBox& box = Box(kBoxes[i]);
             QTest::mouseClick(&box, Qt::LeftButton);
             uitest::Retype(&box, token);
             // Only the text changes in the model. The step display still belongs to the last
             // press, so expected stays as it is until the next press or reset.
             typed[i] = token;
             return QStringLiteral("'%1' into %2").arg(token, kBoxes[i]);
         }},
        {QStringLiteral("type into the result box"), 10,
         [&](QRandomGenerator&) {
             // The typed "9" is not entered in the model: the invariant looks at the result box
             // only after a press, which overwrites it.
             start();
             QTest::mouseClick(&Box("Text9"), Qt::LeftButton);
             uitest::Type(&Box("Text9"), "9");
             return QString();
         }},
        {QStringLiteral("press result"), 20,
         [&](QRandomGenerator& random) {
             start();
             auto& result = form->Get<CommandButton>("Command1");
             const bool byMouse = random.bounded(2) != 0;
             if (byMouse) {
                 uitest::Click(&result);
             } else {
                 result.setFocus();
                 uitest::Press(&result, Qt::Key_Return);
             }
             // Only notes that a press took place. What it should have led to depends on the typed
             // texts and is worked out in the invariant.
             pressed = true;
             return byMouse ? QStringLiteral("click") : QStringLiteral("Enter");
         }},
        {QStringLiteral("reset"), 10,
         [&](QRandomGenerator&) {
             start();
             uitest::Click(&form->Get<CommandButton>("Command4"));
             // Besides the boxes, the reset hides the steps, so both parts of the model go back to
             // their start values.
             typed = {"", "", "", ""};
             expected = Steps::Hidden;
             return QString();
         }},
        {QStringLiteral("help and back"), 10, [&](QRandomGenerator&) { return visitHelp(false); }},
        {QStringLiteral("help and close it"), 10, [&](QRandomGenerator&) { return visitHelp(true); }},
        {QStringLiteral("paste a megabyte"), 1,
         [&](QRandomGenerator& random) {
             const auto at = hostileAt(random);
             return hostileInto(random, [&](TextBox& box) { return hostile::Paste(&box, prose, at); });
         }},
        {QStringLiteral("hold Ctrl+V down"), 1,
         [&](QRandomGenerator& random) {
             const auto at = hostileAt(random);
             return hostileInto(random, [&](TextBox& box) { return hostile::HeldPaste(&box, prose, at); });
         }},
        {QStringLiteral("hold a letter down"), 1,
         [&](QRandomGenerator& random) {
             return hostileInto(random, [](TextBox& box) { return hostile::HeldCharacter(&box, QChar(0x0633)); });
         }},
        {QStringLiteral("hold backspace down"), 1,
         [&](QRandomGenerator& random) {
             return hostileInto(random, [](TextBox& box) { return hostile::HeldBackspace(&box); });
         }},
        {QStringLiteral("hold Ctrl+V down in the result box"), 1,
         [&](QRandomGenerator& random) {
             // Nothing reads the result box.
             start();
             // The returned text is dropped, as this box is not in the model; what is tested is
             // that the window stays whole and the next press still works.
             hostile::HeldPaste(&Box("Text9"), prose, hostileAt(random));
             return QString();
         }},
    };

    // Uses the program's own reader to foresee a failing press: it throws for a number beyond a
    // double, such as "1E400". Texts without a number are readable and count as 0.
    const auto readable = [](const QString& text) {
        try {
            runtime::LeadingNumber(text);
            return true;
        } catch (const runtime::Failure&) {
            return false;
        }
    };

    // Returns the first fault found, or an empty string if all is well. It also brings expected up
    // to date after a press, so it must run once after each action and before the step display is
    // compared at its end.
    const auto invariant = [&]() -> QString {
        if (!actionFault.isEmpty()) return actionFault;
        // Exactly one window on screen.
        if (form->isVisible() == (help && help->isVisible())) return QStringLiteral("not exactly one window on view");
        if (runtime::ProgramHasEnded()) return QStringLiteral("the program ended");
        // None before the first visit and exactly one ever after, hidden or not.
        if (HelpWindowsAlive() != (help ? 1 : 0)) return QStringLiteral("help windows: %1").arg(HelpWindowsAlive());
        for (int i = 0; i < 4; ++i)
            if (Box(kBoxes[i]).text() != typed[i]) return QStringLiteral("%1 changed").arg(kBoxes[i]);

        // One unreadable box is enough for the press to fail. The work boxes are not looked at in
        // this case, since how far they were written depends on which box it was.
        if (pressed && !std::all_of(typed.cbegin(), typed.cend(), readable)) {
            expected = Steps::Hidden;
            if (messages.Texts() != QStringList{kOutOfRange}) return QStringLiteral("no report of the typed number");
            if (!Box("Text9").text().isEmpty() || !Caption("Label8").isEmpty() || !Caption("Label14").isEmpty())
                return QStringLiteral("an earlier equation stays on view");
        } else if (pressed) {
            // Read back from the work boxes, because x is the quotient of the differences as
            // written there, not of the unrounded ones.
            const double q = runtime::LeadingNumber(Box("Text3").text());
            const double p = runtime::LeadingNumber(Box("Text8").text());
            const double a = runtime::LeadingNumber(typed[0]);
            const double c = runtime::LeadingNumber(typed[2]);
            // The texts carry fifteen digits, so equality to the last bit cannot be asked. The
            // allowance is 1e-12 of the difference, but never less than 1e-12 itself: for a − c =
            // 1000 it is 1e-9, for 0.1 it is still 1e-12.
            if (std::abs(q - (a - c)) > 1e-12 * std::max(1.0, std::abs(a - c))) return QStringLiteral("a − c is wrong");
            if (Caption("Label8") != Box("Text3").text() || Caption("Label15") != Box("Text3").text())
                return QStringLiteral("the captions of a − c differ from its work box");
            if (Caption("Label11") != Box("Text8").text() || Caption("Label14") != Box("Text8").text())
                return QStringLiteral("the captions of d − b differ from its work box");
            // An exact comparison fits here: the case without a single x is recognised by a work
            // box that reads 0, and then d − b alone decides between every number and none.
            if (q == 0.0) {
                expected = Steps::FirstRowOnly;
                if (!Box("Text9").text().isEmpty()) return QStringLiteral("a result for a − c = 0");
                if (messages.Texts() != QStringList{p == 0.0 ? kEveryNumber : kNoSolution})
                    return QStringLiteral("the wrong message for a − c = 0");
            } else {
                expected = Steps::Shown;
                const double x = runtime::LeadingNumber(Box("Text9").text());
                // Multiplies back instead of dividing again, so that the check does not repeat the
                // computation it judges. For a − c = −7 and d − b = 16, x × −7 must come out as 16
                // within the allowance.
                if (std::abs(x * q - p) > 1e-12 * std::max(1.0, std::abs(p))) return QStringLiteral("x is wrong");
                if (!messages.Texts().isEmpty()) return QStringLiteral("a message for a solution");
            }
        } else if (!messages.Texts().isEmpty()) {
            return QStringLiteral("a message without a press");
        }
        // Made after every action, with or without a press, so typing, visits to the help window
        // and pasting are all shown to leave the steps of the last press in place.
        if (StepDisplay() != expected) return QStringLiteral("the step display is not ") + Name(expected);
        return QString();
    };

    // The fixed seed makes the 300 actions the same on each run, so a reported fault can be played
    // again. A change to the list of actions, their weights or the random numbers they draw gives
    // a different walk.
    const QString broken = uitest::RandomWalk(20240607, 300, actions, invariant);
    QVERIFY2(broken.isEmpty(), qPrintable(broken));
}

// Supplies a main with a QApplication, which widgets need before the first window is built. The
// include after it brings in the meta-object code of the test class, which is declared in a source
// file and not in a header.
QTEST_MAIN(TestWindow)
#include "tst_window.moc"
