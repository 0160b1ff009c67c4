/*
 * Draws weighted actions from one seeded generator, times each with a hostile::Watch and checks
 * the invariant after it, keeping a short trail for the failure text. The watch lives as long as
 * the walk, so its closing line is logged on success and failure alike.
 */
#include "support/randomwalk.h"

#include "support/hostile.h"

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
    hostile::Watch watch(QStringLiteral("the walk of seed %1").arg(seed));
    for (int step = 0; step < steps; ++step) {
        // Weights 3, 1 and 2 total 6. A draw of 4 passes the first (leaving 1) and the second
        // (leaving 0) and takes the third. Weights must not be negative.
        int draw = int(random.bounded(total));
        const WalkAction* chosen = &actions.front();
        for (const WalkAction& action : actions) {
            if (draw < action.weight) {
                chosen = &action;
                break;
            }
            draw -= action.weight;
        }
        watch.Start();
        // The action draws its details from the same generator, so a change in how many numbers it
        // takes alters all later steps of a seed.
        const QString detail = chosen->run(random);
        const QString done = detail.isEmpty() ? chosen->name : chosen->name + QStringLiteral(": ") + detail;
        const bool inTime = watch.Stop(QStringLiteral("step %1, %2").arg(step).arg(done));
        trail << done;
        if (trail.size() > kTrail) trail.removeFirst();

        // A frozen action skips the invariant. Slowest names that very action, since an earlier
        // one over the bound would have ended the walk.
        const QString broken = inTime ? invariant()
                                      : QStringLiteral("an action froze the window, over %1 ms: %2")
                                            .arg(hostile::Watch::kBoundMs)
                                            .arg(watch.Slowest());
        // The trail and the fault go into one arg call, so a percent sign and digit in the trail
        // is not taken for a placeholder.
        if (!broken.isEmpty())
            return QStringLiteral("seed %1, step %2, after %3: %4")
                .arg(seed)
                .arg(step)
                .arg(trail.join(QStringLiteral(" | ")), broken);
    }
    return QString();
}

}  // namespace uitest
