/*
 * Builds a small window from one table of controls and checks what a user would see or cause in
 * it: geometry, stacking, focus, clicks, captions, message boxes and the end of the program.
 * Before each case init makes a fresh, filled and active window, and cleanup destroys it, so no
 * case inherits another's state. Handlers registered with OnClick append to the window's log,
 * whose entries show which handlers ran, in what order and with what value. The line-break and
 * pixel checks use a free-standing label instead, compared with the plain reference versions
 * WordByWord and DrawnLineByLine.
 */
#include "runtime/fonts.h"
#include "runtime/form.h"
#include "runtime/numerictext.h"
#include "runtime/program.h"
#include "support/ink.h"
#include "support/uitest.h"

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace runtime;

namespace {

// A small window of every kind of control, laid out like the programs' windows.
// clang-format off
const Control kControls[] = {
    // Lies over Check1: clicks must pass through it.
    {.name = "Shape2", .kind = Kind::Shape, .box = {0, 1700, 1500, 700}, .border = QColor(128, 128, 128)},
    {.name = "Command2", .kind = Kind::CommandButton, .box = {1500, 2400, 1500, 375}, .caption = "أخرى", .tab = 5},
    {.name = "Command1", .kind = Kind::CommandButton, .box = {1500, 2100, 1500, 375}, .caption = "تنفيذ", .tab = 4,
     .isDefault = true},
    {.name = "Text1", .kind = Kind::TextBox, .box = {1500, 300, 1575, 375}, .caption = "1", .align = Align::Centre,
     .tab = 1, .back = QColor(192, 255, 192), .accessibleName = "المقدار"},
    {.name = "Text2", .kind = Kind::TextBox, .box = {3300, 300, 1575, 375}, .tab = 9, .locked = true},
    {.name = "List1", .kind = Kind::ListBox, .box = {1500, 840, 1575, 1230}, .tab = 0},
    {.name = "Option1", .kind = Kind::OptionButton, .box = {3300, 900, 1335, 255}, .caption = "الأول", .tab = 2},
    {.name = "Option2", .kind = Kind::OptionButton, .box = {3300, 1200, 1335, 255}, .caption = "الثاني", .tab = 3},
    {.name = "Option3", .kind = Kind::OptionButton, .box = {3300, 1500, 1335, 255}, .caption = "الثالث", .tab = 6},
    {.name = "Label1", .kind = Kind::Label, .box = {0, 0, 1335, 255}, .caption = "تحويل إلــى",
     .font = {"Medina Lt BT", 9.75, true}, .align = Align::Right, .reading = Reading::LeftToRight, .tab = 10},
    {.name = "Line1", .kind = Kind::Line, .ends = {3600, 2400, 2880, 2400}},
    {.name = "Check3", .kind = Kind::CheckBox, .in = "Frame1", .box = {150, 300, 1200, 255}, .caption = "داخل",
     .tab = 8},
    {.name = "Frame1", .kind = Kind::Frame, .box = {4950, 1800, 1500, 900}, .caption = "إطار"},
    {.name = "Check1", .kind = Kind::CheckBox, .box = {0, 1800, 1335, 255}, .caption = "الطول", .tab = 7},
    {.name = "Check2", .kind = Kind::CheckBox, .box = {0, 2100, 1335, 255}, .caption = "المحيط", .visible = false},
    // Beneath everything, covering the buttons' corner.
    {.name = "Shape1", .kind = Kind::Shape, .box = {0, 120, 6735, 4335}, .rounded = true},
};
// clang-format on

const Window kWindow = {.name = "Form1",
                        .caption = "نافذة ( تجربة )",
                        .client = {1335, 1230, 6750, 4560},
                        .border = Border::FixedToolWindow,
                        .rightToLeft = true,
                        .font = {"MS Sans Serif", 12, true}};

// The log belongs to the window, so a new window starts with an empty one, and handlers that write
// through the fixture's pointer reach the log of the current case.
class TestForm : public Form {
public:
    // Both tables are constants at namespace scope, so they outlive each window built from them.
    TestForm() : Form(kWindow, kControls) {}
    QStringList log;
};

// A caption hidden at first, too wide for its box, with room beside it to the right.
// clang-format off
const Control kHiddenCaption[] = {
    {.name = "Label1", .kind = Kind::Label, .box = {0, 0, 615, 255}, .caption = "-1234567890123456",
     .reading = Reading::LeftToRight, .visible = false},
};
// clang-format on

// The rule lines are broken by: a line takes words while the line they make fits.
QStringList WordByWord(const QString& text, const QFont& font, int width)
{
    // Stands as the reference that Label::Lines is compared with, so it favours an obvious rule
    // over speed: each candidate line is measured again from its start.
    const QFontMetrics metrics(font);
    QStringList lines;
    // Splitting keeps empty parts, so a blank paragraph still gives a line of its own: three
    // paragraphs with the middle one empty come out as three lines, the second an empty string.
    for (const QString& paragraph : text.split(u'\n')) {
        QString line;
        // Tells "no word taken yet" from "the line is an empty string". A paragraph that begins
        // with a space splits into an empty first word, and testing the line for emptiness instead
        // would lose that leading space.
        bool started = false;
        for (const QString& word : paragraph.split(u' ')) {
            // The joined line is measured as one string, because the advance of a shaped text need
            // not equal the sum of its words' advances.
            const QString longer = started ? line + u' ' + word : word;
            // The first word of a line is taken whatever its width, so a word wider than the box
            // stands whole on its own line instead of being split. When a later word breaks the
            // line, the space before it is dropped: if "12 +" fits and "12 + 34" does not, the
            // lines are "12 +" and "34".
            if (started && metrics.horizontalAdvance(longer) > width) {
                lines << line;
                line = word;
            } else {
                line = longer;
            }
            started = true;
        }
        // The last line is still open when the words run out. This also adds the one line of a
        // paragraph that never broke.
        lines << line;
    }
    return lines;
}

// A caption as the label draws it in a box of that size.
QImage Drawn(Label& label, QSize size)
{
    // The size must be set before rendering, since the label places its lines by its own width and
    // height.
    label.resize(size);
    QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
    // The render call below passes DrawChildren without DrawWindowBackground, so the widget's
    // background is not painted for it. Filling with the palette's window colour here, and in the
    // same way in DrawnLineByLine, leaves the text as the only thing that can differ.
    drawn.fill(label.palette().color(QPalette::Window));
    label.render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    return drawn;
}

// The label's lines at that width, each drawn by itself as QPainter draws a text in a box of one line.
QImage DrawnLineByLine(const Label& label, int align, QSize size, int pitch)
{
    // Takes the line breaks from the label itself, so this picture checks only where and how each
    // line is drawn. Whether the breaks are right is checked separately against WordByWord.
    const bool rightToLeft = label.layoutDirection() == Qt::RightToLeft;
    QImage expected(size, QImage::Format_ARGB32_Premultiplied);
    expected.fill(label.palette().color(QPalette::Window));
    QPainter painter(&expected);
    painter.setFont(label.font());
    painter.setPen(label.palette().color(QPalette::WindowText));
    const QFontMetrics metrics(painter.font());
    const QStringList lines = label.Lines(size.width());
    const int height = pitch;
    // The top is the default. With a pitch of 14, two lines in a box 40 high start at (40 - 28) /
    // 2 = 6 when centred and at 40 - 28 = 12 when set to the bottom.
    int y = 0;
    if (align & Qt::AlignVCenter) y = (size.height() - int(lines.size()) * height) / 2;
    if (align & Qt::AlignBottom) y = size.height() - int(lines.size()) * height;
    // Resolves the alignment to a side of the screen, as Qt does for widgets: in a right-to-left
    // label AlignRight becomes the left edge and AlignLeft the right one, while centring is
    // unchanged.
    const Qt::Alignment h =
        QStyle::visualAlignment(label.layoutDirection(), Qt::Alignment(align) & Qt::AlignHorizontal_Mask);
    for (const QString& line : lines) {
        // A line wider than the box drops the requested alignment and is held at the edge where
        // its reading starts, so the overflow is cut at its end. Centring such a line would cut
        // its start as well.
        const Qt::Alignment along =
            metrics.horizontalAdvance(line) > size.width() ? (rightToLeft ? Qt::AlignRight : Qt::AlignLeft) : h;
        // The side is already resolved, so AlignAbsolute keeps QPainter from mirroring it a second
        // time. The forced direction sets the order of the runs from the label's direction and not
        // from the first strong letter of the line, which matters for lines that begin with a
        // number or a sign.
        painter.drawText(QRect(0, y, size.width(), height),
                         int(along | Qt::AlignAbsolute | Qt::AlignTop) |
                             (rightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight),
                         line);
        // Lines advance by the given pitch and not by the height of their ink, so an empty line
        // takes as much room as any other.
        y += height;
    }
    painter.end();
    return expected;
}

}  // namespace

