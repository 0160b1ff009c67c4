#include "desktop/icons.h"
#include "runtime/icon.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

namespace {

const icons::Icon& Find(const QString& program)
{
    for (const icons::Icon& icon : icons::All())
        if (icon.program == program) return icon;
    qFatal("no icon for %s", qPrintable(program));
}

QColor Colour(int index) { return QColor(icons::Palette()[index]); }
const QColor kNavy = Colour(4), kSilver = Colour(7), kRed = Colour(9), kYellow = Colour(11);

int Count(const QImage& image, const QColor& colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour;
    return n;
}

}  // namespace

class TestIcons : public QObject {
    Q_OBJECT
private slots:
    void windowIconsAreTheDrawersPictures_data();
    void windowIconsAreTheDrawersPictures();
    void windowIconShowsItsPicture_data() { windowIconsAreTheDrawersPictures_data(); }
    void windowIconShowsItsPicture();
    void everySizeInItsColours_data();
    void everySizeInItsColours();
    void squareIconAsItsLayoutDescribesIt_data();
    void squareIconAsItsLayoutDescribesIt();
    void scalableIconIsTheSamePicture_data();
    void scalableIconIsTheSamePicture();
    void lettersInTheFaceAskedFor();
    void drawerStopsWithoutTheFace();
};

void TestIcons::windowIconsAreTheDrawersPictures_data()
{
    // clang-format off
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("size");
    for (const icons::Icon& icon : icons::All())
        for (int size : icons::kWindowSizes) QTest::addRow("%s %d", qPrintable(icon.program), size) << icon.program << size;
    // clang-format on
}

// The committed window icons are what the drawer draws: one description, no second copy.
void TestIcons::windowIconsAreTheDrawersPictures()
{
    QFETCH(QString, program);
    QFETCH(int, size);
    const QString path =
        QStringLiteral(CALC_SOURCE_DIR "/%1/icons/%2-%3.png").arg(Find(program).folder, program).arg(size);
    QImage committed(path);
    QVERIFY2(!committed.isNull(), qPrintable(path));
    QCOMPARE(icons::Draw(Find(program), size).convertToFormat(QImage::Format_ARGB32),
             committed.convertToFormat(QImage::Format_ARGB32));
}

// The icon a window gets, built from the raw pixels beside each PNG, is the PNG as a pixmap.
void TestIcons::windowIconShowsItsPicture()
{
    QFETCH(QString, program);
    QFETCH(int, size);
    const QString base = QStringLiteral(":/%1/icons/%2").arg(Find(program).folder, program);
    const QImage png(QStringLiteral("%1-%2.png").arg(base).arg(size));
    QVERIFY(!png.isNull());
    const QIcon icon = runtime::WindowIcon(base);
    QCOMPARE(icon.availableSizes(), QList<QSize>({QSize(16, 16), QSize(32, 32)}));
    QCOMPARE(icon.pixmap(QSize(size, size)).toImage(), QPixmap::fromImage(png).toImage());
}

void TestIcons::everySizeInItsColours_data()
{
    // clang-format off
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("size");
    for (const icons::Icon& icon : icons::All())
        for (int size : icons::kSizes) QTest::addRow("%s %d", qPrintable(icon.program), size) << icon.program << size;
    // clang-format on
}

void TestIcons::everySizeInItsColours()
{
    QFETCH(QString, program);
    QFETCH(int, size);
    const QImage image = icons::Draw(Find(program), size).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(size, size));
    // The grey sheet shows whatever the size.
    QVERIFY(Count(image, kSilver) > size * size / 8);
    QVERIFY(Count(image, kNavy) > 0);
    if (size > 32) return;
    // The window icons keep to the 16 colours, with no smoothing in between.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const QRgb pixel = image.pixel(x, y);
            QVERIFY2(qAlpha(pixel) == 0 || (qAlpha(pixel) == 255 && icons::Palette().contains(pixel | 0xff000000)),
                     qPrintable(QStringLiteral("%1,%2: %3").arg(x).arg(y).arg(pixel, 8, 16)));
        }
}

void TestIcons::squareIconAsItsLayoutDescribesIt_data()
{
    // clang-format off
    QTest::addColumn<int>("size");
    for (int size : icons::kSizes) QTest::addRow("%d", size) << size;
    // clang-format on
}

