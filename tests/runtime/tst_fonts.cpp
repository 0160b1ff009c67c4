/*
 * Checks that the fonts the runtime hands out for its layouts draw Arabic properly and that its
 * own choices of fallback face change nothing on screen. Some tests shape text without painting
 * and look at the glyph numbers and the families that supplied them. Others draw the same text
 * twice, once with the runtime's choice and once with Qt's own fallback, and compare pixels and
 * line metrics. The last goes below Qt and compares the runtime's fontconfig match with a match
 * among all the fonts fontconfig lists. The results depend on the fonts installed on the machine.
 */
#include "runtime/fonts.h"
#include "runtime/program.h"

#include <QApplication>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

namespace {

// What shaping a text gave: one family name per glyph run, so a fallback face shows up beside the
// main one, and the glyph numbers of the runs put end to end. Glyph 0 is a font's sign for a
// character it lacks.
struct Shaped {
    QStringList families;
    QList<quint32> glyphs;
};

// Lays the text out as a single right-to-left line and reads the glyph runs back, with nothing
// painted. The line gets no width, because only the choice of glyphs matters here and not where
// they would wrap.
Shaped Shape(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    Shaped shaped;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        shaped.families << run.rawFont().familyName();
        shaped.glyphs += run.glyphIndexes();
    }
    return shaped;
}

}  // namespace

// Every font a layout asks for must draw Arabic with a real face, joined, with nothing missing:
// a missing font package fails here rather than showing empty boxes.
class TestFonts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { runtime::StartProgram({QStringLiteral("Probe"), QString()}); }
    void requestedFontsDrawJoinedArabic_data();
    void requestedFontsDrawJoinedArabic();
    void symbolsAndLatinFallBack_data();
    void symbolsAndLatinFallBack();
    void layoutFontSizes();
    void textTheFaceLacksDrawsAlike_data();
    void textTheFaceLacksDrawsAlike();
    void fallbackNamedDrawsAsQtFallsBack_data();
    void fallbackNamedDrawsAsQtFallsBack();
    void headingFaceFitsASmallBox();
    void faceSettingsMatchAsAmongEveryFont();
};

void TestFonts::requestedFontsDrawJoinedArabic_data()
{
    // clang-format off
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("drawnBy");
    QTest::newRow("MS Sans Serif") << "MS Sans Serif" << false << "Noto Sans Arabic UI";
    QTest::newRow("MS Sans Serif bold") << "MS Sans Serif" << true << "Noto Sans Arabic UI";
    QTest::newRow("Windows UI bold") << "Windows UI" << true << "Noto Sans Arabic UI";
    QTest::newRow("Arial bold") << "Arial" << true << "Noto Sans Arabic UI";
    QTest::newRow("Traditional Arabic bold") << "Traditional Arabic" << true << "Amiri";
    QTest::newRow("Medina Lt BT bold") << "Medina Lt BT" << true << "Noto Naskh Arabic UI";
    // The rows above name five different families, one of them twice. A family added to the
    // runtime's list fails here until it gets a row of its own and this count is raised.
    QVERIFY(runtime::RequestedFontFamilies().size() == 5);
    // clang-format on
}

void TestFonts::requestedFontsDrawJoinedArabic()
{
    QFETCH(QString, family);
    QFETCH(bool, bold);
    QFETCH(QString, drawnBy);
    // The temporary byte array lives until the end of the full expression, so the pointer is good
    // for the length of the call.
    const QFont font = runtime::LayoutFont(family.toLatin1().constData(), 9.75, bold);

    // A caption with elongation characters, and Arabic-Indic digits.
    const QString caption = QStringLiteral("تحــــويـــــــل الحجم والسعة ٣٫٥");
    const Shaped whole = Shape(caption, font);
    QVERIFY(!whole.glyphs.isEmpty());
    QVERIFY2(!whole.glyphs.contains(0u), "a glyph is missing");
    // The expected face must be among those used, not the only one: a character it lacks may come
    // from another.
    QVERIFY2(whole.families.contains(drawnBy, Qt::CaseInsensitive), qPrintable(whole.families.join(", ")));

    // Joined letters take other glyphs than the same letters standing alone.
    const QString word = QStringLiteral("تحويل");
    QList<quint32> alone;
    // Shaped one by one, the letters have no neighbours and take their standalone forms.
    for (const QChar letter : word) alone += Shape(QString(letter), font).glyphs;
    const Shaped joined = Shape(word, font);
    // With equal counts, a difference below means that other glyphs were chosen, and not that one
    // list is merely longer.
    QCOMPARE(joined.glyphs.size(), alone.size());
    QList<quint32> reversed(alone.rbegin(), alone.rend());  // glyph runs come in visual order
    // Both orders are needed. Letters left unjoined would still differ from the typed order just
    // by being listed from the left, and this first check alone would let them through.
    QVERIFY(joined.glyphs != alone);
    QVERIFY(joined.glyphs != reversed);
}

