#pragma once

// The controls of a window: standard Qt widgets, with the few semantics the programs rely on
// that Qt does not have by itself.

#include <QCheckBox>
#include <QColor>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

class QTextLayout;

namespace runtime {

// What the user types or pastes is cut at kTypedLimit characters, as Qt cuts it, so that no
// box grows past what a line can lay out at once. What the program writes through Write is
// kept whole, however long: the handlers write only through it.
// Without the focus a box shows the start of its text, a number's sign and leading digits,
// and a text wider than the box is shown whole in its tooltip.
class TextBox : public QLineEdit {
    Q_OBJECT
public:
    // Every key lays the whole line out again, at about 0.75 µs a character of mixed Arabic and
    // digits. Qt's own 32,767 costs some 25 ms a key, near the 33 ms at which a held key
    // repeats; 4,096 costs 3 ms, and still holds a hundred times any number a user types.
    static constexpr int kTypedLimit = 4096;
    // Qt's undo history keeps some 20 bytes for every character an edit takes out or puts in, and
    // never gives them back: a full box pasted over and over grows it by a quarter of a megabyte an
    // edit. Past kUndoHeld characters or kUndoEdits edits it is cut to the newest edits, taken
    // while they hold less than half of each: the last paste over a full box and what was typed
    // after it, or the last 64 edits, stay undoable, and a box's history stays under a megabyte.
    static constexpr qsizetype kUndoHeld = 4 * kTypedLimit;
    static constexpr qsizetype kUndoEdits = 128;

    explicit TextBox(QWidget* parent = nullptr);
    // Writes the text whole, past the typed limit; QLineEdit::setText would cut it there.
    void Write(const QString& text);
    // The face the box draws its text in. An empty box without the focus draws nothing of it, so
    // it takes the face when it first has text or the focus: laying out an empty line in a face
    // would load the face, which start-up need not pay for.
    void SetFace(const QFont& face);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // A long written text lifts the limit only while it stands: once it shrinks, by the user or
    // by clear(), the limit follows it down to the typed limit.
    void FitLimit();
    // Qt keeps the line scrolled to the cursor, typed or written at the end of a number.
    void ShowStart();
    // Whether the text is wider than the line it is drawn in, so that part of it is scrolled away.
    bool Overflows() const;
    bool fitQueued_ = false;
    void TakeFace();
    std::optional<QFont> face_;  // the face to take, while the box is empty and without the focus

    // The edits Qt's history holds, oldest first, as what each took out and put in at its place.
    struct Edit {
        qsizetype at = 0;
        QString removed;
        QString inserted;
        QString Undone(const QString& text) const;
        QString Redone(const QString& text) const;
    };
    void RecordEdit(const QString& now);
    void ForgetEdits();
    void TrimHistory();
    std::deque<Edit> edits_;
    std::deque<Edit> undone_;  // newest undone last, as redo takes them back
    qsizetype heldCharacters_ = 0;
    QString recorded_;  // the text after the newest edit
    bool trimQueued_ = false;
    bool replaying_ = false;
    // Where the user left the cursor and the selection when the focus left, to come back to.
    struct Left {
        bool kept = false;
        QString text;
        int cursor = 0;
        int selectionStart = -1;
        int selectionLength = 0;
    };
    Left left_;
};

// A caption of a form: starts at the top and reads in the label's own direction, whatever
// letter comes first. Prose wraps between words only, so a number is never broken; a caption
// too wide for its box grows into free space beside it, or else is cut at its end.
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);
    // The box of the layout, in the parent's pixels.
    void SetBox(const QRect& box);
    QRect Box() const { return box_; }
    void SetCaption(const QString& text);
    // Places the caption again, after its box, its font or the controls around it changed.
    void Fit();
    int heightForWidth(int width) const override;
    // The caption broken into lines at a width: each line takes as many words as fit.
    QStringList Lines(int width) const;
    // The width of the caption on one line.
    int NaturalWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool Overlaps(const QRect& area) const;
    // A line laid out as it is drawn; measuring it and drawing it are one shaping.
    std::shared_ptr<QTextLayout> Shaped(const QString& line) const;
    // The text on one line in the label's face and direction, as it stands.
    std::shared_ptr<QTextLayout> OnOneLine(const QString& text) const;
    struct Broken {
        int width = -1;
        QString text;
        QFont font;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QStringList lines;
        // Each line as drawn: the first line of a layout, or the characters from..from+length
        // of the paragraph's, where the paragraph is Arabic words that shape as they would alone.
        struct Piece {
            std::shared_ptr<QTextLayout> layout;
            int from = 0;
            int length = -1;
            qreal left = 0;     // where the characters start in the paragraph's line, across
            qreal advance = 0;  // their advance, and their width with the ink their end reaches
            qreal natural = 0;
        };
        std::vector<Piece> pieces;
    };
    const Broken& LaidOut(int width) const;
    QRect box_;
    QString fitted_;
    mutable Broken broken_;
    // The font the caption is drawn in.
    QFont Face() const;
    struct ChosenFace {
        QString text;
        QFont font;
        QFont face;
    };
    mutable ChosenFace face_;
    struct Natural {
        QString text;
        QFont font;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        int width = 0;
        std::shared_ptr<QTextLayout> layout;  // the caption on one line, where it is one paragraph
    };
    mutable Natural natural_;
    int textLeft_ = 0;  // the part of the widget the text is drawn in, across
    int textWidth_ = 0;
};

