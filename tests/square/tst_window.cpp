// The square window: how it opens, its icon, the given and required boxes with their captions
// and message, the keyboard, ending the program, and a random walk that checks its rules.

#include "runtime/numerictext.h"
#include "runtime/program.h"
#include "squarewindow.h"
#include "support/hostile.h"
#include "support/boxink.h"
#include "support/openwindow.h"
#include "support/randomwalk.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <memory>

using namespace squaretest;

// Tests run through one window that is made new for each test function and each data row, so no
// row sees another's clicks. Most tests drive it with Do and its step lists, then read the state
// back through Ticked, Disabled, Shown and SeenOnTop, and the table tests compare that with their
// rows. randomWalk instead keeps its own account of what a step may change and compares the window
// with it. Message boxes are caught by a recorder made at the start of a test, except where the
// real box is the subject.
class TestWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensAsLaidOut();
    void captionsAndSettings();
    void noteFitsItsBox();
    void icon_data();
    void icon();

    void resultButton_data();
    void resultButton();
    void givenBoxShowsItsInput();
    void requiredBox_data();
    void requiredBox();
    void answerShowsItsFormulaOnTop_data();
    void answerShowsItsFormulaOnTop();
    void realMessageBoxesInARow();
    void keyboard();

    void exitButtonEndsTheProgram();
    void closingTheWindowEndsTheProgram();

    void randomWalk_data();
    void randomWalk();

private:
    QString SeenOnTop() const;
    QStringList Shown() const;
    QStringList Disabled() const;

    // Owns the window under test, made in init and destroyed in cleanup.
    std::unique_ptr<uitest::OpenWindow<square::Form1>> window;
    // Borrowed from window, so it is valid only between init and cleanup.
    square::Form1* form = nullptr;
};

// Runs once, before the first window is made. The name given here is the title
// realMessageBoxesInARow expects on the boxes.
void TestWindow::initTestCase() { runtime::StartProgram({QStringLiteral("Brunthe"), QString()}); }

// Runs before each test function and each data row. When the window doesn't open, the failed
// QVERIFY makes Qt Test skip that test, so the tests may use form without checking it.
void TestWindow::init()
{
    window = std::make_unique<uitest::OpenWindow<square::Form1>>();
    form = &window->Form();
    QVERIFY(window->Opened());
}

void TestWindow::cleanup()
{
    // Cleared before the window goes, so that it is at no time left pointing at a destroyed form.
    form = nullptr;
    window.reset();
}

// The formula caption seen where the six lie stacked, or "" where none is.
QString TestWindow::SeenOnTop() const
{
    auto& frame = form->Get("Frame1");
    // geometry() counts from the label's parent and childAt from the frame, so this point is right
    // only while Label7 is a direct child of Frame1.
    const QPoint place = form->Get("Label7").geometry().center();
    // childAt passes over hidden widgets and returns the uppermost of those that overlap, so this
    // tells the stacking order, which isVisible can't. It gives null where no child is on view.
    QWidget* top = frame.childAt(place);
    return top && QString(top->objectName()).startsWith("Label") ? top->objectName() : QString();
}

// The input boxes and formula captions on view.
QStringList TestWindow::Shown() const
{
    // The order is fixed: inputs as in kInputs, then captions from Label3 to Label8, whatever
    // order they appeared in. Expected lists in the tables must follow it, since QCOMPARE on lists
    // compares by position.
    QStringList shown;
    for (const char* name : kInputs)
        if (form->Get(name).isVisible()) shown << name;
    for (const char* name : kFormulaLabels)
        if (form->Get(name).isVisible()) shown << name;
    return shown;
}

// The names of the given and required boxes that take no click, givens first.
QStringList TestWindow::Disabled() const
{
    QStringList disabled;
    // Both arrays have three names, so their addresses are of one type and can share this list. A
    // fourth name in just one of them would not compile.
    for (const auto* names : {&kGivens, &kRequired})
        for (const char* name : *names)
            if (!form->Get(name).isEnabled()) disabled << name;
    return disabled;
}

