#include "support/randomwalk.h"

#include <QStringList>
#include <stdexcept>

namespace uitest {

namespace {

// Enough of the trail to replay the fault by hand.
constexpr qsizetype kTrail = 12;

}  // namespace

QString RandomWalk(quint32 seed, int steps, const QList<WalkAction>& actions, const WalkInvariant& invariant)
{
    int total = 0;
    for (const WalkAction& action : actions) total += action.weight;
    if (total <= 0) throw std::invalid_argument("a random walk needs an action to draw");

    QRandomGenerator random(seed);
    QStringList trail;
    for (int step = 0; step < steps; ++step) {
        int draw = int(random.bounded(total));
        const WalkAction* chosen = &actions.front();
        for (const WalkAction& action : actions) {
            if (draw < action.weight) {
                chosen = &action;
                break;
            }
            draw -= action.weight;
        }
        const QString detail = chosen->run(random);
        trail << (detail.isEmpty() ? chosen->name : chosen->name + QStringLiteral(": ") + detail);
        if (trail.size() > kTrail) trail.removeFirst();

        const QString broken = invariant();
        if (!broken.isEmpty())
            return QStringLiteral("seed %1, step %2, after %3: %4")
                .arg(seed)
                .arg(step)
                .arg(trail.join(QStringLiteral(" | ")), broken);
    }
    return QString();
}

}  // namespace uitest
