#include "runtime/form.h"
#include "runtime/program.h"
#include "support/uitest.h"

#include <QApplication>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <memory>

using namespace runtime;

namespace {

// clang-format off
const Control kControls[] = {
    {.name = "Text1", .kind = Kind::TextBox, .box = {300, 300, 2400, 375}, .caption = "١٢٣", .tab = 0},
};
// clang-format on

const Window kWindow = {.name = "Form1", .caption = "نافذة", .client = {1335, 1230, 3000, 1200}};

}  // namespace

// Qt's own strings, as a user meets them in a text box's context menu.
class TestQtStrings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { StartProgram({QStringLiteral("Probe"), QString()}); }
    void contextMenuOfTextBoxIsArabic();
};

void TestQtStrings::contextMenuOfTextBoxIsArabic()
{
    Form form(kWindow, kControls);
    form.Show();
    QVERIFY(uitest::ShowAndActivate(&form));
    auto& box = form.Get<TextBox>("Text1");
    std::unique_ptr<QMenu> menu(uitest::OpenContextMenu(&box));
    QVERIFY(menu);

    const QRegularExpression arabic(QStringLiteral("[\u0621-\u064A]"));
    const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    int entries = 0;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        ++entries;
        // The shortcut key (Ctrl+Z and so on) lies after the tab; only the words are read here.
        const QString words = action->text().section(QLatin1Char('\t'), 0, 0);
        QVERIFY2(words.contains(arabic) && !words.contains(latin), qPrintable(words));
    }
    // Undo, Redo, Cut, Copy, Paste, Delete and Select All.
    QCOMPARE(entries, 7);
}

QTEST_MAIN(TestQtStrings)
#include "tst_qtstrings.moc"