// Qt Test calls init and cleanup around each row of a data-driven case as well, so the rows of one
// case do not share a window either.
class TestForms : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void layoutInTwips();
    void stackingFollowsTheTable();
    void settingsOfControls();
    void focusStartsOnFirstTabStop();
    void tabOrderSkipsHiddenAndUnchosen();

    void checkBoxRaisesOnceAndNested();
    void checkBoxHeldValueRaisesNothing();
    void checkBoxUserClick();
    void optionButtonChoosesAndRaises();
    void optionButtonArrowKeysMoveTheChoice();
    void listTextChoosesEntryOrNone();
    void listArrowKeysAndMouseChoose();
    void focusedListMarksNoEntry();
    void wholeBoxTakesTheClick_data();
    void wholeBoxTakesTheClick();
    void captionKeepsItsStart_data();
    void captionKeepsItsStart();
    void hiddenCaptionIsPlacedWhenShown();
    void proseBreaksAfterTheLastWordThatFits_data();
    void proseBreaksAfterTheLastWordThatFits();
    void captionDrawsAsQtDrawsTextInABox_data();
    void numbersInCaptionsReadAsNumbers_data();
    void numbersInCaptionsReadAsNumbers();
    void captionDrawsAsQtDrawsTextInABox();
    void arabicProseDrawsAsItsLinesAlone_data();
    void arabicProseDrawsAsItsLinesAlone();

    void screenReaderTogglesAfterItsCall_data();
    void screenReaderTogglesAfterItsCall();

    void enterPressesTheDefaultButton_data();
    void enterPressesTheDefaultButton();
    void enterOnAnotherButtonPressesThatOne();
    void escapeDoesNothing();

    void failureInHandlerIsReportedAndWindowGoesOn();
    void unexpectedErrorIsReportedToo_data();
    void unexpectedErrorIsReportedToo();
    void realMessageBox();
    void endProgramStopsEveryHandler();
    void closingTheLastWindowEndsTheProgram();
    void closeHandlerReplacesTheDefault();

private:
    // Created in init and released in cleanup. Handlers reach it through the fixture, so they must
    // not run after the window is gone.
    std::unique_ptr<TestForm> form;
};

// Runs once, before the first window is made. The name given here is the title that realMessageBox
// expects on the message box.
void TestForms::initTestCase() { StartProgram({QStringLiteral("Probe"), QString()}); }

void TestForms::init()
{
    // The ended state outlives a window: endProgramStopsEveryHandler and
    // closingTheLastWindowEndsTheProgram both leave it set. Without this reset the cases after
    // them would start in a program that counts as ended.
    ResetProgramEndedForTesting();
    form = std::make_unique<TestForm>();
    auto& list = form->Get<ListBox>("List1");
    // The order matters to the list cases, which expect these entries at rows 0 to 3.
    for (const char* name : {"متر", "كيلو متر", "ميل", "قدم"}) list.AddItem(QString::fromUtf8(name));
    form->Show();
    // A window has to be active before one of its widgets can hold the keyboard focus, so the
    // focus and key cases depend on this wait.
    QVERIFY(uitest::ShowAndActivate(form.get()));
}

// Destroys the window between cases, so widgets, handlers and log go together.
void TestForms::cleanup() { form.reset(); }

void TestForms::layoutInTwips()
{
    // A pixel is 15 twips: 1335 / 15 = 89, 1230 / 15 = 82, 6750 / 15 = 450 and 4560 / 15 = 304.
    QCOMPARE(form->geometry(), QRect(89, 82, 450, 304));
    // Equal minimum and maximum sizes are how the fixed border shows: the user cannot resize the
    // window.
    QCOMPARE(form->minimumSize(), QSize(450, 304));
    QCOMPARE(form->maximumSize(), QSize(450, 304));
    QCOMPARE(form->Get("Text1").geometry(), QRect(100, 20, 105, 25));
    QCOMPARE(form->Get("List1").geometry(), QRect(100, 56, 105, 82));
    // Inside a frame, positions count from the frame.
    QCOMPARE(form->Get("Check3").parentWidget(), &form->Get("Frame1"));
    // The table gives 150 and 300 twips, which is 10 and 20 pixels from the corner of Frame1.
    // Counted from the window it would be far from there, as the frame itself starts at 330 and
    // 120.
    QCOMPARE(form->Get("Check3").geometry(), QRect(10, 20, 80, 17));
    // The line runs between its two ends, whichever comes first.
    auto& line = form->Get<Line>("Line1");
    // The ends are at x = 3600 / 15 = 240 and 2880 / 15 = 192, given right end first. The box
    // starts at the smaller one, and both end pixels count: 240 - 192 + 1 = 49 wide, and 1 high
    // for a level line.
    QCOMPARE(line.geometry(), QRect(192, 160, 49, 1));
    // Right-to-left reading does not mirror positions.
    QCOMPARE(form->layoutDirection(), Qt::RightToLeft);
    // 3300 / 15 = 220 from the left edge, although the window reads right to left.
    QCOMPARE(form->Get("Text2").geometry().left(), 220);
}

