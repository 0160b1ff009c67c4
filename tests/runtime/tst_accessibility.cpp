/*
 * Builds a small right-to-left form from a control table and checks what Qt's accessibility
 * interfaces tell a screen reader about it. A fresh form is made, shown and activated before every
 * test and every data row, so a control shown, hidden or edited in one leaves no trace in the
 * next. The tests then change the widgets and ask the accessible side again, or act through the
 * accessible side and look at the widgets. Positions in the table matter as much as captions,
 * because the reading order is expected to follow them and not the order of the entries.
 */
#include "runtime/accessibility.h"
#include "runtime/form.h"
#include "runtime/program.h"
#include "support/uitest.h"

#include <QAccessible>
#include <QTest>
#include <memory>

using namespace runtime;

namespace {

// Two rows read from the right, a hidden box, decorations, and a line of labels read as one.
// clang-format off
const Control kControls[] = {
    {.name = "Shape1", .kind = Kind::Shape, .box = {0, 0, 6000, 3000}},
    {.name = "Label2", .kind = Kind::Label, .box = {600, 300, 1200, 375}, .caption = "إلــى"},
    {.name = "Text1", .kind = Kind::TextBox, .box = {3000, 300, 1200, 375}, .tab = 0, .accessibleName = "المقدار"},
    {.name = "Label1", .kind = Kind::Label, .box = {4500, 360, 1200, 375}, .caption = "مـن"},
    {.name = "Text2", .kind = Kind::TextBox, .box = {3000, 900, 1200, 375}, .tab = 1, .visible = false},
    {.name = "Command1", .kind = Kind::CommandButton, .box = {600, 1500, 1500, 375}, .caption = "تحــويــل",
     .tab = 2},
    {.name = "Option1", .kind = Kind::OptionButton, .box = {3000, 1500, 1500, 375}, .caption = "الأطـــوال",
     .tab = 3},
    {.name = "Label3", .kind = Kind::Label, .box = {4500, 2400, 600, 375}, .caption = "3", .visible = false},
    {.name = "Line1", .kind = Kind::Line, .ends = {3000, 2500, 4000, 2500}, .visible = false},
    {.name = "Label4", .kind = Kind::Label, .box = {3000, 2400, 600, 375}, .caption = "س", .visible = false},
};
// clang-format on

const Window kWindow = {.name = "Form1", .caption = "نافـــذة", .client = {1335, 1230, 6000, 3000}};

// Collects the children's names in the order they are offered. A child whose index lookup
// disagrees with its position adds an extra "(index n)" entry, so one list comparison checks the
// names, the order and both directions of the lookup.
QStringList ReadOut(QAccessibleInterface* container)
{
    QStringList names;
    for (int i = 0; i < container->childCount(); ++i) {
        QAccessibleInterface* child = container->child(i);
        names << child->text(QAccessible::Name);
        if (container->indexOfChild(child) != i) names << QStringLiteral("(index %1)").arg(i);
    }
    return names;
}

}  // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    // Runs once for the whole class, before the first form is made; the forms themselves come and
    // go in init() and cleanup().
    void initTestCase() { StartProgram({QStringLiteral("Probe"), QString()}); }
    void init();
    void cleanup() { form.reset(); }

    void spokenTextDropsElongation();
    void windowIsReadAsAWindowInReadingOrder();
    void labelsReadAsOneTextWhileShown();
    void screenReaderPressesAfterItsCall();
    void textBoxReadsToItsLastCharacter_data();
    void textBoxReadsToItsLastCharacter();
    void textBoxTakesWhatAScreenReaderTypes();
    void descriptionFollowsTheWindow();

private:
    // Owned here so that cleanup() destroys it before init() builds the next. Interfaces and
    // control references taken in a test are good only while this form lives.
    std::unique_ptr<Form> form;
};

void TestAccessibility::init()
{
    ResetProgramEndedForTesting();
    form = std::make_unique<Form>(kWindow, kControls);
    // The two labels and the line between them are grouped under one spoken title. The text comes
    // from a function, so it can follow captions that change later; it reaches the labels through
    // the current form. All three controls start hidden, so the group is not read yet.
    ReadAsOneText(
        form.get(), QStringLiteral("السطر"), {&form->Get("Label3"), &form->Get("Line1"), &form->Get("Label4")},
        [this] { return form->Get<Label>("Label3").text() + QLatin1Char(' ') + form->Get<Label>("Label4").text(); });
    form->Show();
    QVERIFY(uitest::ShowAndActivate(form.get()));
}

