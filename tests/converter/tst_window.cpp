// Varnok's window driven as a user drives it: offscreen, found by name, with real clicks and
// keys.

#include "conversioncases.h"
#include "converter/catalogue.h"
#include "converter/window.h"
#include "runtime/numerictext.h"
#include "support/hostile.h"
#include "support/boxink.h"
#include "support/openwindow.h"
#include "support/randomwalk.h"

#include <QApplication>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTest>
#include <QTextLayout>
#include <cmath>
#include <cstring>
#include <optional>

using converter::Category;
using converter::CategoryControls;
using converter::kCatalogue;
using converter::kCategoryControls;

namespace {

// Loops over these names check visibility, selection and snapshots of the lists, so a list left
// out here would go unchecked. The order is numeric, not the catalogue's: List7 and List8 come
// before List5 and List6 there.
const char* const kLists[] = {"List1", "List2", "List3", "List4", "List5", "List6", "List7", "List8"};
// Also in numeric order, while the catalogue runs Option1, Option4, Option3, Option2. The random
// walk draws an index below 4 into this array, so that bound has to follow its size.
const char* const kOptions[] = {"Option1", "Option2", "Option3", "Option4"};

// Decodes the UTF-8 names in catalogue order, so comparing the result with EntriesOf checks the
// order of a list as well as its contents.
QStringList NamesOf(const Category& category)
{
    QStringList names;
    for (const auto& unit : category.units) names << QString::fromUtf8(unit.name);
    return names;
}

QStringList EntriesOf(const QListWidget& list)
{
    QStringList entries;
    for (int row = 0; row < list.count(); ++row) entries << list.item(row)->text();
    return entries;
}

// Gives the length of each unbroken run of U+0640, the Arabic elongation stroke, in reading order.
// The caption of Command1 gives {4, 7}; a text without the stroke gives an empty list.
QList<int> ElongationRuns(const QString& text)
{
    QList<int> runs;
    // The greedy plus takes a whole run as one match, and being static the pattern is compiled
    // once for all calls.
    static const QRegularExpression run(QStringLiteral("\u0640+"));
    for (auto it = run.globalMatch(text); it.hasNext();) runs << int(it.next().capturedLength());
    return runs;
}

}  // namespace

// Each test function, and each data row of one, drives its own window: init opens it, the test
// clicks and types into controls found by name, and cleanup destroys it and clears the flag that
// the program has ended. Most conversion tests start from PrepareKilometresToMetres; Snapshot and
// Shown read the window back, and the random walk builds on both.
class TestWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowSettings();
    void captions_data();
    void captions();
    void stateAtStart();
    void everyEntryIsOneLineThatFits();
    void categoryControls();
    void stacking();
    void tabOrder();

    void chooseByMouse();
    void chooseByArrowKeys();
    void switchAfterAChoice();
    void clickOnTheChosenCategoryDoesNothing();
    void arrowKeysMoveTheCategory();

    void convertWritesWhatTheProcedureGives_data();
    void convertWritesWhatTheProcedureGives();
    void failedConversionLeavesNoEarlierResult();
    void everyPressStartsAfresh();
    void enterConverts_data();
    void enterConverts();
    void enterOnTheExitButtonEnds();
    void escapeDoesNothing();
    void ending_data();
    void ending();

    void focusedListShowsAFrame();

    void randomWalk();

private:
    // Chooses kilometre to metre and types the amount 1.
    void PrepareKilometresToMetres();
    // Everything the user can see or that the handlers carry, for comparing before and after.
    QStringList Snapshot() const;
    const CategoryControls& Shown() const;

    // Holds a window only between init and cleanup; the helpers below dereference it unchecked.
    std::unique_ptr<uitest::OpenWindow<converter::Form1>> w;
};

// Runs once, before the first window is made, whereas init runs again for each test and data row.
void TestWindow::initTestCase() { runtime::StartProgram({QStringLiteral("Varnok"), QString()}); }

// A new window each time keeps choices, typed text and focus of one test from leaking into the
// next. If it fails to open, the failed check here makes Qt Test skip the test body.
void TestWindow::init()
{
    w = std::make_unique<uitest::OpenWindow<converter::Form1>>();
    QVERIFY(w->Opened());
}

void TestWindow::cleanup()
{
    // The window goes first, so that nothing it does while being destroyed can leave the ended
    // flag set for the next test.
    w.reset();
    // The flag outlives the window. Without this, tests that run after one that ends the program,
    // such as escapeDoesNothing after enterOnTheExitButtonEnds, would find the program already
    // ended.
    runtime::ResetProgramEndedForTesting();
}

// Leaves the divisor at its starting 1 and does not convert, so the next press of Command1 should
// write 1000. A failed comparison in here returns from this helper only: the calling test runs on,
// with the failure recorded.
void TestWindow::PrepareKilometresToMetres()
{
    uitest::ClickRow(&w->List("List1"), 0);
    uitest::ClickRow(&w->List("List2"), 3);
    uitest::Retype(&w->Text("Text1"), QStringLiteral("1"));
    QCOMPARE(w->Text("Text4").text(), QStringLiteral("كيلو متر"));
    QCOMPARE(w->Text("Text5").text(), QStringLiteral("متر"));
}

// Each item becomes one "name:value" string, so two states compare as plain lists. The random walk
// cuts the entries for Text3 and Label1 after their first colon, so it depends on this format.
// Focus is left out, which lets escapeDoesNothing move it between comparisons.
QStringList TestWindow::Snapshot() const
{
    QStringList state;
    // The brackets make the colon join the QString first; name + ':' on its own would be pointer
    // arithmetic on a const char*.
    for (const char* name : {"Text1", "Text2", "Text3", "Text4", "Text5"}) state << name + (':' + w->Text(name).text());
    state << "Label1:" + w->Label("Label1").text();
    for (const char* name : kLists)
        state << QStringLiteral("%1:%2:%3")
                     .arg(name)
                     .arg(w->List(name).isVisibleTo(&w->Form()))
                     .arg(w->List(name).Text());
    for (const char* name : kOptions) state << QStringLiteral("%1:%2").arg(name).arg(w->Option(name).Value());
    state << QStringLiteral("visible:%1").arg(w->Form().isVisible());
    return state;
}

// Returns a reference into the static table, for the first category whose option is on. The walk's
// invariant counts the chosen options before calling this, so a wrong count is reported there and
// does not abort the run here.
const CategoryControls& TestWindow::Shown() const
{
    for (const CategoryControls& controls : kCategoryControls)
        if (w->Option(controls.option).Value()) return controls;
    // Aborts the whole test program, as there is no entry to return a reference to.
    qFatal("no category chosen");
}