// The pixel values come from twips at 15 to the pixel: 8565 / 15 = 571 wide, 4680 / 15 = 312 high,
// at 540 / 15 = 36 and 1440 / 15 = 96.
void TestWindow::opensAsLaidOut()
{
    // Client area 8565 x 4680 twips at 540, 1440, fixed: a minimise button and no maximise.
    QCOMPARE(form->geometry(), QRect(36, 96, 571, 312));
    QVERIFY(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    QCOMPARE(form->minimumSize(), QSize(571, 312));
    QCOMPARE(form->maximumSize(), QSize(571, 312));
    QCOMPARE(form->windowTitle(), QStringLiteral("تطبيقات على المربع"));
    QCOMPARE(form->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(form->Get("Frame1").layoutDirection(), Qt::RightToLeft);

    QVERIFY(Ticked(*form, kGivens).isEmpty());
    QVERIFY(Ticked(*form, kRequired).isEmpty());
    QVERIFY(Disabled().isEmpty());
    QVERIFY(Shown().isEmpty());
    for (const char* name : {"Text1", "Text3", "Text4", "Text5"}) QCOMPARE(form->Get<QLineEdit>(name).text(), "");
    // Unlike the three inputs, the answer's box is on view from the start, with no box ticked.
    QVERIFY(form->Get("Text5").isVisible());

    // Inside the frame, positions count from the frame.
    QCOMPARE(form->Get("Frame1").geometry(), QRect(136, 40, 425, 257));
    // The parent is checked along with the geometry because the same numbers under another parent
    // would mean another place on the screen.
    QCOMPARE(form->Get("Check7").parentWidget(), &form->Get("Frame1"));
    QCOMPARE(form->Get("Check7").geometry(), QRect(136, 128, 65, 25));
    QCOMPARE(form->Get("Text5").geometry(), QRect(64, 216, 137, 33));
    QCOMPARE(form->Get("Label9").parentWidget(), form);

    // The focus starts on the first tab stop that is on view: the text boxes are hidden.
    QCOMPARE(QApplication::focusWidget(), &form->Get("Check7"));
}

// The formula captions listed here are the key to the later tables: Label3 and Label4 give the
// side from the area and from the perimeter, Label5 and Label6 the perimeter from the side and
// from the area, Label7 and Label8 the area from the side and from the perimeter.
void TestWindow::captionsAndSettings()
{
    const QList<std::pair<const char*, QString>> captions = {
        {"Command2", QStringLiteral("خروج")},
        {"Command1", QStringLiteral("الناتج المطلوب هو")},
        {"Check1", QStringLiteral("الطول")},
        {"Check3", QStringLiteral("المحيط")},
        {"Check4", QStringLiteral("المساحة")},
        {"Check5", QStringLiteral("الطول")},
        {"Check6", QStringLiteral("المحيط")},
        {"Check7", QStringLiteral("المساحة")},
        {"Label8", QStringLiteral("مساحة المربع = (محيط المربع÷4)في نفسه")},
        {"Label7", QStringLiteral("مساحة المربع = الضلع في نفسه")},
        {"Label6", QStringLiteral("محيط المربع = جذر المساحة × 4")},
        {"Label5", QStringLiteral("محيط المربع = 4×طول الضلع")},
        {"Label4", QStringLiteral("طول ضلع المربع =محيط المربع÷4")},
        {"Label3", QStringLiteral("طول المربع=جذر المساحة")},
        {"Label1", QStringLiteral("المعطيات")},
        {"Label2", QStringLiteral("المطلوب")},
        {"Label10", QStringLiteral("Orvenko")},
        {"Label9", QStringLiteral("ملاحظة : يجب أن تكون وحدات القياس المستخدمة موحدة")},
    };
    for (const auto& [name, caption] : captions) {
        QWidget& control = form->Get(name);
        // A name in the list must be a label or a button. Anything else, such as a text box, would
        // make the cast in the other branch null and crash the test.
        if (auto* label = qobject_cast<QLabel*>(&control)) {
            QCOMPARE(label->text(), caption);
            // alignment() holds the vertical flags too, so they are masked off before comparing.
            QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        } else {
            QCOMPARE(qobject_cast<QAbstractButton*>(&control)->text(), caption);
        }
        // The listed controls run left to right although the form and the frame run right to left,
        // so the direction must be set on them and not inherited.
        QCOMPARE(control.layoutDirection(), Qt::LeftToRight);
    }
    QCOMPARE(form->Get<QGroupBox>("Frame1").title(), QStringLiteral("عمليات على المربع"));
    QCOMPARE(form->Get<QLineEdit>("Text5").alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

    const QColor lightOrange(255, 224, 192);
    for (const char* name : kFormulaLabels) QCOMPARE(form->Get(name).palette().color(QPalette::Window), lightOrange);
    QCOMPARE(form->Get("Label10").palette().color(QPalette::Window), QColor(128, 255, 128));
    QCOMPARE(form->Get("Label9").palette().color(QPalette::Window), QColor(255, 192, 255));
    QVERIFY(form->Get("Label9").font().bold());
    QCOMPARE(form->Get("Label9").font().pixelSize(), 16);
    // A label with no font of its own shows the form's, in contrast to the bold 16 pixel note
    // above.
    QCOMPARE(form->Get("Label1").font(), form->font());
}

// The note is Arabic text in a box of fixed size, so a wider font could cut it off. The first
// check wants the text to fit on one line, the second wants the height it needs at the box's width
// to be there.
void TestWindow::noteFitsItsBox()
{
    auto& note = form->Get<QLabel>("Label9");
    QVERIFY(QFontMetrics(note.font()).horizontalAdvance(note.text()) <= note.contentsRect().width());
    QVERIFY(note.heightForWidth(note.width()) <= note.height());
}

void TestWindow::icon_data()
{
    // clang-format off
    QTest::addColumn<int>("size");
    QTest::newRow("16") << 16;
    QTest::newRow("32") << 32;
    // clang-format on
}

void TestWindow::icon()
{
    QFETCH(int, size);
    // The window's icon must offer this size itself, so that Qt need not scale another one.
    QVERIFY(form->windowIcon().availableSizes().contains(QSize(size, size)));

    // A missing resource gives a null image, whose size is empty, so the size check fails before
    // any pixel is read.
    const QImage image(QStringLiteral(":/square/icons/brunthe-%1.png").arg(size));
    QCOMPARE(image.size(), QSize(size, size));
    QCOMPARE(image.format(), QImage::Format_Indexed8);

    // Every pixel is clear or one of the classic sixteen colours.
    const QSet<QRgb> classic = {0xff000000, 0xff800000, 0xff008000, 0xff808000, 0xff000080, 0xff800080,
                                0xff008080, 0xffc0c0c0, 0xff808080, 0xffff0000, 0xff00ff00, 0xffffff00,
                                0xff0000ff, 0xffff00ff, 0xff00ffff, 0xffffffff};
    QSet<QRgb> used;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Only fully clear pixels are passed over. The colours in the set are opaque, so a
            // half clear pixel fails the next check, even if its red, green and blue match.
            if (qAlpha(pixel) == 0) continue;
            QVERIFY2(classic.contains(pixel), qPrintable(QString::number(pixel, 16)));
            used.insert(pixel);
        }
    }
    // The sheet, its border, the mark and the block.
    for (const QRgb colour : {0xffc0c0c0, 0xff000080, 0xffff0000, 0xffffff00}) QVERIFY(used.contains(colour));
    // The block lies across the sheet's left edge: yellow both left and right of it.
    int sheetLeft = size;
    // The starting values lie outside the image on the side that makes the last check fail if a
    // colour is not found: with no yellow, yellowLeft stays at size and can't be less than
    // sheetLeft.
    int yellowLeft = size;
    int yellowRight = -1;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The leftmost dark blue pixel in any row marks the left edge of the sheet's border.
            if (image.pixel(x, y) == 0xff000080) sheetLeft = qMin(sheetLeft, x);
            if (image.pixel(x, y) == 0xffffff00) {
                yellowLeft = qMin(yellowLeft, x);
                yellowRight = qMax(yellowRight, x);
            }
        }
    }
    QVERIFY(yellowLeft < sheetLeft && yellowRight > sheetLeft);
}

