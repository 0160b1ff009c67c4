#include "runtime/edithistory.h"
#include "runtime/textbox.h"

#include <QTest>
#include <vector>

using runtime::EditHistory;

namespace {

// What the user does, and what Qt's line edit then reports: a change it keeps as undoable, or
// one of its own undo, redo or a text set anew, with the text it gives and what it offers after.
struct Step {
    enum Kind { Insert, Replace, Undo, Redo, Set } kind;
    int at = 0;
    int length = 0;  // Replace: the characters taken out at `at`
    QString text;    // Insert, Replace: put in; Undo, Redo, Set: the text Qt gives
    bool undoable = true;
    bool redoable = false;
};

Step Insert(int at, const QString& text) { return {Step::Insert, at, 0, text}; }
Step Replace(int at, int length, const QString& text) { return {Step::Replace, at, length, text}; }
Step Remove(int at, int length) { return {Step::Replace, at, length, QString()}; }
Step Undo(const QString& text, bool undoable) { return {Step::Undo, 0, 0, text, undoable, true}; }
Step Redo(const QString& text, bool redoable) { return {Step::Redo, 0, 0, text, true, redoable}; }
Step Set(const QString& text) { return {Step::Set, 0, 0, text, false, false}; }

void Play(EditHistory& history, QString& text, const Step& step)
{
    switch (step.kind) {
    case Step::Insert:
    case Step::Replace:
        text.replace(step.at, step.length, step.text);
        break;
    case Step::Undo:
    case Step::Redo:
    case Step::Set:
        text = step.text;
        break;
    }
    history.Changed(text, step.undoable, step.redoable);
}

QString Run(char c, int n) { return QString(n, QChar::fromLatin1(c)); }

}  // namespace

Q_DECLARE_METATYPE(std::vector<Step>)

class TestEditHistory : public QObject {
    Q_OBJECT

private slots:
    void boundsAndWhatStaysUndoable_data();
    void boundsAndWhatStaysUndoable();
    void aFullBoxPastedOverAndOver();
};

void TestEditHistory::boundsAndWhatStaysUndoable_data()
{
    // Bounds of 20 characters and 4 edits: cut, the history keeps its newest edits while they
    // hold fewer than 10 characters and 2 edits.
    QTest::addColumn<std::vector<Step>>("steps");
    QTest::addColumn<bool>("over");  // past a bound after the steps
    QTest::addColumn<int>("done");   // edits kept, after the cut where there is one
    QTest::addColumn<int>("undone");
    QTest::addColumn<int>("held");        // characters they hold
    QTest::addColumn<QString>("start");   // the text before the first edit kept
    QTest::addColumn<QString>("newest");  // what the newest kept edit puts in

    // clang-format off
    QTest::newRow("within both bounds, nothing cut")
        << std::vector{Insert(0, "12"), Insert(0, "3"), Insert(0, "4"), Remove(0, 1)}
        << false << 4 << 0 << 5 << "" << "";
    QTest::newRow("characters bound: one paste over another over a third")
        << std::vector{Insert(0, Run('a', 10)), Replace(0, 10, Run('b', 10))}
        << true << 1 << 0 << 20 << Run('a', 10) << Run('b', 10);
    QTest::newRow("characters bound: a long paste alone stays undoable")
        << std::vector{Insert(0, "1"), Insert(0, Run('z', 25))}
        << true << 1 << 0 << 25 << "1" << Run('z', 25);
    QTest::newRow("edits bound: six keys each at the start")
        << std::vector{Insert(0, "1"), Insert(0, "2"), Insert(0, "3"), Insert(0, "4"), Insert(0, "5"), Insert(0, "6")}
        << true << 2 << 0 << 2 << "4321" << "6";
    QTest::newRow("keys typed on are one edit")
        << std::vector{Insert(0, "1"), Insert(1, "2"), Insert(2, "3"), Insert(3, "4"), Insert(4, "5")}
        << false << 1 << 0 << 5 << "" << "12345";
    QTest::newRow("Backspace held is one edit")
        << std::vector{Insert(0, "12345"), Insert(0, "x"), Remove(5, 1), Remove(4, 1), Remove(3, 1)}
        << false << 3 << 0 << 9 << "" << "";
    QTest::newRow("Delete held is one edit")
        << std::vector{Insert(0, "12345"), Insert(0, "x"), Remove(1, 1), Remove(1, 1), Remove(1, 1)}
        << false << 3 << 0 << 9 << "" << "";
    QTest::newRow("an undone edit stays redoable through a cut")
        << std::vector{Insert(0, "1"), Insert(0, "2"), Insert(0, "3"), Insert(0, "4"), Insert(0, "5"),
                       Insert(0, "6"), Undo("54321", true)}
        << true << 2 << 1 << 3 << "321" << "5";
    QTest::newRow("undone and redone")
        << std::vector{Insert(0, "ab"), Insert(0, "c"), Undo("ab", true), Redo("cab", false)}
        << false << 2 << 0 << 3 << "" << "c";
    QTest::newRow("a new edit drops what was undone")
        << std::vector{Insert(0, Run('a', 9)), Insert(0, "b"), Undo(Run('a', 9), true), Insert(9, "c")}
        << false << 1 << 0 << 10 << "" << Run('a', 9) + "c";
    QTest::newRow("a text set anew forgets it all")
        << std::vector{Insert(0, Run('a', 30)), Set("7"), Insert(0, "8")}
        << false << 1 << 0 << 1 << "7" << "8";
    // clang-format on
}