void TestForms::stackingFollowsTheTable()
{
    // Command2 lies over Command1 where they overlap; the shape lies beneath all.
    const QPoint overlap = form->Get("Command2").geometry().topLeft() + QPoint(10, 2);
    // Confirms that the chosen point tests something. Command1 covers y from 140 to 164 and
    // Command2 starts at 160, so y = 162 lies in both buttons.
    QVERIFY(form->Get("Command1").geometry().contains(overlap));
    QWidget* top = form->childAt(overlap);
    QVERIFY(top);
    // The hit may land on a child widget inside the button, which counts as the button too.
    QCOMPARE(top == &form->Get("Command2") || top->parentWidget() == &form->Get("Command2"), true);
    // Qt keeps a widget's children in stacking order, lowest first. The table runs the other way,
    // from front to back, so its last entry Shape1 comes first here and its first entry Shape2
    // comes last.
    const auto children = form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QCOMPARE(children.first(), &form->Get("Shape1"));
    QCOMPARE(children.last(), &form->Get("Shape2"));

    // A click where a shape lies over a check box reaches the check box.
    auto& check = form->Get<CheckBox>("Check1");
    // The middle of the area the style itself counts as the check box's click area, so the test
    // does not rest on one style's measurements.
    QStyleOptionButton option;
    option.initFrom(&check);
    const QPoint inside = check.style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, &check).center();
    const QPoint at = check.mapTo(form.get(), inside);
    QVERIFY(form->Get("Shape2").geometry().contains(at));
    // The click goes to the native window and not to the check box, so Qt has to find the widget
    // under the point. Sent straight to the check box, it would pass even if the shape above
    // swallowed clicks.
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(check.Value(), 1);
}