namespace {

// What Text5 holds before the steps; the user may type into it.
const QString kEarlier = QStringLiteral("سابق");

}  // namespace

// What the result button writes, and reports, after the clicks and typing before it; the table
// of answers is the answers' own test.
void TestWindow::resultButton_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("text5");
    // The messages expected over the whole run of steps, in order, without those for missing
    // givens.
    QTest::addColumn<QStringList>("messages");
    const QStringList none;

    // The side is a quarter of the perimeter: 10 / 4 = 2.5.
    QTest::newRow("side from the perimeter") << QStringList{"Check3", "Text3=10", "Check5", "Command1"} << "2.5" << none;
    // The two givens disagree on purpose: the perimeter gives 10 / 4 = 2.5, the area would give a
    // side of 10, so the answer shows which one was used.
    QTest::newRow("perimeter and area given: from the perimeter")
        << QStringList{"Check3", "Text3=10", "Check4", "Text4=100", "Check5", "Command1"} << "2.5" << none;
    // Once Check3 is cleared, the side comes from the area, 4 as the root of 16. The 10 still held
    // by the hidden Text3 would give 2.5.
    QTest::newRow("a cleared given no longer counts")
        << QStringList{"Check3", "Text3=10", "Check4", "Text4=16", "Check5", "Check3", "Command1"} << "4" << none;
    // 4 × 3 = 12 at the first press, 4 × 5 = 20 at the second, which replaces the first without
    // any click on a required box.
    QTest::newRow("each press answers anew")
        << QStringList{"Check1", "Text1=3", "Check6", "Command1", "Text1=5", "Command1"} << "20" << none;

    // Nothing is written: the text stays, unless a click on a required box emptied it, since an
    // answer stands under its own quantity's formula alone.
    QTest::newRow("no required box") << QStringList{"Check1", "Text1=3", "Command1"} << kEarlier << none;
    // Check1 is there so that Check7 can be ticked, then cleared again. What is left is the area
    // itself, and no answer is made from a quantity to itself.
    QTest::newRow("area required, only its own given")
        << QStringList{"Check4", "Check1", "Text4=16", "Check7", "Check1", "Command1"} << "" << none;
    QTest::newRow("required box cleared again")
        << QStringList{"Check1", "Text1=3", "Check6", "Check6", "Command1"} << "" << none;
    // With Check1 cleared, the second press has no given to work from. It leaves the 12 in place,
    // since no required box was clicked after it was written.
    QTest::newRow("the last answer stays")
        << QStringList{"Check1", "Text1=3", "Check6", "Command1", "Check1", "Command1"} << "12" << none;
    // No press follows Check7, so the click alone has to empty the box.
    QTest::newRow("another quantity required after an answer")
        << QStringList{"Check3", "Text3=35199.03764", "Check5", "Command1", "Check7"} << "" << none;
    QTest::newRow("the required box cleared after an answer")
        << QStringList{"Check1", "Text1=3", "Check6", "Command1", "Check6", "Command1"} << "" << none;
    // With Check1 cleared, Check5 finds no given and is cleared again by the window. That click
    // empties the answer as well, though the box ends as it began.
    QTest::newRow("the required box cleared by itself after an answer")
        << QStringList{"Check1", "Text1=3", "Check6", "Command1", "Check1", "Check5"} << "" << none;

    // A failing step is reported, and empties the box: an earlier answer would read as its own.
    QTest::newRow("negative area, side") << QStringList{"Check4", "Text4=-4", "Check5", "Text5=9", "Command1"} << ""
                                         << QStringList{kNegativeRoot};
    // The first press writes 3, the root of 9. The second fails on -4, and the 3 must not stay.
    QTest::newRow("negative area after an answer")
        << QStringList{"Check4", "Text4=9", "Check5", "Command1", "Text4=-4", "Command1"} << ""
        << QStringList{kNegativeRoot};
    // One message for two presses: the failure leaves nothing behind, and the root of 0.25 is 0.5.
    QTest::newRow("after a failure the next press answers")
        << QStringList{"Check4", "Text4=-4", "Check5", "Command1", "Text4=0.25", "Command1"} << "0.5"
        << QStringList{kNegativeRoot};
    // 1e200 fits in a double, but its square, 1e400, does not. The 9 is typed after the click on
    // Check7, which empties the box too, so an empty box at the end is the work of the press.
    QTest::newRow("square beyond a double")
        << QStringList{"Check1", "Text1=1e200", "Check7", "Text5=9", "Command1"} << "" << QStringList{kOverflow};
    // Here the given itself can't be held in a double, so the failure comes in reading it and has
    // a message other than the one for a result that is too large.
    QTest::newRow("given beyond a double")
        << QStringList{"Check3", "Text3=1e999", "Check5", "Text5=9", "Command1"} << "" << QStringList{kOutOfRange};
    // clang-format on
}

