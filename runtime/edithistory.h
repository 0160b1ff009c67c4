#pragma once

#include <QString>
#include <deque>

namespace runtime {

// A text box's undo history as Qt's line edit holds it, kept beside Qt's own: each edit as what
// it took out and put in at its place, so that the history can be cut to its newest edits and
// made again. Qt keeps some 20 bytes for every character an edit takes out or puts in, and never
// gives them back; past its bounds this history is cut to the newest edits, taken while they hold
// less than half of each bound.
class EditHistory {
public:
    struct Edit {
        qsizetype at = 0;
        QString removed;
        QString inserted;
        QString Undone(const QString& text) const;
        QString Redone(const QString& text) const;
        qsizetype Size() const { return removed.size() + inserted.size(); }
    };

    EditHistory(qsizetype heldBound, qsizetype editsBound) : heldBound_(heldBound), editsBound_(editsBound) {}

    // The text stands anew, with nothing to undo or redo.
    void Reset(const QString& text);
    // The text has changed to `now`; `undoable` and `redoable` are what Qt's history offers after
    // the change. An undo or a redo moves an edit between what is done and what is undone; a new
    // edit drops what was undone, and keys typed on, or Backspace or Delete held, join the edit
    // before them, as they make one undo step in Qt; a change Qt keeps no undo for resets it.
    void Changed(const QString& now, bool undoable, bool redoable);

    // Whether the history holds more characters or edits than its bounds.
    bool OverBounds() const;
    // Keeps only the newest edits, while they hold less than half of each bound; what is undone
    // stays. Gives the text before the first edit kept.
    QString Trim();

    const std::deque<Edit>& Done() const { return done_; }
    const std::deque<Edit>& Undone() const { return undone_; }  // the newest undone last
    QString Text() const { return text_; }                      // the text after the newest edit
    qsizetype Held() const { return held_; }                    // characters taken out and put in

private:
    qsizetype heldBound_;
    qsizetype editsBound_;
    std::deque<Edit> done_;
    std::deque<Edit> undone_;
    qsizetype held_ = 0;
    QString text_;
};

}  // namespace runtime
