#pragma once

#include <QFont>
#include <QLabel>
#include <QRect>
#include <QStringList>

namespace runtime {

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
    // The width of a line as it is drawn, its numbers set apart.
    int Advance(const QString& line) const;
    struct Broken {
        int width = -1;
        QString text;
        QFont font;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QStringList lines;
    };
    QRect box_;
    QString fitted_;
    mutable Broken broken_;
    int textLeft_ = 0;  // the part of the widget the text is drawn in, across
    int textWidth_ = 0;
};

}  // namespace runtime
