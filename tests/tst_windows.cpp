// What every window of every program has alike, in one table for them all: a row added here
// reaches each window. Each window is built and shown as its program shows it.

#include "programwindows.h"
#include "runtime/controls.h"
#include "runtime/program.h"
#include "support/drawn.h"
#include "support/uitest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSet>
#include <QTest>
#include <memory>
#include <vector>

namespace {

// Every program's windows, built once, each program's under its own title.
struct Built {
    QString program;
    std::vector<std::unique_ptr<runtime::Form>> windows;
};
std::vector<Built>& All()
{
    static std::vector<Built> all;
    return all;
}

runtime::Form* Window(const QString& program, const QString& name)
{
    for (Built& built : All())
        if (built.program == program)
            for (auto& window : built.windows)
                if (window->objectName() == name) return window.get();
    return nullptr;
}

// Shows the window alone, as its program shows it, with the focus where its first showing puts it.
runtime::Form* Open(const QString& program, const QString& name)
{
    for (Built& built : All())
        for (auto& window : built.windows) window->hide();
    runtime::Form* window = Window(program, name);
    if (!window) return nullptr;
    runtime::ResetProgramEndedForTesting();
    window->Show();
    return uitest::ShowAndActivate(window) ? window : nullptr;
}

}  // namespace

class TestWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { All().clear(); }
    void tabOrder_data();
    void tabOrder();
    void everyWindowHasItsRow();
    void captionsDrawn_data();
    void captionsDrawn();
};

void TestWindows::initTestCase()
{
    for (const programs::ProgramWindows& program : programs::kWindows) {
        runtime::StartProgram({QString::fromUtf8(program.program.title), {}});
        All().push_back({QString::fromUtf8(program.program.name), program.build()});
    }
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

// The table above has a row for every window of every program.
void TestWindows::everyWindowHasItsRow()
{
    tabOrder_data();
    QStringList missing;
    for (const Built& built : All())
        for (const auto& window : built.windows) {
            const QString row = built.program + u' ' + window->objectName();
            bool found = false;
            for (const char* name : {"varnok Form1", "skelvi Form1", "skelvi Form2", "brunthe Form1"})
                found = found || row == QLatin1String(name);
            if (!found) missing << row;
        }
    QCOMPARE(missing, QStringList());
}

void TestWindows::captionsDrawn_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("window");
    for (const Built& built : All())
        for (const auto& window : built.windows)
            QTest::addRow("%s %s", qPrintable(built.program), qPrintable(window->objectName()))
                << built.program << window->objectName();
}

// Every caption a window shows draws ink: a label, a button, a check box or an option button.
void TestWindows::captionsDrawn()
{
    QFETCH(QString, program);
    QFETCH(QString, window);
    runtime::Form* form = Open(program, window);
    QVERIFY(form);
    QStringList blank;
    const QImage drawn = uitest::Drawn(*form);
    for (QWidget* control : form->findChildren<QWidget*>()) {
        QString text;
        if (auto* label = qobject_cast<runtime::Label*>(control)) text = label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(control)) text = button->text();
        if (text.trimmed().isEmpty() || !control->isVisibleTo(form)) continue;
        const QRect box = uitest::BoxOf(*form, qPrintable(control->objectName()));
        const QImage part = drawn.copy(box);
        QSet<QRgb> colours;
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x) colours.insert(part.pixel(x, y));
        if (colours.size() < 3) blank << control->objectName();
    }
    QCOMPARE(blank, QStringList());
}

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