void TestForms::settingsOfControls()
{
    QCOMPARE(form->windowTitle(), QStringLiteral("نافذة ( تجربة )"));
    QVERIFY(form->windowFlags() & Qt::Tool);
    QVERIFY(!(form->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));

    auto& text1 = form->Get<TextBox>("Text1");
    // One control is checked for each kind of setting in the table: text, alignment, colour,
    // accessible name and the lock, with Text1 unlocked as the counterpart of Text2.
    QCOMPARE(text1.text(), "1");
    QCOMPARE(text1.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(text1.palette().color(QPalette::Base), QColor(192, 255, 192));
    QCOMPARE(text1.accessibleName(), QStringLiteral("المقدار"));
    QVERIFY(!text1.isReadOnly());
    QVERIFY(form->Get<TextBox>("Text2").isReadOnly());

    // A control's own font and reading; the others inherit the window's.
    auto& label = form->Get<Label>("Label1");
    QCOMPARE(label.text(), QStringLiteral("تحويل إلــى"));
    QCOMPARE(label.font().family(), "Noto Naskh Arabic UI");  // the face that stands in for "Medina Lt BT"
    // 9.75 points at 96 dots to the inch is 9.75 * 96 / 72 = 13 pixels.
    QCOMPARE(label.font().pixelSize(), 13);
    QVERIFY(label.font().bold());
    QCOMPARE(label.layoutDirection(), Qt::LeftToRight);
    // Text1 names no font or reading of its own, so it takes the window's: 12 points is 12 * 96 /
    // 72 = 16 pixels, read right to left.
    QCOMPARE(form->Get("Text1").font().pixelSize(), 16);
    QCOMPARE(form->Get("Text1").layoutDirection(), Qt::RightToLeft);

    QVERIFY(!form->Get("Check2").isVisible());
    QVERIFY(form->Get<Shape>("Shape1").Rounded());
    QVERIFY(form->Get("Shape1").testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(form->DefaultButton(), &form->Get<CommandButton>("Command1"));

    // A text box keeps a long text the program writes whole.
    const QString longText = QString(40000, u'٣');
    text1.Write(longText);
    QCOMPARE(text1.text(), longText);
}

// List1 has tab number 0 but stands sixth in the table, so the first focus follows the tab numbers
// and not the order of the entries.
void TestForms::focusStartsOnFirstTabStop() { QCOMPARE(QApplication::focusWidget(), &form->Get("List1")); }

void TestForms::tabOrderSkipsHiddenAndUnchosen()
{
    // Option1 has the lower tab number, 2 against 3. Choosing Option2 shows that the group's
    // single stop moves to the chosen button and does not stay on the first one.
    form->Get<OptionButton>("Option2").SetValue(true);
    QStringList visited;
    // Each turn notes the focused control before pressing Tab, so the eight turns record eight
    // stops and the last press has to wrap round to List1. Check3 takes its place by its own tab
    // number although it sits inside the frame.
    for (int i = 0; i < 8; ++i) {
        visited << QApplication::focusWidget()->objectName();
        uitest::Press(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // Only the chosen option button of the group takes a tab stop; Check2 is hidden; the frame
    // takes none; the locked box does.
    QCOMPARE(visited, QStringList({"List1", "Text1", "Option2", "Command1", "Command2", "Check1", "Check3", "Text2"}));
    QCOMPARE(QApplication::focusWidget()->objectName(), "List1");
}

void TestForms::checkBoxRaisesOnceAndNested()
{
    auto& check = form->Get<CheckBox>("Check1");
    int depth = 0;
    // The handler runs inside SetValue, before that call returns. That is why a handler that
    // changes its own control is entered again while the first run is still open.
    form->OnClick("Check1", [&] {
        ++depth;
        form->log << QStringLiteral("enter %1 at %2").arg(check.Value()).arg(depth);
        if (check.Value() == 1) check.SetValue(0);  // clears itself, nested
        form->log << QStringLiteral("leave %1 at %2").arg(check.Value()).arg(depth);
        --depth;
    });
    check.SetValue(1);
    // SetValue(1) enters at depth 1. Clearing the box there enters at depth 2 with the value
    // already 0, and the inner run leaves first. The outer run then reads 0 and not the 1 it
    // started with.
    QCOMPARE(form->log, QStringList({"enter 1 at 1", "enter 0 at 2", "leave 0 at 2", "leave 0 at 1"}));
    QCOMPARE(check.Value(), 0);
}

void TestForms::checkBoxHeldValueRaisesNothing()
{
    auto& check = form->Get<CheckBox>("Check1");
    form->OnClick("Check1", [&] { form->log << QString::number(check.Value()); });
    // Six writes raise three clicks. The box starts at 0, so this write changes nothing; the first
    // 1, the first 2 and the last 0 are changes; the repeated 1 and 2 are not.
    check.SetValue(0);
    check.SetValue(1);
    check.SetValue(1);
    check.SetValue(2);
    check.SetValue(2);
    check.SetValue(0);
    QCOMPARE(form->log, QStringList({"1", "2", "0"}));
}

void TestForms::checkBoxUserClick()
{
    auto& check = form->Get<CheckBox>("Check3");
    form->OnClick("Check3", [&] { form->log << QString::number(check.Value()); });
    uitest::Click(&check);
    uitest::Click(&check);
    // Setting the greyed value in code raises a click as well, which is the "2" in the log.
    check.SetValue(2);
    uitest::Click(&check);  // a greyed box is ticked by the user, never greyed again
    QCOMPARE(form->log, QStringList({"1", "0", "2", "1"}));
    check.setFocus();
    // The space bar goes through the same path as a click: the box stood at 1 after the last
    // click, so the log gains a "0".
    uitest::Press(&check, Qt::Key_Space);
    QCOMPARE(form->log.last(), "0");
}

void TestForms::optionButtonChoosesAndRaises()
{
    auto& o1 = form->Get<OptionButton>("Option1");
    auto& o2 = form->Get<OptionButton>("Option2");
    auto& o3 = form->Get<OptionButton>("Option3");
    // All three buttons get a handler, so a button that raised a click on losing its choice would
    // show up in the log.
    form->OnClick("Option1", [&] { form->log << "1"; });
    form->OnClick("Option2", [&] { form->log << "2"; });
    form->OnClick("Option3", [&] { form->log << "3"; });
    QVERIFY(!o1.Value() && !o2.Value() && !o3.Value());

    o1.SetValue(true);
    QCOMPARE(form->log, QStringList({"1"}));
    // Choosing Option2 clears Option1 without a click for it: the log gains "2" and nothing else.
    o2.SetValue(true);
    QVERIFY(!o1.Value() && o2.Value() && !o3.Value());
    QCOMPARE(form->log, QStringList({"1", "2"}));
    // Neither writing the held choice nor clicking the chosen button raises anything, so the log
    // stays at two entries.
    o2.SetValue(true);  // already chosen
    uitest::Click(&o2);
    QCOMPARE(form->log, QStringList({"1", "2"}));
    uitest::Click(&o3);
    QVERIFY(!o1.Value() && !o2.Value() && o3.Value());
    QCOMPARE(form->log, QStringList({"1", "2", "3"}));
}

void TestForms::optionButtonArrowKeysMoveTheChoice()
{
    auto& o1 = form->Get<OptionButton>("Option1");
    auto& o2 = form->Get<OptionButton>("Option2");
    // Only Option2 has a handler, so the log shows the one arrival by arrow key and stays silent
    // when the choice goes back to Option1.
    form->OnClick("Option2", [&] { form->log << "2"; });
    o1.SetValue(true);
    o1.setFocus();
    // One arrow press moves the focus and the choice together, and it raises the click as a mouse
    // press would.
    uitest::Press(&o1, Qt::Key_Down);
    QVERIFY(o2.Value());
    QCOMPARE(QApplication::focusWidget(), &o2);
    QCOMPARE(form->log, QStringList({"2"}));
    uitest::Press(&o2, Qt::Key_Up);
    QVERIFY(o1.Value());
}

void TestForms::listTextChoosesEntryOrNone()
{
    auto& list = form->Get<ListBox>("List1");
    QCOMPARE(list.Text(), "");
    list.SetText(QStringLiteral("ميل"));
    QCOMPARE(list.Text(), QStringLiteral("ميل"));
    QCOMPARE(list.currentRow(), 2);
    // Matching is exact. A trailing space or a doubled inner space keeps a text from matching its
    // entry, and a text that is no entry, or an empty one, matches none. Each of them clears the
    // choice.
    for (const QString& none : {QStringLiteral("0"), QStringLiteral("ميل "), QStringLiteral("كيلو  متر"), QString()}) {
        // Chooses a real entry first in each round, so the checks below see a choice being cleared
        // and not one that was already absent.
        list.SetText(QStringLiteral("قدم"));
        list.SetText(none);
        QCOMPARE(list.Text(), "");
        QVERIFY(list.selectedItems().isEmpty());
    }
    // Entries keep the order they were added in.
    QCOMPARE(list.item(0)->text(), QStringLiteral("متر"));
    QCOMPARE(list.item(3)->text(), QStringLiteral("قدم"));
}

void TestForms::listArrowKeysAndMouseChoose()
{
    auto& list = form->Get<ListBox>("List1");
    form->OnClick("List1", [&] { form->log << list.Text(); });
    QCOMPARE(QApplication::focusWidget(), &list);
    // Nothing is chosen at first, so the first Down lands on row 0 and not on row 1. The next two
    // reach rows 1 and 2, and Up returns to row 1, with one click raised for each move.
    uitest::Press(&list, Qt::Key_Down);
    uitest::Press(&list, Qt::Key_Down);
    uitest::Press(&list, Qt::Key_Down);
    uitest::Press(&list, Qt::Key_Up);
    QCOMPARE(form->log, QStringList({QStringLiteral("متر"), QStringLiteral("كيلو متر"), QStringLiteral("ميل"),
                                     QStringLiteral("كيلو متر")}));
    form->log.clear();
    uitest::ClickRow(&list, 3);
    QCOMPARE(form->log, QStringList({QStringLiteral("قدم")}));
    // After the choice is cleared in code, the first arrow press chooses the first entry again.
    list.SetText(QStringLiteral("0"));
    // Emptied after the choice is cleared, so the check below sees only what the key press raises.
    form->log.clear();
    uitest::Press(&list, Qt::Key_Down);
    QCOMPARE(form->log, QStringList({QStringLiteral("متر")}));
}

// Focus alone marks no entry: a user who sees none highlighted has chosen none.
void TestForms::focusedListMarksNoEntry()
{
    auto& list = form->Get<ListBox>("List1");
    QCOMPARE(QApplication::focusWidget(), &list);
    // The current item is checked as well as the selection, because Qt can mark a current entry
    // that is not selected.
    QVERIFY(!list.currentItem());
    QVERIFY(list.selectedItems().isEmpty());
    // The list still answers keys with nothing marked: End goes straight to the last entry.
    uitest::Press(&list, Qt::Key_End);
    QCOMPARE(list.Text(), QStringLiteral("قدم"));
}

void TestForms::wholeBoxTakesTheClick_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::newRow("check box") << "Check1";
    QTest::newRow("option button") << "Option3";
    // clang-format on
}

// Right to left, the indicator and the caption stand at the right: a click at the far left
// of the box, beside the caption, still takes.
void TestForms::wholeBoxTakesTheClick()
{
    QFETCH(QString, name);
    // Both kinds of control are taken as their common base class, so one body serves both rows.
    auto& button = form->Get<QAbstractButton>(name.toLatin1().constData());
    QVERIFY(!button.isChecked());
    // Two pixels in from the left edge and halfway down. The click is sent to the button itself,
    // so Shape2, which lies over Check1, plays no part here.
    const QPoint beside(2, button.height() / 2);
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, beside);
    QVERIFY(button.isChecked());
}

void TestForms::captionKeepsItsStart_data()
{
    // clang-format off
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("whole");
    // Room to grow beside the box, to the right: the whole number is shown, on one line.
    QTest::newRow("grows") << "-1234567890123456789012" << true;
    // Wider than the window: cut at its end.
    QTest::newRow("cut") << "-" + QString(300, u'9') << false;
    // clang-format on
}

// A left-to-right caption too wide for its box keeps its start at the box's left edge.
void TestForms::captionKeepsItsStart()
{
    QFETCH(QString, text);
    QFETCH(bool, whole);
    auto& label = form->Get<Label>("Label1");
    // The box from the table, 89 by 17 pixels, kept for comparison: growing may change the width,
    // never the left edge, the top or the height.
    const QRect box = label.geometry();
    label.SetCaption(text);
    const int advance = label.fontMetrics().horizontalAdvance(text);
    QCOMPARE(label.geometry().left(), box.left());
    QCOMPARE(label.geometry().top(), box.top());
    QCOMPARE(label.geometry().height(), box.height());
    // For the first row the label must have grown to at least the text's advance. For the second,
    // where the window has no such room, it must not have, and the next check holds it to its
    // exact box.
    QCOMPARE(label.geometry().width() >= advance, whole);
    if (!whole) QCOMPARE(label.geometry(), box);

    // Ink at the very start: the sign stands in the first columns, on one line.
    const QImage image = label.grab().toImage();
    // The bottom right pixel is taken as background. Ink is then any pixel whose lightness differs
    // from it by more than 100, which leaves out faint antialiased edges.
    const QColor back = image.pixelColor(image.width() - 1, image.height() - 1);
    int firstInk = -1;
    QSet<int> rows;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qAbs(image.pixelColor(x, y).lightness() - back.lightness()) > 100) {
                // Columns are scanned from the left, so the first hit is the leftmost ink. More
                // than three columns in would mean that the minus sign is cut off or the text has
                // shifted.
                if (firstInk < 0) firstInk = x;
                rows.insert(y);
            }
    QVERIFY2(firstInk >= 0 && firstInk <= 3, qPrintable(QString::number(firstInk)));
    // A second line would spread ink over more rows than one line of the font is high.
    QVERIFY(rows.size() <= label.fontMetrics().height());
    // A short caption afterwards has to bring the label back to its table box, so the growth does
    // not stick.
    label.SetCaption(QStringLiteral("تحويل إلــى"));
    QCOMPARE(label.geometry(), box);
}

void TestForms::hiddenCaptionIsPlacedWhenShown()
{
    Form window(kWindow, kHiddenCaption);
    auto& label = window.Get<Label>("Label1");
    // The box is 615 / 15 = 41 pixels wide, too narrow for the 17 characters. While the label is
    // hidden it keeps that box, and the growing happens when it is shown.
    QCOMPARE(label.geometry(), label.Box());
    window.Show();
    QVERIFY(uitest::ShowAndActivate(&window));
    // Showing the window does not show a control that the table hides, so the label is shown on
    // its own here.
    label.show();
    QCOMPARE(label.geometry().left(), label.Box().left());
    QVERIFY(label.geometry().width() >= label.fontMetrics().horizontalAdvance(label.text()));
}

void TestForms::proseBreaksAfterTheLastWordThatFits_data()
{
    // clang-format off
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("rightToLeft");
    QTest::newRow("arabic prose") << QStringLiteral("عند كتابة عدد سالب فإنا نقوم أولاً بكتابة الأشارة ثم العدد وعليه فقد تتحول الأشارة عن يسار العدد أحياناً") << true;
    QTest::newRow("numbers among words") << QStringLiteral("الخطوة الأولى: -1234.5 س = 98765.25- على 0.5 ثم x + 12") << true;
    QTest::newRow("left to right") << QStringLiteral("Orvenko 12 + 34 = 46 and more words here") << false;
    QTest::newRow("spaces twice, at the ends") << QStringLiteral(" كلمة  كلمتان   ثلاث ") << true;
    QTest::newRow("paragraphs") << QStringLiteral("السطر الأول هنا\n\nوالثالث بعد سطر فارغ") << true;
    QTest::newRow("one long word") << QStringLiteral("123456789012345678901234567890") << true;
    // clang-format on
}

// Every width from a letter's to the whole text's: the same lines as taking word by word.
void TestForms::proseBreaksAfterTheLastWordThatFits()
{
    QFETCH(QString, text);
    QFETCH(bool, rightToLeft);
    Label label;
    label.setFont(LayoutFont("Arial", 12, true));
    label.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    label.SetCaption(text);
    const int whole = label.fontMetrics().horizontalAdvance(text);
    // Near width 1 every word stands alone, and from the full advance on no paragraph breaks.
    // Stepping one pixel at a time catches a break that comes one pixel early or late at any width
    // between.
    for (int width = 1; width <= whole + 2; ++width)
        QCOMPARE(label.Lines(width), WordByWord(text, label.font(), width));
}

void TestForms::captionDrawsAsQtDrawsTextInABox_data()
{
    // clang-format off
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("align");
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<QSize>("size");
    QTest::newRow("prose, centred") << QStringLiteral("عند كتابة عدد سالب فإنا نقوم أولاً بكتابة الأشارة ثم العدد وعليه فقد تتحول الأشارة عن يسار العدد أحياناً وهذا لا يؤثر على النتيجة فكل أشارة تظهر على يسار العدد تعني إن العدد سالب") << int(Qt::AlignHCenter | Qt::AlignTop) << true << QSize(313, 49);
    QTest::newRow("steps, right") << QStringLiteral("الخطوة الأولى: 1 س = 98765.25-") << int(Qt::AlignRight | Qt::AlignTop) << true << QSize(240, 20);
    QTest::newRow("number, left") << QStringLiteral("-1234.5") << int(Qt::AlignLeft | Qt::AlignTop) << false << QSize(80, 20);
    // Asks for centring with more digits than 40 pixels hold, which takes the branch that holds an
    // overflowing line at its starting edge.
    QTest::newRow("wider than its box") << QStringLiteral("-123456789012345678") << int(Qt::AlignHCenter | Qt::AlignTop) << false << QSize(40, 20);
    QTest::newRow("a name") << QStringLiteral("Orvenko") << int(Qt::AlignHCenter | Qt::AlignTop) << false << QSize(70, 18);
    QTest::newRow("middle") << QStringLiteral("= س") << int(Qt::AlignHCenter | Qt::AlignVCenter) << false << QSize(50, 40);
    // Three lines set to the bottom, the middle one empty: the blank paragraph must take its full
    // height, or the first line would stand too low.
    QTest::newRow("paragraphs") << QStringLiteral("سطر\n\nثالث") << int(Qt::AlignRight | Qt::AlignBottom) << true << QSize(60, 60);
    // clang-format on
}

// The lines of a caption, each drawn as QPainter draws a text in a box of one line.
void TestForms::captionDrawsAsQtDrawsTextInABox()
{
    QFETCH(QString, text);
    QFETCH(int, align);
    QFETCH(bool, rightToLeft);
    QFETCH(QSize, size);
    Label label;
    label.setFont(LayoutFont("MS Sans Serif", 8.25, false));  // the windows' own face
    label.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // The alignment goes to the label as given, unresolved. The reference picture resolves the
    // same value itself, so both have to agree on which side it means.
    label.setAlignment(Qt::Alignment(align));
    label.SetCaption(text);
    label.resize(size);
    // The pictures must match in every pixel. The reference uses the font's line spacing as its
    // pitch, so a label that spaced its lines otherwise would fail on the rows with more than one
    // line.
    QCOMPARE(Drawn(label, size), DrawnLineByLine(label, align, size, label.fontMetrics().lineSpacing()));
}

// Arabic prose in every face and size the windows' captions ask for, at widths from a word's to
// the whole text's: broken where taking word by word breaks it, and each line drawn as QPainter
// draws it by itself.
void TestForms::arabicProseDrawsAsItsLinesAlone_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("text");
    struct Face {
        const char* family;
        double points;
        bool bold;
    };
    const Face faces[] = {
        {"MS Sans Serif", 7.5, false}, {"MS Sans Serif", 8.25, false},   {"MS Sans Serif", 8.25, true},
        {"MS Sans Serif", 12, true},   {"MS Sans Serif", 13.5, true},    {"Windows UI", 8.25, true},
        {"Arial", 9.75, true},         {"Arial", 11.25, true},           {"Arial", 12, false},
        {"Arial", 14.25, true},        {"Traditional Arabic", 12, true}, {"Medina Lt BT", 9.75, true}};
    const struct {
        const char* name;
        const char* text;
    } texts[] = {
        {"note",
         "عند كتابة عدد سالب فإنا نقوم أولاً بكتابة الأشارة ثم العدد وعليه فقد تتحول الأشارة عن يسار العدد "
         "أحياناً وهذا لا يؤثر على النتيجة فكل أشارة تظهر على يسار العدد تعني إن العدد سالب"},
        {"marks and ligatures", "إِنَّ الْعَدَدَ السَّالِبَ لا يَتَغَيَّرُ لِلْأَبَدِ فَلا تَقْلَقْ مِنْ لَامِ الْأَلِفِ"},
        {"elongated", "تحويل مـن الأطوال إلــى الأوزان والمساحات"},
    };
    // Every face is paired with every text: 12 faces and 3 texts give 36 rows, each named after
    // its face, size and text.
    for (const Face& f : faces)
        for (const auto& t : texts)
            QTest::addRow("%s %g%s, %s", f.family, f.points, f.bold ? " bold" : "", t.name)
                << QString::fromLatin1(f.family) << f.points << f.bold << QString::fromUtf8(t.text);
}

