#pragma once

// A seeded random walk of user actions over a window: each step draws one action by weight,
// runs it, and checks the window's invariants. Every action is timed: one that takes longer
// than hostile::Watch::kBoundMs has frozen the window and fails the walk, and the slowest
// action of the walk is logged at its end.

#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <functional>

namespace uitest {

struct WalkAction {
    QString name;
    int weight = 1;  // how often it is drawn, against the others
    // Does it; returns what exactly it did ("'3' into Text1"), or an empty text.
    std::function<QString(QRandomGenerator& random)> run;
};

// What is wrong after the last action, or an empty text.
using WalkInvariant = std::function<QString()>;

// Runs the steps and stops at the first broken invariant or frozen window. Returns an empty
// text, or the step, the trail of the actions that led there and what is wrong.
QString RandomWalk(quint32 seed, int steps, const QList<WalkAction>& actions, const WalkInvariant& invariant);

}  // namespace uitest