void TestWindow::windowSettings()
{
    auto& form = w->Form();
    QCOMPARE(form.objectName(), "Form1");
    QCOMPARE(form.windowTitle(), QStringLiteral("Varnok ( تصميم وبرمجة Dastrelo )"));
    QVERIFY(form.windowFlags() & Qt::Tool);
    QVERIFY(!(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(form.windowFlags() & Qt::WindowCloseButtonHint);
    // The client area, at 15 twips a pixel.
    QCOMPARE(form.geometry(), QRect(89, 82, 450, 304));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QCOMPARE(form.layoutDirection(), Qt::RightToLeft);
    QCOMPARE(form.windowIcon().availableSizes(), QList<QSize>({QSize(16, 16), QSize(32, 32)}));

    // The box has the focus and still takes no typed text: it was empty at the start and has to be
    // empty after the key.
    auto& result = w->Text("Text3");
    QVERIFY(result.isReadOnly());
    result.setFocus();
    uitest::Type(&result, QStringLiteral("5"));
    QCOMPARE(result.text(), QString());
    // This is what lets Return convert from the text boxes and lists, as enterConverts checks.
    QCOMPARE(form.DefaultButton(), &w->Button("Command1"));
    // These two boxes carry the names of the chosen units for the convert button while staying
    // hidden. isVisibleTo asks about the control itself, whether or not the form is on screen.
    QVERIFY(!w->Text("Text4").isVisibleTo(&form));
    QVERIFY(!w->Text("Text5").isVisibleTo(&form));
    // A child takes its parent's layout direction unless it has one of its own, so under this
    // right-to-left form the label and the button must each set left to right explicitly.
    QCOMPARE(w->Label("Label1").layoutDirection(), Qt::LeftToRight);
    QCOMPARE(w->Button("Command1").layoutDirection(), Qt::LeftToRight);
    QCOMPARE(w->Option("Option1").layoutDirection(), Qt::RightToLeft);

    auto& outer = w->Form().Get<runtime::Shape>("Shape1");
    auto& inner = w->Form().Get<runtime::Shape>("Shape2");
    // The inner outline is as the outer one, rounded; only its border style differs.
    QVERIFY(outer.Rounded());
    QVERIFY(inner.Rounded());
    QCOMPARE(outer.Colour(), inner.Colour());
    // Guards against the outlines falling back to the palette's ordinary text colour.
    QVERIFY(outer.Colour() != form.palette().color(QPalette::WindowText));
}

void TestWindow::captions_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    // The expected run lengths stand as numbers beside the caption because long strokes are hard
    // to count by eye in the literal: a stroke gained or lost while editing one of them fails the
    // comparison.
    QTest::addColumn<QList<int>>("elongations");
    QTest::newRow("Label2") << "Label2" << QStringLiteral("تحويل مـن") << QList<int>{1};
    QTest::newRow("Label3") << "Label3" << QStringLiteral("تحويل إلــى") << QList<int>{2};
    QTest::newRow("Text2") << "Text2" << QStringLiteral("1") << QList<int>{};
    QTest::newRow("Command1") << "Command1" << QStringLiteral("تحــــويـــــــل") << QList<int>{4, 7};
    QTest::newRow("Command3") << "Command3" << QStringLiteral("إنهـــــــــــــاء") << QList<int>{13};
    QTest::newRow("Option1") << "Option1" << QStringLiteral("الأطـــوال") << QList<int>{3};
    QTest::newRow("Option2") << "Option2" << QStringLiteral("الحجم والسعة") << QList<int>{};
    QTest::newRow("Option3") << "Option3" << QStringLiteral("الأوزان") << QList<int>{};
    QTest::newRow("Option4") << "Option4" << QStringLiteral("المساحــات") << QList<int>{2};
    // clang-format on
}

void TestWindow::captions()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QList<int>, elongations);
    QWidget* control = w->Form().findChild<QWidget*>(name);
    QVERIFY(control);
    QString shown;
    // Radio buttons and push buttons share the QAbstractButton branch. A control of another kind
    // leaves the text empty, and the comparison below then fails for it.
    if (auto* label = qobject_cast<QLabel*>(control))
        shown = label->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        shown = button->text();
    else if (auto* box = qobject_cast<QLineEdit*>(control))
        shown = box->text();
    QCOMPARE(shown, caption);
    QCOMPARE(ElongationRuns(shown), elongations);
    // Qt reads a single ampersand in a button's text as the mark of a shortcut key, and text()
    // returns it as stored, so it would show up here.
    QVERIFY(!shown.contains(u'&'));

    // The stand-in face draws the caption on one line inside its box, nothing cut off.
    const QFontMetrics metrics(control->font());
    // A radio button's caption shares the width with the round indicator and the gap after it, so
    // both come off the room before the caption is measured against it.
    int room = control->width();
    if (qobject_cast<QRadioButton*>(control))
        room -= control->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                control->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
    // This rectangle is measured from the baseline, so its top is normally negative. With an
    // ascent of 12 and a top of -10, the ink starts 2 pixels below the top of the line.
    const QRect ink = metrics.tightBoundingRect(shown);
    QVERIFY2(metrics.horizontalAdvance(shown) <= room,
             qPrintable(QStringLiteral("%1 wide in %2").arg(metrics.horizontalAdvance(shown)).arg(room)));
    QVERIFY2(ink.height() <= control->height(), qPrintable(QString::number(ink.height())));
    // For a label, not only the height of the ink counts but also where it falls, taking the line
    // to start at the top of the box.
    if (qobject_cast<QLabel*>(control)) {
        QVERIFY(metrics.ascent() + ink.top() >= 0);
        // QRect's bottom is the last row inside the rectangle, hence the strict comparison: in a
        // box 20 high the lowest ink may be in row 19.
        QVERIFY2(metrics.ascent() + ink.bottom() < control->height(),
                 qPrintable(QString::number(metrics.ascent() + ink.bottom())));
    }
}

// The lists size every entry as their first: that holds while each entry is one line as tall as
// the first, and no wider than its list.
void TestWindow::everyEntryIsOneLineThatFits()
{
    for (const char* name : kLists) {
        const runtime::ListBox& list = w->List(name);
        // Declared inside the loop, so each list sets its own reference height from its first
        // entry.
        std::optional<qreal> height;
        for (const QString& entry : EntriesOf(list)) {
            QTextLayout layout(entry, list.font());
            layout.beginLayout();
            QTextLine line = layout.createLine();
            // The text gets the viewport's width less the focus margin on both sides, which is the
            // space an item view leaves for it.
            line.setLineWidth(list.viewport()->width() - 2 * list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin));
            // A layout gives out lines until its text is used up, so an invalid second line shows
            // that the first took the whole entry. Lines can only be created between beginLayout
            // and endLayout.
            const bool one = !layout.createLine().isValid();
            layout.endLayout();
            QVERIFY2(one, qPrintable(QString::fromLatin1(name) + u' ' + entry));
            if (!height) height = line.height();
            QCOMPARE(line.height(), *height);
        }
    }
}