// Enter on a focused button presses it, whichever button is the window's default.
class CommandButton : public QPushButton {
    Q_OBJECT
public:
    explicit CommandButton(QWidget* parent = nullptr);
signals:
    void Click();

protected:
    // The caption is laid out by the button itself where it matches the style's own drawing.
    void paintEvent(QPaintEvent* event) override;
};

// Setting the value chooses the button, clears the others of its window and raises Click at
// once. Tab reaches only the chosen button of a group; the arrow keys move the choice.
class OptionButton : public QRadioButton {
    Q_OBJECT
public:
    explicit OptionButton(QWidget* parent = nullptr);
    bool Value() const { return isChecked(); }
    void SetValue(bool chosen) { setChecked(chosen); }
signals:
    void Click();

protected:
    // The whole box takes the click, not only the indicator and the caption.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    void UpdateGroupFocus();
};

// Value 0 clear, 1 ticked, 2 greyed. A change of the value, by the user or by code, raises
// Click at once, nested; setting the value it holds raises nothing.
class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit CheckBox(QWidget* parent = nullptr);
    int Value() const;
    void SetValue(int value);
signals:
    void Click();

protected:
    // The user toggles between clear and ticked; only code greys a box.
    void nextCheckState() override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// Entries stay in the order they were added; one can be chosen at a time.
class ListBox : public QListWidget {
    Q_OBJECT
public:
    // The focus frame's width inside the list's border.
    static constexpr int kFocusMargin = 1;
    explicit ListBox(QWidget* parent = nullptr);
    void AddItem(const QString& text);
    // The chosen entry's text, or "" with none chosen.
    QString Text() const;
    // Chooses the entry with exactly this text, or none. Never fails.
    void SetText(const QString& text);
signals:
    // The user chose an entry, with the mouse or the arrow keys (or code changed the choice).
    void Click();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // With nothing chosen no entry is marked: the focus frame alone shows the keyboard is here.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// Its line runs through the middle of its caption.
class Frame : public QGroupBox {
    Q_OBJECT
public:
    explicit Frame(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A drawn line; mouse events go through it to what lies beneath.
class Line : public QWidget {
    Q_OBJECT
public:
    // The ends in the parent's pixels.
    Line(QPoint from, QPoint to, QWidget* parent = nullptr);
    QPoint From() const { return from_; }
    QPoint To() const { return to_; }
    void SetEnds(QPoint from, QPoint to);
    void SetColour(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint from_;
    QPoint to_;
    QColor colour_;
};

// A rectangle outline drawn inside its box, not filled; mouse events go through it.
class Shape : public QWidget {
    Q_OBJECT
public:
    explicit Shape(QWidget* parent = nullptr);
    void SetRounded(bool rounded);
    void SetColour(const QColor& colour);
    bool Rounded() const { return rounded_; }
    QColor Colour() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool rounded_ = false;
    QColor colour_;
};

}  // namespace runtime
