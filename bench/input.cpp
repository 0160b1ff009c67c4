// What long input costs: a paste of a megabyte into each program's first text box, keys and
// Ctrl+V held down in a full box, and the numeric text functions on texts of 32,767 characters
// and 32 times longer, whose ratio shows whether they stay linear.
//
//     bench_input [--runs N]        (QT_QPA_PLATFORM=offscreen unless a display is wanted)

#include "programwindows.h"
#include "runtime/controls.h"
#include "runtime/form.h"
#include "runtime/numerictext.h"
#include "runtime/program.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// How often each figure is timed unless a caller gives its own count. The default argument of Time
// reads it anew at each call, so the value main takes from --runs reaches every later timing; main
// keeps it at 1 or more.
int runs = 15;

// Appends whole pieces until the size is reached, then cuts the surplus: 10 characters asked up to
// 32,766 make 3,277 pieces, or 32,770 characters, cut by 4. The piece must not be empty, or the
// loop would never end for a size above 0.
QString Repeated(const QString& piece, qsizetype size)
{
    QString text;
    // The text overshoots by less than one piece, so this room spares any reallocation.
    text.reserve(size + piece.size());
    while (text.size() < size) text += piece;
    text.truncate(size);
    return text;
}

// Starts with a letter, mixes both kinds of digits and decimal marks, and ends in a space so that
// repeats do not run together.
const QString kProse = QStringLiteral("مقدار الطول ٣ أمتار وعرضه 12.5 متراً، والمساحة ٣٧٫٥ متر مربع تقريباً ");

struct Figures {
    double median = 0;
    double worst = 0;
};

// Times the action `runs` times, each after its own preparation, in milliseconds.
Figures Time(const std::function<void()>& prepare, const std::function<void()>& action, int times = runs)
{
    // Needs at least one run: with none, the reads of the median and the last element below would
    // be out of bounds. Callers that divide the run count therefore clamp it to 1.
    std::vector<double> ms;
    for (int i = 0; i < times; ++i) {
        // Runs before the timer starts, so refilling a box or the clipboard is not counted.
        prepare();
        QElapsedTimer timer;
        timer.start();
        action();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    // With 15 runs this is index 7, the middle one; with an even count it is the upper of the two
    // middle values, index 2 of 4.
    return {ms[ms.size() / 2], ms.back()};
}

// A key as the desktop delivers it, with the event loop's turn (and the repaint) after it.
void Key(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {},
         bool repeat = false)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text, repeat);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text, repeat);
    QApplication::sendEvent(widget, &release);
    // Part of the timed action, so work the key only posted, such as the repaint, is counted too.
    QCoreApplication::processEvents();
}

// Fills the box by a real paste, so the text takes the user's path rather than that of Write. It
// leaves the text on the clipboard, which the held Ctrl+V test relies on.
void Fill(runtime::TextBox* box, const QString& text)
{
    box->setFocus();
    box->clear();
    QGuiApplication::clipboard()->setText(text);
    Key(box, Qt::Key_V, Qt::ControlModifier);
}

void Row(const char* what, const Figures& f) { std::printf("  %-52s %9.2f ms  %9.2f ms\n", what, f.median, f.worst); }

// The box the user types into first: the first one that takes typing in the window's tab order.
runtime::TextBox* FirstTypedBox(runtime::Form* window)
{
    // The focus chain is a ring, so coming back to the window ends the search. Visibility is asked
    // relative to the window because main searches before Typing shows it.
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (auto* box = qobject_cast<runtime::TextBox*>(w); box && !box->isReadOnly() && box->isEnabled() &&
                                                              box->isVisibleTo(window) && box->window() == window)
            return box;
    return nullptr;
}

void Typing(const char* program, runtime::Form* window, runtime::TextBox* box)
{
    window->Show();
    window->activateWindow();
    // Lets showing, activation and the first paint finish before anything is timed.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    // 1,048,576 UTF-16 units, which is more than a megabyte in bytes.
    const QString megabyte = Repeated(kProse, 1 << 20);
    // What should remain of the paste: a limit of 32,767 keeps that many characters, a limit above
    // the megabyte keeps them all.
    const QString full = megabyte.left(box->maxLength());
    const auto none = [] {};

    std::printf("%s, box %s (typed limit %d):                       median       worst\n", program,
                qPrintable(box->objectName()), box->maxLength());
    Row("paste 1 MB into the empty box", Time(
                                             [&] {
                                                 box->clear();
                                                 QGuiApplication::clipboard()->setText(megabyte);
                                             },
                                             [&] { Key(box, Qt::Key_V, Qt::ControlModifier); }));
    // The box still holds the last run's paste; only its length is compared.
    if (box->text().size() != full.size())
        std::printf("  (the box holds %lld characters)\n", qlonglong(box->text().size()));
    for (const int length : {1024, 4096, 8192, 16384, 32767, 131072}) {
        // Written by the program, so that the longer lengths need no higher limit.
        const QString text = Repeated(kProse, length);
        // The text is written anew before each run, or every typed character would make the next
        // run's box longer.
        Row(qPrintable(QStringLiteral("type a character into a box of %1 characters").arg(length)),
            Time([&] { box->Write(text); }, [&] { Key(box, Qt::Key_unknown, {}, QStringLiteral("5")); }));
    }
    Fill(box, full);
    Row("type a character into the full box", Time(none, [&] { Key(box, Qt::Key_unknown, {}, QStringLiteral("5")); }));
    // Refilled each time, since each backspace leaves the box one character short of full.
    Row("backspace in the full box", Time([&] { Fill(box, full); }, [&] { Key(box, Qt::Key_Backspace); }));
    Row("Ctrl+V held down over the full box, 80 presses", Time([&] { Fill(box, full); },
                                                               [&] {
                                                                   // The row shows the time of all 80 presses together.
                                                                   // The first is a fresh press, the others are flagged
                                                                   // as auto-repeat.
                                                                   for (int i = 0; i < 80; ++i)
                                                                       Key(box, Qt::Key_V, Qt::ControlModifier, {},
                                                                           i > 0);
                                                               },
                                                               std::max(1, runs / 5)));
    Row("a key held down in the full box, 80 presses", Time([&] { Fill(box, full); },
                                                            [&] {
                                                                for (int i = 0; i < 80; ++i)
                                                                    Key(box, Qt::Key_unknown, {}, QStringLiteral("9"),
                                                                        i > 0);
                                                            },
                                                            std::max(1, runs / 5)));
    // 4,194,304 characters.
    const QString written = Repeated(QStringLiteral("1234567890"), 4 << 20);
    Row("the program writes 4 M characters (never cut)",
        Time([&] { box->clear(); }, [&] { box->Write(written); }, std::max(1, runs / 5)));
    if (box->text().size() != written.size()) std::printf("  (the written text was cut!)\n");
    box->clear();
    window->hide();
}