void TestWindow::stateAtStart()
{
    auto& form = w->Form();
    QCOMPARE(QApplication::focusWidget(), &w->List("List1"));
    QVERIFY(w->Option("Option1").Value());
    for (const char* name : {"Option2", "Option3", "Option4"}) QVERIFY(!w->Option(name).Value());
    for (const char* name : kLists) {
        // The names are C strings, so the text has to be compared; == would compare their
        // addresses.
        const bool lengths = std::strcmp(name, "List1") == 0 || std::strcmp(name, "List2") == 0;
        QCOMPARE(w->List(name).isVisibleTo(&form), lengths);
        QVERIFY(w->List(name).selectedItems().isEmpty());
        QCOMPARE(w->List(name).Text(), QString());
    }
    // Both lists of a pair hold the category's names in its order.
    for (const CategoryControls& controls : kCategoryControls) {
        QCOMPARE(EntriesOf(w->List(controls.sourceList)), NamesOf(controls.category));
        QCOMPARE(EntriesOf(w->List(controls.targetList)), NamesOf(controls.category));
    }
    // These names are spelled out because the loop above takes its expectation from the catalogue:
    // a wrong name there could appear on both sides of that comparison and pass.
    QCOMPARE(w->List("List1").item(7)->text(), QStringLiteral("عقدة بحرية"));
    QCOMPARE(w->List("List2").item(7)->text(), QStringLiteral("عقدة بحرية"));
    QCOMPARE(w->List("List7").item(15)->text(), QStringLiteral("أوقية فضية"));
    QCOMPARE(w->List("List8").item(15)->text(), QStringLiteral("أوقية فضية"));

    QCOMPARE(w->Text("Text1").text(), QString());
    QCOMPARE(w->Text("Text2").text(), QStringLiteral("1"));
    QCOMPARE(w->Text("Text3").text(), QString());
    QCOMPARE(w->Text("Text4").text(), QString());
    QCOMPARE(w->Text("Text5").text(), QString());
    QCOMPARE(w->Label("Label1").text(), QString());

    // Converting before any unit is chosen changes nothing.
    uitest::Type(&w->Text("Text1"), QStringLiteral("5"));
    // The amount 5 and the divisor 1 are both usable, so only the missing units can keep this
    // press from writing a result.
    uitest::Click(&w->Button("Command1"));
    QCOMPARE(w->Text("Text3").text(), QString());
    QCOMPARE(w->Label("Label1").text(), QString());
}

void TestWindow::categoryControls()
{
    struct Expected {
        const char* option;
        const char* source;
        const char* target;
    };
    // In the catalogue's order.
    const Expected expected[] = {
        {"Option1", "List1", "List2"},
        {"Option4", "List3", "List4"},
        {"Option3", "List7", "List8"},
        {"Option2", "List5", "List6"},
    };
    // Comes before the loop, since a failure returns from the test and so keeps the shared index
    // from running past the shorter table.
    QCOMPARE(std::size(kCategoryControls), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const CategoryControls& controls = kCategoryControls[i];
        // Compares addresses: the entry has to refer to the catalogue's own element, and an equal
        // copy would fail.
        QCOMPARE(&controls.category, &kCatalogue[i]);
        QCOMPARE(QString::fromLatin1(controls.option), QString::fromLatin1(expected[i].option));
        QCOMPARE(QString::fromLatin1(controls.sourceList), QString::fromLatin1(expected[i].source));
        QCOMPARE(QString::fromLatin1(controls.targetList), QString::fromLatin1(expected[i].target));
        // Its button carries its caption and shows its pair of lists.
        QCOMPARE(w->Option(controls.option).text(), QString::fromUtf8(controls.category.caption));
        // The first click lands on Option1, which is already chosen at the start; the later ones
        // each switch to another category.
        uitest::Click(&w->Option(controls.option));
        QVERIFY(w->Option(controls.option).Value());
        for (const char* list : kLists)
            QCOMPARE(w->List(list).isVisibleTo(&w->Form()),
                     std::strcmp(list, controls.sourceList) == 0 || std::strcmp(list, controls.targetList) == 0);
    }
}

void TestWindow::stacking()
{
    auto& form = w->Form();
    // Qt keeps sibling widgets in stacking order, bottom first, so an index in this list tells
    // what lies on top. Only direct children count; parts nested in a control, such as a list's
    // viewport, would blur the order.
    const auto children = form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QCOMPARE(children.first(), &form.Get("Shape1"));
    const auto shape2 = children.indexOf(&form.Get("Shape2"));
    // An option stacked below the inner outline would have that shape drawn over it.
    for (const char* name : kOptions) QVERIFY(children.indexOf(&form.Get(name)) > shape2);

    // The two buttons share a row of pixels; a click there presses the exit button on top.
    const QRect convert = w->Button("Command1").geometry();
    const QRect exit = w->Button("Command3").geometry();
    // Form coordinates serve both rectangles, as the buttons are siblings, and the centre of their
    // intersection is a point that belongs to both.
    const QRect overlap = convert.intersected(exit);
    QVERIFY(!overlap.isEmpty());
    PrepareKilometresToMetres();
    // The click goes to the native window and not to a button, so that Qt itself has to find the
    // topmost widget at that point.
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, overlap.center());
    QVERIFY(runtime::ProgramHasEnded());
    // With the units and amount prepared, a click that reached Command1 would have written 1000
    // here.
    QCOMPARE(w->Text("Text3").text(), QString());
}

// The window's first tab order is the shared windows test's; another category's lists take the
// places of the lengths' in it.
void TestWindow::tabOrder()
{
    // Nine readings for eight stops: the last one has to be the first again, which shows that the
    // tab order closes into a ring.
    const auto visit = [this] {
        QStringList visited;
        for (int i = 0; i < 9; ++i) {
            visited << QApplication::focusWidget()->objectName();
            uitest::Press(QApplication::focusWidget(), Qt::Key_Tab);
        }
        return visited;
    };
    uitest::Click(&w->Option("Option3"));
    w->List("List7").setFocus();
    // Of the four option buttons only the chosen one is a stop, and the hidden lists are skipped.
    QCOMPARE(visit(),
             QStringList({"List7", "List8", "Text2", "Option3", "Command1", "Command3", "Text1", "Text3", "List7"}));
}