void TestAccessibility::spokenTextDropsElongation()
{
    // The run of elongation characters between two letters disappears and the letters on both
    // sides stay. The next check has none of them, and its spaces, brackets and Latin letters must
    // come back untouched.
    QCOMPARE(SpokenText(QStringLiteral("إنهـــــــــــــاء")), QStringLiteral("إنهاء"));
    QCOMPARE(SpokenText(QStringLiteral("Varnok ( تصميم وبرمجة Dastrelo )")),
             QStringLiteral("Varnok ( تصميم وبرمجة Dastrelo )"));
    // The screen keeps the caption as the layout gives it.
    QCOMPARE(form->Get<CommandButton>("Command1").text(), QStringLiteral("تحــويــل"));
    QCOMPARE(form->windowTitle(), QStringLiteral("نافـــذة"));
}

void TestAccessibility::windowIsReadAsAWindowInReadingOrder()
{
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
    QVERIFY(window);
    QCOMPARE(window->role(), QAccessible::Window);
    // The same title that windowTitle() returns with its elongation is spoken without it.
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("نافذة"));
    // From the top, each row from the right; hidden boxes, shapes and lines are not there.
    QCOMPARE(ReadOut(window), QStringList({"من", "المقدار", "إلى", "الأطوال", "تحويل"}));
    // Text2 stands at 900, between the rows at 300 and 1500, so it must enter at index 3, after
    // the three controls of the first row. It has neither a caption nor an accessible name, hence
    // the empty string. In that first row Label1 is 60 units lower than the others and is still
    // read first, being the rightmost.
    form->Get("Text2").show();
    QCOMPARE(ReadOut(window), QStringList({"من", "المقدار", "إلى", "", "الأطوال", "تحويل"}));
    QCOMPARE(window->child(3)->object(), &form->Get("Text2"));
}

void TestAccessibility::labelsReadAsOneTextWhileShown()
{
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
    // Five children while the group is hidden. The group lies lowest in the form, so once shown it
    // comes last, at index 5, which is the old count.
    const int before = window->childCount();
    form->Get("Label3").show();
    form->Get("Label4").show();
    // Two labels were shown but only one child is added: the labels are not read singly as well.
    // Line1 is still hidden, and that does not keep the group from being read.
    QCOMPARE(window->childCount(), before + 1);
    QAccessibleInterface* line = window->child(before);
    QCOMPARE(line->role(), QAccessible::StaticText);
    QCOMPARE(line->text(QAccessible::Name), QStringLiteral("السطر: 3 س"));
    QVERIFY(line->textInterface());
    QCOMPARE(line->textInterface()->text(0, line->textInterface()->characterCount()), QStringLiteral("السطر: 3 س"));
    // The way up and the way down must agree, or a screen reader that moves from the line to its
    // window could not find its place again.
    QCOMPARE(line->parent(), window);
    QCOMPARE(window->indexOfChild(line), before);
    // The interface obtained before the change is asked again, so the name has to be worked out at
    // the time of asking and not kept from the first reading.
    form->Get<Label>("Label3").SetCaption(QStringLiteral("-4"));
    QCOMPARE(line->text(QAccessible::Name), QStringLiteral("السطر: -4 س"));
    form->Get("Label3").hide();
    form->Get("Label4").hide();
    QCOMPARE(window->childCount(), before);
}

void TestAccessibility::screenReaderPressesAfterItsCall()
{
    auto& button = form->Get<CommandButton>("Command1");
    QStringList log;
    form->OnClick("Command1", [&] { log << QStringLiteral("pressed"); });
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&button);
    QCOMPARE(iface->role(), QAccessible::Button);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("تحويل"));
    QAccessibleActionInterface* action = iface->actionInterface();
    QVERIFY(action);
    QVERIFY(action->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // A handler that opens a message box must not run inside the screen reader's call.
    action->doAction(QAccessibleActionInterface::pressAction());
    // Nothing has run when doAction() returns. The press comes later from the event loop, which
    // QTRY_COMPARE keeps turning until the log fills or the wait runs out.
    QVERIFY(log.isEmpty());
    QTRY_COMPARE(log, QStringList({"pressed"}));
    // The action list follows the button's state: the same action interface stops offering the
    // press once the button is disabled.
    button.setEnabled(false);
    QVERIFY(!action->actionNames().contains(QAccessibleActionInterface::pressAction()));
}

void TestAccessibility::textBoxReadsToItsLastCharacter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("locked");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("one digit") << QStringLiteral("1") << false;
    QTest::newRow("two digits") << QStringLiteral("21") << false;
    QTest::newRow("a result with decimals") << QStringLiteral("8799.75941") << true;
    QTest::newRow("a negative result") << QStringLiteral("-0.428571428571429") << true;
    QTest::newRow("Arabic-Indic digits") << QStringLiteral("٢١٫٥") << false;
    QTest::newRow("words and a number") << QStringLiteral("5 س") << false;
    // Far more characters than the box can show at once; the runs and the line must still cover
    // all 5000.
    QTest::newRow("a long number") << QString(5000, QLatin1Char('7')) << true;
}

