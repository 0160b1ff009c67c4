#include "runtime/controls.h"
#include "runtime/fonts.h"
#include "runtime/program.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <cstring>
#include <optional>

namespace {

// A user's own font configuration, as ~/.config/fontconfig/fonts.conf holds it; the test runs
// under one of these, named by its first argument, and under none without one.
struct UserConfiguration {
    const char* name;
    const char* rules;
    // The face that draws "=" beside Arabic under it, which the default configuration leaves to
    // another; empty where the rules change no fallback of an Arabic text.
    const char* equalsDrawnBy;
};
constexpr UserConfiguration kUserConfigurations[] = {
    {"prefer-amiri",
     R"(<match target="pattern"><test name="lang" compare="contains"><string>ar</string></test>
        <edit name="family" mode="prepend"><string>Amiri</string></edit></match>)",
     "Amiri"},
    {"append-dejavu",
     R"(<match target="pattern"><edit name="family" mode="append"><string>DejaVu Sans</string></edit></match>)", ""},
};
const UserConfiguration* userConfiguration = nullptr;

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
    void headingFaceFitsASmallBox();
    void userConfigurationTakesEffect();
    void captionsFallBackAsAPlainLabel_data();
    void captionsFallBackAsAPlainLabel();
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

// The faces that draw a text laid out on one line in a font.
QStringList DrawnBy(const QString& text, const QFont& font)
{
    QStringList faces;
    for (const QString& family : Shape(text, font).families)
        if (!faces.contains(family)) faces << family;
    faces.sort();
    return faces;
}

void TestFonts::userConfigurationTakesEffect()
{
    if (!userConfiguration || !*userConfiguration->equalsDrawnBy) QSKIP("no user rule for Arabic fallback here");
    const QFont font = runtime::LayoutFont("Arial", 14.25, true);
    QVERIFY2(DrawnBy(QStringLiteral("= س"), font).contains(QString::fromLatin1(userConfiguration->equalsDrawnBy)),
             qPrintable(DrawnBy(QStringLiteral("= س"), font).join(", ")));
}

void TestFonts::captionsFallBackAsAPlainLabel_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("plain");  // what a plain label is given to show the same: numbers isolated
    QTest::addColumn<bool>("rightToLeft");
    struct Face {
        const char* family;
        double points;
        bool bold;
    };
    // The faces the windows' captions are drawn in.
    const Face faces[] = {{"MS Sans Serif", 8.25, false},
                          {"MS Sans Serif", 13.5, true},
                          {"Arial", 14.25, true},
                          {"Arial", 8.25, false},
                          {"Traditional Arabic", 12, true}};
    // clang-format off
    const struct {
        const char* caption;
        const char* plain;
        bool rightToLeft;
    } captions[] = {
        {"= س", "= س", true},
        {"س + ص", "س + ص", true},
        {"=", "=", false},
        {"+", "+", false},
        {"Orvenko", "Orvenko", false},
        {"مساحة المربع = الضلع في نفسه", "مساحة المربع = الضلع في نفسه", true},
        {"طول المربع=جذر المساحة", "طول المربع=جذر المساحة", true},
        {"محيط المربع = جذر المساحة × 4", "محيط المربع = جذر المساحة × \u20664\u2069", true},
        {"برنامج لحل Skelvi", "برنامج لحل Skelvi", true},
    };
    // clang-format on
    for (const Face& f : faces)
        for (const auto& c : captions)
            QTest::addRow("%s %g%s: %s", f.family, f.points, f.bold ? " bold" : "", c.caption)
                << QString::fromLatin1(f.family) << f.points << f.bold << QString::fromUtf8(c.caption)
                << QString::fromUtf8(c.plain) << c.rightToLeft;
}

// A caption draws what a plain QLabel of the same font, direction and size draws, under whatever
// font configuration the user has: what its face lacks falls back as it does for any Qt program.
void TestFonts::captionsFallBackAsAPlainLabel()
{
    QFETCH(QString, family);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(QString, caption);
    QFETCH(QString, plain);
    QFETCH(bool, rightToLeft);
    const QFont font = runtime::LayoutFont(family.toLatin1().constData(), points, bold);
    const QFontMetrics metrics(font);
    const QSize size(metrics.horizontalAdvance(caption) + 12, metrics.lineSpacing());
    auto drawn = [&](QLabel& label) {
        label.setFont(font);
        label.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        label.setAlignment(Qt::AlignRight | Qt::AlignTop);
        label.resize(size);
        return label.grab().toImage();
    };
    runtime::Label ours;
    ours.SetCaption(caption);
    QLabel qts;
    qts.setText(plain);
    QCOMPARE(drawn(ours), drawn(qts));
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

int main(int argc, char** argv)
{
    // Fontconfig reads the user's configuration once, as Qt first asks for a font: the test's own
    // stands in for the user's before then.
    QTemporaryDir home;
    if (!home.isValid() || !QDir(home.path()).mkpath(QStringLiteral("fontconfig"))) return 2;
    std::vector<char*> args(argv, argv + argc);
    if (argc > 1 && argv[1][0] != '-') {
        for (const UserConfiguration& c : kUserConfigurations)
            if (std::strcmp(argv[1], c.name) == 0) userConfiguration = &c;
        if (!userConfiguration) {
            std::fprintf(stderr, "no user font configuration named %s\n", argv[1]);
            return 2;
        }
        QFile conf(home.filePath(QStringLiteral("fontconfig/fonts.conf")));
        if (!conf.open(QIODevice::WriteOnly)) return 2;
        conf.write(QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                              "<fontconfig>\n") +
                   userConfiguration->rules + "\n</fontconfig>\n");
        conf.close();
        args.erase(args.begin() + 1);
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    int count = int(args.size());
    QApplication application(count, args.data());
    TestFonts test;
    return QTest::qExec(&test, count, args.data());
}
#include "tst_fonts.moc"