void TestWindow::chooseByMouse()
{
    uitest::ClickRow(&w->List("List1"), 7);
    QCOMPARE(w->Text("Text4").text(), QStringLiteral("عقدة بحرية"));
    QCOMPARE(w->Text("Text5").text(), QString());
    uitest::ClickRow(&w->List("List2"), 3);
    QCOMPARE(w->Text("Text5").text(), QStringLiteral("متر"));
    uitest::Type(&w->Text("Text1"), QStringLiteral("2"));
    uitest::Click(&w->Button("Command1"));
    // Twice 1852 metres, divided by the divisor's starting 1.
    QCOMPARE(w->Text("Text3").text(), QStringLiteral("3704"));
    QCOMPARE(w->Label("Label1").text(), QStringLiteral("متر"));

    // A new choice leaves the last result standing until the next conversion.
    uitest::ClickRow(&w->List("List2"), 0);
    uitest::ClickRow(&w->List("List1"), 13);
    QCOMPARE(w->Text("Text4").text(), QStringLiteral("فرسخ"));
    QCOMPARE(w->Text("Text5").text(), QStringLiteral("كيلو متر"));
    QCOMPARE(w->Text("Text3").text(), QStringLiteral("3704"));
    QCOMPARE(w->Label("Label1").text(), QStringLiteral("متر"));
    uitest::Click(&w->Button("Command1"));
    // An amount of 2 giving 11.1 puts this source unit at 5.55 kilometres. The amount was not
    // typed again, so this press reads the new units with the old amount.
    QCOMPARE(w->Text("Text3").text(), QStringLiteral("11.1"));
    QCOMPARE(w->Label("Label1").text(), QStringLiteral("كيلو متر"));
}

void TestWindow::chooseByArrowKeys()
{
    auto& source = w->List("List1");
    QCOMPARE(QApplication::focusWidget(), &source);
    QStringList seen;
    // With nothing chosen the first Down lands on the first entry. The unit box is read after each
    // key, so each single move has to reach the handler, and the closing Up has to return to the
    // second entry.
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}) {
        uitest::Press(&source, key);
        seen << w->Text("Text4").text();
    }
    QCOMPARE(seen, QStringList({QStringLiteral("كيلو متر"), QStringLiteral("ميل"), QStringLiteral("ياردة"),
                                QStringLiteral("ميل")}));
    QCOMPARE(w->Text("Text5").text(), QString());

    uitest::Press(&source, Qt::Key_Tab);
    auto& target = w->List("List2");
    QCOMPARE(QApplication::focusWidget(), &target);
    uitest::Press(&target, Qt::Key_End);
    QCOMPARE(w->Text("Text5").text(), QStringLiteral("فرسخ"));
    uitest::Press(&target, Qt::Key_Up);
    QCOMPARE(w->Text("Text5").text(), QStringLiteral("ميل هاشمي"));
    // Moving through the target list leaves the source unit alone: it is still where the last Up
    // left it.
    QCOMPARE(w->Text("Text4").text(), QStringLiteral("ميل"));
}

void TestWindow::switchAfterAChoice()
{
    PrepareKilometresToMetres();
    // Arabic-Indic digits count as numbers: with the divisor four, 1 kilometre becomes 1000 / 4 =
    // 250 metres.
    uitest::Retype(&w->Text("Text2"), QStringLiteral("٤"));
    uitest::Click(&w->Button("Command1"));
    QCOMPARE(w->Text("Text3").text(), QStringLiteral("250"));

    uitest::Click(&w->Option("Option3"));
    QVERIFY(w->Option("Option3").Value());
    QVERIFY(!w->Option("Option1").Value());
    for (const char* name : kLists) {
        const bool weights = std::strcmp(name, "List7") == 0 || std::strcmp(name, "List8") == 0;
        QCOMPARE(w->List(name).isVisibleTo(&w->Form()), weights);
        QVERIFY2(w->List(name).selectedItems().isEmpty(), name);
    }
    // The switch empties what belonged to the old category, the units and the result with its
    // caption, and keeps the amount and divisor exactly as typed.
    for (const char* name : {"Text3", "Text4", "Text5"}) QCOMPARE(w->Text(name).text(), QString());
    QCOMPARE(w->Label("Label1").text(), QString());
    QCOMPARE(w->Text("Text1").text(), QStringLiteral("1"));
    QCOMPARE(w->Text("Text2").text(), QStringLiteral("٤"));

    // Back to a category used before: nothing is chosen there any more.
    uitest::ClickRow(&w->List("List7"), 5);
    QCOMPARE(w->Text("Text4").text(), QStringLiteral("صاع"));
    uitest::Click(&w->Option("Option1"));
    QVERIFY(w->List("List1").selectedItems().isEmpty());
    QVERIFY(w->List("List2").selectedItems().isEmpty());
    QCOMPARE(w->Text("Text4").text(), QString());
    // The first arrow press starts again from the top.
    w->List("List1").setFocus();
    // This also shows that the list's current row was forgotten, not only its highlight: with the
    // first row still current, Down would move on to the second entry.
    uitest::Press(&w->List("List1"), Qt::Key_Down);
    QCOMPARE(w->Text("Text4").text(), QStringLiteral("كيلو متر"));
}

void TestWindow::clickOnTheChosenCategoryDoesNothing()
{
    PrepareKilometresToMetres();
    // Converting first puts a result in the window, so that a handler run by mistake would have
    // something to clear and the snapshots would differ.
    uitest::Click(&w->Button("Command1"));
    const QStringList before = Snapshot();
    uitest::Click(&w->Option("Option1"));
    QCOMPARE(Snapshot(), before);
    // Nor does Space on it.
    w->Option("Option1").setFocus();
    uitest::Press(&w->Option("Option1"), Qt::Key_Space);
    QCOMPARE(Snapshot(), before);
    // Pins the actual value, as two equal snapshots alone would not show that a result was there
    // to lose.
    QCOMPARE(w->Text("Text3").text(), QStringLiteral("1000"));
}

void TestWindow::arrowKeysMoveTheCategory()
{
    PrepareKilometresToMetres();
    auto& lengths = w->Option("Option1");
    lengths.setFocus();
    // The keys follow the buttons' positions on the form and not their numbers, and one press
    // moves both the focus and the choice.
    uitest::Press(&lengths, Qt::Key_Down);
    // Option4 lies below Option1: areas.
    QVERIFY(w->Option("Option4").Value());
    QCOMPARE(QApplication::focusWidget(), &w->Option("Option4"));
    QVERIFY(w->List("List3").isVisibleTo(&w->Form()));
    QVERIFY(w->List("List4").isVisibleTo(&w->Form()));
    QVERIFY(!w->List("List1").isVisibleTo(&w->Form()));
    QCOMPARE(w->Text("Text4").text(), QString());
    QCOMPARE(w->Text("Text5").text(), QString());
    uitest::Press(&w->Option("Option4"), Qt::Key_Up);
    QVERIFY(lengths.Value());
    QVERIFY(w->List("List1").isVisibleTo(&w->Form()));
}

