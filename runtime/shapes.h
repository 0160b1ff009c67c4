#pragma once

#include <QColor>
#include <QGroupBox>
#include <QPoint>
#include <QWidget>

namespace runtime {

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