void TestForms::arabicProseDrawsAsItsLinesAlone()
{
    QFETCH(QString, family);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(QString, text);
    Label label;
    label.setFont(LayoutFont(family.toLatin1().constData(), points, bold));
    label.setLayoutDirection(Qt::RightToLeft);
    label.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label.SetCaption(text);
    const QFont face = label.font();
    // The advance of the unbroken text, which bounds the loop: past it the text is a single line
    // and further widths bring no new breaks.
    const int whole = QFontMetrics(face).horizontalAdvance(text);
    const int pitch = QFontMetrics(face).lineSpacing();
    for (int width = 1; width <= whole + 2; ++width) {
        const QStringList lines = label.Lines(width);
        QCOMPARE(lines, WordByWord(text, face, width));
        // The breaks are compared at every width but the drawing only at some, because rendering
        // costs far more. With a whole width of 100, pixels are compared at 3, 6 and so on to 99,
        // then at 100, 101 and 102.
        if (width % 3 != 0 && width < whole) continue;  // the pixels at every third width
        // As high as its lines together, so no line falls outside the picture and escapes the
        // comparison.
        const QSize size(width, int(lines.size()) * pitch);
        QCOMPARE(Drawn(label, size), DrawnLineByLine(label, int(Qt::AlignHCenter | Qt::AlignTop), size, pitch));
    }
}

