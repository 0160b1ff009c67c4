#include "runtime/fonts.h"
#include "runtime/form.h"
#include "runtime/program.h"
#include "support/uitest.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <memory>

using namespace runtime;

namespace {

const Window kWindow = {.name = "Form1", .caption = "نافذة", .client = {1335, 1230, 4500, 2400}};

// The font a widget draws in, as far as it tells faces apart.
QString FontOf(const QWidget& widget)
{
    const QFont& font = widget.font();
    return QStringLiteral("%1 %2pt %3px weight %4")
        .arg(font.family())
        .arg(font.pointSizeF())
        .arg(font.pixelSize())
        .arg(font.weight());
}

QString FontOf(const QFont& font)
{
    QWidget probe;
    probe.setFont(font);
    return FontOf(probe);
}

}  // namespace

// What a desktop shows of the runtime's windows beyond their controls: Qt's own menus, tooltips and
// message boxes, and the first focus. (Qt's offscreen platform keeps no maximised state; the
// desktop checks press maximise.)
class TestDesktop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void qtsOwnInterfaceKeepsTheDesktopsFont_data();
    void qtsOwnInterfaceKeepsTheDesktopsFont();
    void contextMenuReadsAsTheProgram_data();
    void contextMenuReadsAsTheProgram();
    void firstFocusIsDrawn_data();
    void firstFocusIsDrawn();

private:
    QString desktop_;
    QString boxes_;
    QString menus_;
    QString tips_;
};

void TestDesktop::initTestCase()
{
    // What the desktop gives Qt before the program starts: the offscreen platform's own font, or
    // the one the user chose in qt6ct, not a face of the layouts.
    desktop_ = FontOf(QApplication::font());
    boxes_ = FontOf(QApplication::font("QMessageBox"));
    menus_ = FontOf(QApplication::font("QMenu"));
    tips_ = FontOf(QToolTip::font());
    StartProgram({QStringLiteral("Probe"), QString()});
}

void TestDesktop::qtsOwnInterfaceKeepsTheDesktopsFont_data()
{
    QTest::addColumn<QString>("part");
    QTest::newRow("message box") << "message box";
    QTest::newRow("context menu") << "context menu";
    QTest::newRow("tooltip") << "tooltip";
    QTest::newRow("the window's controls") << "controls";
}

// The layouts' faces are the windows' and their controls': Qt's own message boxes, menus and
// tooltips read in the fonts the desktop gives every program, text and buttons alike.
void TestDesktop::qtsOwnInterfaceKeepsTheDesktopsFont()
{
    QFETCH(QString, part);
    const Control controls[] = {
        {.name = "Text1",
         .kind = Kind::TextBox,
         .box = {300, 300, 900, 375},
         .caption = "-123456789012345678901234567890",
         .tab = 0},
        {.name = "Label1",
         .kind = Kind::Label,
         .box = {300, 900, 2400, 375},
         .caption = "الطول",
         .font = {"Arial", 12, true}},
        {.name = "Command1", .kind = Kind::CommandButton, .box = {300, 1500, 1500, 375}, .caption = "خروج", .tab = 1},
    };
    Form form(kWindow, controls);
    form.Show();
    QVERIFY(uitest::ShowAndActivate(&form));
    QVERIFY2(desktop_ != FontOf(LayoutFont("MS Sans Serif", 8.25, false)), "the desktop's font is a layout's");

    if (part == QLatin1String("controls")) {
        QCOMPARE(FontOf(form), FontOf(LayoutFont("MS Sans Serif", 8.25, false)));
        QCOMPARE(FontOf(form.Get("Text1")), FontOf(form));
        QCOMPARE(FontOf(form.Get("Command1")), FontOf(form));
        QCOMPARE(FontOf(form.Get("Label1")), FontOf(LayoutFont("Arial", 12, true)));
        return;
    }
    if (part == QLatin1String("message box")) {
        // The real box, read while it is up: the box, its text and its button.
        QStringList seen;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            seen << FontOf(*box);
            for (const QLabel* text : box->findChildren<QLabel*>())
                if (!text->text().isEmpty() && text->text() == box->text()) seen << FontOf(*text);
            for (const QPushButton* button : box->findChildren<QPushButton*>()) seen << FontOf(*button);
            QTest::keyClick(box, Qt::Key_Return);
        });
        poll.start(10);
        ShowMessage(QStringLiteral("نص"));
        poll.stop();
        QCOMPARE(seen, QStringList(3, boxes_));
        return;
    }
    auto& box = form.Get<TextBox>("Text1");
    if (part == QLatin1String("context menu")) {
        std::unique_ptr<QMenu> menu(uitest::OpenContextMenu(&box));
        QVERIFY(menu);
        QCOMPARE(FontOf(*menu), menus_);
        return;
    }
    // The box's number is wider than the box: resting the pointer on it shows it whole.
    const QPoint at = box.rect().center();
    QHelpEvent help(QEvent::ToolTip, at, box.mapToGlobal(at));
    QApplication::sendEvent(&box, &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QString tip;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* label = qobject_cast<QLabel*>(w); label && label->isVisible() && label->text() == box.text())
            tip = FontOf(*label);
    QToolTip::hideText();
    QCOMPARE(tip, tips_);
}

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
    std::unique_ptr<QMenu> menu(uitest::OpenContextMenu(&box));
    QVERIFY(menu);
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
