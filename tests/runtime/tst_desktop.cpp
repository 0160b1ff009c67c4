#include "runtime/form.h"
#include "runtime/program.h"
#include "support/uitest.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <memory>

using namespace runtime;

namespace {

const Window kWindow = {.name = "Form1", .caption = "نافذة", .client = {1335, 1230, 4500, 2400}};

QMenu* ShownMenu()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible()) return menu;
    return nullptr;
}

}  // namespace

// What a desktop shows of the runtime's windows beyond their controls: Qt's own menus and the first
// focus. (Qt's offscreen platform keeps no maximised state; the desktop checks press maximise.)
class TestDesktop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { StartProgram({QStringLiteral("Probe"), QString()}); }
    void contextMenuReadsAsTheProgram_data();
    void contextMenuReadsAsTheProgram();
    void firstFocusIsDrawn_data();
    void firstFocusIsDrawn();
};

void TestDesktop::contextMenuReadsAsTheProgram_data()
{
    QTest::addColumn<int>("reading");
    QTest::newRow("box reading left to right") << int(Reading::LeftToRight);
    QTest::newRow("box reading right to left") << int(Reading::RightToLeft);
    QTest::newRow("box reading as its window") << int(Reading::Inherit);
}

// Whatever way the text box reads, Qt's menu reads right to left, as the program does.
void TestDesktop::contextMenuReadsAsTheProgram()
{
    QFETCH(int, reading);
    const Control controls[] = {
        {.name = "Text1",
         .kind = Kind::TextBox,
         .box = {300, 300, 2400, 375},
         .caption = "12",
         .reading = Reading(reading),
         .tab = 0},
    };
    Form form(kWindow, controls);
    form.Show();
    QVERIFY(uitest::ShowAndActivate(&form));
    auto& box = form.Get<TextBox>("Text1");
    const QPoint inside = box.mapTo(&form, box.rect().center());
    QTest::mousePress(form.windowHandle(), Qt::RightButton, Qt::NoModifier, inside);
    QTest::mouseRelease(form.windowHandle(), Qt::RightButton, Qt::NoModifier, inside);
    QTRY_VERIFY(ShownMenu());
    std::unique_ptr<QMenu> menu(ShownMenu());
    // Its place beside the pointer follows the same direction; the desktop checks see it there (a
    // test's click does not move the pointer Qt places menus by).
    QVERIFY(menu->isRightToLeft());
}

void TestDesktop::firstFocusIsDrawn_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("check box") << int(Kind::CheckBox);
    QTest::newRow("option button") << int(Kind::OptionButton);
    QTest::newRow("command button") << int(Kind::CommandButton);
}

// The control that takes the first focus shows it from the window's first frame: it looks
// otherwise once the focus has gone to the next one.
void TestDesktop::firstFocusIsDrawn()
{
    QFETCH(int, kind);
    const Control controls[] = {
        {.name = "First", .kind = Kind(kind), .box = {300, 300, 1500, 375}, .caption = "الطول", .tab = 0},
        {.name = "Second", .kind = Kind(kind), .box = {300, 900, 1500, 375}, .caption = "المحيط", .tab = 1},
    };
    Form form(kWindow, controls);
    form.Show();
    QVERIFY(uitest::ShowAndActivate(&form));
    auto& first = form.Get("First");
    QTRY_VERIFY(first.hasFocus());
    const QRect around = first.geometry().adjusted(-3, -3, 3, 3);
    const QImage focused = form.grab(around).toImage();
    form.Get("Second").setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(!first.hasFocus());
    QVERIFY(form.grab(around).toImage() != focused);
}

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
