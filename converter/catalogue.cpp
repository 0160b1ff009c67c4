#include "converter/catalogue.h"

#include "runtime/numerictext.h"

#include <cstring>

namespace converter {

std::optional<double> UnitFactor(const QString& name)
{
    for (const Category& category : kCatalogue)
        for (const Unit& unit : category.units)
            if (runtime::TextEquals(QString::fromUtf8(unit.name), name)) return unit.factor;
    return std::nullopt;
}

const Category* CategoryOfList(const char* listName)
{
    for (const Category& category : kCatalogue)
        if (std::strcmp(category.sourceList, listName) == 0 || std::strcmp(category.targetList, listName) == 0)
            return &category;
    return nullptr;
}

}  // namespace converter
