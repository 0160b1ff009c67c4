/*
 * Finds a unit's factor by a linear scan of the categories in catalogue order, stopping at the
 * first match.
 */
#include "converter/catalogue.h"

#include "runtime/numerictext.h"

namespace converter {

std::optional<double> UnitFactor(const QString& name)
{
    for (const Category& category : kCatalogue)
        for (const Unit& unit : category.units)
            if (runtime::TextEquals(QString::fromUtf8(unit.name), name)) return unit.factor;
    return std::nullopt;
}

}  // namespace converter