void TestForms::numbersInCaptionsReadAsNumbers_data()
{
    // clang-format off
    QTest::addColumn<QString>("caption");
    // What the eye meets from left to right: pieces drawn each on its own, one after another;
    // and what it would meet with the sign on the wrong side, or a minus taken for a sign.
    QTest::addColumn<QStringList>("seen");
    QTest::addColumn<QStringList>("wrong");
    QTest::addColumn<bool>("rightToLeft");
    QTest::newRow("a negative number") << "-7" << QStringList{"-7"} << QStringList{"7", "-"} << true;
    QTest::newRow("exponent form") << "-1.23456789012346E+32" << QStringList{"-1.23456789012346E+32"}
                                   << QStringList{"32", "+", "-1.23456789012346E"} << true;
    QTest::newRow("a small one") << "1.2345678901234E-05" << QStringList{"1.2345678901234E-05"}
                                 << QStringList{"05", "-", "1.2345678901234E"} << true;
    QTest::newRow("among words") << QStringLiteral("نضع -3 في المربع")
                                 << QStringList{QStringLiteral("المربع"), " ", QStringLiteral("في"), " ", "-3", " ", QStringLiteral("نضع")}
                                 << QStringList{QStringLiteral("المربع"), " ", QStringLiteral("في"), " ", "3", "-", " ", QStringLiteral("نضع")} << true;
    QTest::newRow("after an equals sign") << QStringLiteral("9=-4س")
                                          << QStringList{QStringLiteral("س"), "-4", "=", "9"}
                                          << QStringList{QStringLiteral("س"), "4", "-", "=", "9"} << true;
    // After a letter a minus subtracts, and a plus adds: "3س-4" reads 3 س − 4 from the right,
    // as the Unicode bidirectional algorithm alone lays it out (no pieces given).
    QTest::newRow("a minus that subtracts") << QStringLiteral("3س-4=4س+12") << QStringList()
                                            << QStringList{"12", "+", QStringLiteral("س"), "4", "=", "-4", QStringLiteral("س"), "3"} << true;
    // Skelvi's help window reads left to right, with Arabic words among its numbers.
    QTest::newRow("among words, left to right") << QStringLiteral("نضع -3 في المربع")
                                 << QStringList{QStringLiteral("المربع"), " ", QStringLiteral("في"), " ", "-3", " ", QStringLiteral("نضع")}
                                 << QStringList{QStringLiteral("المربع"), " ", QStringLiteral("في"), " ", "3", "-", " ", QStringLiteral("نضع")} << false;
    QTest::newRow("after an equals sign, left to right") << QStringLiteral("الصورة 9=-4س")
                                          << QStringList{QStringLiteral("س"), "-4", "=", "9", " ", QStringLiteral("الصورة")}
                                          << QStringList{QStringLiteral("س"), "4", "-", "=", "9", " ", QStringLiteral("الصورة")} << false;
    QTest::newRow("first and last, left to right") << QStringLiteral("12 في -3")
                                          << QStringList{"-3", " ", QStringLiteral("في"), " ", "12"}
                                          << QStringList{"12", " ", QStringLiteral("في"), " ", "-3"} << false;
    QTest::newRow("a minus that subtracts, left to right") << QStringLiteral("الصورة 3س-4=4س+12") << QStringList()
                                            << QStringList{"12", "+", QStringLiteral("س"), "4", "=", "-4", QStringLiteral("س"), "3", " ", QStringLiteral("الصورة")} << false;
    QTest::newRow("no Arabic, left to right") << "x = -1.5E+20 + 3" << QStringList() << QStringList{"x = 20+1.5E- + 3"} << false;
    // clang-format on
}