// Qt's history, as the box keeps it beside Qt's: which edits it holds, what they hold, and what
// stays undoable once it is cut to its bounds.
void TestEditHistory::boundsAndWhatStaysUndoable()
{
    QFETCH(std::vector<Step>, steps);
    QFETCH(bool, over);
    QFETCH(int, done);
    QFETCH(int, undone);
    QFETCH(int, held);
    QFETCH(QString, start);
    QFETCH(QString, newest);

    EditHistory history(20, 4);
    QString text;
    history.Reset(text);
    for (const Step& step : steps) Play(history, text, step);
    QCOMPARE(history.Text(), text);
    QCOMPARE(history.OverBounds(), over);
    QString first = text;
    if (over) {
        first = history.Trim();
    } else {
        for (auto it = history.Done().rbegin(); it != history.Done().rend(); ++it) first = it->Undone(first);
    }
    QCOMPARE(int(history.Done().size()), done);
    QCOMPARE(int(history.Undone().size()), undone);
    QCOMPARE(int(history.Held()), held);
    QCOMPARE(first, start);
    if (!newest.isEmpty()) QCOMPARE(history.Done().back().inserted, newest);
    // The kept edits lead from the start to the text, and what is undone beyond it.
    QString replayed = first;
    for (const EditHistory::Edit& edit : history.Done()) replayed = edit.Redone(replayed);
    QCOMPARE(replayed, text);
}

// A full box of the typed limit pasted over forty times, cut whenever it passes a bound, as a box
// cuts it: it never holds much more than its characters bound, and the last paste and the one
// before it stay undoable.
void TestEditHistory::aFullBoxPastedOverAndOver()
{
    constexpr int kFull = runtime::TextBox::kTypedLimit;
    EditHistory history(runtime::TextBox::kUndoHeld, runtime::TextBox::kUndoEdits);
    QString text;
    history.Reset(text);
    for (int i = 0; i < 40; ++i) {
        Play(history, text, Replace(0, int(text.size()), Run(char('a' + i % 26), kFull)));
        QVERIFY(history.Held() <= 2 * kFull * 3);  // at most one paste past the bound, before its cut
        if (history.OverBounds()) history.Trim();
        QVERIFY(history.Held() <= 4 * kFull);
    }
    QVERIFY(!history.Done().empty());
    QCOMPARE(history.Done().back().inserted, Run(char('a' + 39 % 26), kFull));
}

QTEST_MAIN(TestEditHistory)
#include "tst_edithistory.moc"
