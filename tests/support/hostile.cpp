/*
 * Drives a text box with synthetic clicks and keys and predicts the text it should then hold. The
 * box helpers click in and press End, work out the expected text from what the box holds at that
 * moment, and only then let HoldKey send the presses; the caller compares the returned text with
 * the box. Watch stands apart: Start and Stop bracket an action, and its destructor logs the
 * slowest.
 */
#include "hostile.h"

#include "runtime/controls.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTest>
#include <algorithm>

namespace hostile {

namespace {

// The piece must not be empty, or the loop would not end. Whole pieces overshoot and the excess is
// cut: ten characters for a size of 25 grow to 30, then lose five.
QString Repeated(const QString& piece, qsizetype size)
{
    QString text;
    text.reserve(size);
    while (text.size() < size) text += piece;
    text.truncate(size);
    return text;
}

// What the box holds once `added`, given `times` over, is typed or pasted at its end.
QString Expected(const QLineEdit* box, const QString& old, const QString& added, int times)
{
    if (box->isReadOnly() || added.isEmpty()) return old;
    QString text = old;
    // The last addition is cut to the room left: with 4090 characters held and 10 added, 6 go in
    // and the loop ends. Text already at or past the limit stays as it is.
    for (int i = 0; i < times && text.size() < kTypedLimit; ++i)
        text += added.left(kTypedLimit - text.size());
    return text;
}

void ToTheEnd(QLineEdit* box)
{
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_End);
}

// Where the next insertion goes, and what stays before it.
QString Prepare(QLineEdit* box, At at)
{
    ToTheEnd(box);
    if (at == At::End) return box->text();
    // The first insertion replaces the selection, so nothing of the old text stays before it;
    // later repeats append to the first.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    return box->isReadOnly() ? box->text() : QString();
}

}  // namespace

QString Prose(qsizetype size)
{
    return Repeated(QStringLiteral("مقدار الطول ٣ أمتار وعرضه 12.5 متراً، والمساحة ٣٧٫٥ متر مربع تقريباً "), size);
}

QString Digits(qsizetype size) { return Repeated(QStringLiteral("9182736450"), size); }

void HoldKey(QWidget* widget, Qt::Key key, int presses, Qt::KeyboardModifiers modifiers, const QString& text)
{
    // A held key reaches the widget as repeated presses with one release at the end, and the
    // event loop gets its turn between them, as it does on a desktop.
    for (int i = 0; i < presses; ++i) {
        // The first press is a fresh one; those after it carry the auto-repeat flag.
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text, i > 0);
        QApplication::sendEvent(widget, &press);
        QCoreApplication::processEvents();
    }
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
    QCoreApplication::processEvents();
}

QString Paste(QLineEdit* box, const QString& clipboard, At at) { return HeldPaste(box, clipboard, at, 1); }

QString HeldPaste(QLineEdit* box, const QString& clipboard, At at, int presses)
{
    QGuiApplication::clipboard()->setText(clipboard);
    // Prepare runs before the keys are sent, because it also places the cursor or the selection
    // that the first paste acts on.
    const QString expected = Expected(box, Prepare(box, at), clipboard, presses);
    HoldKey(box, Qt::Key_V, presses, Qt::ControlModifier);
    return expected;
}

QString HeldCharacter(QLineEdit* box, QChar character, int presses)
{
    ToTheEnd(box);
    const QString expected = Expected(box, box->text(), QString(character), presses);
    HoldKey(box, Qt::Key_unknown, presses, Qt::NoModifier, QString(character));
    return expected;
}

QString HeldBackspace(QLineEdit* box, int presses)
{
    ToTheEnd(box);
    const QString old = box->text();
    // Counts one QChar a press. The floor at 0 matters: QString::left returns the whole string for
    // a negative length, so 200 presses on 5 characters would predict no change.
    const QString expected = box->isReadOnly() ? old : old.left(std::max<qsizetype>(0, old.size() - presses));
    HoldKey(box, Qt::Key_Backspace, presses);
    return expected;
}

Watch::Watch(QString walk) : walk_(std::move(walk)) {}

Watch::~Watch() { qInfo("slowest action of %s: %s", qPrintable(walk_), qPrintable(Slowest())); }

void Watch::Start() { timer_.start(); }

bool Watch::Stop(const QString& action)
{
    const qint64 ms = timer_.elapsed();
    // Starting from -1 lets an action of 0 ms be recorded; of equal times the earlier action
    // stays.
    if (ms > slowestMs_) {
        slowestMs_ = ms;
        slowestAction_ = action;
    }
    return ms <= kBoundMs;
}

QString Watch::Slowest() const
{
    if (slowestMs_ < 0) return QStringLiteral("no action");
    return QStringLiteral("%1 ms: %2").arg(slowestMs_).arg(slowestAction_);
}

}  // namespace hostile