// A number among right-to-left letters keeps its place in the row, and reads as a number: its
// sign on its left and its digits left to right, in a caption of either direction.
void TestForms::numbersInCaptionsReadAsNumbers()
{
    // Compares pictures and not strings, because the order of signs and digits exists only once
    // the text is laid out. The caption as drawn must look more like the right order than like the
    // wrong one.
    QFETCH(QString, caption);
    QFETCH(QStringList, seen);
    QFETCH(QStringList, wrong);
    QFETCH(bool, rightToLeft);
    Label label;
    label.setFont(LayoutFont("MS Sans Serif", 8.25, false));  // the windows' own face
    label.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    label.setAlignment(Qt::AlignRight | Qt::AlignTop);
    label.SetCaption(caption);
    // Twenty pixels more than the caption's advance, so it stays on one line and is not cut.
    label.resize(label.fontMetrics().horizontalAdvance(caption) + 20, label.fontMetrics().height() + 4);
    const QColor back = label.palette().color(QPalette::Window);
    const uitest::Ink drawn = uitest::InkOf(label.grab().toImage(), back);

    // The pieces as one left-to-right text, each isolated from the next, so that each is drawn
    // as it is written, in the same faces as beside the others.
    auto pieces = [&](const QStringList& list, qreal offset) {
        QString text = caption;
        if (!list.isEmpty()) {
            text.clear();
            // U+2066 opens a left-to-right isolate and U+2069 closes it. For "9=-4س" the pieces
            // from the left are the letter, "-4", "=" and "9"; without isolates the bidirectional
            // algorithm would be free to reorder them.
            for (const QString& piece : list) text += QChar(0x2066) + piece + QChar(0x2069);
        }
        QImage image(label.size() + QSize(16, 16), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(label.font());
        painter.setPen(Qt::black);
        // Pieces are listed in the order the eye meets them and must be laid out left to right
        // even for a right-to-left caption. Only an empty list, which stands for the caption
        // itself, takes the caption's own direction.
        const bool rightToLeftText = list.isEmpty() && rightToLeft;  // the caption as Qt alone lays it out
        // The margin of 8 pixels on each side leaves room for the shift of up to 0.75 and for ink
        // that reaches past its advance.
        painter.drawText(QRectF(image.rect()).adjusted(8, 8, -8, -8).translated(offset, 0),
                         int(Qt::AlignRight | Qt::AlignTop | Qt::AlignAbsolute) |
                             (rightToLeftText ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight),
                         text);
        painter.end();
        return uitest::InkOf(image, Qt::white);
    };
    auto likeness = [&](const QStringList& list) {
        double best = 0;
        // The label may place its glyphs at a fraction of a pixel, which changes their antialiased
        // edges. Trying four quarter steps and keeping the best keeps that from counting as a
        // different order.
        for (const qreal offset : {0.0, 0.25, 0.5, 0.75})
            best = std::max(best, uitest::Likeness(drawn, pieces(list, offset)));
        return best;
    };
    const double right = likeness(seen);
    const double other = likeness(wrong);
    QVERIFY2(
        right >= 0.8 && right > other,
        qPrintable(QStringLiteral("likeness %1 to what should be seen, %2 to the wrong order").arg(right).arg(other)));
}

void TestForms::screenReaderTogglesAfterItsCall_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::newRow("check box") << "Check1" << int(QAccessible::CheckBox);
    QTest::newRow("option button") << "Option2" << int(QAccessible::RadioButton);
    // clang-format on
}

void TestForms::screenReaderTogglesAfterItsCall()
{
    QFETCH(QString, name);
    QFETCH(int, role);
    auto* button = form->findChild<QAbstractButton*>(name);
    // The handler records the state it finds, so the "1" expected later shows that it ran once and
    // after the button was checked.
    form->OnClick(name.toLatin1().constData(), [&] { form->log << QString::number(button->isChecked()); });
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
    QVERIFY(iface);
    QCOMPARE(int(iface->role()), role);
    QCOMPARE(iface->text(QAccessible::Name), button->text());
    QAccessibleActionInterface* action = iface->actionInterface();
    QVERIFY(action);
    QVERIFY(action->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    QVERIFY(!iface->state().checked);

    // A handler that opens a message box must not run inside the screen reader's call.
    action->doAction(QAccessibleActionInterface::toggleAction());
    // Straight after doAction nothing has changed yet. The toggle waits for the event loop, which
    // QTRY_VERIFY runs below until the button is checked.
    QVERIFY(!button->isChecked());
    QVERIFY(form->log.isEmpty());
    QTRY_VERIFY(button->isChecked());
    QCOMPARE(form->log, QStringList({"1"}));
    QVERIFY(iface->state().checked);

    // A disabled control offers no toggle.
    button->setEnabled(false);
    QVERIFY(!action->actionNames().contains(QAccessibleActionInterface::toggleAction()));
}

void TestForms::enterPressesTheDefaultButton_data()
{
    // clang-format off
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("presses");
    const int none = Qt::NoModifier, keypad = Qt::KeypadModifier;
    QTest::newRow("text box, Return") << "Text1" << int(Qt::Key_Return) << none << true;
    QTest::newRow("text box, keypad Enter") << "Text1" << int(Qt::Key_Enter) << keypad << true;
    QTest::newRow("locked text box") << "Text2" << int(Qt::Key_Return) << none << true;
    QTest::newRow("list") << "List1" << int(Qt::Key_Return) << none << true;
    QTest::newRow("option button") << "Option1" << int(Qt::Key_Return) << none << true;
    QTest::newRow("check box in a frame") << "Check3" << int(Qt::Key_Return) << none << true;
    QTest::newRow("the default button itself") << "Command1" << int(Qt::Key_Return) << none << true;
    // Enter with Ctrl, Shift or Alt is no press, as in Qt's own dialogs.
    QTest::newRow("text box, Ctrl+Return") << "Text1" << int(Qt::Key_Return) << int(Qt::ControlModifier) << false;
    // The keypad modifier by itself is allowed for Enter, so this row shows that Ctrl still counts
    // when the two come together.
    QTest::newRow("text box, Ctrl+keypad Enter") << "Text1" << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier) << false;
    QTest::newRow("list, Ctrl+Return") << "List1" << int(Qt::Key_Return) << int(Qt::ControlModifier) << false;
    QTest::newRow("text box, Shift+Return") << "Text1" << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false;
    QTest::newRow("text box, Alt+Return") << "Text1" << int(Qt::Key_Return) << int(Qt::AltModifier) << false;
    // clang-format on
}

void TestForms::enterPressesTheDefaultButton()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, presses);
    form->OnClick("Command1", [&] { form->log << "Command1"; });
    // Command2 has a handler too, so a press that reached the wrong button would appear in the log
    // and not pass as silence.
    form->OnClick("Command2", [&] { form->log << "Command2"; });
    QWidget* target = form->findChild<QWidget*>(focus);
    target->setFocus();
    // The key is sent to the control that holds the focus, so a control that refused the focus
    // fails here and not with a misleading log.
    QCOMPARE(QApplication::focusWidget(), target);
    uitest::Press(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(form->log, presses ? QStringList({"Command1"}) : QStringList());
}