// A screen reader builds a line from its attribute runs: from an offset, the run that holds it,
// then the next from the run's end, until the text's end.
void TestAccessibility::textBoxReadsToItsLastCharacter()
{
    QFETCH(QString, text);
    QFETCH(bool, locked);
    auto& box = form->Get<TextBox>("Text1");
    box.setReadOnly(locked);
    // Written after the box is locked: read-only stops edits by the user, but the program's own
    // results still have to arrive.
    box.Write(text);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&box);
    QCOMPARE(iface->role(), QAccessible::EditableText);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("المقدار"));
    QCOMPARE(iface->text(QAccessible::Value), text);
    QCOMPARE(iface->state().readOnly, locked);
    QCOMPARE(iface->state().editable, !locked);
    QAccessibleTextInterface* textIface = iface->textInterface();
    QVERIFY(textIface);
    const int count = int(text.size());
    QCOMPARE(textIface->characterCount(), count);
    QCOMPARE(textIface->text(0, count), text);
    // The offset just past the last character is asked too, since a caret can stand there. For
    // "21" the offsets are 0, 1 and 2; with a run of 0 to 2 the first two lie inside it, and 2
    // passes only because the run ends at the text's end.
    for (int offset = 0; offset <= count; ++offset) {
        // No real offset is -2, so an end that the call leaves unwritten fails the check below.
        int start = -2;
        int end = -2;
        textIface->attributes(offset, &start, &end);
        QVERIFY2(start <= offset && (offset < end || (offset == count && end == count)),
                 qPrintable(QStringLiteral("offset %1: run %2 to %3").arg(offset).arg(start).arg(end)));
    }
    QString line;
    for (int offset = 0; offset < count;) {
        int start = 0;
        int end = 0;
        textIface->attributes(offset, &start, &end);
        // Without progress the loop would never finish; a run that ends at or before its offset
        // stops the test here.
        QVERIFY(end > offset);
        line += textIface->text(offset, end);
        offset = end;
    }
    QCOMPARE(line, text);
    int start = 0;
    int end = 0;
    // The empty row is left out, as it has no character at offset 0 to ask about.
    if (count > 0) {
        QCOMPARE(textIface->textAtOffset(0, QAccessible::LineBoundary, &start, &end), text);
        QCOMPARE(start, 0);
        QCOMPARE(end, count);
    }
    int outside = 0;
    // One past the last permitted offset. The start is set to 0 beforehand, so -1 can only have
    // been written by the call.
    textIface->attributes(count + 1, &outside, &end);
    QCOMPARE(outside, -1);
}

void TestAccessibility::textBoxTakesWhatAScreenReaderTypes()
{
    auto& box = form->Get<TextBox>("Text1");
    box.Write(QStringLiteral("15"));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&box);
    QAccessibleEditableTextInterface* editable = iface->editableTextInterface();
    QVERIFY(editable);
    // Offsets count characters and the end is exclusive: "15" with "2" put in at 1 gives "125",
    // deleting 0 to 1 leaves "25", and replacing 0 to 2 swaps the whole text.
    editable->insertText(1, QStringLiteral("2"));
    QCOMPARE(box.text(), QStringLiteral("125"));
    editable->deleteText(0, 1);
    QCOMPARE(box.text(), QStringLiteral("25"));
    editable->replaceText(0, 2, QStringLiteral("٣"));
    QCOMPARE(box.text(), QStringLiteral("٣"));
    // A locked box ignores edits that come through accessibility as well, yet its text can still
    // be selected, for reading or copying.
    box.setReadOnly(true);
    editable->replaceText(0, 1, QStringLiteral("9"));
    QCOMPARE(box.text(), QStringLiteral("٣"));
    iface->textInterface()->setSelection(0, 0, 1);
    QCOMPARE(box.selectedText(), QStringLiteral("٣"));
    int start = 0;
    int end = 0;
    iface->textInterface()->selection(0, &start, &end);
    QCOMPARE(start, 0);
    QCOMPARE(end, 1);
}

void TestAccessibility::descriptionFollowsTheWindow()
{
    QString unit;
    auto& box = form->Get<TextBox>("Text1");
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&box);
    QCOMPARE(iface->text(QAccessible::Description), QString());
    // The function reads the unit when the description is asked for. The unit is empty now and so
    // is the description; once it is set below, the same interface gives the new text, with its
    // elongation dropped.
    Describe(&box, [&unit] { return unit; });
    QCOMPARE(iface->text(QAccessible::Description), QString());
    unit = QStringLiteral("متـــر");
    QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("متر"));
    // Described again: the later text alone.
    Describe(&box, [] { return QStringLiteral("كيلو متر"); });
    QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("كيلو متر"));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
