#pragma once

// The conversions from the four texts the convert button reads to what it writes, shared by the
// test of the procedure and the test of the window, which presses the button for some of them.
// A row that writes nothing gives the marks written before the press; the window then empties
// the result and its unit.

#include <QString>
#include <QTest>

namespace conversioncases {

inline const QString kResultBefore = QStringLiteral("99.5");
inline const QString kCaptionBefore = QStringLiteral("قبل");

enum class Rows { ProcedureOnly, InWindowToo };

// A row of the table, or nothing where the test takes only the window's rows.
class Row {
public:
    explicit Row(QTestData* data) : data_(data) {}
    Row& operator<<(const char* value)
    {
        if (data_) *data_ << value;
        return *this;
    }
    Row& operator<<(const QString& value)
    {
        if (data_) *data_ << value;
        return *this;
    }

private:
    QTestData* data_;
};

inline void AddConversionRows(Rows wanted)
{
    // clang-format off
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("divisor");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("caption");

    const auto row = [wanted](const char* name, Rows rows) {
        return Row(wanted == Rows::ProcedureOnly || rows == Rows::InWindowToo ? &QTest::newRow(name) : nullptr);
    };
    const QString km = QStringLiteral("كيلو متر");
    const QString m = QStringLiteral("متر");
    const QString unchanged = kResultBefore;
    const QString kept = kCaptionBefore;

    // Whole numbers stay as rendered; anything else takes the pattern.
    row("km to m", Rows::ProcedureOnly) << km << m << "1" << "1" << "1000" << m;
    row("km to m, divisor 4", Rows::InWindowToo) << km << m << "1" << "4" << "250" << m;
    row("m to km", Rows::ProcedureOnly) << m << km << "1" << "1" << "0.001" << km;
    row("inch to cm", Rows::InWindowToo) << QStringLiteral("بوصة") << QStringLiteral("سنتمتر") << "1" << "1" << "2.53807"
                                << QStringLiteral("سنتمتر");
    row("foot to inch, zeros dropped", Rows::ProcedureOnly) << QStringLiteral("قدم") << QStringLiteral("بوصة") << "1" << "1"
                                                 << "12.0122" << QStringLiteral("بوصة");
    row("litre to cm3, a hair above 1000", Rows::ProcedureOnly)
        << QStringLiteral("لتر") << QStringLiteral("سنتمتر مكعب") << "1" << "1" << "1000" << QStringLiteral("سنتمتر مكعب");
    row("gold ounce to mithqal, a hair below 7", Rows::ProcedureOnly)
        << QStringLiteral("أوقية ذهبية") << QStringLiteral("مثقال") << "1" << "1" << "7" << QStringLiteral("مثقال");
    row("sa to mudd", Rows::ProcedureOnly) << QStringLiteral("صاع") << QStringLiteral("مد") << "1" << "1" << "4" << QStringLiteral("مد");
    row("wasq to sa", Rows::ProcedureOnly) << QStringLiteral("وسق") << QStringLiteral("صاع") << "1" << "1" << "60" << QStringLiteral("صاع");
    row("faraq to sa", Rows::ProcedureOnly) << QStringLiteral("فرق") << QStringLiteral("صاع") << "1" << "1" << "3" << QStringLiteral("صاع");
    row("divisor 2", Rows::ProcedureOnly) << m << m << "7" << "2" << "3.5" << m;
    row("negative amount", Rows::ProcedureOnly) << km << m << "-1" << "1" << "-1000" << m;
    row("pattern rounds to a whole number", Rows::ProcedureOnly) << m << m << "2.000001" << "1" << "2" << m;
    // 2.000005 as a double lies just below the half; its rendered text does not.
    row("pattern rounds the rendered text", Rows::ProcedureOnly) << m << m << "2.000005" << "1" << "2.00001" << m;
    row("pattern rounds half away from zero", Rows::ProcedureOnly) << m << m << "0.000005" << "1" << "0.00001" << m;
    row("tiny negative is never -0", Rows::ProcedureOnly) << m << m << "-0.000001" << "1" << "0" << m;
    row("tiny in exponent form", Rows::ProcedureOnly) << QStringLiteral("ملمتر مكعب") << QStringLiteral("متر مكعب") << "1" << "1"
                                           << "0" << QStringLiteral("متر مكعب");
    row("Arabic-Indic digits and separator", Rows::ProcedureOnly) << km << m << "١٫٥" << "٤" << "375" << m;
    row("extended Arabic-Indic digits", Rows::ProcedureOnly) << km << m << "۲" << "1" << "2000" << m;
    row("spaces around the amount", Rows::ProcedureOnly) << km << m << " 3 " << "1" << "3000" << m;

    // The 32-bit whole-number test: a rendered quotient beyond it keeps its rendering, and the
    // caption still names its unit.
    row("2000000 km to m", Rows::ProcedureOnly) << km << m << "2000000" << "1" << "2000000000" << m;
    row("3000000 km to m", Rows::InWindowToo) << km << m << "3000000" << "1" << "3000000000" << m;
    row("-3000000 km to m", Rows::ProcedureOnly) << km << m << "-3000000" << "1" << "-3000000000" << m;
    row("largest 32-bit whole", Rows::ProcedureOnly) << m << m << "2147483647" << "1" << "2147483647" << m;
    row("just past 32 bits", Rows::ProcedureOnly) << m << m << "2147483648" << "1" << "2147483648" << m;
    row("smallest 32-bit whole", Rows::ProcedureOnly) << m << m << "-2147483648" << "1" << "-2147483648" << m;
    row("half past the largest, a tie to even beyond", Rows::ProcedureOnly) << m << m << "2147483647.5" << "1" << "2147483647.5" << m;
    row("exponent form beyond 32 bits", Rows::ProcedureOnly) << km << QStringLiteral("ملمتر") << "1000000000000" << "1" << "1E+18"
                                                  << QStringLiteral("ملمتر");

    // No check that the units belong to the shown category, or to one category at all.
    row("weights while lengths are shown", Rows::ProcedureOnly) << QStringLiteral("طن") << QStringLiteral("كيلو جرام") << "1"
                                                     << "1" << "1000" << QStringLiteral("كيلو جرام");
    row("across categories", Rows::ProcedureOnly) << km << QStringLiteral("لتر") << "1" << "1" << "1000000" << QStringLiteral("لتر");

    // An unknown source counts as 0.
    row("source empty", Rows::InWindowToo) << QString() << m << "5" << "1" << "0" << m;
    row("source with a trailing space", Rows::ProcedureOnly) << QStringLiteral("متر ") << m << "5" << "1" << "0" << m;
    row("amount 0", Rows::ProcedureOnly) << km << m << "0" << "1" << "0" << m;

    // Failures end the press before any output.
    row("target empty", Rows::InWindowToo) << km << QString() << "5" << "1" << unchanged << kept;
    row("target with a doubled space", Rows::ProcedureOnly) << m << QStringLiteral("كيلو  متر") << "5" << "1" << unchanged << kept;
    row("both empty", Rows::ProcedureOnly) << QString() << QString() << "5" << "1" << unchanged << kept;
    row("amount empty", Rows::InWindowToo) << km << m << "" << "1" << unchanged << kept;
    row("amount of Latin letters", Rows::ProcedureOnly) << km << m << "abc" << "1" << unchanged << kept;
    row("amount of Arabic letters", Rows::InWindowToo) << km << m << "خمسة" << "1" << unchanged << kept;
    row("amount followed by a unit", Rows::ProcedureOnly) << km << m << "5 متر" << "1" << unchanged << kept;
    row("amount with two separators", Rows::ProcedureOnly) << km << m << "1.2.3" << "1" << unchanged << kept;
    row("divisor empty", Rows::InWindowToo) << km << m << "1" << "" << unchanged << kept;
    row("divisor of letters", Rows::ProcedureOnly) << km << m << "1" << "x" << unchanged << kept;
    row("divisor 0", Rows::InWindowToo) << km << m << "1" << "0" << unchanged << kept;
    row("0 divided by 0", Rows::ProcedureOnly) << km << m << "0" << "0" << unchanged << kept;
    row("amount beyond a double", Rows::InWindowToo) << km << m << "1E309" << "1" << unchanged << kept;
    row("product beyond a double", Rows::InWindowToo) << km << m << "1E308" << "1" << unchanged << kept;
    row("quotient beyond a double", Rows::InWindowToo) << km << m << "1E300" << "1E-300" << unchanged << kept;
    // clang-format on
}

// The current row.
struct Case {
    QString source, target, amount, divisor, result, caption;
};

inline Case Fetch()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, amount);
    QFETCH(QString, divisor);
    QFETCH(QString, result);
    QFETCH(QString, caption);
    return {source, target, amount, divisor, result, caption};
}

}  // namespace conversioncases