void TestWindow::resultButton()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, text5);
    QFETCH(QStringList, messages);

    uitest::MessageRecorder recorder;
    // Text5 opens empty, so text is put there first. Without it, a press that leaves the box alone
    // would look the same as one that empties it.
    const QString typed = Do(*form, {QStringLiteral("Text5=") + kEarlier});
    QVERIFY2(typed.isEmpty(), qPrintable(typed));
    const QString done = Do(*form, steps);
    QVERIFY2(done.isEmpty(), qPrintable(done));

    QCOMPARE(form->Get<QLineEdit>("Text5").text(), text5);
    // The window's own message for a missing given is not what this table is about.
    QStringList reports = recorder.Texts();
    // They are dropped from anywhere in the list. requiredBox counts them.
    reports.removeAll(kMissingGivens);
    QCOMPARE(reports, messages);
    QVERIFY(!runtime::ProgramHasEnded());
}

void TestWindow::givenBoxShowsItsInput()
{
    for (int i = 0; i < 3; ++i) {
        // Do refuses to type into a hidden box, so an empty result also proves that the click
        // brought the input on view.
        QVERIFY(Do(*form, {kGivens[i], QStringLiteral("%1=7").arg(kInputs[i])}).isEmpty());
        QCOMPARE(Shown(), QStringList{kInputs[i]});
        // Hidden, the box keeps its text.
        QVERIFY(Do(*form, {kGivens[i]}).isEmpty());
        QVERIFY(Shown().isEmpty());
        QVERIFY(Do(*form, {kGivens[i]}).isEmpty());
        QCOMPARE(form->Get<QLineEdit>(kInputs[i]).text(), "7");
        // Cleared again, so that the next round starts with no given ticked and Shown can be
        // compared with a single name.
        QVERIFY(Do(*form, {kGivens[i]}).isEmpty());
    }
    // Clicks on the givens alone must not disable or tick anything in the required column.
    QVERIFY(Disabled().isEmpty());
    QVERIFY(Ticked(*form, kRequired).isEmpty());
}

void TestWindow::requiredBox_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QStringList>("action");
    // Counted for the action alone: requiredBox forgets the messages of the setup.
    QTest::addColumn<int>("messages");  // how often the message for missing givens shows
    // Givens come first, then required boxes, in the order of their arrays.
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<QStringList>("disabled");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("top");

    // The four ways a click on a required box goes.
    QTest::newRow("tick, an other given ticked")
        << QStringList{"Check1"} << QStringList{"Check6"} << 0 << QStringList{"Check1", "Check6"}
        << QStringList{"Check3"} << QStringList{"Text1", "Label5"} << "Label5";
    // Two messages from one click: the window clears the refused box, which raises a second Click,
    // and that finds no given either.
    QTest::newRow("tick, other givens clear")
        << QStringList{} << QStringList{"Check5"} << 2 << QStringList{} << QStringList{} << QStringList{} << "";
    QTest::newRow("clear, an other given ticked")
        << QStringList{"Check4", "Check5"} << QStringList{"Check5"} << 0 << QStringList{"Check4"} << QStringList{}
        << QStringList{"Text4"} << "";
    // The third setup click takes the last given away while Check5 stays ticked. The click then
    // clears Check5 itself, so the window has no box to clear back and one message shows, not two.
    QTest::newRow("clear, other givens clear")
        << QStringList{"Check4", "Check5", "Check4"} << QStringList{"Check5"} << 1 << QStringList{}
        << QStringList{} << QStringList{} << "";

    // The area can't be found from the area, so Check4 alone counts as no given. It stays ticked
    // and enabled.
    QTest::newRow("tick, only the own given ticked")
        << QStringList{"Check4"} << QStringList{"Check7"} << 2 << QStringList{"Check4"} << QStringList{}
        << QStringList{"Text4"} << "";
    // Ticking a required box disables the given of the same quantity but doesn't clear it, so
    // Text1 stays on view too.
    QTest::newRow("the own given stays ticked, disabled")
        << QStringList{"Check1", "Check3"} << QStringList{"Check5"} << 0
        << QStringList{"Check1", "Check3", "Check5"} << QStringList{"Check1"}
        << QStringList{"Text1", "Text3", "Label4"} << "Label4";
    // The click shows the formula from the area, though a press would answer from the perimeter.
    // answerShowsItsFormulaOnTop covers how the press puts that right.
    QTest::newRow("perimeter and area given: the area's caption for the side")
        << QStringList{"Check3", "Check4"} << QStringList{"Check5"} << 0
        << QStringList{"Check3", "Check4", "Check5"} << QStringList{"Check1"}
        << QStringList{"Text3", "Text4", "Label3"} << "Label3";
    QTest::newRow("the area's caption on top while the perimeter is answered")
        << QStringList{"Check1", "Check6"} << QStringList{"Check7"} << 0
        << QStringList{"Check1", "Check6", "Check7"} << QStringList{"Check3", "Check4"}
        << QStringList{"Text1", "Label5", "Label7"} << "Label7";
    // Before the action, Check6 shows its formula from the area, Check5 and Check7 theirs.
    // Clearing Check5 takes away the side's and the perimeter's captions and leaves Label7, with
    // Check6 still ticked. So a ticked required box does not imply a caption on view.
    QTest::newRow("clearing Check5 hides the captions of a ticked Check6")
        << QStringList{"Check4", "Check6", "Check1", "Check5", "Check7"} << QStringList{"Check5"} << 0
        << QStringList{"Check1", "Check4", "Check6", "Check7"} << QStringList{"Check3", "Check4"}
        << QStringList{"Text1", "Text4", "Label7"} << "Label7";
    QTest::newRow("clearing Check6 hides the caption of a ticked Check5")
        << QStringList{"Check4", "Check1", "Check5", "Check6"} << QStringList{"Check6"} << 0
        << QStringList{"Check1", "Check4", "Check5"} << QStringList{"Check1"} << QStringList{"Text1", "Text4"} << "";
    QTest::newRow("clearing Check7 hides every caption")
        << QStringList{"Check1", "Check3", "Check5", "Check7"} << QStringList{"Check7"} << 0
        << QStringList{"Check1", "Check3", "Check5"} << QStringList{"Check1"} << QStringList{"Text1", "Text3"} << "";
    // Check5 stays ticked with no given left, and its caption stays too: clearing a given does not
    // go back over the required boxes.
    QTest::newRow("clearing a given hides its box only")
        << QStringList{"Check4", "Check5"} << QStringList{"Check4"} << 0 << QStringList{"Check5"}
        << QStringList{"Check1"} << QStringList{"Label3"} << "Label3";
    // Label7 was chosen when Check7 was clicked. The perimeter given later does not bring up
    // Label8.
    QTest::newRow("a second given changes no caption")
        << QStringList{"Check1", "Check7"} << QStringList{"Check3"} << 0 << QStringList{"Check1", "Check3", "Check7"}
        << QStringList{"Check4"} << QStringList{"Text1", "Text3", "Label7"} << "Label7";
    QTest::newRow("a disabled given takes no click")
        << QStringList{"Check1", "Check6"} << QStringList{"Check3"} << 0 << QStringList{"Check1", "Check6"}
        << QStringList{"Check3"} << QStringList{"Text1", "Label5"} << "Label5";
    // The first click on Check5 is refused for want of a given. It must leave nothing that stops
    // the second, which now finds the perimeter.
    QTest::newRow("ticked again once a given is there")
        << QStringList{"Check5", "Check3"} << QStringList{"Check5"} << 0 << QStringList{"Check3", "Check5"}
        << QStringList{"Check1"} << QStringList{"Text3", "Label4"} << "Label4";
    // clang-format on
}

