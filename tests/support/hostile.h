#pragma once

// What a hostile user does to a window: a megabyte on the clipboard pasted in, Ctrl+V held
// down, keys held down; and a watch over a walk's actions that catches any action that freezes
// the window.

#include <QElapsedTimer>
#include <QLineEdit>
#include <QString>
#include <QWidget>

namespace hostile {

// The most a user may type or paste into a text box. Written here, not read from the box's
// class: an expectation read from the constant it checks passes when the constant is wrong.
inline constexpr int kTypedLimit = 4096;

// A megabyte of text as a user might copy it from a document: Arabic words, digits and spaces,
// on one line. It begins with a letter, so no number leads it.
QString Prose(qsizetype size = 1 << 20);
// A megabyte of digits: one number, far beyond the range of a double.
QString Digits(qsizetype size = 1 << 20);

// Where a paste goes: at the end of what the box holds, or over all of it, selected first.
enum class At { End, Everything };

// Each clicks into the box, moves to the end of its text or selects it, and acts as a user
// does; each returns what the box must hold afterwards. What a user adds is cut at the box's
// typed limit, as Qt cuts it (for a box the program has not filled past that limit); a locked
// box keeps its text.
QString Paste(QLineEdit* box, const QString& clipboard, At at = At::End);
// Ctrl+V held down: the first press and then the key's repeats.
QString HeldPaste(QLineEdit* box, const QString& clipboard, At at = At::End, int presses = 80);
// A character key held down at the end of the text.
QString HeldCharacter(QLineEdit* box, QChar character, int presses = 200);
QString HeldBackspace(QLineEdit* box, int presses = 200);

// Any key held down on any widget: a press, its repeats, one release.
void HoldKey(QWidget* widget, Qt::Key key, int presses, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             const QString& text = QString());

// Times each action of a walk and remembers the slowest. An action that takes longer than the
// bound has frozen the window: this is a hang detector with a generous bound, not a benchmark.
class Watch {
public:
    static constexpr qint64 kBoundMs = 5000;

    explicit Watch(QString walk);
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    void Start();
    // False when the action since Start took longer than the bound.
    bool Stop(const QString& action);
    // "1234 ms: the action", for the failure's message and the walk's closing line.
    QString Slowest() const;

private:
    QString walk_;
    QElapsedTimer timer_;
    qint64 slowestMs_ = -1;
    QString slowestAction_;
};

}  // namespace hostile