// A grey sheet with a dark blue border bearing a red exclamation mark, with a yellow block laid
// across its left edge.
void TestIcons::squareIconAsItsLayoutDescribesIt()
{
    QFETCH(int, size);
    const QImage image = icons::Draw(Find(QStringLiteral("brunthe")), size).convertToFormat(QImage::Format_ARGB32);
    // The sheet's left border: the first dark blue pixel of the top rows.
    int sheetLeft = -1;
    for (int x = 0; x < size && sheetLeft < 0; ++x)
        if (image.pixelColor(x, size / 8) == kNavy) sheetLeft = x;
    QVERIFY(sheetLeft > 0);
    // The block crosses that edge: yellow on both sides of it in one row.
    bool across = false;
    for (int y = 0; y < size && !across; ++y) {
        bool outside = false, inside = false;
        for (int x = 0; x < size; ++x) {
            if (image.pixelColor(x, y) != kYellow) continue;
            outside = outside || x < sheetLeft;
            inside = inside || x > sheetLeft;
        }
        across = outside && inside;
    }
    QVERIFY(across);
    // The mark stands upright on the right of the block: a red stroke over a red dot, with grey
    // between them, in the column through the dot (the lowest red).
    int column = -1;
    for (int y = size - 1; y >= 0 && column < 0; --y)
        for (int x = 0; x < size; ++x)
            if (image.pixelColor(x, y) == kRed) {
                column = x;
                break;
            }
    QVERIFY(column > sheetLeft);
    QStringList runs;
    QColor last;
    for (int y = 0; y < size; ++y) {
        const QColor c = image.pixelColor(column, y);
        if (c == last) continue;
        last = c;
        runs << (c == kRed ? QStringLiteral("red") : c == kSilver ? QStringLiteral("grey") : QStringLiteral("other"));
    }
    const qsizetype firstRed = runs.indexOf(QStringLiteral("red"));
    QVERIFY2(firstRed >= 0 && runs.mid(firstRed, 3) == QStringList({"red", "grey", "red"}), qPrintable(runs.join(' ')));
}

void TestIcons::scalableIconIsTheSamePicture_data()
{
    // clang-format off
    QTest::addColumn<QString>("program");
    for (const icons::Icon& icon : icons::All()) QTest::newRow(qPrintable(icon.program)) << icon.program;
    // clang-format on
}

void TestIcons::scalableIconIsTheSamePicture()
{
    QFETCH(QString, program);
    QSvgRenderer renderer(icons::DrawSvg(Find(program)));
    QVERIFY(renderer.isValid());
    QImage drawn(256, 256, QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    {
        QPainter p(&drawn);
        renderer.render(&p);
    }
    const QImage png = icons::Draw(Find(program), 256).convertToFormat(QImage::Format_ARGB32);
    int differ = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const QColor a = drawn.pixelColor(x, y), b = png.pixelColor(x, y);
            differ += qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) +
                          qAbs(a.alpha() - b.alpha()) >
                      96;
        }
    // Only the smoothed edges may differ.
    QVERIFY2(differ < 256 * 256 / 50, qPrintable(QString::number(differ)));
}

// The build's fonts draw the letters in the face asked for: the icons come out the same on any
// machine that has the build dependencies.
void TestIcons::lettersInTheFaceAskedFor() { QCOMPARE(icons::LetterFaceProblem(), QString()); }

// Where fontconfig gives another face for the letters, the drawer writes nothing and says which
// package to install.
void TestIcons::drawerStopsWithoutTheFace()
{
    QTemporaryDir out;
    QVERIFY(out.isValid());
    const QString config = out.filePath(QStringLiteral("fonts.conf"));
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
        "<fontconfig><include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>"
        "<selectfont><rejectfont><pattern><patelt name=\"family\"><string>Noto Sans Arabic UI</string>"
        "</patelt></pattern></rejectfont></selectfont></fontconfig>\n");
    file.close();
    QProcess drawer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FONTCONFIG_FILE"), config);
    drawer.setProcessEnvironment(environment);
    const QString tree = out.filePath(QStringLiteral("icons"));
    drawer.start(QStringLiteral(CALC_DRAWICONS), {tree});
    QVERIFY(drawer.waitForFinished(60000));
    const QString said = QString::fromUtf8(drawer.readAllStandardError());
    QCOMPARE(drawer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(drawer.exitCode(), 1);
    QVERIFY2(said.startsWith(QStringLiteral("drawicons: the icons' letters \"س\" are drawn in Noto Sans Arabic UI "
                                            "Bold, but the fonts installed give ")) &&
                 said.trimmed().endsWith(QStringLiteral("; install fonts-noto-ui-core")),
             qPrintable(said));
    QVERIFY2(!said.contains(QStringLiteral("give Noto Sans Arabic UI")), qPrintable(said));
    QVERIFY(!QFileInfo::exists(tree));
}

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