void TestWindow::requiredBox()
{
    QFETCH(QStringList, setup);
    QFETCH(QStringList, action);
    QFETCH(int, messages);
    QFETCH(QStringList, ticked);
    QFETCH(QStringList, disabled);
    QFETCH(QStringList, shown);
    QFETCH(QString, top);

    uitest::MessageRecorder recorder;
    const QString prepared = Do(*form, setup);
    QVERIFY2(prepared.isEmpty(), qPrintable(prepared));
    // The setup may have shown messages of its own, such as the two from a refused first click,
    // and they must not count.
    recorder.Clear();
    const QString done = Do(*form, action);
    QVERIFY2(done.isEmpty(), qPrintable(done));

    // Builds the text repeated messages times, so 0 stands for an empty list. The round brackets
    // matter: they select the count and value constructor.
    QCOMPARE(recorder.Texts(), QStringList(QList<QString>(messages, kMissingGivens)));
    QCOMPARE(Ticked(*form, kGivens) + Ticked(*form, kRequired), ticked);
    QCOMPARE(Disabled(), disabled);
    QCOMPARE(Shown(), shown);
    QCOMPARE(SeenOnTop(), top);
}

// When a press answers, the formula seen on top is the answer's own: the required quantity
// answered, from the given it was answered from. A click on a required box afterwards stacks
// the captions as the layout does again.
void TestWindow::answerShowsItsFormulaOnTop_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("beforePress");  // seen on top before the press
    QTest::addColumn<QString>("text5");
    QTest::addColumn<QString>("top");          // seen on top after it
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("then");     // clicks after the press
    QTest::addColumn<QString>("topThen");

    // The click puts Label3, the area's formula, on top, but the answer 10 / 4 = 2.5 is the
    // perimeter's, so the press must bring Label4 up. Label3 stays on view beneath it.
    QTest::newRow("perimeter and area given, the side from the perimeter")
        << QStringList{"Check3", "Text3=10", "Check4", "Text4=100", "Check5"} << "Label3" << "2.5" << "Label4"
        << QStringList{"Text3", "Text4", "Label3", "Label4"} << QStringList{"Check7"} << "Label8";
    // The perimeter is answered before the area, 4 × 3 = 12, so Label5 must rise over Label7.
    // Check3 is disabled by the ticked Check6, so the click after the press changes nothing.
    QTest::newRow("perimeter and area required, the perimeter answered")
        << QStringList{"Check1", "Text1=3", "Check6", "Check7"} << "Label7" << "12" << "Label5"
        << QStringList{"Text1", "Label5", "Label7"} << QStringList{"Check3"} << "Label5";
    // Both ways to the side give 3, 12 / 4 and the root of 9, so the number can't tell them apart
    // here. Label4 on top does.
    QTest::newRow("all three required from all three given, the side from the perimeter")
        << QStringList{"Check1", "Text1=3", "Check3", "Text3=12", "Check4", "Text4=9", "Check7", "Check6", "Check5"}
        << "Label7" << "3" << "Label4" << QStringList{"Text1", "Text3", "Text4", "Label3", "Label4", "Label5", "Label7"}
        << QStringList{"Check6"} << "Label7";
    QTest::newRow("the formula the click showed")
        << QStringList{"Check1", "Text1=3", "Check7"} << "Label7" << "9" << "Label7" << QStringList{"Text1", "Label7"}
        << QStringList{} << "Label7";
    // A negative perimeter is no failure for the area: -8 / 4 = -2, and its square is 4.
    QTest::newRow("the area from the perimeter")
        << QStringList{"Check3", "Text3=-8", "Check7"} << "Label8" << "4" << "Label8" << QStringList{"Text3", "Label8"}
        << QStringList{} << "Label8";
    // A failing press answers nothing, and leaves the captions as they were.
    QTest::newRow("no answer")
        << QStringList{"Check3", "Text3=10", "Check4", "Text4=-4", "Check6"} << "Label6" << "" << "Label6"
        << QStringList{"Text3", "Text4", "Label6"} << QStringList{} << "Label6";
    // clang-format on
}

