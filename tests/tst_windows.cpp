// What every window of every program has alike, in one table for them all: a row added here
// reaches each window. Each window is built afresh for each case and shown as its program shows
// it; the test runs under the desktop's default palette and under a dark one.

#include "programwindows.h"
#include "runtime/controls.h"
#include "runtime/program.h"
#include "support/boxink.h"
#include "support/drawn.h"
#include "support/ink.h"
#include "support/uitest.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <memory>
#include <vector>

namespace {

// Every program's windows, each program's under its own title.
struct Built {
    programs::ProgramWindows program;
    std::vector<std::unique_ptr<runtime::Form>> windows;
};
std::vector<Built>& All()
{
    static std::vector<Built> all;
    return all;
}

// A later window may refer to an earlier one: the last goes first.
void Destroy(Built& built)
{
    while (!built.windows.empty()) built.windows.pop_back();
}

// The program's windows built afresh, as the program starts them, and the one named shown alone
// with the focus where its first showing puts it.
runtime::Form* Open(const QString& program, const QString& name)
{
    for (Built& built : All())
        for (auto& window : built.windows) window->hide();
    for (Built& built : All()) {
        if (program != QLatin1String(built.program.program.name)) continue;
        Destroy(built);
        runtime::StartProgram({QString::fromUtf8(built.program.program.title), {}});
        built.windows = built.program.build();
        runtime::ResetProgramEndedForTesting();
        for (auto& window : built.windows)
            if (window->objectName() == name) {
                window->Show();
                return uitest::ShowAndActivate(window.get()) ? window.get() : nullptr;
            }
    }
    return nullptr;
}

// "program window" for every window of every program.
QStringList EveryWindow()
{
    QStringList windows;
    for (const Built& built : All())
        for (const auto& window : built.windows)
            windows << QLatin1String(built.program.program.name) + u' ' + window->objectName();
    return windows;
}

void WindowRows()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("window");
    for (const QString& row : EveryWindow())
        QTest::newRow(qPrintable(row)) << row.section(u' ', 0, 0) << row.section(u' ', 1, 1);
}

// Steps a user takes in a window: "Check3" clicks that button, check box or option button, or
// into that box; "Text3=10" clicks into the box and types 10 in place of what it holds;
// "List1#3" clicks the list's fourth entry; "[Tab]", "[End]" press that key where the focus is.
// Returns what went wrong, or "".
QString Do(QWidget& window, const QStringList& steps)
{
    static const QHash<QString, Qt::Key> keys = {{QStringLiteral("[Tab]"), Qt::Key_Tab},
                                                 {QStringLiteral("[End]"), Qt::Key_End},
                                                 {QStringLiteral("[Home]"), Qt::Key_Home}};
    for (const QString& step : steps) {
        if (keys.contains(step)) {
            QWidget* focus = QApplication::focusWidget();
            if (!focus) return QStringLiteral("no focus for ") + step;
            uitest::Press(focus, keys[step]);
            continue;
        }
        const qsizetype equals = step.indexOf(u'=');
        const qsizetype row = step.indexOf(u'#');
        const QString name = equals > 0 ? step.left(equals) : row > 0 ? step.left(row) : step;
        auto* control = window.findChild<QWidget*>(name);
        if (!control || !control->isVisible()) return QStringLiteral("no control on view for ") + step;
        if (row > 0) {
            auto* list = qobject_cast<QListWidget*>(control);
            if (!list) return QStringLiteral("no list for ") + step;
            uitest::ClickRow(list, step.mid(row + 1).toInt());
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            uitest::Click(button);
        } else {
            QTest::mouseClick(control, Qt::LeftButton);
            if (equals > 0) uitest::Retype(control, step.mid(equals + 1));
        }
    }
    return QString();
}

// What the user does first in a window so that every box that takes a number is on view.
QStringList BoxesShown(const QString& program, const QString& window)
{
    if (program == QLatin1String("brunthe") && window == QLatin1String("Form1"))
        return {"Check1", "Check3", "Check4", "Check6"};
    return {};
}

// What the user does so that every control on a fixed background holds a text: numbers in the
// boxes (Skelvi's press fails on the quotient and leaves them), a formula shown.
QStringList EveryTextShown(const QString& program, const QString& window)
{
    if (program == QLatin1String("skelvi") && window == QLatin1String("Form1"))
        return {"Text1=1E-300", "Text4=0", "Text5=0", "Text7=1E300", "Command1"};
    if (program == QLatin1String("brunthe") && window == QLatin1String("Form1")) return {"Check1", "Check6"};
    return {};
}

