// A text box keeps what the user types or pastes within its typed limit, and what the program
// writes whole, driven in a small right-to-left window.

#include "runtime/controls.h"
#include "runtime/fonts.h"
#include "runtime/form.h"
#include "runtime/program.h"
#include "support/hostile.h"
#include "support/uitest.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <memory>

using runtime::TextBox;

namespace {

// clang-format off
const runtime::Control kControls[] = {
    {.name = "Text1", .kind = runtime::Kind::TextBox, .box = {240, 240, 2895, 375}, .tab = 0},
    {.name = "Text2", .kind = runtime::Kind::TextBox, .box = {240, 840, 2895, 375}, .tab = 1, .locked = true},
};
// clang-format on

const runtime::Window kWindow = {.name = "Form1",
                                 .caption = "صناديق النص",
                                 .client = {1335, 1230, 3600, 1600},
                                 .rightToLeft = true,
                                 .font = {"MS Sans Serif", 12, true}};

constexpr int kLimit = hostile::kTypedLimit;

// Distinct characters at every place, so a cut at the wrong place shows.
QString Numbered(qsizetype size)
{
    QString text;
    text.reserve(size + 8);
    for (int i = 0; text.size() < size; ++i) text += QString::number(i % 1000) + u' ';
    text.truncate(size);
    return text;
}

// A box's worth, less room for a few keys, that differs for every `n`.
QString Distinct(int n)
{
    QString text;
    for (int i = n; text.size() < kLimit - 8; ++i) text += QString::number(i) + u' ';
    text.truncate(kLimit - 8);
    return text;
}

// The text after `n` digits were each typed at the start of the box: the newest first.
QString Prepended(int n)
{
    QString text;
    for (int i = n - 1; i >= 0; --i) text += QChar(u'0' + i % 10);
    return text;
}

}  // namespace

class TestTextBox : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void userInputIsCutAtTheLimit_data();
    void userInputIsCutAtTheLimit();
    void pasteOverASelectionReplacesIt();
    void programWriteIsWhole_data();
    void programWriteIsWhole();
    void limitComesBackAfterAShortWrite();
    void userShorteningALongWrittenTextLowersTheLimit();
    void undoAfterALongDay_data();
    void undoAfterALongDay();
    void focusComesBackWhereTheUserLeftOff_data();
    void focusComesBackWhereTheUserLeftOff();
    void tabSelectsOnceTheFocusIsIn_data();
    void tabSelectsOnceTheFocusIsIn();

private:
    TextBox& Box(const char* name) const { return form->Get<TextBox>(name); }
    std::unique_ptr<runtime::Form> form;
};

void TestTextBox::initTestCase() { runtime::StartProgram({QStringLiteral("Probe"), QString()}); }

void TestTextBox::init()
{
    runtime::ResetProgramEndedForTesting();
    form = std::make_unique<runtime::Form>(kWindow, kControls);
    form->Show();
    QVERIFY(uitest::ShowAndActivate(form.get()));
}

void TestTextBox::cleanup() { form.reset(); }

void TestTextBox::userInputIsCutAtTheLimit_data()
{
    // clang-format off
    QTest::addColumn<QString>("held");      // in the box before the user acts, typed by the user
    QTest::addColumn<QString>("clipboard");  // pasted at the end of it, once
    QTest::addColumn<QString>("typed");      // then typed at the end, one key a character
    QTest::addColumn<QString>("expected");

    const QString big = Numbered(1 << 20);
    QTest::newRow("a megabyte into an empty box") << QString() << big << QString() << big.left(kLimit);
    QTest::newRow("a megabyte after a number")
        << QStringLiteral("12") << big << QString() << QStringLiteral("12") + big.left(kLimit - 2);
    QTest::newRow("exactly the limit") << QString() << big.left(kLimit) << QString() << big.left(kLimit);
    QTest::newRow("typing past the limit")
        << QString() << big.left(kLimit - 2) << QStringLiteral("345") << big.left(kLimit - 2) + QStringLiteral("34");
    QTest::newRow("typing into a full box") << QString() << big << QStringLiteral("9") << big.left(kLimit);
    QTest::newRow("short texts are whole")
        << QStringLiteral("٣") << QStringLiteral("٫٥") << QStringLiteral("E2") << QStringLiteral("٣٫٥E2");
    // clang-format on
}

