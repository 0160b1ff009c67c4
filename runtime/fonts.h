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
// installed face that stands in for that family.
QFont LayoutFont(const char* family, double points, bool bold);

// The font that draws a text in a font: a text of which the font's own face draws nothing, as
// "Orvenko" or "+" in an Arabic face, is drawn in the face's Latin companion, which has the same
// line metrics and draws those letters as the fallback would. Loading the Arabic face only to
// find it draws none of the text costs start-up a font search.
QFont FaceFor(const QFont& font, const QString& text);

}  // namespace runtime