// The boxes of the window the user types into, those on view, in tab order.
QList<runtime::TextBox*> TypedBoxes(const runtime::Form& window)
{
    QList<runtime::TextBox*> boxes;
    for (QWidget* stop : window.TabOrder())
        if (auto* box = qobject_cast<runtime::TextBox*>(stop); box && box->isVisible() && !box->isReadOnly())
            boxes << box;
    return boxes;
}

// The text of a caption or a box, "" for any other control.
QString TextOf(const QWidget& control)
{
    if (auto* label = qobject_cast<const runtime::Label*>(&control)) return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(&control)) return button->text();
    if (auto* box = qobject_cast<const QLineEdit*>(&control)) return box->text();
    return QString();
}

// The texts a user types, of every length and form a number takes, each with a twin that differs
// from it in the first digit only.
struct Typed {
    const char* text;
    const char* twin;
};
const Typed kTyped[] = {
    {"-3", "-8"},
    {"-12.5", "-92.5"},
    {"-98765.25", "-18765.25"},
    {"-1.5E+20", "-9.5E+20"},
    {"-123456789.123", "-923456789.123"},
    {"-123456789012345678901234567890", "-923456789012345678901234567890"},
};

// The accessible names, written here: what a screen reader says of each control that takes
// input or shows a result.
struct Name {
    const char* program;
    const char* window;
    const char* control;
    const char* name;
};
// clang-format off
const Name kNames[] = {
    {"varnok", "Form1", "Text1", "المقدار المراد تحويله"},
    {"varnok", "Form1", "Text2", "المقسوم عليه"},
    {"varnok", "Form1", "Text3", "ناتج التحويل"},
    {"varnok", "Form1", "List1", "وحدة الطول المحول منها"},
    {"varnok", "Form1", "List2", "وحدة الطول المحول إليها"},
    {"varnok", "Form1", "List3", "وحدة المساحة المحول منها"},
    {"varnok", "Form1", "List4", "وحدة المساحة المحول إليها"},
    {"varnok", "Form1", "List5", "وحدة الحجم والسعة المحول منها"},
    {"varnok", "Form1", "List6", "وحدة الحجم والسعة المحول إليها"},
    {"varnok", "Form1", "List7", "وحدة الوزن المحول منها"},
    {"varnok", "Form1", "List8", "وحدة الوزن المحول إليها"},
    {"skelvi", "Form1", "Text1", "المربع الأول: معامل س قبل علامة المساواة"},
    {"skelvi", "Form1", "Text4", "المربع الثاني: العدد الثابت قبل علامة المساواة"},
    {"skelvi", "Form1", "Text5", "المربع الثالث: معامل س بعد علامة المساواة"},
    {"skelvi", "Form1", "Text7", "المربع الرابع: العدد الثابت بعد علامة المساواة"},
    {"skelvi", "Form1", "Text9", "الناتج: قيمة س"},
    {"brunthe", "Form1", "Text5", "الناتج المطلوب"},
    {"brunthe", "Form1", "Check1", "الطول من المعطيات"},
    {"brunthe", "Form1", "Check3", "المحيط من المعطيات"},
    {"brunthe", "Form1", "Check4", "المساحة من المعطيات"},
    {"brunthe", "Form1", "Check5", "الطول هو المطلوب"},
    {"brunthe", "Form1", "Check6", "المحيط هو المطلوب"},
    {"brunthe", "Form1", "Check7", "المساحة هي المطلوبة"},
    {"brunthe", "Form1", "Text1", "طول الضلع المعطى"},
    {"brunthe", "Form1", "Text3", "المحيط المعطى"},
    {"brunthe", "Form1", "Text4", "المساحة المعطاة"},
};
// The boxes no user ever sees, which carry what a handler hands to the next: the units chosen,
// the differences between the steps.
const Name kNeverShown[] = {
    {"varnok", "Form1", "Text4", ""},
    {"varnok", "Form1", "Text5", ""},
    {"skelvi", "Form1", "Text3", ""},
    {"skelvi", "Form1", "Text8", ""},
};
// clang-format on

bool Listed(const Name* begin, const Name* end, const QString& program, const QString& window, const QString& control)
{
    return std::any_of(begin, end, [&](const Name& row) {
        return program == QLatin1String(row.program) && window == QLatin1String(row.window) &&
               control == QLatin1String(row.control);
    });
}