void TestFonts::symbolsAndLatinFallBack_data()
{
    // clang-format off
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("text");
    QTest::newRow("times and divided by") << "MS Sans Serif" << QStringLiteral("محيط المربع = 4×طول الضلع ÷ 2");
    QTest::newRow("Latin in a caption") << "MS Sans Serif" << QStringLiteral("Varnok ( تصميم وبرمجة Dastrelo )");
    QTest::newRow("Latin in Arial") << "Arial" << QStringLiteral("Orvenko");
    QTest::newRow("numbers in Traditional Arabic") << "Traditional Arabic" << QStringLiteral("-2.28571428571429E+17");
    // clang-format on
}

void TestFonts::symbolsAndLatinFallBack()
{
    QFETCH(QString, family);
    QFETCH(QString, text);
    const Shaped shaped = Shape(text, runtime::LayoutFont(family.toLatin1().constData(), 8.25, true));
    QVERIFY(!shaped.glyphs.isEmpty());
    // Only a missing glyph fails here; which face supplies the signs and the Latin letters is left
    // open. The message lists the faces that were used.
    QVERIFY2(!shaped.glyphs.contains(0u), qPrintable(shaped.families.join(", ")));
}

void TestFonts::textTheFaceLacksDrawsAlike_data()
{
    // clang-format off
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("text");
    // Whether another face than the one asked for is expected. It is true only where the Arabic
    // face has none of the characters: "x + 12 = y" stays with the Arabic face because of its
    // digits, "= س" because of its letter.
    QTest::addColumn<bool>("companion");
    QTest::newRow("a name") << "Arial" << 8.25 << false << QStringLiteral("Orvenko") << true;
    QTest::newRow("plus") << "MS Sans Serif" << 13.5 << true << QStringLiteral("+") << true;
    QTest::newRow("equals") << "Arial" << 14.25 << true << QStringLiteral("=") << true;
    QTest::newRow("Latin and a sign") << "Arial" << 12.0 << false << QStringLiteral("x + 12 = y") << false;
    QTest::newRow("equals with Arabic") << "Arial" << 14.25 << true << QStringLiteral("= س") << false;
    QTest::newRow("digits the face has") << "Arial" << 11.25 << true << QStringLiteral("-98765.25") << false;
    QTest::newRow("Arabic-Indic digits") << "Arial" << 8.25 << false << QStringLiteral("١٢٣") << false;
    QTest::newRow("spaces only") << "Arial" << 8.25 << false << QStringLiteral("  ") << false;
    QTest::newRow("another face") << "Traditional Arabic" << 12.0 << true << QStringLiteral("Orvenko") << false;
    // clang-format on
}

// A text the Arabic face draws none of may be drawn in its Latin companion, and then to the pixel
// as the Arabic face with its fallback draws it.
void TestFonts::textTheFaceLacksDrawsAlike()
{
    QFETCH(QString, family);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(QString, text);
    QFETCH(bool, companion);
    const QFont font = runtime::LayoutFont(family.toLatin1().constData(), points, bold);
    const QFont face = runtime::FaceFor(font, text);
    // A companion shows by its family name. Where none is expected, the font must come back equal
    // to the one given, and there is nothing left to draw and compare.
    QCOMPARE(face.family() != font.family(), companion);
    if (!companion) {
        QCOMPARE(face, font);
        return;
    }
    // Paints the text in the middle of a white image. The direction is forced, so both fonts are
    // drawn under the same rule and the images can differ only through the font.
    auto draw = [&](const QFont& f) {
        QImage image(160, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(f);
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignCenter | Qt::TextForceLeftToRight, text);
        return image;
    };
    // Line height and ascent set where centred text stands. Compared first, they tell a shifted
    // line apart from wrong glyphs when the images differ.
    QCOMPARE(QFontMetrics(face).lineSpacing(), QFontMetrics(font).lineSpacing());
    QCOMPARE(QFontMetrics(face).ascent(), QFontMetrics(font).ascent());
    QCOMPARE(draw(face), draw(font));
}

