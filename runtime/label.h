#pragma once

#include <QFont>
#include <QLabel>
#include <QRect>
#include <QStringList>
#include <memory>
#include <vector>

class QTextLayout;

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

}  // namespace runtime