// Where a shown text must read with WCAG's least contrast: a text box's line inside its frame,
// a caption's whole box.
QRect TextArea(const QWidget& window, const QWidget& control)
{
    const QRect box(control.mapTo(&window, QPoint(0, 0)), control.size());
    return qobject_cast<const QLineEdit*>(&control) ? uitest::Inner(box) : box;
}

}  // namespace

class TestWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void tabOrder_data();
    void tabOrder();
    void everyWindowHasItsTabOrder();
    void accessibleNames_data();
    void accessibleNames();
    void everyBoxHasItsName();
    void namesReadAsTheySay_data() { WindowRows(); }
    void namesReadAsTheySay();
    void captionsDrawn_data() { WindowRows(); }
    void captionsDrawn();
    void textOnFixedBackgroundsReadable_data() { WindowRows(); }
    void textOnFixedBackgroundsReadable();
    void boxesShowTheirStart_data();
    void boxesShowTheirStart();
};

void TestWindows::initTestCase()
{
    for (const programs::ProgramWindows& program : programs::kWindows) {
        runtime::StartProgram({QString::fromUtf8(program.program.title), {}});
        All().push_back({program, program.build()});
    }
}

void TestWindows::cleanupTestCase()
{
    for (Built& built : All()) Destroy(built);
    All().clear();
}

void TestWindows::tabOrder_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("window");
    // The shown controls that take the focus, by their tab positions in the layout tables.
    QTest::addColumn<QStringList>("order");
    // clang-format off
    QTest::newRow("varnok Form1") << "varnok" << "Form1" << QStringList{"List1", "List2", "Text2", "Option1", "Command1", "Command3", "Text1", "Text3"};
    QTest::newRow("skelvi Form1") << "skelvi" << "Form1" << QStringList{"Text1", "Text4", "Text5", "Text7", "Command1", "Command4", "Command2", "Text9", "Command3"};
    QTest::newRow("skelvi Form2") << "skelvi" << "Form2" << QStringList{"Command1"};
    QTest::newRow("brunthe Form1") << "brunthe" << "Form1" << QStringList{"Check7", "Check6", "Check5", "Check4", "Check3", "Check1", "Command1", "Text5", "Command2"};
    // clang-format on
}

// From the first showing's focus, Tab visits the shown controls in the layout's tab order and
// comes back to the first; Shift+Tab goes the same way back.
void TestWindows::tabOrder()
{
    QFETCH(QString, program);
    QFETCH(QString, window);
    QFETCH(QStringList, order);
    runtime::Form* form = Open(program, window);
    QVERIFY(form);
    // Tab pressed as many times as there are stops, from the first: each in turn, and the first again.
    auto walk = [](Qt::Key key, Qt::KeyboardModifiers modifiers, qsizetype presses) {
        QStringList visited{QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString()};
        for (qsizetype i = 0; i < presses && QApplication::focusWidget(); ++i) {
            uitest::Press(QApplication::focusWidget(), key, modifiers);
            visited << QApplication::focusWidget()->objectName();
        }
        return visited;
    };
    QCOMPARE(walk(Qt::Key_Tab, Qt::NoModifier, order.size()), order + QStringList{order.first()});
    QStringList reversed{order.first()};
    for (qsizetype i = order.size() - 1; i >= 0; --i) reversed << order[i];
    QCOMPARE(walk(Qt::Key_Backtab, Qt::ShiftModifier, order.size()), reversed);
}

// The table of tab orders has a row for every window of every program.
void TestWindows::everyWindowHasItsTabOrder()
{
    const QSet<QString> rows = {"varnok Form1", "skelvi Form1", "skelvi Form2", "brunthe Form1"};
    QStringList missing;
    for (const QString& window : EveryWindow())
        if (!rows.contains(window)) missing << window;
    QCOMPARE(missing, QStringList());
}

void TestWindows::accessibleNames_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    for (const Name& row : kNames)
        QTest::addRow("%s %s %s", row.program, row.window, row.control)
            << row.program << row.window << row.control << QString::fromUtf8(row.name);
}

// What a screen reader says of each control that takes input or shows a result.
void TestWindows::accessibleNames()
{
    QFETCH(QString, program);
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, name);
    runtime::Form* form = Open(program, window);
    QVERIFY(form);
    const auto* widget = form->findChild<QWidget*>(control);
    QVERIFY(widget);
    QCOMPARE(widget->accessibleName(), name);
}

