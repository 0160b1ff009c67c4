// A long day at the keyboard: thousands of edits typed and pasted into every typed box of the
// three programs keep the program's memory within a few MiB of where it started, and undo still
// takes back the last edits.

#include "converter/window.h"
#include "solver/window.h"
#include "square/window.h"
#include "support/heap.h"
#include "support/openwindow.h"
#include "support/uitest.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <memory>

namespace {

constexpr int kWarmUp = 20;   // rounds before the start is measured: fonts, layouts, clipboard
constexpr int kRounds = 170;  // a paste of nearly a full box and three keys each
constexpr std::size_t kMiB = 1024 * 1024;
constexpr std::size_t kAllowed = 4 * kMiB;  // over all the boxes of a program

// Nearly a box's worth of text that differs at every round, with room for the keys after it.
QString Pasted(int round)
{
    const qsizetype size = runtime::TextBox::kTypedLimit - 96;
    QString text;
    text.reserve(size + 16);
    for (int i = round; text.size() < size; ++i) text += QString::number(i) + u' ';
    text.truncate(size);
    return text;
}

std::size_t ResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toULongLong() * 4096 : 0;
}

QList<runtime::TextBox*> TypedBoxes(QWidget& window)
{
    QList<runtime::TextBox*> boxes;
    for (auto* box : window.findChildren<runtime::TextBox*>())
        if (!box->isReadOnly() && box->isEnabled() && box->isVisible()) boxes << box;
    return boxes;
}

// One round at the keyboard: select all, paste a full box over it, type two digits, take one back.
void Round(runtime::TextBox* box, int round)
{
    QGuiApplication::clipboard()->setText(Pasted(round));
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    uitest::Type(box, QStringLiteral("٥7"));
    QTest::keyClick(box, Qt::Key_Backspace);
}

// `reveal` shows the boxes a user types in only once asked for.
template <class Window>
void EditAllDay(const QStringList& expectedBoxes, const QStringList& reveal = {})
{
    uitest::MessageRecorder messages;
    uitest::OpenWindow<Window> window;
    QVERIFY(window.Opened());
    for (const QString& check : reveal) uitest::Click(&window.Check(qPrintable(check)));
    const QList<runtime::TextBox*> boxes = TypedBoxes(window.Form());
    QStringList names;
    for (auto* box : boxes) names << box->objectName();
    names.sort();
    QCOMPARE(names, expectedBoxes);

    for (auto* box : boxes) {
        QTest::mouseClick(box, Qt::LeftButton);
        for (int round = 0; round < kWarmUp; ++round) Round(box, round);
    }
    QCoreApplication::processEvents();
    messages.Clear();
    const std::size_t heapAtStart = uitest::HeapInUse();
    const std::size_t residentAtStart = ResidentBytes();

    for (auto* box : boxes) {
        QTest::mouseClick(box, Qt::LeftButton);
        for (int round = kWarmUp; round < kRounds; ++round) {
            Round(box, round);
            if (round % 64 == 0) {
                QCoreApplication::processEvents();
                messages.Clear();
            }
        }
    }
    QCoreApplication::processEvents();
    messages.Clear();
    const std::size_t heap = uitest::HeapInUse();
    qInfo("%d edits: heap %.1f -> %.1f MiB, resident %.1f -> %.1f MiB", int(boxes.size()) * (kRounds - kWarmUp) * 4,
          double(heapAtStart) / kMiB, double(heap) / kMiB, double(residentAtStart) / kMiB,
          double(ResidentBytes()) / kMiB);
    QVERIFY2(heap <= heapAtStart + kAllowed,
             qPrintable(QStringLiteral("the heap grew by %1 MiB").arg(double(heap - heapAtStart) / kMiB)));

    // The last edits are still undone and redone, in every box.
    const QString last = Pasted(kRounds - 1) + u'٥';
    const QString beforeLast = Pasted(kRounds - 2) + u'٥';
    for (auto* box : boxes) {
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(box->text(), last);
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);  // the Backspace
        QCOMPARE(box->text(), last + u'7');
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);  // "٥7", typed on
        QCOMPARE(box->text(), Pasted(kRounds - 1));
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);  // the paste
        QCOMPARE(box->text(), beforeLast);
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(box->text(), Pasted(kRounds - 1));
    }
}

}  // namespace

class TestEditing : public QObject {
    Q_OBJECT

private slots:
    void varnok()
    {
        runtime::StartProgram({QStringLiteral("Varnok"), QString()});
        EditAllDay<converter::Form1>({"Text1", "Text2"});
    }
    void skelvi()
    {
        runtime::StartProgram({QStringLiteral("Skelvi"), QString()});
        EditAllDay<solver::Form1>({"Text1", "Text4", "Text5", "Text7", "Text9"});
    }
    void brunthe()
    {
        runtime::StartProgram({QStringLiteral("Brunthe"), QString()});
        // Each given's box shows once its box is ticked.
        EditAllDay<square::Form1>({"Text1", "Text3", "Text4", "Text5"}, {"Check1", "Check3", "Check4"});
    }
};

QTEST_MAIN(TestEditing)
#include "tst_editing.moc"