void Numbers()
{
    struct Input {
        const char* name;
        // Must return exactly the size asked, or the ratio would compare the wrong lengths. Hence
        // the subtractions in the entries: "0." and the final 1 take three places, leaving n - 3
        // zeros.
        QString (*make)(qsizetype size);
    };
    const Input inputs[] = {
        {"a number of many digits, 1.2345...",
         [](qsizetype n) { return QStringLiteral("1.") + Repeated(QStringLiteral("2345678901"), n - 2); }},
        {"Arabic-Indic digits, ١٫٢٣...",
         [](qsizetype n) {
             return QString(QChar(0x0661)) + QChar(0x066B) + Repeated(QStringLiteral("٢٣٤٥٦٧٨٩٠١"), n - 2);
         }},
        {"digits beyond a double", [](qsizetype n) { return Repeated(QStringLiteral("9182736450"), n); }},
        {"0.000...1, below the smallest double",
         [](qsizetype n) { return QStringLiteral("0.") + QString(n - 3, u'0') + u'1'; }},
        {"1 with a long exponent, 1E000...7",
         [](qsizetype n) { return QStringLiteral("1E") + QString(n - 3, u'0') + u'7'; }},
        {"digits and then a letter, no number",
         [](qsizetype n) { return Repeated(QStringLiteral("1234567890"), n - 1) + u'x'; }},
        {"blanks before a number", [](qsizetype n) { return QString(n - 1, u' ') + u'5'; }},
        {"prose, no number", [](qsizetype n) { return Repeated(kProse, n); }},
    };
    struct Function {
        const char* name;
        std::function<void(const QString&)> call;
    };
    const Function functions[] = {
        {"LeadingNumber", [](const QString& t) { runtime::LeadingNumber(t); }},
        {"TextToDouble", [](const QString& t) { runtime::TextToDouble(t); }},
        {"TextToLong", [](const QString& t) { runtime::TextToLong(t); }},
        {"FormatWithPattern", [](const QString& t) { runtime::FormatWithPattern(t, QStringLiteral("0.#####")); }},
    };
    // Qt's own limit for a line edit: the longest text a box could ever have been typed into.
    const qsizetype shortSize = 32767;
    // 1,048,544 characters. Linear work gives a ratio near 32, quadratic work one near 1,024.
    const qsizetype longSize = shortSize * 32;
    std::printf("\nNumeric texts, median of %d reads   %lld chars       %lld chars   ratio\n", runs,
                qlonglong(shortSize), qlonglong(longSize));
    for (const Input& input : inputs) {
        const QString small = input.make(shortSize);
        const QString large = input.make(longSize);
        std::printf("%s\n", input.name);
        for (const Function& f : functions) {
            // A text refused with Failure is timed up to the throw; any other exception would end
            // the benchmark.
            const auto once = [&](const QString& t) {
                try {
                    f.call(t);
                } catch (const runtime::Failure&) {
                }
            };
            const double a = Time([] {}, [&] { once(small); }).median;
            const double b = Time([] {}, [&] { once(large); }).median;
            std::printf("  %-20s %10.1f µs   %10.1f µs   %5.1f\n", f.name, a * 1000, b * 1000, a > 0 ? b / a : 0.0);
        }
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    // Must come before QApplication, which picks its platform when constructed. A platform or
    // display already set is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto at = args.indexOf(QStringLiteral("--runs"));
    // A value that is not a number reads as 0 and becomes 1; --runs as the last argument is
    // ignored.
    if (at > 0 && at + 1 < args.size()) runs = std::max(1, args[at + 1].toInt());

    for (const programs::ProgramWindows& program : programs::kWindows) {
        runtime::StartProgram({QString::fromUtf8(program.program.title), QString()});
        auto windows = program.build();
        // Borrowed from the list, which must hold at least one window and keeps ownership. The
        // list is emptied from the back, so this window goes last.
        runtime::Form* start = windows.front().get();
        if (runtime::TextBox* box = FirstTypedBox(start))
            Typing(program.program.title, start, box);
        while (!windows.empty()) windows.pop_back();
    }
    Numbers();
    return 0;
}
