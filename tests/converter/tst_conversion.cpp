// The conversion procedure, from the four texts the convert button reads to what it writes.

#include "converter/conversion.h"

#include <QTest>

using converter::Conversion;
using converter::Convert;

namespace {

// Marks the rows where the press writes nothing, neither result nor caption.
const QString kResultBefore = QStringLiteral("99.5");
const QString kCaptionBefore = QStringLiteral("قبل");

}  // namespace

class TestConversion : public QObject {
    Q_OBJECT

private slots:
    void convert_data();
    void convert();
};

void TestConversion::convert_data()
{
    // clang-format off
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("divisor");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("caption");

    const QString km = QStringLiteral("كيلو متر");
    const QString m = QStringLiteral("متر");
    const QString unchanged = kResultBefore;
    const QString kept = kCaptionBefore;

    // Whole numbers stay as rendered; anything else takes the pattern.
    QTest::newRow("km to m") << km << m << "1" << "1" << "1000" << m;
    QTest::newRow("km to m, divisor 4") << km << m << "1" << "4" << "250" << m;
    QTest::newRow("m to km") << m << km << "1" << "1" << "0.001" << km;
    QTest::newRow("inch to cm") << QStringLiteral("بوصة") << QStringLiteral("سنتمتر") << "1" << "1" << "2.53807"
                                << QStringLiteral("سنتمتر");
    QTest::newRow("foot to inch, zeros dropped") << QStringLiteral("قدم") << QStringLiteral("بوصة") << "1" << "1"
                                                 << "12.0122" << QStringLiteral("بوصة");
    QTest::newRow("litre to cm3, a hair above 1000")
        << QStringLiteral("لتر") << QStringLiteral("سنتمتر مكعب") << "1" << "1" << "1000" << QStringLiteral("سنتمتر مكعب");
    QTest::newRow("gold ounce to mithqal, a hair below 7")
        << QStringLiteral("أوقية ذهبية") << QStringLiteral("مثقال") << "1" << "1" << "7" << QStringLiteral("مثقال");
    QTest::newRow("sa to mudd") << QStringLiteral("صاع") << QStringLiteral("مد") << "1" << "1" << "4" << QStringLiteral("مد");
    QTest::newRow("wasq to sa") << QStringLiteral("وسق") << QStringLiteral("صاع") << "1" << "1" << "60" << QStringLiteral("صاع");
    QTest::newRow("faraq to sa") << QStringLiteral("فرق") << QStringLiteral("صاع") << "1" << "1" << "3" << QStringLiteral("صاع");
    QTest::newRow("divisor 2") << m << m << "7" << "2" << "3.5" << m;
    QTest::newRow("negative amount") << km << m << "-1" << "1" << "-1000" << m;
    QTest::newRow("pattern rounds to a whole number") << m << m << "2.000001" << "1" << "2" << m;
    // 2.000005 as a double lies just below the half; its rendered text does not.
    QTest::newRow("pattern rounds the rendered text") << m << m << "2.000005" << "1" << "2.00001" << m;
    QTest::newRow("pattern rounds half away from zero") << m << m << "0.000005" << "1" << "0.00001" << m;
    QTest::newRow("tiny negative is never -0") << m << m << "-0.000001" << "1" << "0" << m;
    QTest::newRow("tiny in exponent form") << QStringLiteral("ملمتر مكعب") << QStringLiteral("متر مكعب") << "1" << "1"
                                           << "0" << QStringLiteral("متر مكعب");
    QTest::newRow("Arabic-Indic digits and separator") << km << m << "١٫٥" << "٤" << "375" << m;
    QTest::newRow("extended Arabic-Indic digits") << km << m << "۲" << "1" << "2000" << m;
    QTest::newRow("spaces around the amount") << km << m << " 3 " << "1" << "3000" << m;

    // The 32-bit whole-number test: a rendered quotient beyond it keeps its rendering, and the
    // caption still names its unit.
    QTest::newRow("2000000 km to m") << km << m << "2000000" << "1" << "2000000000" << m;
    QTest::newRow("3000000 km to m") << km << m << "3000000" << "1" << "3000000000" << m;
    QTest::newRow("-3000000 km to m") << km << m << "-3000000" << "1" << "-3000000000" << m;
    QTest::newRow("largest 32-bit whole") << m << m << "2147483647" << "1" << "2147483647" << m;
    QTest::newRow("just past 32 bits") << m << m << "2147483648" << "1" << "2147483648" << m;
    QTest::newRow("smallest 32-bit whole") << m << m << "-2147483648" << "1" << "-2147483648" << m;
    QTest::newRow("half past the largest, a tie to even beyond") << m << m << "2147483647.5" << "1" << "2147483647.5" << m;
    QTest::newRow("exponent form beyond 32 bits") << km << QStringLiteral("ملمتر") << "1000000000000" << "1" << "1E+18"
                                                  << QStringLiteral("ملمتر");

    // No check that the units belong to the shown category, or to one category at all.
    QTest::newRow("weights while lengths are shown") << QStringLiteral("طن") << QStringLiteral("كيلو جرام") << "1"
                                                     << "1" << "1000" << QStringLiteral("كيلو جرام");
    QTest::newRow("across categories") << km << QStringLiteral("لتر") << "1" << "1" << "1000000" << QStringLiteral("لتر");

    // An unknown source counts as 0.
    QTest::newRow("source empty") << QString() << m << "5" << "1" << "0" << m;
    QTest::newRow("source with a trailing space") << QStringLiteral("متر ") << m << "5" << "1" << "0" << m;
    QTest::newRow("amount 0") << km << m << "0" << "1" << "0" << m;

    // Failures end the press before any output.
    QTest::newRow("target empty") << km << QString() << "5" << "1" << unchanged << kept;
    QTest::newRow("target with a doubled space") << m << QStringLiteral("كيلو  متر") << "5" << "1" << unchanged << kept;
    QTest::newRow("both empty") << QString() << QString() << "5" << "1" << unchanged << kept;
    QTest::newRow("amount empty") << km << m << "" << "1" << unchanged << kept;
    QTest::newRow("amount of Latin letters") << km << m << "abc" << "1" << unchanged << kept;
    QTest::newRow("amount of Arabic letters") << km << m << "خمسة" << "1" << unchanged << kept;
    QTest::newRow("amount followed by a unit") << km << m << "5 متر" << "1" << unchanged << kept;
    QTest::newRow("amount with two separators") << km << m << "1.2.3" << "1" << unchanged << kept;
    QTest::newRow("divisor empty") << km << m << "1" << "" << unchanged << kept;
    QTest::newRow("divisor of letters") << km << m << "1" << "x" << unchanged << kept;
    QTest::newRow("divisor 0") << km << m << "1" << "0" << unchanged << kept;
    QTest::newRow("0 divided by 0") << km << m << "0" << "0" << unchanged << kept;
    QTest::newRow("amount beyond a double") << km << m << "1E309" << "1" << unchanged << kept;
    QTest::newRow("product beyond a double") << km << m << "1E308" << "1" << unchanged << kept;
    QTest::newRow("quotient beyond a double") << km << m << "1E300" << "1E-300" << unchanged << kept;
    // clang-format on
}

void TestConversion::convert()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, amount);
    QFETCH(QString, divisor);
    QFETCH(QString, result);
    QFETCH(QString, caption);

    const Conversion conversion = Convert(amount, divisor, source, target);

    if (result == kResultBefore) {
        QCOMPARE(caption, kCaptionBefore);
        QCOMPARE(conversion.outcome, Conversion::Outcome::StoppedBeforeOutput);
        QCOMPARE(conversion.result, QString());
    } else {
        QCOMPARE(conversion.outcome, Conversion::Outcome::Complete);
        QCOMPARE(conversion.result, result);
    }
    QCOMPARE(conversion.caption, conversion.outcome == Conversion::Outcome::Complete ? caption : QString());
}

QTEST_APPLESS_MAIN(TestConversion)
#include "tst_conversion.moc"