// What the convert button writes, for each kind of outcome of the procedure; the table of
// conversions is the procedure's own test.
void TestWindow::convertWritesWhatTheProcedureGives_data()
{
    conversioncases::AddConversionRows(conversioncases::Rows::InWindowToo);
}

void TestWindow::convertWritesWhatTheProcedureGives()
{
    // The names bind by position, so they have to follow the order of the fields that Fetch
    // returns.
    const auto [source, target, amount, divisor, result, caption] = conversioncases::Fetch();

    uitest::MessageRecorder messages;
    // The units are written straight into the hidden boxes, which lets a row use pairs that
    // choosing from the lists could not produce.
    w->Text("Text4").setText(source);
    w->Text("Text5").setText(target);
    // A known text stands in the result and its caption before the press. A row that expects this
    // same text back is one where the procedure writes nothing, and that is how failure is told
    // below.
    w->Text("Text3").setText(conversioncases::kResultBefore);
    w->Label("Label1").SetCaption(conversioncases::kCaptionBefore);
    uitest::Retype(&w->Text("Text1"), amount);
    uitest::Retype(&w->Text("Text2"), divisor);
    // Makes sure the boxes took the typed text unaltered; otherwise a wrong result could come from
    // the typing and not from the conversion.
    QCOMPARE(w->Text("Text1").text(), amount);
    QCOMPARE(w->Text("Text2").text(), divisor);

    uitest::Click(&w->Button("Command1"));

    // Where the procedure writes nothing, the window empties the result and its unit, lest the
    // earlier ones read as the answer to the new amount.
    const bool failed = result == conversioncases::kResultBefore;
    // The planted text must not survive in either case: after a failure both places are empty,
    // after a success they hold the row's result and unit.
    QCOMPARE(w->Text("Text3").text(), failed ? QString() : result);
    QCOMPARE(w->Label("Label1").text(), failed ? QString() : caption);
    // Failures are silent, and the press reads but never writes the inputs.
    QCOMPARE(messages.Texts(), QStringList());
    QCOMPARE(w->Text("Text1").text(), amount);
    QCOMPARE(w->Text("Text2").text(), divisor);
    QCOMPARE(w->Text("Text4").text(), source);
    QCOMPARE(w->Text("Text5").text(), target);
    QVERIFY(w->Form().isVisible());
}

// A result stands only beside the amount it answers: the issue's own case.
void TestWindow::failedConversionLeavesNoEarlierResult()
{
    PrepareKilometresToMetres();
    uitest::Click(&w->Button("Command1"));
    QCOMPARE(w->Text("Text3").text(), QStringLiteral("1000"));
    QCOMPARE(w->Label("Label1").text(), QStringLiteral("متر"));
    // The amount is a valid double, but a thousand times as many metres would be 1E311, above the
    // largest double of about 1.8E308, so the conversion fails on overflow.
    uitest::Retype(&w->Text("Text1"), QStringLiteral("1E308"));
    uitest::Click(&w->Button("Command1"));
    QCOMPARE(w->Text("Text3").text(), QString());
    QCOMPARE(w->Label("Label1").text(), QString());
    // Nothing else of the window changes, and the next press converts again.
    QCOMPARE(w->Text("Text1").text(), QStringLiteral("1E308"));
    QCOMPARE(w->Text("Text4").text(), QStringLiteral("كيلو متر"));
    QCOMPARE(w->Text("Text5").text(), QStringLiteral("متر"));
    QCOMPARE(w->List("List1").Text(), QStringLiteral("كيلو متر"));
    QCOMPARE(w->List("List2").Text(), QStringLiteral("متر"));
    uitest::Retype(&w->Text("Text1"), QStringLiteral("2"));
    uitest::Click(&w->Button("Command1"));
    QCOMPARE(w->Text("Text3").text(), QStringLiteral("2000"));
    QCOMPARE(w->Label("Label1").text(), QStringLiteral("متر"));
}

void TestWindow::everyPressStartsAfresh()
{
    // A press that finds no target unit uses none from an earlier press.
    w->Text("Text4").setText(QStringLiteral("كيلو متر"));
    w->Text("Text5").setText(QStringLiteral("ميل"));
    uitest::Retype(&w->Text("Text1"), QStringLiteral("1"));
    uitest::Click(&w->Button("Command1"));
    // The result is rounded to five decimal places.
    QCOMPARE(w->Text("Text3").text(), QStringLiteral("0.62139"));
    QCOMPARE(w->Label("Label1").text(), QStringLiteral("ميل"));

    w->Text("Text5").clear();
    uitest::Retype(&w->Text("Text1"), QStringLiteral("2"));
    uitest::Click(&w->Button("Command1"));
    // Had the press kept the mile from before, the amount 2 would have given about 1.24 here.
    QCOMPARE(w->Text("Text3").text(), QString());
    QCOMPARE(w->Label("Label1").text(), QString());

    // Nor a source unit.
    w->Text("Text4").clear();
    w->Text("Text5").setText(QStringLiteral("متر"));
    uitest::Click(&w->Button("Command1"));
    // A missing source unit is not a failure as a missing target is: its factor counts as 0, so 2
    // * 0 gives a result of 0 with its caption. The random walk computes its expected value by the
    // same rule.
    QCOMPARE(w->Text("Text3").text(), QStringLiteral("0"));
    QCOMPARE(w->Label("Label1").text(), QStringLiteral("متر"));
}

void TestWindow::enterConverts_data()
{
    // clang-format off
    QTest::addColumn<QString>("focus");
    // The key travels as an int and is cast back to Qt::Key in the test.
    QTest::addColumn<int>("key");
    QTest::newRow("amount") << "Text1" << int(Qt::Key_Return);
    QTest::newRow("amount, keypad Enter") << "Text1" << int(Qt::Key_Enter);
    QTest::newRow("divisor") << "Text2" << int(Qt::Key_Return);
    QTest::newRow("result") << "Text3" << int(Qt::Key_Return);
    QTest::newRow("source list") << "List1" << int(Qt::Key_Return);
    QTest::newRow("target list") << "List2" << int(Qt::Key_Return);
    QTest::newRow("option button") << "Option1" << int(Qt::Key_Return);
    QTest::newRow("convert button") << "Command1" << int(Qt::Key_Return);
    // clang-format on
}

void TestWindow::enterConverts()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    PrepareKilometresToMetres();
    QWidget* target = w->Form().findChild<QWidget*>(focus);
    target->setFocus();
    // If the control refused the focus, the key press would no longer test the place that the row
    // names.
    QCOMPARE(QApplication::focusWidget(), target);
    // A real keypad Enter arrives as Key_Enter together with the keypad modifier, while the main
    // key arrives as Key_Return without it.
    uitest::Press(target, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(w->Text("Text3").text(), QStringLiteral("1000"));
    QCOMPARE(w->Label("Label1").text(), QStringLiteral("متر"));
    // Return pressed in a list must convert without disturbing the choice.
    QCOMPARE(w->Text("Text4").text(), QStringLiteral("كيلو متر"));
    QVERIFY(!runtime::ProgramHasEnded());
}

