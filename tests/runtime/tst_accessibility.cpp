/*
 * Checks what a window and its controls give a screen reader: names, roles, reading order,
 * descriptions, presses and the text interface of a text box. SpokenText is tried alone against a
 * table, and its effect is met again in names and descriptions, where signs become words and
 * elongation is gone, while a box's Value and text stay as written. The tests of the window and
 * its controls reach them through QAccessible and compare the answers with text written out by
 * hand. They share one member, the form: init builds, shows and activates it, cleanup destroys it,
 * and a test may change its controls freely in between. StartProgram runs once, before the first
 * form is built.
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

// Gathers the children's names in index order, so that comparing one list checks which children
// there are, their order and their names together.
QStringList ReadOut(QAccessibleInterface* container)
{
    QStringList names;
    for (int i = 0; i < container->childCount(); ++i) {
        QAccessibleInterface* child = container->child(i);
        names << child->text(QAccessible::Name);
        // A child that the container finds at another index adds an entry of its own. If the
        // second child did so, "(index 1)" would follow its name, and the comparison would fail
        // and show where.
        if (container->indexOfChild(child) != i) names << QStringLiteral("(index %1)").arg(i);
    }
    return names;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name, which then runs once for each row, with init before and
// cleanup after every row.
class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    // Runs once for the whole class, ahead of the first init, so the program is started before any
    // Form exists.
    void initTestCase() { StartProgram({QStringLiteral("Probe"), QString()}); }
    void init();
    // Runs after a failed test too. The old form is gone before init builds the next, so a text, a
    // read-only flag or a description set in one row cannot reach another.
    void cleanup() { form.reset(); }

    void spokenTextDropsElongation();
    void spokenTextSaysSignsAndRelations_data();
    void spokenTextSaysSignsAndRelations();
    void windowIsReadAsAWindowInReadingOrder();
    void labelsReadAsOneTextWhileShown();
    void screenReaderPressesAfterItsCall();
    void textBoxReadsToItsLastCharacter_data();
    void textBoxReadsToItsLastCharacter();
    void textBoxTakesWhatAScreenReaderTypes();
    void descriptionFollowsTheWindow();
    void textBoxDescribesItsNumber_data();
    void textBoxDescribesItsNumber();
    void textBoxCharactersLieWhereTheyAreDrawn_data();
    void textBoxCharactersLieWhereTheyAreDrawn();
    void windowReadsItsNoteAndDialogRole();

private:
    // Null between cleanup and the next init. The references and accessible interfaces the tests
    // take from it are good only within one test.
    std::unique_ptr<Form> form;
};

void TestAccessibility::init()
{
    ResetProgramEndedForTesting();
    form = std::make_unique<Form>(kWindow, kControls);
    // The function reads the captions through the form when it is asked, so the line follows later
    // changes to either label. The three controls start hidden, so the line is not among the
    // window's children until a test shows them.
    ReadAsOneText(
        form.get(), QStringLiteral("السطر"), {&form->Get("Label3"), &form->Get("Line1"), &form->Get("Label4")},
        [this] { return form->Get<Label>("Label3").text() + QLatin1Char(' ') + form->Get<Label>("Label4").text(); });
    form->Show();
    // A failure here keeps the test from running. The window must be active because one test gives
    // a box the keyboard focus and another watches the window lose its activation.
    QVERIFY(uitest::ShowAndActivate(form.get()));
}

void TestAccessibility::spokenTextDropsElongation()
{
    QCOMPARE(SpokenText(QStringLiteral("إنهـــــــــــــاء")), QStringLiteral("إنهاء"));
    // Text with no elongation and no sign comes back unchanged, its brackets and blanks included.
    QCOMPARE(SpokenText(QStringLiteral("Varnok ( تصميم وبرمجة Dastrelo )")),
             QStringLiteral("Varnok ( تصميم وبرمجة Dastrelo )"));
    // The screen keeps the caption as the layout gives it.
    QCOMPARE(form->Get<CommandButton>("Command1").text(), QStringLiteral("تحــويــل"));
    // The title keeps its elongation as well. Only the accessible name drops it, as
    // windowIsReadAsAWindowInReadingOrder checks.
    QCOMPARE(form->windowTitle(), QStringLiteral("نافـــذة"));
}

// The Arabic voices say no sign and no relation ("-7 س = 3" is heard "7 س 3"): every one is said
// in words, over every form of number the programs write or read and every caption that holds one.
void TestAccessibility::spokenTextSaysSignsAndRelations_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("spoken");
    // clang-format off
    const auto row = [](const char* name, const char* text, const char* spoken) {
        // The literals are UTF-8 bytes and must be decoded as such. The name becomes the row's
        // tag, which a failure reports and by which a row can be run alone.
        QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(spoken);
    };
    // Numbers, as DoubleToText writes them and as a user types them.
    row("whole", "21000", "21000");
    row("zero", "0", "0");
    row("decimals", "8799.75941", "8799.75941");
    // A minus directly before a number, with no term ahead of it, is said "سالب", the word for
    // negative. The digits are left as they are, however many there are.
    row("negative", "-0.428571428571429", "سالب 0.428571428571429");
    row("negative whole", "-7", "سالب 7");
    row("plus sign", "+5", "موجب 5");
    // This is the typographic minus, U+2212, not the hyphen of the rows above. Both must give the
    // same words.
    row("minus sign", "−7", "سالب 7");
    row("no leading digit", "-.5", "سالب .5");
    // The exponent loses its leading zero, 05 becoming 5, and its minus is said. The plus of an
    // exponent is left unsaid, as the next row shows, though a plus before a number is said
    // "موجب".
    row("small exponent", "1E-05", "1 في 10 أس سالب 5");
    row("large exponent", "1E+15", "1 في 10 أس 15");
    row("longest", "-1.23456789012346E+32", "سالب 1.23456789012346 في 10 أس 32");
    row("typed exponent", "1e200", "1 في 10 أس 200");
    row("exponent without sign", "1E3", "1 في 10 أس 3");
    // An E is an exponent only when digits follow it, with or without a sign. Otherwise the text
    // stays as written.
    row("no exponent digit", "12E", "12E");
    row("letters after a number", "12abc", "12abc");
    row("Arabic-Indic digits", "-٣", "سالب ٣");
    // Only the separator changes, to a full stop. The Arabic-Indic digits are kept.
    row("Arabic separator", "٢٫٥", "٢.٥");
    row("Arabic separator first", "٫5", ".5");
    // The minus touches the 3, but a term stands before it, so it is a difference, "ناقص". What
    // comes before the sign decides, not the blank.
    row("a difference", "5 -3", "5 ناقص 3");
    // Relations, in the steps and the formulas.
    row("first step", "الخطوة الأولى: -7 س = 3", "الخطوة الأولى: سالب 7 س يساوي 3");
    row("second step", "الخطوة الثانية: س = 3 على -7", "الخطوة الثانية: س يساوي 3 على سالب 7");
    row("equals before x", "= س", "يساوي س");
    // A sign with nothing beside it is named as an operation, "زائد" and not "موجب", and the
    // blanks around it are dropped.
    row("plus alone", " + ", "زائد");
    row("minus alone", "-", "ناقص");
    // The formula has no blanks around its division sign and only one beside its equals sign. The
    // words put in their place must be set apart by a blank on either side, or they would run into
    // their neighbours.
    row("side from perimeter", "طول ضلع المربع =محيط المربع÷4", "طول ضلع المربع يساوي محيط المربع مقسوماً على 4");
    row("side from area", "طول المربع=جذر المساحة", "طول المربع يساوي جذر المساحة");
    row("perimeter from side", "محيط المربع = 4×طول الضلع", "محيط المربع يساوي 4 في طول الضلع");
    row("perimeter from area", "محيط المربع = جذر المساحة × 4", "محيط المربع يساوي جذر المساحة في 4");
    // Blanks are added around a replaced sign only. The word that touches the closing bracket
    // stays against it.
    row("area from perimeter", "مساحة المربع = (محيط المربع÷4)في نفسه",
        "مساحة المربع يساوي (محيط المربع مقسوماً على 4)في نفسه");
    // The help window's equations: a sign after a term is a difference, elsewhere a sign.
    row("example 1", "لحل معادلة على الصورة -3س+4=-5س-3", "لحل معادلة على الصورة سالب 3س زائد 4 يساوي سالب 5س ناقص 3");
    // One line holds three cases. The minus before "س" follows an ordinary word, so it is
    // negative; the one before 3 follows the term "س", so it is a difference; the one before 7
    // follows an equals sign, so it is negative again.
    row("example 2", "لحل معادلة على الصورة  -س -3=-7", "لحل معادلة على الصورة سالب س ناقص 3 يساوي سالب 7");
    row("example 3", "لحل معادلة على الصورة  7-5س = 9", "لحل معادلة على الصورة 7 ناقص 5س يساوي 9");
    // "و" is a single letter like "س", but it is the conjunction "and", not a term, so the minus
    // after it makes a negative number.
    row("example 4", "و -4س في المربع الثالث", "و سالب 4س في المربع الثالث");
    // A minus after a multiplication sign is negative, while the one inside the brackets follows
    // "س" and is a difference.
    row("example 5", "5(س-1)=3س+4 بضرب 5 ×س و5×-1", "5(س ناقص 1) يساوي 3س زائد 4 بضرب 5 في س و5 في سالب 1");
    row("example 6", "(-3س-4)=(4س+12) ،", "(سالب 3س ناقص 4) يساوي (4س زائد 12) ،");
    // The conjunction touches the minus here, so a blank has to be put between it and the word for
    // the sign.
    row("after a conjunction", "و-5 في المربع الثالث", "و سالب 5 في المربع الثالث");
    // Prose is said as it is written, its blanks run together.
    row("prose", "عند كتابة عدد سالب فإنا نقوم أولاً بكتابة الأشارة ثم العدد",
        "عند كتابة عدد سالب فإنا نقوم أولاً بكتابة الأشارة ثم العدد");
    row("a word with the letter", "المساواة", "المساواة");
    row("a title", "Varnok ( تصميم وبرمجة Dastrelo )", "Varnok ( تصميم وبرمجة Dastrelo )");
    // A dash within or between Latin words is not read as a minus.
    row("a dash between words", "Wi-Fi a - b", "Wi-Fi a - b");
    row("elongated", "تحــــويـــــــل", "تحويل");
    row("doubled blanks", "نقوم بوضع  -1 في", "نقوم بوضع سالب 1 في");
    // clang-format on
}

void TestAccessibility::spokenTextSaysSignsAndRelations()
{
    QFETCH(QString, text);
    QFETCH(QString, spoken);
    QCOMPARE(SpokenText(text), spoken);
}

// The controls are declared in another order than they are read. The first row is Label1 at x
// 4500, Text1 at 3000 and Label2 at 600; Label1 comes first although its top is 360 and the
// others' is 300, so a small difference in height does not split a row.
void TestAccessibility::windowIsReadAsAWindowInReadingOrder()
{
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
    QVERIFY(window);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("نافذة"));
    // From the top, each row from the right; hidden boxes, shapes and lines are not there.
    QCOMPARE(ReadOut(window), QStringList({"من", "المقدار", "إلى", "الأطوال", "تحويل"}));
    // Text2 lies at y 900, between the two rows, and has no accessible name, so it adds an empty
    // entry at index 3. The children must be worked out anew once a control is shown.
    form->Get("Text2").show();
    QCOMPARE(ReadOut(window), QStringList({"من", "المقدار", "إلى", "", "الأطوال", "تحويل"}));
    // An empty name could belong to any unnamed control, so the child is identified by its object.
    QCOMPARE(window->child(3)->object(), &form->Get("Text2"));
}

void TestAccessibility::labelsReadAsOneTextWhileShown()
{
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
    // Five children are read at first. The joined line lies below them all, so it becomes the
    // child at index 5, which is the old count.
    const int before = window->childCount();
    form->Get("Label3").show();
    form->Get("Label4").show();
    // Two labels are shown but only one child is added: the line stands in for them and they are
    // not read a second time.
    QCOMPARE(window->childCount(), before + 1);
    QAccessibleInterface* line = window->child(before);
    QCOMPARE(line->role(), QAccessible::StaticText);
    QCOMPARE(line->text(QAccessible::Name), QStringLiteral("السطر: 3 س"));
    QVERIFY(line->textInterface());
    QCOMPARE(line->textInterface()->text(0, line->textInterface()->characterCount()), QStringLiteral("السطر: 3 س"));
    QCOMPARE(line->parent(), window);
    QCOMPARE(window->indexOfChild(line), before);
    // Said as a voice says it: the sign in words.
    form->Get<Label>("Label3").SetCaption(QStringLiteral("-4"));
    QCOMPARE(line->text(QAccessible::Name), QStringLiteral("السطر: سالب 4 س"));
    QCOMPARE(line->textInterface()->text(0, line->textInterface()->characterCount()),
             QStringLiteral("السطر: سالب 4 س"));
    // With both labels hidden the line leaves the tree again, and the count returns to what it
    // was.
    form->Get("Label3").hide();
    form->Get("Label4").hide();
    QCOMPARE(window->childCount(), before);
}

void TestAccessibility::screenReaderPressesAfterItsCall()
{
    auto& button = form->Get<CommandButton>("Command1");
    QStringList log;
    // The handler refers to the local log, so the press has to arrive before this function
    // returns. The wait below sees to that.
    form->OnClick("Command1", [&] { log << QStringLiteral("pressed"); });
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&button);
    QCOMPARE(iface->role(), QAccessible::Button);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("تحويل"));
    QAccessibleActionInterface* action = iface->actionInterface();
    QVERIFY(action);
    QVERIFY(action->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // A handler that opens a message box must not run inside the screen reader's call.
    action->doAction(QAccessibleActionInterface::pressAction());
    // Straight after the call nothing has run yet. The press comes only when QTRY_COMPARE lets the
    // event loop turn.
    QVERIFY(log.isEmpty());
    QTRY_COMPARE(log, QStringList({"pressed"}));
    // The same interface is asked again: a disabled button must stop offering the press.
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
    // 5000 digits are far more than the box can show, so the reading must cover the whole text and
    // not just the visible part.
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
    // Written after the box is locked: read-only stops the user and the screen reader, not the
    // program.
    box.Write(text);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&box);
    QCOMPARE(iface->role(), QAccessible::EditableText);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("المقدار"));
    // The value is the raw text, signs and separators included. The spoken form belongs to the
    // description.
    QCOMPARE(iface->text(QAccessible::Value), text);
    QCOMPARE(iface->state().readOnly, locked);
    QCOMPARE(iface->state().editable, !locked);
    QAccessibleTextInterface* textIface = iface->textInterface();
    QVERIFY(textIface);
    const int count = int(text.size());
    QCOMPARE(textIface->characterCount(), count);
    QCOMPARE(textIface->text(0, count), text);
    // The offset runs up to and including the text's end, where a reader may ask as well. For
    // "21", offsets 0 and 1 need a run that ends beyond them, and offset 2 needs one that ends at
    // 2.
    for (int offset = 0; offset <= count; ++offset) {
        // If attributes left these untouched, -2 could pass neither as an end beyond the offset
        // nor as the text's end, so the check would fail.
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
        // An empty run would leave the offset where it is and the loop would never finish. QVERIFY
        // leaves the test instead.
        QVERIFY(end > offset);
        line += textIface->text(offset, end);
        offset = end;
    }
    QCOMPARE(line, text);
    int start = 0;
    int end = 0;
    // An empty text has no character at offset 0 to ask a line for.
    if (count > 0) {
        QCOMPARE(textIface->textAtOffset(0, QAccessible::LineBoundary, &start, &end), text);
        QCOMPARE(start, 0);
        QCOMPARE(end, count);
    }
    // Preset to 0, so the -1 that marks an offset past the end must come from the call.
    int outside = 0;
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
    // Offsets count characters and the end is not included: "2" goes in at 1 and makes "125", then
    // deleting 0 to 1 leaves "25".
    editable->insertText(1, QStringLiteral("2"));
    QCOMPARE(box.text(), QStringLiteral("125"));
    editable->deleteText(0, 1);
    QCOMPARE(box.text(), QStringLiteral("25"));
    editable->replaceText(0, 2, QStringLiteral("٣"));
    QCOMPARE(box.text(), QStringLiteral("٣"));
    box.setReadOnly(true);
    // The edit must be ignored without changing the text. Selecting, tried next, still works in a
    // read-only box.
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
    Describe(&box, [&unit] { return unit; });
    QCOMPARE(iface->text(QAccessible::Description), QString());
    // Only the variable changes, with no second call to Describe, so the function must be asked at
    // each reading. Its text also goes through the spoken form and loses its elongation.
    unit = QStringLiteral("متـــر");
    QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("متر"));
    // Described again: the later text alone.
    Describe(&box, [] { return QStringLiteral("كيلو متر"); });
    QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("كيلو متر"));
}

// A box's text stays what it shows, for the caret and braille; a voice hears its number from the
// description, with what the window relates to it.
void TestAccessibility::textBoxDescribesItsNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("related");
    QTest::addColumn<QString>("description");
    QTest::newRow("empty") << QString() << QString() << QString();
    // The spoken form equals what is shown, so the description stays empty and the number is not
    // said twice.
    QTest::newRow("a number said as shown") << QStringLiteral("21000") << QString() << QString();
    QTest::newRow("a negative number") << QStringLiteral("-3") << QString() << QStringLiteral("سالب 3");
    QTest::newRow("an exponent") << QStringLiteral("1E-05") << QString() << QStringLiteral("1 في 10 أس سالب 5");
    QTest::newRow("an Arabic separator") << QStringLiteral("٢٫٥") << QString() << QStringLiteral("٢.٥");
    QTest::newRow("a unit") << QStringLiteral("1000") << QStringLiteral("متر") << QStringLiteral("متر");
    // The number comes first, then an Arabic comma and the related text. Where either part is
    // empty, as in the rows above, no comma is written.
    QTest::newRow("a negative number with its unit")
        << QStringLiteral("-1000") << QStringLiteral("متر") << QStringLiteral("سالب 1000، متر");
    QTest::newRow("with its formula") << QStringLiteral("-2") << QStringLiteral("طول ضلع المربع =محيط المربع÷4")
                                      << QStringLiteral("سالب 2، طول ضلع المربع يساوي محيط المربع مقسوماً على 4");
}

void TestAccessibility::textBoxDescribesItsNumber()
{
    QFETCH(QString, text);
    QFETCH(QString, related);
    QFETCH(QString, description);
    auto& box = form->Get<TextBox>("Text1");
    // Captured by value, because the box outlives this function's locals. Rows with no related
    // text skip the call, so the number's own description must not depend on it.
    if (!related.isEmpty()) Describe(&box, [related] { return related; });
    box.Write(text);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&box);
    QCOMPARE(iface->text(QAccessible::Description), description);
    QCOMPARE(iface->text(QAccessible::Value), text);
    QCOMPARE(iface->textInterface()->text(0, int(text.size())), text);
}

// A screen reader's review of the window reads a box's text only where its characters lie inside
// the window, on the screen: each lies in the box, one after another in their reading order.
void TestAccessibility::textBoxCharactersLieWhereTheyAreDrawn_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<bool>("focused");
    QTest::newRow("a number") << QStringLiteral("8799.75941") << false << false;
    QTest::newRow("a negative number, focused") << QStringLiteral("-0.4285") << false << true;
    // The box's direction and the text's are varied apart: digits keep running from the left even
    // in a right-to-left box.
    QTest::newRow("a number in a box read from the right") << QStringLiteral("21000") << true << false;
    QTest::newRow("a word read from the right") << QStringLiteral("صفر") << true << true;
}

void TestAccessibility::textBoxCharactersLieWhereTheyAreDrawn()
{
    QFETCH(QString, text);
    QFETCH(bool, rightToLeft);
    QFETCH(bool, focused);
    auto& box = form->Get<TextBox>("Text1");
    box.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    box.Write(text);
    if (focused) {
        box.setFocus();
        // Puts the caret inside the text, at 3 for the seven characters of "-0.4285", so the
        // places are also checked with the caret between characters.
        box.setCursorPosition(int(text.size()) / 2);
    }
    QAccessibleTextInterface* textIface = QAccessible::queryAccessibleInterface(&box)->textInterface();
    // characterRect answers in screen coordinates, so the box's own rectangle is moved to the
    // screen before the two are compared.
    const QRect onScreen(box.mapToGlobal(QPoint(0, 0)), box.size());
    // The text's reading order: a word of Arabic letters from the right, digits from the left.
    const bool fromRight = text.isRightToLeft();
    QRect previous;
    for (int i = 0; i < text.size(); ++i) {
        const QRect character = textIface->characterRect(i);
        QVERIFY2(onScreen.contains(character), qPrintable(QStringLiteral("%1 outside").arg(i)));
        QVERIFY(character.width() > 0 && character.height() > 0);
        if (i > 0) {
            // QRect::right() is the last column inside, so a neighbour on the right normally
            // starts one past it. If the previous character covers 10 to 17, the next should start
            // at 18, and anything from 16 passes, which allows for rounding.
            QVERIFY2(fromRight ? character.right() <= previous.left() + 1 : character.left() >= previous.right() - 1,
                     qPrintable(QStringLiteral("character %1 out of order").arg(i)));
        }
        previous = character;
    }
    // The text's end holds no character, so it has no place on the screen.
    QVERIFY(textIface->characterRect(int(text.size())).isNull());
}

// A window's note is read with its name as the window first opens, not each time it comes back;
// a window that explains another reads as a dialog.
void TestAccessibility::windowReadsItsNoteAndDialogRole()
{
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
    QCOMPARE(window->text(QAccessible::Description), QString());
    IntroduceWindow(form.get(), [] { return QStringLiteral("ملاحظة: -1 في الخانة يعني سالب واحد"); });
    QCOMPARE(window->text(QAccessible::Description), QStringLiteral("ملاحظة: سالب 1 في الخانة يعني سالب واحد"));
    // A second top-level window, there to take the activation from the form.
    QWidget other;
    other.setWindowTitle(QStringLiteral("أخرى"));
    other.show();
    QVERIFY(uitest::ShowAndActivate(&other));
    // The change of active window may arrive through the event loop, so the test waits for the
    // note to go.
    QTRY_COMPARE(window->text(QAccessible::Description), QString());
    QVERIFY(uitest::ShowAndActivate(form.get()));
    QCOMPARE(window->text(QAccessible::Description), QString());
    QCOMPARE(window->role(), QAccessible::Window);
    // Changes the role alone; the name must stay what it was.
    ReadAsDialog(form.get());
    QCOMPARE(window->role(), QAccessible::Dialog);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("نافذة"));
}

// Supplies main with a QApplication, which the widgets need. The class with Q_OBJECT is declared
// in this source file, so its moc output is included after it.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