void TestWindow::answerShowsItsFormulaOnTop()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, beforePress);
    QFETCH(QString, text5);
    QFETCH(QString, top);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, then);
    QFETCH(QString, topThen);

    // Needed for the row that fails: without a recorder the message would open a real modal box,
    // and the test would wait on it.
    uitest::MessageRecorder recorder;
    QVERIFY(Do(*form, {QStringLiteral("Text5=") + kEarlier}).isEmpty());
    const QString done = Do(*form, steps);
    QVERIFY2(done.isEmpty(), qPrintable(done));
    QCOMPARE(SeenOnTop(), beforePress);
    QVERIFY(Do(*form, {"Command1"}).isEmpty());
    QCOMPARE(form->Get<QLineEdit>("Text5").text(), text5);
    QCOMPARE(SeenOnTop(), top);
    // The press may show and raise a caption but must not hide the others, so the captions from
    // the clicks are in the expected list.
    QCOMPARE(Shown(), shown);
    // What the frame draws there is the answer's caption, nothing of another over it.
    QWidget& caption = form->Get(qPrintable(top));
    // isVisible and childAt can't tell whether something paints over the caption. The frame's
    // picture, cut to the caption's place, must equal the caption drawn by itself.
    QCOMPARE(ink::Grab(form->Get("Frame1")).copy(caption.geometry()), ink::Grab(caption));

    // A click on a required box stacks the captions as the layout does; one on a given changes none.
    QVERIFY(Do(*form, then).isEmpty());
    QCOMPARE(SeenOnTop(), topThen);
}

// This test makes no recorder, so the boxes open and must be closed from within.
void TestWindow::realMessageBoxesInARow()
{
    // The real box, twice: the second comes from the nested Click while the first has closed.
    QStringList seen;
    // The click below does not return while a modal box is open. The timer still fires in the
    // box's own event loop, and is the one thing here that can close it.
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Between the two boxes, or before the first, a tick may find no box active.
        if (!box) return;
        seen << box->windowTitle() + QStringLiteral(": ") + box->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    // Must run before the click, which blocks.
    poll.start(10);
    uitest::Click(&form->Get<runtime::CheckBox>("Check6"));
    poll.stop();
    const QString expected = QStringLiteral("Brunthe: ") + kMissingGivens;
    // Exactly two boxes, as in the table's row for a tick with other givens clear.
    QCOMPARE(seen, QStringList({expected, expected}));
    // After the refusal the window is back where it was: the box clear and the given of its own
    // quantity still enabled.
    QCOMPARE(form->Get<runtime::CheckBox>("Check6").Value(), 0);
    QVERIFY(form->Get("Check3").isEnabled());
}