// A push button with the focus answers Return itself, ahead of the form's default button. The
// empty result at the end shows that Command1 was not pressed as well, since the prepared units
// would have given 1000.
void TestWindow::enterOnTheExitButtonEnds()
{
    PrepareKilometresToMetres();
    auto& exit = w->Button("Command3");
    exit.setFocus();
    uitest::Press(&exit, Qt::Key_Return);
    QVERIFY(runtime::ProgramHasEnded());
    QVERIFY(!w->Form().isVisible());
    QCOMPARE(w->Text("Text3").text(), QString());
}

void TestWindow::escapeDoesNothing()
{
    PrepareKilometresToMetres();
    uitest::Click(&w->Button("Command1"));
    // Taken once and compared after each press, so a change made under one control cannot pass
    // into the next comparison. It includes the form's visibility, which catches Escape closing
    // the window.
    const QStringList before = Snapshot();
    for (const char* name : {"Text1", "Text2", "Text3", "List1", "List2", "Option1", "Command1", "Command3"}) {
        QWidget& control = w->Form().Get(name);
        control.setFocus();
        uitest::Press(&control, Qt::Key_Escape);
        QCOMPARE(Snapshot(), before);
    }
    QVERIFY(!runtime::ProgramHasEnded());
}

void TestWindow::ending_data()
{
    // clang-format off
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("exit button") << false;
    QTest::newRow("close box") << true;
    // clang-format on
}

void TestWindow::ending()
{
    QFETCH(bool, closeBox);
    PrepareKilometresToMetres();
    // Moves to List5 and List6 first, so that the last check can tell whether a handler switched
    // the lists afterwards.
    uitest::Click(&w->Option("Option2"));
    if (closeBox)
        QVERIFY(w->Form().close());
    else
        uitest::Click(&w->Button("Command3"));
    QVERIFY(runtime::ProgramHasEnded());
    QVERIFY(!w->Form().isVisible());
    // No handler runs after the end.
    w->Button("Command1").click();
    w->Option("Option1").SetValue(true);
    // Turning on Option1 would normally bring back List1 and List2; List5 still being shown proves
    // that its handler did not run. isVisibleTo gives a meaningful answer here although the form
    // itself is hidden.
    QVERIFY(w->List("List5").isVisibleTo(&w->Form()));
}

// The keyboard's place is always on view: a focused list draws a frame about it, though no
// entry is chosen, and choosing none; a list without the focus draws the same, less the frame.
void TestWindow::focusedListShowsAFrame()
{
    auto& source = w->List("List1");
    auto& target = w->List("List2");
    QCOMPARE(QApplication::focusWidget(), &source);
    // Four pictures are taken, each list once with and once without the focus, so that the effect
    // of focus can be told from differences between the two lists.
    const QImage focused = ink::Grab(source);
    const QImage waiting = ink::Grab(target);
    uitest::Press(&source, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), &target);
    const QImage left = ink::Grab(source);
    const QImage arrived = ink::Grab(target);
    for (const runtime::ListBox* list : {&source, &target}) {
        QVERIFY(list->selectedItems().isEmpty());
        // Checks the current item as well as the selection, because moving the focus into a list
        // could make a row current without selecting it.
        QVERIFY(!list->currentItem());
    }
    QCOMPARE(w->Text("Text4").text(), QString());
    QCOMPARE(w->Text("Text5").text(), QString());

    // The two lists hold the same entries in boxes of one size, and draw alike in each state.
    QCOMPARE(waiting, left);
    // Together with the comparison before it, this shows that focus alone decides the look, so
    // either list can stand for the other below.
    QCOMPARE(arrived, focused);
    QVERIFY(focused != left);

    // They differ at the frame only, all around the list within a few pixels of its edge.
    constexpr int kFrame = 3;
    // The list's picture less a border of 3 pixels on each side; a pixel that differs in here
    // would mean that focus changes an entry's look.
    const QRect inner = focused.rect().adjusted(kFrame, kFrame, -kFrame, -kFrame);
    // Each counter gains 1 for a differing pixel in its border strip, as a bool adds 0 or 1. A
    // corner pixel counts for two sides.
    int top = 0, bottom = 0, leftSide = 0, rightSide = 0;
    for (int y = 0; y < focused.height(); ++y)
        for (int x = 0; x < focused.width(); ++x) {
            if (focused.pixel(x, y) == left.pixel(x, y)) continue;
            QVERIFY2(!inner.contains(x, y), qPrintable(QStringLiteral("differs inside at %1, %2").arg(x).arg(y)));
            top += y < kFrame;
            bottom += y >= focused.height() - kFrame;
            leftSide += x < kFrame;
            rightSide += x >= focused.width() - kFrame;
        }
    // Asks for at least as many differing pixels as one line along the side has, corners left out:
    // 94 for a list 100 pixels wide.
    QVERIFY(top >= focused.width() - 2 * kFrame);
    QVERIFY(bottom >= focused.width() - 2 * kFrame);
    QVERIFY(leftSide >= focused.height() - 2 * kFrame);
    QVERIFY(rightSide >= focused.height() - 2 * kFrame);

    // Scrolled with the keyboard, the frame stays on the list's edge.
    uitest::Press(&target, Qt::Key_End);
    QCOMPARE(w->Text("Text5").text(), QStringLiteral("فرسخ"));
    const QImage scrolled = ink::Grab(target);
    for (int x = kFrame; x < scrolled.width() - kFrame; ++x) {
        // The outermost rows of pixels have to match the picture of a focused, unscrolled list; a
        // frame that moved with the contents would be missing there. The corners are left out on
        // both sides.
        QCOMPARE(scrolled.pixel(x, 0), focused.pixel(x, 0));
        QCOMPARE(scrolled.pixel(x, scrolled.height() - 1), focused.pixel(x, focused.height() - 1));
    }
}

