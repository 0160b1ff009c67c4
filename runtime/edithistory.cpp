/*
 * Keeps undo and redo stacks of text edits by comparing each new text with the last one seen, so
 * undo and redo steps are recognised by their result. Both stacks apply relative to text_, so it
 * must move with them. After a trim, the returned text is where the remaining done edits begin.
 */
#include "runtime/edithistory.h"

#include <algorithm>

namespace runtime {

QString EditHistory::Edit::Undone(const QString& text) const
{
    return QString(text).replace(at, inserted.size(), removed);
}

QString EditHistory::Edit::Redone(const QString& text) const
{
    return QString(text).replace(at, removed.size(), inserted);
}

void EditHistory::Reset(const QString& text)
{
    done_.clear();
    undone_.clear();
    held_ = 0;
    text_ = text;
}

void EditHistory::Changed(const QString& now, bool undoable, bool redoable)
{
    // Moving an edit between stacks leaves held_ unchanged, since it counts both.
    if (redoable && !done_.empty() && done_.back().Undone(text_) == now) {
        undone_.push_back(std::move(done_.back()));
        done_.pop_back();
        text_ = now;
        return;
    }
    if (undoable && !undone_.empty() && undone_.back().Redone(text_) == now) {
        done_.push_back(std::move(undone_.back()));
        undone_.pop_back();
        text_ = now;
        return;
    }
    if (!undoable) {
        Reset(now);
        return;
    }
    // A fresh edit invalidates the redo branch, whose positions refer to a text that no longer
    // follows.
    for (const Edit& edit : undone_) held_ -= edit.Size();
    undone_.clear();

    const QString& was = text_;
    const qsizetype shorter = std::min(was.size(), now.size());
    qsizetype head = 0;
    while (head < shorter && was[head] == now[head]) ++head;
    // Capping the tail stops it overlapping the head: "aa" to "aaa" gives head 2, tail 0,
    // inserting "a" at 2.
    qsizetype tail = 0;
    while (tail < shorter - head && was[was.size() - 1 - tail] == now[now.size() - 1 - tail]) ++tail;
    Edit edit{head, was.mid(head, was.size() - head - tail), now.mid(head, now.size() - head - tail)};
    held_ += edit.Size();
    text_ = now;
    Edit* last = done_.empty() ? nullptr : &done_.back();
    if (last && edit.removed.isEmpty() && last->removed.isEmpty() && edit.at == last->at + last->inserted.size()) {
        last->inserted += edit.inserted;
    } else if (last && edit.inserted.isEmpty() && last->inserted.isEmpty() &&
               edit.at + edit.removed.size() == last->at) {
        // Backspacing "abc" to "ab" to "a" merges into removed "bc" at 1.
        last->at = edit.at;
        last->removed.prepend(edit.removed);
    } else if (last && edit.inserted.isEmpty() && last->inserted.isEmpty() && edit.at == last->at) {
        last->removed += edit.removed;
    } else {
        done_.push_back(std::move(edit));
    }
}

bool EditHistory::OverBounds() const { return held_ > heldBound_ || qsizetype(done_.size()) > editsBound_; }

QString EditHistory::Trim()
{
    qsizetype kept = 0;
    auto first = done_.end();
    // Keeps the newest edits up to about half of each bound, so trimming isn't needed again at
    // once.
    while (first != done_.begin() && kept < heldBound_ / 2 && done_.end() - first < editsBound_ / 2) {
        --first;
        kept += first->Size();
    }
    done_.erase(done_.begin(), first);
    for (const Edit& edit : undone_) kept += edit.Size();
    held_ = kept;
    QString start = text_;
    for (auto it = done_.rbegin(); it != done_.rend(); ++it) start = it->Undone(start);
    return start;
}

}  // namespace runtime
