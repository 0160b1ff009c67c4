#pragma once

#include <QFont>
#include <QStringList>

namespace runtime {

// The Windows font names that the layouts ask for.
QStringList RequestedFontFamilies();

// Maps each requested name to installed fonts that draw Arabic, so the windows look the same
// whichever font packages happen to be installed besides ours. Idempotent.
void InstallFontSubstitutions();

// A font of a layout, given by the family the layout names and its size in points: the
// installed face that stands in for that family. What the face lacks is drawn by Qt's and
// fontconfig's fallback, as the user's font configuration orders it.
QFont LayoutFont(const char* family, double points, bool bold);

}  // namespace runtime