void TestFonts::fallbackNamedDrawsAsQtFallsBack_data()
{
    // clang-format off
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("rightToLeft");
    // Whether the runtime is expected to name a fallback face for part of the text. In these rows
    // that happens when Arabic letters stand beside signs that the face lacks, and not when Latin
    // letters or a character taking two UTF-16 units are among them.
    QTest::addColumn<bool>("named");
    QTest::newRow("equals before a letter") << "Arial" << 14.25 << true << QStringLiteral("= س") << false << true;
    QTest::newRow("equals among digits") << "Arial" << 12.0 << false << QStringLiteral("س = -12.5") << true << true;
    QTest::newRow("times and divided by") << "MS Sans Serif" << 8.25 << false << QStringLiteral("محيط المربع = 4×طول الضلع ÷ 2") << true << true;
    QTest::newRow("plus between words") << "MS Sans Serif" << 13.5 << true << QStringLiteral("س + ص") << true << true;
    QTest::newRow("nothing lacking") << "Arial" << 12.0 << true << QStringLiteral("النتيجة") << false << false;
    QTest::newRow("digits the face has") << "Arial" << 11.25 << true << QStringLiteral("س -98765.25") << true << false;
    QTest::newRow("no Arabic") << "Arial" << 14.25 << true << QStringLiteral("=") << false << false;
    QTest::newRow("Latin beside Arabic") << "Arial" << 8.25 << false << QStringLiteral("Skelvi = س") << true << false;
    QTest::newRow("beyond the basic plane") << "Arial" << 12.0 << false << QStringLiteral("س = \U0001D400") << true << false;
    QTest::newRow("another face") << "Traditional Arabic" << 12.0 << true << QStringLiteral("= س") << false << false;
    // clang-format on
}

// The face named for what the Arabic face lacks is the one Qt's own fallback draws it in: the
// same glyphs, in the same places, on the same line.
void TestFonts::fallbackNamedDrawsAsQtFallsBack()
{
    QFETCH(QString, family);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(QString, text);
    QFETCH(bool, rightToLeft);
    QFETCH(bool, named);
    const QFont font = runtime::LayoutFont(family.toLatin1().constData(), points, bold);
    const QList<QTextLayout::FormatRange> ranges = runtime::FallbackRanges(font, text);
    // An empty list is the runtime's way of leaving the text to Qt. Those rows go on to the
    // drawing as well, where both layouts then have the same input.
    QCOMPARE(!ranges.isEmpty(), named);
    struct Drawn {
        QImage image;
        qreal ascent, descent, leading, advance;
        QStringList faces;
    };
    // Lays out and paints one line, with or without the named ranges. All else is the same in both
    // calls, so a difference in the result comes from the ranges alone.
    auto draw = [&](bool withRanges) {
        QTextLayout layout(text, font);
        if (withRanges) layout.setFormats(ranges);
        QTextOption option;
        option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // Drawn from x = 10, a line of 400 leaves 10 pixels free on the right of the 420-pixel
        // image, whichever side the text starts from.
        line.setLineWidth(400);
        layout.endLayout();
        Drawn drawn{QImage(420, 60, QImage::Format_ARGB32_Premultiplied), line.ascent(), line.descent(),
                    line.leading(), line.horizontalAdvance(), {}};
        drawn.image.fill(Qt::white);
        QPainter painter(&drawn.image);
        painter.setPen(Qt::black);
        line.draw(&painter, QPointF(10, 10));
        for (const QGlyphRun& run : layout.glyphRuns()) drawn.faces << run.rawFont().familyName();
        drawn.faces.sort();  // runs come in no set order
        return drawn;
    };
    const Drawn ours = draw(true);
    const Drawn qts = draw(false);
    // Faces and metrics come before the pixels, so a failure names its cause: another face, a
    // moved baseline or a different width, rather than just two unequal images.
    QCOMPARE(ours.faces, qts.faces);
    QCOMPARE(ours.ascent, qts.ascent);
    QCOMPARE(ours.descent, qts.descent);
    QCOMPARE(ours.leading, qts.leading);
    QCOMPARE(ours.advance, qts.advance);
    QCOMPARE(ours.image, qts.image);
}

// A point is 1/72 inch, so pixels are points × 96 / 72: 8.25 gives 11 and 14.25 gives 19. Qt
// returns -1 from pixelSize() for a font sized in points, so this also holds LayoutFont to setting
// the size in pixels, which keeps it independent of the screen's resolution.
void TestFonts::layoutFontSizes()
{
    // Points at 96 dpi, as the layouts were drawn.
    QCOMPARE(runtime::LayoutFont("Arial", 8.25, false).pixelSize(), 11);
    QCOMPARE(runtime::LayoutFont("Arial", 9.75, false).pixelSize(), 13);
    QCOMPARE(runtime::LayoutFont("Arial", 11.25, false).pixelSize(), 15);
    QCOMPARE(runtime::LayoutFont("Arial", 13.5, false).pixelSize(), 18);
    QCOMPARE(runtime::LayoutFont("Arial", 14.25, true).pixelSize(), 19);
}

