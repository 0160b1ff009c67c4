#pragma once

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace runtime {

// Enter on a focused button presses it, whichever button is the window's default.
class CommandButton : public QPushButton {
    Q_OBJECT
public:
    explicit CommandButton(QWidget* parent = nullptr);
signals:
    void Click();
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

}  // namespace runtime
