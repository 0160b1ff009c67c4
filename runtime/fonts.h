#pragma once

#include <QFont>
#include <QList>
#include <QTextLayout>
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

// The parts of a text, drawn in a face, that Qt would draw in another face as the face lacks
// them ("=" of "= س"), with that face, named: laid out with these formats, the text is drawn as
// Qt's fallback draws it, without Qt asking fontconfig for the whole list of fallbacks. Empty
// where nothing is lacking or the face Qt would choose is not known for sure.
QList<QTextLayout::FormatRange> FallbackRanges(const QFont& face, const QString& text);

}  // namespace runtime