// Every box and list of every window, and every control the layouts name, has its row in the
// table of names, but the boxes no user ever sees.
void TestWindows::everyBoxHasItsName()
{
    QStringList missing;
    for (const Built& built : All())
        for (const auto& window : built.windows)
            for (const QWidget* control : window->findChildren<QWidget*>()) {
                const QString program = QLatin1String(built.program.program.name);
                const QString name = control->objectName();
                const bool holdsANumber =
                    qobject_cast<const runtime::TextBox*>(control) || qobject_cast<const runtime::ListBox*>(control);
                if (!holdsANumber && control->accessibleName().isEmpty()) continue;
                if (Listed(std::begin(kNames), std::end(kNames), program, window->objectName(), name)) continue;
                if (Listed(std::begin(kNeverShown), std::end(kNeverShown), program, window->objectName(), name))
                    continue;
                missing << program + u' ' + window->objectName() + u' ' + name;
            }
    QCOMPARE(missing, QStringList());
}

// What a screen reader says of each control that takes the focus, its own name or its caption:
// Arabic words a voice can say, without the elongation that stretches a caption on the screen,
// and no two alike in a window.
void TestWindows::namesReadAsTheySay()
{
    QFETCH(QString, program);
    QFETCH(QString, window);
    runtime::Form* form = Open(program, window);
    QVERIFY(form);
    const QString shown = Do(*form, BoxesShown(program, window));
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
    static const QRegularExpression words(
        QStringLiteral("^[\u0621-\u063A\u0641-\u064A]+([ :]+[\u0621-\u063A\u0641-\u064A]+)*$"));
    QStringList wrong;
    QHash<QString, QString> said;
    for (QWidget* stop : form->TabOrder()) {
        if (!stop->isVisible()) continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(stop);
        const QString name = accessible ? accessible->text(QAccessible::Name) : QString();
        if (!words.match(name).hasMatch())
            wrong << QStringLiteral("%1 is read as '%2'").arg(stop->objectName(), name);
        else if (said.contains(name))
            wrong << QStringLiteral("%1 is read as %2 is").arg(stop->objectName(), said[name]);
        said.insert(name, stop->objectName());
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
}

// The window is drawn, and every caption it shows draws a glyph's worth of ink: each label,
// button, check box and option button with a text.
void TestWindows::captionsDrawn()
{
    QFETCH(QString, program);
    QFETCH(QString, window);
    runtime::Form* form = Open(program, window);
    QVERIFY(form);
    const QImage drawn = uitest::Drawn(*form);
    QVERIFY2(look::At(drawn, drawn.rect()).colours >= 8, "the window is blank");
    QStringList blank;
    for (QWidget* control : form->findChildren<QWidget*>()) {
        const bool caption = qobject_cast<runtime::Label*>(control) || qobject_cast<QAbstractButton*>(control);
        if (!caption || TextOf(*control).trimmed().isEmpty() || !control->isVisibleTo(form)) continue;
        const look::Look seen = look::At(drawn, uitest::BoxOf(*form, qPrintable(control->objectName())));
        if (seen.ink < 25) blank << QStringLiteral("%1 (%2 pixels of ink)").arg(control->objectName()).arg(seen.ink);
    }
    QVERIFY2(blank.isEmpty(), qPrintable(blank.join(QStringLiteral("; "))));
}

// Wherever a layout fixes a background, the text on it stands out by WCAG's least contrast,
// whatever the palette: every such control once each holds its text.
void TestWindows::textOnFixedBackgroundsReadable()
{
    QFETCH(QString, program);
    QFETCH(QString, window);
    uitest::MessageRecorder messages;
    runtime::Form* form = Open(program, window);
    QVERIFY(form);
    const QString done = Do(*form, EveryTextShown(program, window));
    QVERIFY2(done.isEmpty(), qPrintable(done));
    const QImage drawn = uitest::Drawn(*form);
    QStringList faint;
    for (QWidget* control : form->findChildren<QWidget*>()) {
        const bool holdsText = qobject_cast<runtime::Label*>(control) || qobject_cast<runtime::TextBox*>(control) ||
                               qobject_cast<QAbstractButton*>(control);
        if (!holdsText || !control->autoFillBackground() || !control->isVisible()) continue;
        if (TextOf(*control).isEmpty()) {
            faint << control->objectName() + QStringLiteral(" holds no text to read");
            continue;
        }
        const look::Look seen = look::At(drawn, TextArea(*form, *control));
        if (seen.contrast < uitest::kLeastContrast)
            faint << QStringLiteral("%1: a contrast of %2:1 on %3")
                         .arg(control->objectName())
                         .arg(seen.contrast)
                         .arg(QColor(seen.background).name());
    }
    QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QStringLiteral("; "))));
}