// Runs random user actions against a small model of the window: the amount and divisor as last
// typed, and what the latest action may change. Each action first records its expectation and a
// snapshot through start, then acts and updates the model; the invariant compares the window with
// that model.
void TestWindow::randomWalk()
{
    // Texts a user might type, with what they mean as a number (none: not a number).
    struct Typed {
        QString text;
        std::optional<double> value;
    };
    // Holds Arabic-Indic digits and the Arabic decimal sign along with plain numbers, and texts
    // that fail in different ways: empty, words, two numbers in one, and 1e400, which is too large
    // for a double.
    const QList<Typed> pool = {
        {QStringLiteral("1"), 1},
        {QStringLiteral("12"), 12},
        {QStringLiteral("0"), 0},
        {QStringLiteral("-3.75"), -3.75},
        {QStringLiteral("٢٫٥"), 2.5},
        {QStringLiteral("٠"), 0},
        {QStringLiteral("1E-7"), 1e-7},
        {QStringLiteral("3000000"), 3e6},
        {QStringLiteral("0.4"), 0.4},
        {QString(), std::nullopt},
        {QStringLiteral("abc"), std::nullopt},
        {QStringLiteral("خمسة"), std::nullopt},
        {QStringLiteral("1e400"), std::nullopt},
        {QStringLiteral("2 3"), std::nullopt},
    };
    // A text outside the pool counts as no number, which is how the texts left by the hostile
    // actions are treated.
    const auto valueOf = [&pool](const QString& text) -> std::optional<double> {
        for (const Typed& t : pool)
            if (t.text == text) return t.value;
        return std::nullopt;
    };

    uitest::MessageRecorder messages;
    // What the walk expects of the window, kept up by the actions.
    QString amount = w->Text("Text1").text();
    QString divisor = w->Text("Text2").text();
    // Anything leaves just the general invariants; Unchanged demands an identical snapshot;
    // Cleared demands an empty result and caption; Converted has the result worked out again from
    // the model.
    enum class Expect { Anything, Unchanged, Cleared, Converted };
    Expect expect = Expect::Anything;
    QStringList before;
    // An action can only return a description of itself, so it reports a failure through this
    // variable, which the invariant looks at first.
    QString actionFault;

    // Has to run before the action touches the window, since the snapshot taken here is the state
    // that the invariant compares with afterwards.
    const auto start = [&](Expect expected) {
        expect = expected;
        before = Snapshot();
    };
    // Only sets the expectation; the caller sends the key or click itself.
    const auto press = [&] {
        start(Expect::Converted);
        return QString();
    };

    // What the hostile actions paste or hold down is never a number, however it is cut.
    const QString clipboards[] = {hostile::Prose(), hostile::Digits()};
    const auto hostileBox = [](QRandomGenerator& random) { return random.bounded(2) == 0 ? "Text1" : "Text2"; };
    // Stores what the box really kept, as pasted or held input may not arrive whole, and hands
    // back the box's name for the action's description.
    const auto keep = [&](const char* box, const QString& kept) {
        (std::strcmp(box, "Text1") == 0 ? amount : divisor) = kept;
        return QString::fromLatin1(box);
    };

    // The ordinary actions weigh 20 times their share, so that one action in about 37 is hostile.
    const QList<uitest::WalkAction> actions = {
        {QStringLiteral("click a category"), 20,
         [&](QRandomGenerator& random) {
             const char* option = kOptions[random.bounded(4)];
             // The option's state has to be read before the click, because afterwards it is on
             // either way. Clicking the chosen category must change nothing, clicking another one
             // clears the result.
             start(w->Option(option).Value() ? Expect::Unchanged : Expect::Cleared);
             uitest::Click(&w->Option(option));
             return QString::fromLatin1(option);
         }},
        {QStringLiteral("click a unit"), 20,
         [&](QRandomGenerator& random) {
             start(Expect::Anything);
             const bool source = random.bounded(2) == 0;
             // Picks from the pair on view at this moment, as earlier actions may have switched
             // the category.
             auto& list = w->List(source ? Shown().sourceList : Shown().targetList);
             const int row = int(random.bounded(list.count()));
             uitest::ClickRow(&list, row);
             if (w->Text(source ? "Text4" : "Text5").text() != list.item(row)->text())
                 actionFault = QStringLiteral("the unit field does not name the clicked unit");
             return QStringLiteral("row %1 of %2").arg(row).arg(list.objectName());
         }},
        {QStringLiteral("arrow key"), 20,
         [&](QRandomGenerator& random) {
             // The focus may be in a list, a text box or on an option button, so the key can
             // choose a unit, do nothing or change the category.
             start(Expect::Anything);
             QWidget* focus = QApplication::focusWidget();
             const Qt::Key key = random.bounded(2) ? Qt::Key_Down : Qt::Key_Up;
             uitest::Press(focus, key);
             return QStringLiteral("%1 on %2").arg(key == Qt::Key_Down ? "down" : "up").arg(focus->objectName());
         }},
        {QStringLiteral("type"), 20,
         [&](QRandomGenerator& random) {
             start(Expect::Anything);
             const bool first = random.bounded(2) == 0;
             const QString& text = pool[random.bounded(pool.size())].text;
             uitest::Retype(&w->Text(first ? "Text1" : "Text2"), text);
             (first ? amount : divisor) = text;
             return QStringLiteral("'%1' into %2").arg(text, first ? "Text1" : "Text2");
         }},
        {QStringLiteral("Enter"), 40,
         [&](QRandomGenerator&) {
             QWidget* focus = QApplication::focusWidget();
             // Return on the exit button would end the program and with it the walk, so the action
             // moves the focus on and expects no conversion.
             if (focus == &w->Button("Command3")) {
                 start(Expect::Anything);
                 uitest::Press(focus, Qt::Key_Tab);
                 return QStringLiteral("tab away from Command3");
             }
             press();
             uitest::Press(focus, Qt::Key_Return);
             return QStringLiteral("on ") + focus->objectName();
         }},
        {QStringLiteral("click Command1"), 20,
         [&](QRandomGenerator&) {
             press();
             uitest::Click(&w->Button("Command1"));
             return QString();
         }},
        {QStringLiteral("Tab"), 20,
         [&](QRandomGenerator&) {
             start(Expect::Anything);
             // Read before the press, because the Tab moves the focus away.
             const QString from = QApplication::focusWidget()->objectName();
             uitest::Press(QApplication::focusWidget(), Qt::Key_Tab);
             return QStringLiteral("from ") + from;
         }},
        {QStringLiteral("Escape"), 20,
         [&](QRandomGenerator&) {
             start(Expect::Unchanged);
             const QString on = QApplication::focusWidget()->objectName();
             uitest::Press(QApplication::focusWidget(), Qt::Key_Escape);
             return QStringLiteral("on ") + on;
         }},
        {QStringLiteral("paste a megabyte"), 1,
         [&](QRandomGenerator& random) {
             // Over the amount, the divisor or the locked result.
             const bool locked = random.bounded(3) == 0;
             const char* const box = locked ? "Text3" : hostileBox(random);
             // The result box is read-only, so a paste there must leave the snapshot as it was;
             // the other two boxes accept it.
             start(locked ? Expect::Unchanged : Expect::Anything);
             const QString kept = hostile::Paste(&w->Text(box), clipboards[random.bounded(2)], hostile::At::Everything);
             // Text3 is not part of the model, so only a paste into the amount or the divisor is
             // recorded.
             return locked ? QStringLiteral("Text3") : keep(box, kept);
         }},
        {QStringLiteral("hold Ctrl+V down"), 1,
         [&](QRandomGenerator& random) {
             start(Expect::Anything);
             const char* const box = hostileBox(random);
             return keep(box,
                         hostile::HeldPaste(&w->Text(box), clipboards[random.bounded(2)], hostile::At::Everything));
         }},
        {QStringLiteral("hold a letter down"), 1,
         [&](QRandomGenerator& random) {
             start(Expect::Anything);
             const char* const box = hostileBox(random);
             return keep(box, hostile::HeldCharacter(&w->Text(box), QChar(0x0633)));
         }},
        {QStringLiteral("hold backspace down"), 1,
         [&](QRandomGenerator& random) {
             start(Expect::Anything);
             const char* const box = hostileBox(random);
             return keep(box, hostile::HeldBackspace(&w->Text(box)));
         }},
        {QStringLiteral("hold an arrow key down"), 1,
         [&](QRandomGenerator& random) {
             start(Expect::Anything);
             QWidget* focus = QApplication::focusWidget();
             const Qt::Key key = random.bounded(2) ? Qt::Key_Down : Qt::Key_Up;
             hostile::HoldKey(focus, key, 60);
             return QStringLiteral("%1 on %2").arg(key == Qt::Key_Down ? "down" : "up").arg(focus->objectName());
         }},
    };

    // Checks what the latest action promised first and then the rules that hold after any action,
    // and returns the first breach in words, or an empty string if there is none.
    const auto invariant = [&]() -> QString {
        if (!actionFault.isEmpty()) return actionFault;
        if (expect == Expect::Unchanged && Snapshot() != before) return QStringLiteral("the window changed");
        if (expect == Expect::Cleared && !(w->Text("Text3").text().isEmpty() && w->Label("Label1").text().isEmpty()))
            return QStringLiteral("a result outlives its category");
        if (expect == Expect::Converted) {
            // Against the amount and divisor as typed and the factors of the chosen units.
            const auto a = valueOf(amount);
            const auto d = valueOf(divisor);
            const auto source = converter::UnitFactor(w->Text("Text4").text());
            const auto target = converter::UnitFactor(w->Text("Text5").text());
            // The source unit is absent from this list on purpose: without one the conversion
            // still succeeds and gives 0. The divisor is tested for presence before it is
            // dereferenced.
            if (!a || !d || *d == 0 || !target) {
                // A failed conversion empties the result and its unit, and writes nothing else.
                QStringList emptied = before;
                // Builds the expected state from the earlier snapshot by cutting two entries
                // behind their colon: "Text3:1000" becomes "Text3:". Everything else has to match
                // as it was.
                for (QString& entry : emptied)
                    if (entry.startsWith(QStringLiteral("Text3:")) || entry.startsWith(QStringLiteral("Label1:")))
                        entry.truncate(entry.indexOf(u':') + 1);
                if (Snapshot() != emptied) return QStringLiteral("a failed conversion left or wrote something");
            } else {
                // For 12 kilometres in metres with the divisor 2.5 this is 12 * 1000 / 2.5 = 4800.
                const double expected = *a * source.value_or(0) / (*d * *target);
                const double shownValue = runtime::TextToDouble(w->Text("Text3").text());
                // The first part allows for rounding to five decimals, which is off by at most
                // half of 0.00001; the second grows with the value, for the limited digits of a
                // large result.
                if (std::abs(shownValue - expected) > 5e-6 + 1e-14 * std::abs(expected))
                    return QStringLiteral("%1 for %2").arg(w->Text("Text3").text()).arg(expected);
                if (w->Label("Label1").text() != w->Text("Text5").text())
                    return QStringLiteral("the caption is not the target unit");
            }
        }

        // The window's invariants.
        if (runtime::ProgramHasEnded() || !w->Form().isVisible()) return QStringLiteral("the window is gone");
        int chosen = 0;
        for (const char* option : kOptions) chosen += w->Option(option).Value() ? 1 : 0;
        // Has to pass before Shown is called, which aborts when no category is chosen and would
        // return the first of several.
        if (chosen != 1) return QStringLiteral("%1 categories chosen").arg(chosen);
        const CategoryControls& now = Shown();
        for (const char* name : kLists) {
            const bool pair = std::strcmp(name, now.sourceList) == 0 || std::strcmp(name, now.targetList) == 0;
            if (w->List(name).isVisibleTo(&w->Form()) != pair) return QStringLiteral("%1 shown untrue").arg(name);
            // A choice left in a hidden list would reappear on returning to its category, with the
            // unit box empty.
            if (!pair && !w->List(name).selectedItems().isEmpty())
                return QStringLiteral("%1 hidden with a choice").arg(name);
        }
        const QStringList names = NamesOf(now.category);
        const QString text4 = w->Text("Text4").text();
        const QString text5 = w->Text("Text5").text();
        if (!text4.isEmpty() && !names.contains(text4)) return QStringLiteral("Text4 names no shown unit: ") + text4;
        if (!text5.isEmpty() && !names.contains(text5)) return QStringLiteral("Text5 names no shown unit: ") + text5;
        // The hidden unit box and the visible choice must agree, both empty when nothing is
        // chosen, or the conversion would use another unit than the one the user sees.
        if (text4 != w->List(now.sourceList).Text()) return QStringLiteral("Text4 is not the source list's choice");
        if (text5 != w->List(now.targetList).Text()) return QStringLiteral("Text5 is not the target list's choice");
        if (w->Text("Text1").text() != amount) return QStringLiteral("the amount changed");
        if (w->Text("Text2").text() != divisor) return QStringLiteral("the divisor changed");
        // A result always stands under a name of the shown target list.
        const QString result = w->Text("Text3").text();
        const QString caption = w->Label("Label1").text();
        // Result and caption come and go together. The caption is not compared with Text5 here,
        // because a new choice of unit leaves the last result standing under its old unit.
        if (result.isEmpty() != caption.isEmpty()) return result + QStringLiteral(" under ") + caption;
        if (!caption.isEmpty() && !names.contains(caption)) return QStringLiteral("the caption names no shown unit");
        if (!result.isEmpty()) runtime::TextToDouble(result);
        if (!messages.Texts().isEmpty()) return QStringLiteral("a message: ") + messages.Texts().join(u' ');
        QWidget* focus = QApplication::focusWidget();
        // Several actions use the focus widget without checking it, so losing the focus has to be
        // caught here.
        if (!focus || focus->window() != &w->Form() || !focus->isVisible()) return QStringLiteral("the focus is lost");
        return QString();
    };

    // The returned text describes the breach that was found and becomes the failure message; empty
    // means that the walk held.
    const QString broken = uitest::RandomWalk(20240611, 3000, actions, invariant);
    QVERIFY2(broken.isEmpty(), qPrintable(broken));
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