void TestWindow::keyboard()
{
    // Hidden widgets are no tab stops, so the givens are ticked to bring the three text boxes into
    // the round.
    QVERIFY(Do(*form, {"Check1", "Check3", "Check4"}).isEmpty());
    auto* focus = &form->Get("Text4");
    focus->setFocus();
    QStringList visited;
    // There are 12 stops. The 13th entry shows that the round closes on the box it began with.
    for (int i = 0; i < 13; ++i) {
        visited << QApplication::focusWidget()->objectName();
        uitest::Press(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(visited, QStringList({"Text4", "Text3", "Text1", "Check7", "Check6", "Check5", "Check4", "Check3",
                                   "Check1", "Command1", "Text5", "Command2", "Text4"}));

    // Clear the side and the area with Space, type the perimeter, require the side, press Enter.
    uitest::MessageRecorder recorder;
    // This leaves the perimeter as the one given, so that Check5 is accepted and the answer is 10
    // / 4 = 2.5.
    for (const char* name : {"Check1", "Check4"}) {
        form->Get(name).setFocus();
        uitest::Press(&form->Get(name), Qt::Key_Space);
    }
    auto& perimeter = form->Get("Text3");
    perimeter.setFocus();
    uitest::Retype(&perimeter, QStringLiteral("10"));
    form->Get("Check5").setFocus();
    uitest::Press(&form->Get("Check5"), Qt::Key_Space);
    form->Get("Command1").setFocus();
    uitest::Press(&form->Get("Command1"), Qt::Key_Return);
    QCOMPARE(form->Get<QLineEdit>("Text5").text(), "2.5");
    QCOMPARE(Shown(), QStringList({"Text3", "Label4"}));
    QVERIFY(recorder.Texts().isEmpty());
    // Escape closes nothing.
    uitest::Press(&form->Get("Command1"), Qt::Key_Escape);
    QVERIFY(form->isVisible());
}

void TestWindow::exitButtonEndsTheProgram()
{
    uitest::Click(&form->Get<QAbstractButton>("Command2"));
    QVERIFY(runtime::ProgramHasEnded());
    // Ending the program has to take the window off the screen as well as set the flag.
    QVERIFY(!form->isVisible());
    // No handler runs after the end.
    form->Get<runtime::CheckBox>("Check5").click();
    QVERIFY(form->Get("Check1").isEnabled());
}

void TestWindow::closingTheWindowEndsTheProgram()
{
    // close() returns false if the window refuses to close, so this checks that nothing stands in
    // the way of the user's close button.
    QVERIFY(form->close());
    QVERIFY(runtime::ProgramHasEnded());
}

void TestWindow::randomWalk_data()
{
    // clang-format off
    QTest::addColumn<quint32>("seed");
    // The seed is the row's name, so a failing walk can be run again by itself.
    for (quint32 seed : {1u, 2u, 3u, 20240u}) QTest::newRow(qPrintable(QString::number(seed))) << seed;
    // clang-format on
}

void TestWindow::randomWalk()
{
    QFETCH(quint32, seed);
    uitest::MessageRecorder recorder;
    const char* const boxes[] = {"Check1", "Check3", "Check4", "Check5", "Check6", "Check7"};
    // The values reach the different outcomes: -4 has no root, 1e200 fits a double but its square
    // does not, and some are empty or not plain numbers. None is beyond a double, so the out of
    // range message is unexpected until a hostile action has run.
    const QStringList typed = {"3", "-8", "16", "-4", "", "12abc", "٢٫٥", "0.5", "1e200"};
    // Which required box each formula caption belongs to.
    const QList<std::pair<const char*, const char*>> owner = {{"Label3", "Check5"}, {"Label4", "Check5"},
                                                              {"Label5", "Check6"}, {"Label6", "Check6"},
                                                              {"Label7", "Check7"}, {"Label8", "Check7"}};
    auto& text5 = form->Get<QLineEdit>("Text5");
    // What the walk expects of the window, kept up by the actions.
    QString before;
    bool answered = false;
    bool emptied = false;   // a click on a required box, or a failed answer, empties Text5
    // Also the index at which the messages of the step begin.
    qsizetype reports = 0;  // the messages before the step
    // An action returns just a description of what it did, so a fault in it is kept here and
    // reported by the invariant.
    QString actionFault;
    // Once set it stays set: the invariant goes over the messages of the whole walk after a step,
    // and an earlier out of range message is still among them.
    bool beyondDouble = false;  // a given was ever beyond the range of a double
    // Shows at the end that the rule about an answer's formula was put to use at all.
    bool answerSeen = false;

    const auto isRequired = [](const QString& name) {
        // Comparing a QString with the array's entries compares the text, not the pointers.
        return std::find(std::begin(kRequired), std::end(kRequired), name) != std::end(kRequired);
    };
    // Takes the state before the step, then does it. The order matters: read after Do, the old
    // text and message count would hide what the step changed.
    const auto run = [&](const QString& step, bool answers) {
        before = text5.text();
        answered = answers;
        emptied = isRequired(step);
        reports = recorder.Texts().size();
        const QString done = Do(*form, {step});
        if (!done.isEmpty()) actionFault = done;
        return step;
    };
    const auto clickABox = [&](QRandomGenerator& random) { return run(boxes[random.bounded(6u)], false); };
    const auto visibleInputs = [&] {
        QStringList visible;
        for (const char* name : kInputs)
            if (form->Get(name).isVisible()) visible << name;
        return visible;
    };
    const QString clipboards[] = {hostile::Prose(), hostile::Digits()};
    // Goes past Do, so it must set the same variables as run. Left out, the invariant would judge
    // this step by the one before.
    const auto holdSpace = [&](QRandomGenerator& random) {
        // Space held on a check box presses it once, on its release.
        before = text5.text();
        answered = false;
        const char* check = boxes[random.bounded(6u)];
        emptied = isRequired(QString::fromLatin1(check));
        reports = recorder.Texts().size();
        hostile::HoldKey(&form->Get(check), Qt::Key_Space, 40, Qt::NoModifier, QStringLiteral(" "));
        return QStringLiteral("on ") + check;
    };
    // Into a shown input, which must then hold what the action returns.
    const auto hostileInto = [&](QRandomGenerator& random, auto act) {
        const QStringList visible = visibleInputs();
        // With no input on view the turn goes to a check box, so the random index below is not
        // asked for a value from an empty list.
        if (visible.isEmpty()) return holdSpace(random);
        before = text5.text();
        answered = false;
        emptied = false;
        reports = recorder.Texts().size();
        const QString name = visible[random.bounded(quint32(visible.size()))];
        auto& box = form->Get<QLineEdit>(qPrintable(name));
        // The action returns the text the box should now hold, which is compared with what it does
        // hold.
        const QString kept = act(box, random);
        if (box.text() != kept) actionFault = name + QStringLiteral(" holds other than what was typed or pasted");
        // A megabyte of digits is a given beyond the range of a double, which the press reports.
        try {
            // Called for the failure it may throw. The value is not needed, and failures of
            // another kind change nothing here.
            runtime::LeadingInput(kept);
        } catch (const runtime::Failure& failure) {
            if (failure.kind() == runtime::FailureKind::OutOfRange) beyondDouble = true;
        }
        return name;
    };
    const auto hostileAt = [](QRandomGenerator& random) {
        return random.bounded(2u) ? hostile::At::End : hostile::At::Everything;
    };

    // The ordinary actions weigh 10 times their share, so that one action in about 26 is hostile.
    const QList<uitest::WalkAction> actions = {
        {QStringLiteral("click a check box"), 60, clickABox},
        {QStringLiteral("type into a shown input"), 20,
         [&](QRandomGenerator& random) {
             const QStringList visible = visibleInputs();
             if (visible.isEmpty()) return clickABox(random);
             return run(
                 visible[random.bounded(quint32(visible.size()))] + u'=' + typed[random.bounded(quint32(typed.size()))],
                 false);
         }},
        {QStringLiteral("press for the answer"), 20, [&](QRandomGenerator&) { return run("Command1", true); }},
        {QStringLiteral("paste a megabyte"), 1,
         [&](QRandomGenerator& random) {
             return hostileInto(random, [&](QLineEdit& box, QRandomGenerator& random) {
                 // Drawn in a statement of its own, since C++ leaves the order of arguments open:
                 // two draws inside one call could come in either order and make another walk from
                 // the same seed.
                 const auto at = hostileAt(random);
                 return hostile::Paste(&box, clipboards[random.bounded(2u)], at);
             });
         }},
        {QStringLiteral("hold Ctrl+V down"), 1,
         [&](QRandomGenerator& random) {
             return hostileInto(random, [&](QLineEdit& box, QRandomGenerator& random) {
                 const auto at = hostileAt(random);
                 return hostile::HeldPaste(&box, clipboards[random.bounded(2u)], at);
             });
         }},
        {QStringLiteral("hold 9 down"), 1,
         [&](QRandomGenerator& random) {
             return hostileInto(random,
                                [](QLineEdit& box, QRandomGenerator&) { return hostile::HeldCharacter(&box, u'9'); });
         }},
        {QStringLiteral("hold space down"), 1, holdSpace},
    };

    // Returns an empty text while the rules hold, otherwise the first one broken. It relies on the
    // variables set by the action just done.
    const auto invariant = [&]() -> QString {
        // Comes first, as the later rules mean little after a step that did not do what it should.
        if (!actionFault.isEmpty()) return actionFault;
        for (int i = 0; i < 3; ++i) {
            const bool ticked = form->Get<runtime::CheckBox>(kGivens[i]).Value() == 1;
            if (form->Get(kInputs[i]).isVisible() != ticked) return QStringLiteral("%1 shown untrue").arg(kInputs[i]);
            const bool required = form->Get<runtime::CheckBox>(kRequired[i]).Value() == 1;
            // Givens and required boxes with the same index stand for the same quantity. The given
            // must be enabled exactly when the required box is clear, so equal values are the
            // fault.
            if (form->Get(kGivens[i]).isEnabled() == required)
                return QStringLiteral("%1 enabled while %2 is ticked, or the reverse").arg(kGivens[i], kRequired[i]);
            if (!form->Get(kRequired[i]).isEnabled()) return QStringLiteral("%1 disabled").arg(kRequired[i]);
        }
        // Holds in one direction only. A ticked box may have no caption on view, because clearing
        // one required box can hide another's, as the rows of requiredBox show.
        for (const auto& [label, required] : owner)
            if (form->Get(label).isVisible() && form->Get<runtime::CheckBox>(required).Value() != 1)
                return QStringLiteral("%1 shown while %2 is clear").arg(label, required);
        // Leaves the messages of this step alone, so an old failure is not held against a later
        // press.
        const QStringList newReports = recorder.Texts().mid(reports);
        // A missing given is not a failed answer: a press that only finds that may leave the text
        // as it was.
        const bool failed = answered && std::any_of(newReports.begin(), newReports.end(),
                                                    [](const QString& m) { return m != kMissingGivens; });
        if ((emptied || failed) && !text5.text().isEmpty())
            return QStringLiteral("Text5 kept an answer over a required click or a failure");
        // The answer may change by a press or a required click. Clicks on givens, typing and
        // pasting into the inputs must leave it alone.
        if (!answered && !emptied && text5.text() != before) return QStringLiteral("Text5 changed without a press");
        // An answer on view stands under its own formula: that of the first required quantity.
        if (!text5.text().isEmpty()) {
            answerSeen = true;
            const QString top = SeenOnTop();
            // Ticked keeps the order of kRequired, so the first name is the quantity a press
            // answers: side before perimeter before area.
            const QStringList required = Ticked(*form, kRequired);
            // With no caption on view, top is empty and no owner is found. That counts as a fault
            // as well, and is tested first because own can't be read then.
            const auto own = std::find_if(owner.begin(), owner.end(), [&](const auto& o) { return top == o.first; });
            if (own == owner.end() || required.isEmpty() || required.first() != QLatin1String(own->second))
                return QStringLiteral("the answer %1 under the formula %2").arg(text5.text(), top);
        }
        for (const QString& message : recorder.Texts())
            if (message != kMissingGivens && message != kNegativeRoot && message != kOverflow &&
                !(message == kOutOfRange && beyondDouble))
                return QStringLiteral("unexpected message ") + message;
        // Input of any kind, failing answers included, must leave the program running.
        if (runtime::ProgramHasEnded()) return QStringLiteral("the program ended");
        return QString();
    };

    const QString broken = uitest::RandomWalk(seed, 300, actions, invariant);
    QVERIFY2(broken.isEmpty(), qPrintable(broken));
    // The walk went through the paths that matter.
    QVERIFY(recorder.Texts().contains(kMissingGivens));
    // Without an answer on view at some step, the formula rule would have passed without being
    // checked.
    QVERIFY(answerSeen);
}

// Supplies a main that makes the QApplication and runs the private slots. The moc file is included
// after it because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestWindow)
#include "tst_window.moc"