// Whatever the way a number came into a box, once the focus has left it the box shows the
// number's start: the sign at the left, then the leading digits; the tooltip shows the whole
// number exactly where the box is too narrow for it, and a number the box holds whole is drawn
// as it reads. Every box a user types into, in every window, with every text of the table, typed
// or scrolled; the boxes a handler writes, each written and passed through.
void TestWindows::boxesShowTheirStart_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QStringList>("twinSteps");  // what puts the twin into the box
    QTest::addColumn<QString>("twinShown");      // what the box then holds
    QTest::addColumn<QStringList>("steps");      // and then the number
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("scrolled");  // the box left scrolled short of its end

    const uitest::MessageRecorder messages;
    for (const QString& row : EveryWindow()) {
        const QString program = row.section(u' ', 0, 0);
        const QString window = row.section(u' ', 1, 1);
        runtime::Form* form = Open(program, window);
        if (!form || !Do(*form, BoxesShown(program, window)).isEmpty()) {
            QTest::addRow("%s: its boxes not shown", qPrintable(row))
                << program << window << QString() << QStringList() << QString() << QStringList() << QString() << false;
            continue;
        }
        for (const runtime::TextBox* box : TypedBoxes(*form))
            for (const Typed& typed : kTyped)
                for (const bool scrolled : {false, true}) {
                    const QString name = box->objectName();
                    QTest::addRow("%s %s %s %s", qPrintable(row), qPrintable(name), scrolled ? "scrolled" : "typed",
                                  typed.text)
                        << program << window << name << QStringList{name + u'=' + QLatin1String(typed.twin)}
                        << QString::fromLatin1(typed.twin) << QStringList{name + u'=' + QLatin1String(typed.text)}
                        << QString::fromLatin1(typed.text) << scrolled;
                }
    }

    // The boxes a handler writes.
    const auto written = [](const char* row, const char* program, const char* box, const QStringList& twin,
                            const char* twinShown, const QStringList& steps, const char* shown) {
        QTest::newRow(row) << program << "Form1" << box << twin << twinShown << steps << shown << false;
        const QStringList through = {box, "[End]", "[Tab]"};
        QTest::addRow("%s, passed through", row)
            << program << "Form1" << box << twin + through << twinShown << steps + through << shown << false;
    };
    // Metres to metres, so that the result is the amount as DoubleToText writes it; beyond 32 bits
    // it keeps DoubleToText's 21 characters, the longest it writes.
    const QStringList metres = {"List1#3", "List2#3"};
    written("varnok Form1 Text3 short", "varnok", "Text3", metres + QStringList{"Text1=-92.5", "Command1"}, "-92.5",
            metres + QStringList{"Text1=-12.5", "Command1"}, "-12.5");
    written("varnok Form1 Text3 longest", "varnok", "Text3",
            metres + QStringList{"Text1=-9.23456789012346E+32", "Command1"}, "-9.23456789012346E+32",
            metres + QStringList{"Text1=-1.23456789012346E+32", "Command1"}, "-1.23456789012346E+32");
    written("varnok Form1 Text3 from a 30-digit amount", "varnok", "Text3",
            metres + QStringList{"Text1=-923456789012345678901234567890", "Command1"}, "-9.23456789012346E+29",
            metres + QStringList{"Text1=-123456789012345678901234567890", "Command1"}, "-1.23456789012346E+29");
    // Varnok's result box is reached from the amount's box by Tab.
    QTest::newRow("varnok Form1 Text3 reached by Tab")
        << "varnok"
        << "Form1"
        << "Text3"
        << metres + QStringList{"Text1=-9.23456789012346E+32", "Command1", "Text1", "[Tab]", "[End]", "[Tab]"}
        << "-9.23456789012346E+32"
        << metres + QStringList{"Text1=-1.23456789012346E+32", "Command1", "Text1", "[Tab]", "[End]", "[Tab]"}
        << "-1.23456789012346E+32" << false;
    // Skelvi's x: a small one; help's sixth example, -16 / 7, and -23 / 7, which shares its last
    // digits; the longest there is.
    const auto solve = [](const char* a, const char* b, const char* c, const char* d) {
        return QStringList{QStringLiteral("Text1=") + a, QStringLiteral("Text4=") + b, QStringLiteral("Text5=") + c,
                           QStringLiteral("Text7=") + d, "Command1"};
    };
    written("skelvi Form1 Text9 short", "skelvi", "Text9", solve("2", "0", "1", "-9"), "-9", solve("2", "0", "1", "-7"),
            "-7");
    written("skelvi Form1 Text9 exponent form", "skelvi", "Text9", solve("1", "0", "0", "-9E+15"), "-9E+15",
            solve("1", "0", "0", "-1E+15"), "-1E+15");
    written("skelvi Form1 Text9 help's sixth example", "skelvi", "Text9", solve("-3", "-11", "4", "12"),
            "-3.28571428571429", solve("-3", "-4", "4", "12"), "-2.28571428571429");
    written("skelvi Form1 Text9 longest", "skelvi", "Text9", solve("2", "9.23456789012346E+32", "1", "0"),
            "-9.23456789012346E+32", solve("2", "1.23456789012346E+32", "1", "0"), "-1.23456789012346E+32");
    // Brunthe's perimeter, four times the side given.
    written("brunthe Form1 Text5 short", "brunthe", "Text5", {"Text1=-23", "Command1"}, "-92", {"Text1=-3", "Command1"},
            "-12");
    written("brunthe Form1 Text5 longest", "brunthe", "Text5", {"Text1=-2.23456789012346E+32", "Command1"},
            "-8.93827156049384E+32", {"Text1=-1.23456789012346E+32", "Command1"}, "-4.93827156049384E+32");
}