void TestTextBox::userInputIsCutAtTheLimit()
{
    QFETCH(QString, held);
    QFETCH(QString, clipboard);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    auto& box = Box("Text1");
    QTest::mouseClick(&box, Qt::LeftButton);
    uitest::Type(&box, held);
    QGuiApplication::clipboard()->setText(clipboard);
    QTest::keyClick(&box, Qt::Key_End);
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    uitest::Type(&box, typed);
    QCOMPARE(box.text().size(), expected.size());
    QCOMPARE(box.text(), expected);
}

void TestTextBox::pasteOverASelectionReplacesIt()
{
    // A full box takes a paste over its selection: Qt first takes the selection out.
    auto& box = Box("Text1");
    const QString big = Numbered(1 << 20);
    QVERIFY(hostile::Paste(&box, big) == big.left(kLimit));
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(QStringLiteral("7"));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box.text(), QStringLiteral("7"));
    // Shift+Insert pastes too, and is cut the same way.
    QGuiApplication::clipboard()->setText(big);
    QTest::keyClick(&box, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(box.text(), QStringLiteral("7") + big.left(kLimit - 1));
}

void TestTextBox::programWriteIsWhole_data()
{
    // clang-format off
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("length");
    for (const char* box : {"Text1", "Text2"})
        for (const int length : {kLimit, kLimit + 1, 100'000, 3 << 20})
            QTest::addRow("%s, %d characters", box, length) << QString::fromLatin1(box) << length;
    // clang-format on
}

void TestTextBox::programWriteIsWhole()
{
    QFETCH(QString, box);
    QFETCH(int, length);
    auto& target = Box(qPrintable(box));
    const QString written = Numbered(length);
    target.Write(written);
    QCOMPARE(target.text().size(), written.size());
    QCOMPARE(target.text(), written);

    // The user adds nothing to a text that fills the box, by key or by paste, and the program's
    // text stays whole.
    QCOMPARE(hostile::HeldCharacter(&target, u'5', 3), written);
    QCOMPARE(target.text(), written);
    QCOMPARE(hostile::Paste(&target, QStringLiteral("66")), written);
    QCOMPARE(target.text(), written);

    // A second write, longer still, is whole too.
    const QString longer = written + Numbered(kLimit);
    target.Write(longer);
    QCOMPARE(target.text(), longer);
}

void TestTextBox::limitComesBackAfterAShortWrite()
{
    auto& box = Box("Text1");
    box.Write(Numbered(200'000));
    box.Write(QStringLiteral("5"));
    QCOMPARE(box.text(), QStringLiteral("5"));
    const QString big = Numbered(1 << 20);
    QCOMPARE(hostile::Paste(&box, big), QStringLiteral("5") + big.left(kLimit - 1));
    QCOMPARE(box.text(), QStringLiteral("5") + big.left(kLimit - 1));

    // A long written text, cleared by the program, leaves no more room than the typed limit.
    box.Write(Numbered(kLimit + 10));
    box.clear();
    QCoreApplication::processEvents();
    QCOMPARE(hostile::Paste(&box, big), big.left(kLimit));
}

void TestTextBox::userShorteningALongWrittenTextLowersTheLimit()
{
    auto& box = Box("Text1");
    const QString written = Numbered(kLimit + 100);
    box.Write(written);
    QTest::mouseClick(&box, Qt::LeftButton);

    // A deletion in the middle leaves the cursor where it was, and the box one character
    // shorter and full.
    box.setCursorPosition(10);
    QTest::keyClick(&box, Qt::Key_Delete);
    QTest::keyClick(&box, Qt::Key_Shift);  // the next key meets the new limit
    QCOMPARE(box.cursorPosition(), 10);
    uitest::Type(&box, QStringLiteral("7"));
    QCOMPARE(box.text(), written.left(10) + written.mid(11));

    // A selection made backwards comes through with its cursor at its start.
    box.setSelection(30, -20);
    QTest::keyClick(&box, Qt::Key_Backspace);
    QCOMPARE(box.cursorPosition(), 10);
    box.setSelection(20, -10);
    QCoreApplication::processEvents();
    QCOMPARE(box.selectionStart(), 10);
    QCOMPARE(box.selectedText(), (written.left(10) + written.mid(31)).mid(10, 10));
    QCOMPARE(box.cursorPosition(), 10);

    // Emptied, the box takes a paste up to the typed limit only.
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&box, Qt::Key_Delete);
    const QString big = Numbered(1 << 20);
    QCOMPARE(hostile::Paste(&box, big), big.left(kLimit));
    QCOMPARE(box.text(), big.left(kLimit));
}

void TestTextBox::undoAfterALongDay_data()
{
    // clang-format off
    QTest::addColumn<QString>("edits");  // "pastes": Ctrl+A, Ctrl+V of Distinct(i); "starts": Home, a digit
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("typed");  // after the edits, at the end
    QTest::addColumn<int>("undos");      // Ctrl+Z
    QTest::addColumn<int>("redos");      // then Ctrl+Shift+Z
    QTest::addColumn<QString>("expected");

    QTest::newRow("a full box pasted over 40 times, the last paste undone") << "pastes" << 40 << "" << 1 << 0 << Distinct(38);
    QTest::newRow("and redone") << "pastes" << 40 << "" << 1 << 1 << Distinct(39);
    QTest::newRow("keys typed after it are one step") << "pastes" << 40 << "١٢" << 1 << 0 << Distinct(39);
    QTest::newRow("then the paste") << "pastes" << 40 << "١٢" << 2 << 0 << Distinct(38);
    QTest::newRow("then redone, both") << "pastes" << 40 << "١٢" << 2 << 2 << Distinct(39) + "١٢";
    QTest::newRow("300 keys each at the start, the last 64 undone") << "starts" << 300 << "" << 64 << 0 << Prepended(236);
    QTest::newRow("and one redone") << "starts" << 300 << "" << 64 << 1 << Prepended(237);
    QTest::newRow("a few keys, all undone") << "starts" << 5 << "" << 5 << 0 << "";
    // clang-format on
}

void TestTextBox::undoAfterALongDay()
{
    QFETCH(QString, edits);
    QFETCH(int, count);
    QFETCH(QString, typed);
    QFETCH(int, undos);
    QFETCH(int, redos);
    QFETCH(QString, expected);

    auto& box = Box("Text1");
    QTest::mouseClick(&box, Qt::LeftButton);
    for (int i = 0; i < count; ++i) {
        if (edits == u"pastes") {
            QGuiApplication::clipboard()->setText(Distinct(i));
            QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClick(&box, Qt::Key_Home);
            uitest::Type(&box, QString(QChar(u'0' + i % 10)));
        }
        if (i % 7 == 0) QCoreApplication::processEvents();  // the event loop's turns come and go
    }
    QTest::keyClick(&box, Qt::Key_End);
    uitest::Type(&box, typed);
    for (int i = 0; i < undos; ++i) QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    for (int i = 0; i < redos; ++i) QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(box.text(), expected);
}

// Without the focus a box shows its start, its cursor at 0; when the focus comes back the user
// goes on where they left off, unless the text changed meanwhile.
void TestTextBox::focusComesBackWhereTheUserLeftOff_data()
{
    // clang-format off
    QTest::addColumn<QString>("away");     // how the focus leaves and comes back
    QTest::addColumn<bool>("rewritten");   // the program writes the box meanwhile
    QTest::addColumn<QString>("expected"); // after typing 9
    QTest::newRow("to another box and back") << "box" << false << "12934567890123456789";
    QTest::newRow("to another window and back") << "window" << false << "12934567890123456789";
    QTest::newRow("written meanwhile") << "box" << true << "9-5.25";
    QTest::newRow("written while another window had it") << "window" << true << "9-5.25";
    // clang-format on
}

void TestTextBox::focusComesBackWhereTheUserLeftOff()
{
    QFETCH(QString, away);
    QFETCH(bool, rewritten);
    QFETCH(QString, expected);
    auto& box = Box("Text1");
    QTest::mouseClick(&box, Qt::LeftButton);
    uitest::Type(&box, QStringLiteral("1234567890123456789"));
    box.setCursorPosition(2);

    QWidget other;
    other.setWindowTitle(QStringLiteral("أخرى"));
    if (away == QLatin1String("window")) {
        other.show();
        QVERIFY(uitest::ShowAndActivate(&other));
    } else {
        Box("Text2").setFocus();
    }
    QVERIFY(!box.hasFocus());
    QCOMPARE(box.cursorPosition(), 0);
    if (rewritten) {
        box.Write(QStringLiteral("-5.25"));
        QCOMPARE(box.cursorPosition(), 0);
    }

    if (away == QLatin1String("window")) {
        other.hide();
        QVERIFY(uitest::ShowAndActivate(form.get()));
    } else {
        box.setFocus();
    }
    QVERIFY(box.hasFocus());
    uitest::Type(&box, QStringLiteral("9"));
    QCOMPARE(box.text(), expected);
}

// Tab selects the box's whole text once the focus has come in and been told, so that a screen
// reader reads the box, then its selected text, once; whatever the user does before the event
// loop's turn meets the box as Tab leaves it, and a click places the cursor instead.
void TestTextBox::tabSelectsOnceTheFocusIsIn_data()
{
    // clang-format off
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("then");      // what the user does at once: "", "type", "click", "leave"
    QTest::addColumn<QString>("expected");  // the text, then "|" and the selected text
    QTest::newRow("Tab") << int(Qt::TabFocusReason) << "" << "-5.25|-5.25";
    QTest::newRow("Shift+Tab") << int(Qt::BacktabFocusReason) << "" << "-5.25|-5.25";
    QTest::newRow("Tab, then a key at once") << int(Qt::TabFocusReason) << "type" << "9|";
    QTest::newRow("Tab, then a click at once") << int(Qt::TabFocusReason) << "click" << "-5.25|";
    QTest::newRow("Tab, then away at once") << int(Qt::TabFocusReason) << "leave" << "-5.25|";
    QTest::newRow("a click") << int(Qt::MouseFocusReason) << "" << "-5.25|";
    QTest::newRow("other") << int(Qt::OtherFocusReason) << "" << "-5.25|";
    // clang-format on
}

void TestTextBox::tabSelectsOnceTheFocusIsIn()
{
    QFETCH(int, reason);
    QFETCH(QString, then);
    QFETCH(QString, expected);
    auto& box = Box("Text1");
    box.Write(QStringLiteral("-5.25"));
    Box("Text2").setFocus();
    QVERIFY(!box.hasFocus());
    box.setFocus(Qt::FocusReason(reason));
    if (then == QLatin1String("type")) {
        QTest::keyClick(&box, Qt::Key_9, Qt::NoModifier);
    } else if (then == QLatin1String("click")) {
        QTest::mouseClick(&box, Qt::LeftButton);
    } else if (then == QLatin1String("leave")) {
        Box("Text2").setFocus();
        box.setFocus(Qt::OtherFocusReason);
    }
    QCoreApplication::processEvents();
    QVERIFY(box.hasFocus());
    QCOMPARE(box.text() + QLatin1Char('|') + box.selectedText(), expected);
}

QTEST_MAIN(TestTextBox)
#include "tst_textbox.moc"