void TestForms::enterOnAnotherButtonPressesThatOne()
{
    form->OnClick("Command1", [&] { form->log << "Command1"; });
    form->OnClick("Command2", [&] { form->log << "Command2"; });
    auto& other = form->Get<CommandButton>("Command2");
    other.setFocus();
    // A focused button takes Enter for itself, although Command1 is the default.
    uitest::Press(&other, Qt::Key_Return);
    QCOMPARE(form->log, QStringList({"Command2"}));
    // Moving the focus away and back leaves Command1 the default.
    form->Get("Text1").setFocus();
    uitest::Press(&form->Get("Text1"), Qt::Key_Return);
    QCOMPARE(form->log, QStringList({"Command2", "Command1"}));
}

void TestForms::escapeDoesNothing()
{
    form->OnClick("Command1", [&] { form->log << "Command1"; });
    form->OnClick("Command2", [&] { form->log << "Command2"; });
    // One control of each kind that takes the focus differently: a text box, a list, a button and
    // an option button. Escape closes a QDialog; this window has to stay open and the program has
    // to go on.
    for (const char* name : {"Text1", "List1", "Command2", "Option1"}) {
        QWidget& w = form->Get(name);
        w.setFocus();
        uitest::Press(&w, Qt::Key_Escape);
    }
    QVERIFY(form->isVisible());
    QVERIFY(form->log.isEmpty());
    QVERIFY(!ProgramHasEnded());
}

void TestForms::failureInHandlerIsReportedAndWindowGoesOn()
{
    // Must exist before the first failing click: the reported sentences are read from it, and
    // nothing in this case would dismiss a real message box.
    uitest::MessageRecorder messages;
    auto& label = form->Get<Label>("Label1");
    form->OnClick("Command2", [&] {
        label.SetCaption("written before");
        // The division by zero leaves the handler at this line. What was written before it stays,
        // so the caption reads "written before" afterwards.
        Divide(1, 0);
        label.SetCaption("never written");
    });
    form->OnClick("Command1", [&] { form->log << "Command1"; });
    uitest::Click(&form->Get<CommandButton>("Command2"));
    QCOMPARE(messages.Texts(), QStringList({QStringLiteral("لا يمكن القسمة على صفر")}));
    QCOMPARE(label.text(), "written before");
    QVERIFY(form->isVisible());
    uitest::Click(&form->Get<CommandButton>("Command1"));
    QCOMPARE(form->log, QStringList({"Command1"}));

    // A failure in a nested Click is reported at its own edge; the outer handler goes on.
    auto& check = form->Get<CheckBox>("Check1");
    form->OnClick("Check1", [&] {
        // Fails only when the box is cleared, so the write of 1 further down passes quietly and
        // sets up a real change to 0.
        if (check.Value() == 0) Power(-4, 0.5);
    });
    form->OnClick("Check3", [&] {
        check.SetValue(0);
        form->log << "outer went on";
    });
    // Needed because a held value raises nothing: if the box already stood at 0, the write in
    // Check3's handler would not run the failing handler.
    check.SetValue(1);
    // The click runs the outer handler, whose SetValue(0) runs the inner one. The inner failure is
    // reported before SetValue returns, so the outer handler still reaches its log line.
    uitest::Click(&form->Get<CheckBox>("Check3"));
    QCOMPARE(messages.Texts().last(), QStringLiteral("لا يمكن حساب الجذر التربيعي لعدد سالب"));
    QCOMPARE(form->log.last(), "outer went on");
}

void TestForms::unexpectedErrorIsReportedToo_data()
{
    QTest::addColumn<bool>("standard");
    QTest::newRow("a standard exception") << true;
    QTest::newRow("anything else thrown") << false;
}

// Whatever is thrown, the user reads the same sentence.
void TestForms::unexpectedErrorIsReportedToo()
{
    QFETCH(bool, standard);
    uitest::MessageRecorder messages;
    if (standard) {
        form->OnClick("Command1", [] { throw std::runtime_error("broken"); });
        // Has to come before the click. It also makes the warning part of the check, as Qt Test
        // fails a case whose expected message never arrives.
        QTest::ignoreMessage(QtWarningMsg, "handler failed: broken");
    } else {
        // An int carries no text, so no warning is expected for this row; the user still gets the
        // same sentence.
        form->OnClick("Command1", [] { throw 42; });
    }
    uitest::Click(&form->Get<CommandButton>("Command1"));
    QCOMPARE(messages.Texts(), QStringList({QStringLiteral("حدث خطأ غير متوقع")}));
    QVERIFY(form->isVisible());
}

void TestForms::realMessageBox()
{
    QString title;
    QString text;
    QStringList buttons;
    // This and the direction below start as the opposite of what is expected, so they cannot pass
    // unless the timer's code has read them from the box.
    bool icon = true;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    // ShowMessage does not return while the box is open, so the reading is queued beforehand and
    // runs in the box's own event loop. The Return key at its end closes the box and lets the case
    // go on.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        icon = !box->iconPixmap().isNull();
        direction = box->layoutDirection();
        for (QAbstractButton* b : box->buttons()) buttons << b->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    ShowMessage(QStringLiteral("أدخل قيم المعطيات أولاً"));
    QCOMPARE(title, "Probe");
    QCOMPARE(text, QStringLiteral("أدخل قيم المعطيات أولاً"));
    // The box carries only its text, with no picture beside it.
    QVERIFY(!icon);
    QCOMPARE(direction, Qt::RightToLeft);
    QCOMPARE(buttons, QStringList({QStringLiteral("موافق")}));
}

void TestForms::endProgramStopsEveryHandler()
{
    form->OnClick("Command1", [&] { form->log << "Command1"; });
    form->OnClick("Command2", [&] {
        form->log << "Command2";
        EndProgram();
    });
    uitest::Click(&form->Get<CommandButton>("Command2"));
    QVERIFY(ProgramHasEnded());
    QVERIFY(!form->isVisible());
    // Called in code because the window is hidden by now. The button still exists and has a
    // handler, yet the log keeps its single entry.
    form->Get<CommandButton>("Command1").click();
    QCOMPARE(form->log, QStringList({"Command2"}));
}

void TestForms::closingTheLastWindowEndsTheProgram()
{
    // With no OnClose handler the close is accepted, and since this is the only window the program
    // ends with it.
    QVERIFY(form->close());
    QVERIFY(ProgramHasEnded());
}

void TestForms::closeHandlerReplacesTheDefault()
{
    form->OnClose([&] {
        form->log << "closing";
        // With a handler set, closing is left to it: close() returns false, and the window
        // disappears only because the handler hides it. The program goes on even though no window
        // is visible.
        form->hide();
    });
    QVERIFY(!form->close());
    QCOMPARE(form->log, QStringList({"closing"}));
    QVERIFY(!form->isVisible());
    QVERIFY(!ProgramHasEnded());
}

// Makes the QApplication before the test object, as the widgets built by the cases require.
QTEST_MAIN(TestForms)
#include "tst_forms.moc"