void TestWindows::boxesShowTheirStart()
{
    QFETCH(QString, program);
    QFETCH(QString, window);
    QFETCH(QString, box);
    QFETCH(QStringList, twinSteps);
    QFETCH(QString, twinShown);
    QFETCH(QStringList, steps);
    QFETCH(QString, shown);
    QFETCH(bool, scrolled);
    QVERIFY2(!box.isEmpty(), "the window's boxes were not shown");
    uitest::MessageRecorder messages;
    runtime::Form* form = Open(program, window);
    QVERIFY(form);
    const QString ready = Do(*form, BoxesShown(program, window));
    QVERIFY2(ready.isEmpty(), qPrintable(ready));
    auto& target = form->Get<runtime::TextBox>(qPrintable(box));

    const auto put = [&](const QStringList& what) {
        const QString done = Do(*form, what);
        QVERIFY2(done.isEmpty(), qPrintable(done));
        if (!scrolled) {
            // Typed into, the box is left by Tab; a handler's box is left by the steps themselves.
            if (target.hasFocus()) uitest::Press(&target, Qt::Key_Tab);
            return;
        }
        // Scrolled short of its end, and then the focus taken by a click into the next box.
        const QList<runtime::TextBox*> boxes = TypedBoxes(*form);
        runtime::TextBox* away = boxes.at((boxes.indexOf(&target) + 1) % boxes.size());
        QVERIFY(away != &target);
        ink::LeaveScrolled(target, [&] { QTest::mouseClick(away, Qt::LeftButton); });
    };
    const bool wider = QFontMetrics(target.font()).horizontalAdvance(shown) > ink::LineArea(target).width();
    const QString wrong = ink::ShowsStart(
        target, [&] { put(twinSteps); }, twinShown, [&] { put(steps); }, shown, wider);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(messages.Texts(), QStringList());

    if (wider) return;
    // Whole in the box: drawn as the number reads, its sign on its left and its digits after it.
    const QRect inside = target.rect().adjusted(3, 3, -3, -3);
    const uitest::Ink ink = uitest::InkOf(target.grab(inside).toImage(), target.palette().color(QPalette::Base));
    const double likeness = uitest::LikenessToText(ink, shown, target.font());
    const double signLast = uitest::LikenessToText(ink, shown.mid(1) + u'-', target.font());
    QVERIFY2(
        likeness >= 0.75 && likeness > signLast,
        qPrintable(QStringLiteral("likeness %1 to %2, %3 with the sign last").arg(likeness).arg(shown).arg(signLast)));
}

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