void TestFonts::headingFaceFitsASmallBox()
{
    // "Medina Lt BT" 9.75 bold heads boxes of 855 x 255 twips (57 x 17 pixels), drawn from the top.
    const QFontMetrics metrics(runtime::LayoutFont("Medina Lt BT", 9.75, true));
    const QString heading = QStringLiteral("تحويل إلــى");
    // The ink rectangle is measured from the baseline, so its top is negative for anything above
    // it.
    const QRect ink = metrics.tightBoundingRect(heading);
    QVERIFY2(metrics.horizontalAdvance(heading) <= 57, qPrintable(QString::number(metrics.horizontalAdvance(heading))));
    // Text drawn from the top of the box has its baseline at the ascent, and adding the ascent
    // turns ink positions into box rows. The first row must not be above 0. QRect::bottom() is the
    // last row covered, so in a box of 17 rows it may be 16 at most.
    QVERIFY(metrics.ascent() + ink.top() >= 0);
    QVERIFY2(metrics.ascent() + ink.bottom() < 17, qPrintable(QString::number(metrics.ascent() + ink.bottom())));
}

// A face's rendering settings come from the match among the fonts of its file; they must be those
// of the match among every installed font, for each face, as Qt asks for them when it loads one.
void TestFonts::faceSettingsMatchAsAmongEveryFont()
{
    // Qt's own calls reach the runtime's match, not fontconfig's.
    QCOMPARE(dlsym(RTLD_DEFAULT, "FcFontMatch"), reinterpret_cast<void*>(&FcFontMatch));

    FcFontSet* sets[2];
    int count = 0;
    // Either set may be absent, so those present are packed to the front and counted; the match
    // below takes an array without gaps. The sets belong to fontconfig and are not freed here.
    for (const FcSetName name : {FcSetSystem, FcSetApplication})
        if (FcFontSet* set = FcConfigGetFonts(nullptr, name)) sets[count++] = set;
    QVERIFY(count > 0);
    // Turns a pattern into text for the failure message. FcNameUnparse returns memory that the
    // caller must free, so it is copied first; a null pattern reads as "none".
    auto describe = [](FcPattern* p) {
        FcChar8* text = p ? FcNameUnparse(p) : nullptr;
        const QByteArray described = text ? QByteArray(reinterpret_cast<const char*>(text)) : "none";
        free(text);
        return described;
    };
    int faces = 0;
    for (int s = 0; s < count; ++s)
        for (int f = 0; f < sets[s]->nfont; ++f) {
            FcPattern* face = sets[s]->fonts[f];
            FcChar8* family = nullptr;
            FcChar8* file = nullptr;
            int index = 0;
            // A face without a family or a file cannot be asked for in this way and is passed
            // over. Both strings belong to the face's pattern, so they are not freed and outlast
            // the request made from them.
            if (FcPatternGetString(face, FC_FAMILY, 0, &family) != FcResultMatch ||
                FcPatternGetString(face, FC_FILE, 0, &file) != FcResultMatch)
                continue;
            // A face without an index keeps the 0 set above, which is the first face in its file.
            FcPatternGetInteger(face, FC_INDEX, 0, &index);
            FcPattern* asked = FcPatternCreate();
            FcPatternAddString(asked, FC_FAMILY, family);
            FcPatternAddString(asked, FC_FILE, file);
            FcPatternAddInteger(asked, FC_INDEX, index);
            FcPatternAddDouble(asked, FC_PIXEL_SIZE, 15);
            // Fontconfig expects both substitutions before a match, the configuration's rules
            // first and the defaults after them. Both matches below use this one prepared request,
            // so they can differ only in the fonts searched.
            FcConfigSubstitute(nullptr, asked, FcMatchPattern);
            FcDefaultSubstitute(asked);
            FcResult fromFile = FcResultNoMatch;
            FcResult fromEvery = FcResultNoMatch;
            FcPattern* matched = FcFontMatch(nullptr, asked, &fromFile);
            FcPattern* expected = FcFontSetMatch(nullptr, sets, count, asked, &fromEvery);
            // The result codes must agree and both patterns must exist before they are compared;
            // two failed matches do not count as the same.
            const bool same = fromFile == fromEvery && matched && expected && FcPatternEqual(matched, expected);
            // Described and destroyed before the check, because QVERIFY2 returns from the function
            // on failure and would leave the patterns behind. The file name in the message is
            // still good, as it belongs to the font set.
            const QByteArray got = describe(matched);
            const QByteArray want = describe(expected);
            if (matched) FcPatternDestroy(matched);
            if (expected) FcPatternDestroy(expected);
            FcPatternDestroy(asked);
            QVERIFY2(same, qPrintable(QStringLiteral("%1\nmatched: %2\nexpected: %3")
                                          .arg(QString::fromUtf8(reinterpret_cast<const char*>(file)),
                                               QString::fromUtf8(got), QString::fromUtf8(want))));
            ++faces;
        }
    // Without this, a machine where every face was skipped would pass with nothing compared.
    QVERIFY(faces > 0);
}

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
