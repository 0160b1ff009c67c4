/*
 * Checks how text becomes a number, how a number becomes text, and how arithmetic on doubles
 * reports its failures. Most checks are table driven: a slot ending in _data fills rows, and QTest
 * then calls the slot of the same name once per row. That slot runs the function through
 * FailureOf, compares the failure kind first, and looks at the value only when the row expects
 * success. Double results go through CompareBits, so the sign of zero and the last bit count. The
 * test object holds no state, so rows and slots do not depend on each other.
 */
#include "runtime/numerictext.h"

#include <QTest>
#include <bit>
#include <cfloat>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

using runtime::Failure;
using runtime::FailureKind;

// Lets QTest keep this type in a table column and QFETCH read it back. The macro has to stand at
// global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(std::optional<FailureKind>)

namespace {

// The empty optional marks a row whose call must return normally. It is typed because QTest checks
// each cell against its column's type, which a bare std::nullopt would not match; failing rows
// wrap their kind in std::optional for the same reason.
constexpr std::optional<FailureKind> kNone;

// Runs the call and says how it failed, if it did.
template <class F>
std::optional<FailureKind> FailureOf(F&& call)
{
    try {
        // The result of the call is dropped here, so callers that need it assign it to a captured
        // variable inside the lambda.
        call();
    } catch (const Failure& failure) {
        // Only Failure is turned into a value. Any other exception leaves this function and is not
        // mistaken for an expected outcome.
        return failure.kind();
    }
    return std::nullopt;
}

// Doubles compared to the last bit: -0 and 0 differ here, as they must not in a control.
void CompareBits(double actual, double expected)
{
    // On a mismatch QVERIFY2 returns from this helper only, not from the test that called it, so
    // callers use it as their last step. Seventeen significant digits are enough to print two
    // different doubles differently.
    QVERIFY2(std::bit_cast<quint64>(actual) == std::bit_cast<quint64>(expected),
             qPrintable(QStringLiteral("%1 != %2").arg(actual, 0, 'g', 17).arg(expected, 0, 'g', 17)));
}

QString Repeat(const QString& s, int n) { return s.repeated(n); }

}  // namespace

class TestNumericText : public QObject {
    Q_OBJECT

private slots:
    void leadingNumber_data();
    void leadingNumber();
    // Runs the same table for the second function, so a row added for leadingNumber is checked for
    // leadingInput as well.
    void leadingInput_data() { leadingNumber_data(); }
    void leadingInput();
    void textToDouble_data();
    void textToDouble();
    void doubleToText_data();
    void doubleToText();
    void doubleToTextRefusesNonFinite();
    void textToLong_data();
    void textToLong();
    void formatWithPattern_data();
    void formatWithPattern();
    void power_data();
    void power();
    void arithmetic_data();
    void arithmetic();
    void textEquals();
    void integerToText();
    void failureMessages();
};

void TestNumericText::leadingNumber_data()
{
    // clang-format off
    QTest::addColumn<QString>("text");
    // In rows that expect a failure this cell is a filler 0.0 that is never compared.
    QTest::addColumn<double>("expected");
    QTest::addColumn<std::optional<FailureKind>>("failure");

    // Reading stops at the first character that cannot continue the number, and what was read so
    // far counts: -4 here.
    QTest::newRow("sign then Arabic letter") << QStringLiteral("-4س") << -4.0 << kNone;
    QTest::newRow("digits then Latin letters") << "12abc" << 12.0 << kNone;
    // Text without a leading number gives 0 and no failure. TextToDouble refuses the same word as
    // NotANumber.
    QTest::newRow("a word") << QStringLiteral("صفر") << 0.0 << kNone;
    QTest::newRow("empty") << "" << 0.0 << kNone;
    // An exponent counts only when digits follow it. Otherwise the e ends the number, as any
    // letter would, and 2 remains.
    QTest::newRow("exponent without digits") << "2e" << 2.0 << kNone;
    QTest::newRow("exponent with sign only") << "2e-" << 2.0 << kNone;
    QTest::newRow("second separator ends it") << "1.2.3" << 1.2 << kNone;
    QTest::newRow("Arabic-Indic digits and separator") << QStringLiteral("٣٫٥") << 3.5 << kNone;
    QTest::newRow("extended Arabic-Indic digits") << QStringLiteral("۱۲۵") << 125.0 << kNone;
    // The Arabic separator and the point fill the same role, so after one of them the other ends
    // the number too: 1.2, not 1.23.
    QTest::newRow("mixed separators") << QStringLiteral("1٫2.3") << 1.2 << kNone;
    // Every Arabic-Indic and extended Arabic-Indic digit, each before the five of its own set: a
    // digit that is not read leaves no number at all.
    for (const auto& [base, set] : {std::pair{0x0660, "Arabic-Indic"}, std::pair{0x06F0, "extended Arabic-Indic"}})
        for (int digit = 0; digit <= 9; ++digit)
            QTest::addRow("%s %d", set, digit) << QString(QChar(base + digit)) + QChar(base + 5)
                                               << double(digit * 10 + 5) << kNone;
    QTest::newRow("leading blanks") << " \t 7x" << 7.0 << kNone;
    QTest::newRow("blank inside ends it") << "1 2" << 1.0 << kNone;
    // Blanks are skipped before the sign but not after it, so no digit follows the minus and the
    // result is 0.
    QTest::newRow("blank after sign") << "- 2" << 0.0 << kNone;
    QTest::newRow("plus sign") << "+5" << 5.0 << kNone;
    QTest::newRow("sign alone") << "-" << 0.0 << kNone;
    QTest::newRow("separator alone") << "." << 0.0 << kNone;
    QTest::newRow("no integer digits") << ".5" << 0.5 << kNone;
    QTest::newRow("separator at end") << "5." << 5.0 << kNone;
    QTest::newRow("exponent") << "1E+3x" << 1000.0 << kNone;
    QTest::newRow("negative exponent") << "25e-1" << 2.5 << kNone;
    // The expected value is positive zero, and CompareBits would reject -0 here.
    QTest::newRow("minus zero reads as zero") << "-0" << 0.0 << kNone;
    // A value too small for a double becomes 0 without a failure; only values that are too large
    // fail.
    QTest::newRow("underflow reads as zero") << "1e-400" << 0.0 << kNone;
    QTest::newRow("negative underflow reads as zero") << "-1e-400" << 0.0 << kNone;
    // Guards the other side of the underflow rows: the smallest positive double must survive and
    // not be flushed to zero.
    QTest::newRow("smallest denormal") << "5e-324" << 5e-324 << kNone;
    QTest::newRow("letter first") << "x5" << 0.0 << kNone;
    // A control character is not skipped like a blank, so the digit after it is not reached.
    QTest::newRow("control character first") << QString(QChar(1)) + "5" << 0.0 << kNone;
    QTest::newRow("lone surrogate after") << "5" + QString(QChar(0xD800)) << 5.0 << kNone;
    QTest::newRow("lone surrogate before") << QString(QChar(0xDC00)) + "5" << 0.0 << kNone;
    QTest::newRow("infinity is no number") << "inf" << 0.0 << kNone;
    QTest::newRow("hexadecimal is no number") << "0x10" << 0.0 << kNone;
    // The digits alone are worth 1e-401 and the exponent alone 1e405, both outside a double, yet
    // together they make 1e4. Digits and exponent must therefore be combined before the range is
    // judged.
    QTest::newRow("many leading zeros")
        << "0." + Repeat("0", 400) + "1e405" << 10000.0 << kNone;
    // The text differs from a third by far less than the spacing of doubles, so it must give the
    // same bits as 1.0 / 3.0.
    QTest::newRow("many digits after separator") << "0." + Repeat("3", 10000) << 1.0 / 3.0 << kNone;
    QTest::newRow("largest double") << "1.7976931348623157e308" << DBL_MAX << kNone;
    // DoubleToText writes DBL_MAX with 15 digits, which rounds it up to slightly more than
    // DBL_MAX. Reading that text back must give the largest double again, not an overflow.
    QTest::newRow("largest double as written") << "-1.79769313486232E+308" << -DBL_MAX << kNone;
    // The allowance ends at the 15-digit form: one more digit, 1.797693134862321, is already an
    // overflow.
    QTest::newRow("just past it as written")
        << "1.797693134862321E+308" << 0.0 << std::optional(FailureKind::Overflow);
    QTest::newRow("huge exponent") << "1e999999" << 0.0 << std::optional(FailureKind::Overflow);
    // An exponent this long fits no integer type, so it must be handled without wrapping round to
    // some harmless value.
    QTest::newRow("exponent of 10000 digits")
        << "1e" + Repeat("9", 10000) << 0.0 << std::optional(FailureKind::Overflow);
    QTest::newRow("10000 digits") << Repeat("9", 10000) << 0.0 << std::optional(FailureKind::Overflow);
    QTest::newRow("just past the largest double") << "1.8e308" << 0.0 << std::optional(FailureKind::Overflow);
    // Zero digits win over the exponent: the value is 0 however large the exponent is.
    QTest::newRow("zero with a huge exponent") << "0e999999999999" << 0.0 << kNone;
    // clang-format on
}

void TestNumericText::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QFETCH(std::optional<FailureKind>, failure);
    double value = -1;
    // QCOMPARE leaves the test on a mismatch, so the value is compared only after the outcome has
    // proved right.
    QCOMPARE(FailureOf([&] { value = runtime::LeadingNumber(text); }), failure);
    if (!failure) CompareBits(value, expected);
}

// The same texts, typed by a user: beyond a double is the input's fault.
void TestNumericText::leadingInput()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QFETCH(std::optional<FailureKind>, failure);
    // Rewrites only the overflow rows; an empty optional does not equal Overflow and stays empty.
    // So 1.8e308 is Overflow for LeadingNumber but OutOfRange for LeadingInput.
    if (failure == FailureKind::Overflow) failure = FailureKind::OutOfRange;
    double value = -1;
    QCOMPARE(FailureOf([&] { value = runtime::LeadingInput(text); }), failure);
    if (!failure) CompareBits(value, expected);
}

void TestNumericText::textToDouble_data()
{
    // clang-format off
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::addColumn<std::optional<FailureKind>>("failure");
    // Here the whole text must be a number, apart from blanks around it. Several texts below
    // appear in the leadingNumber table with a value and no failure.
    const auto notANumber = std::optional(FailureKind::NotANumber);

    QTest::newRow("plain") << "3.5" << 3.5 << kNone;
    QTest::newRow("blanks around") << " \t3.5 " << 3.5 << kNone;
    QTest::newRow("Arabic-Indic") << QStringLiteral("٣٫٥") << 3.5 << kNone;
    QTest::newRow("exponent") << "1e5" << 100000.0 << kNone;
    QTest::newRow("minus zero") << "-0" << 0.0 << kNone;
    // A separator may lack digits on one side, but not on both: "5." is 5, while "." is refused
    // below.
    QTest::newRow("separator at end") << "5." << 5.0 << kNone;
    QTest::newRow("empty") << "" << 0.0 << notANumber;
    QTest::newRow("blanks only") << "  " << 0.0 << notANumber;
    QTest::newRow("trailing letters") << "3.5x" << 0.0 << notANumber;
    QTest::newRow("a word") << QStringLiteral("صفر") << 0.0 << notANumber;
    QTest::newRow("blank inside") << "1 2" << 0.0 << notANumber;
    QTest::newRow("two separators") << "1.2.3" << 0.0 << notANumber;
    QTest::newRow("separator alone") << "." << 0.0 << notANumber;
    // LeadingNumber reads 2 from this text; here the leftover e makes the whole text invalid.
    QTest::newRow("dangling exponent") << "2e" << 0.0 << notANumber;
    QTest::newRow("comma") << "1,5" << 0.0 << notANumber;
    QTest::newRow("infinity") << "inf" << 0.0 << notANumber;
    QTest::newRow("nan") << "nan" << 0.0 << notANumber;
    QTest::newRow("hexadecimal") << "0x10" << 0.0 << notANumber;
    // Space and tab count as blanks around a number, a newline does not.
    QTest::newRow("newline after") << "5\n" << 0.0 << notANumber;
    QTest::newRow("beyond a double") << "1e999999" << 0.0 << std::optional(FailureKind::Overflow);
    // clang-format on
}

void TestNumericText::textToDouble()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QFETCH(std::optional<FailureKind>, failure);
    double value = -1;
    QCOMPARE(FailureOf([&] { value = runtime::TextToDouble(text); }), failure);
    if (!failure) CompareBits(value, expected);
}

void TestNumericText::doubleToText_data()
{
    // clang-format off
    QTest::addColumn<double>("value");
    // Values are written with at most 15 significant digits and without trailing zeros.
    QTest::addColumn<QString>("expected");

    QTest::newRow("16 / -7") << 16.0 / -7.0 << "-2.28571428571429";
    QTest::newRow("foot in inches") << 0.304878048 / 0.02538071 << "12.0121954035171";
    // The sign of zero is dropped, so the text never reads "-0".
    QTest::newRow("minus zero") << -0.0 << "0";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("whole") << 1000.0 << "1000";
    QTest::newRow("negative whole") << -1000.0 << "-1000";
    QTest::newRow("half") << 2.5 << "2.5";
    QTest::newRow("a third") << 1.0 / 3.0 << "0.333333333333333";
    QTest::newRow("two thirds rounds up") << 2.0 / 3.0 << "0.666666666666667";
    // The sum is 0.30000000000000004 as a double; rounded to 15 digits it ends in zeros, which are
    // dropped.
    QTest::newRow("binary noise dropped") << 0.1 + 0.2 << "0.3";
    QTest::newRow("litre in cubic centimetres") << 0.001 / 0.000001 << "1000";
    QTest::newRow("smallest plain") << 0.0001 << "0.0001";
    // One step below 0.0001 the exponent form starts. The exponent has a sign and at least two
    // digits.
    QTest::newRow("largest small exponent") << 0.00001 << "1E-05";
    QTest::newRow("largest plain") << 1e14 << "100000000000000";
    // 1e14 has 15 digits and is still written plainly; 1e15 would need 16 and switches to the
    // exponent form.
    QTest::newRow("smallest large exponent") << 1e15 << "1E+15";
    // The form is chosen after rounding. The value is below 1e15, but at 15 digits it becomes 1e15
    // and must be written like it.
    QTest::newRow("rounded into the exponent form") << 999999999999999.9 << "1E+15";
    QTest::newRow("long mantissa") << 123456789012345678.0 << "1.23456789012346E+17";
    QTest::newRow("three-digit exponent") << 1e300 << "1E+300";
    QTest::newRow("largest double") << DBL_MAX << "1.79769313486232E+308";
    QTest::newRow("denormal") << 5e-324 << "4.94065645841247E-324";
    // clang-format on
}

void TestNumericText::doubleToText()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(runtime::DoubleToText(value), expected);
}

void TestNumericText::doubleToTextRefusesNonFinite()
{
    // Infinities and NaN have no text form; all three are reported as Overflow.
    for (double value : {HUGE_VAL, -HUGE_VAL, std::nan("")})
        QCOMPARE(FailureOf([&] { runtime::DoubleToText(value); }), std::optional(FailureKind::Overflow));
}

void TestNumericText::textToLong_data()
{
    // clang-format off
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint32>("expected");
    QTest::addColumn<std::optional<FailureKind>>("failure");
    const auto outOfRange = std::optional(FailureKind::OutOfRange);

    // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. FormatWithPattern rounds ties
    // differently, away from zero.
    QTest::newRow("tie down to even") << "2.5" << 2 << kNone;
    QTest::newRow("tie up to even") << "3.5" << 4 << kNone;
    QTest::newRow("negative tie to even") << "-2.5" << -2 << kNone;
    QTest::newRow("negative tie away to even") << "-3.5" << -4 << kNone;
    QTest::newRow("below half") << "2.4999999" << 2 << kNone;
    QTest::newRow("above half") << "2.5000001" << 3 << kNone;
    // The exponent form that DoubleToText writes has to be readable here too.
    QTest::newRow("exponent form") << "1E+05" << 100000 << kNone;
    QTest::newRow("largest") << "2147483647" << 2147483647 << kNone;
    // The range applies to the rounded value, so a text slightly above the largest integer still
    // passes when it rounds down to it.
    QTest::newRow("largest, rounded down") << "2147483647.4" << 2147483647 << kNone;
    // 2147483648 does not fit a 32-bit int, so the smallest value is built from two numbers that
    // do.
    QTest::newRow("smallest") << "-2147483648" << qint32(-2147483647 - 1) << kNone;
    QTest::newRow("smallest, tie to even") << "-2147483648.5" << qint32(-2147483647 - 1) << kNone;
    // The even neighbour of this tie is 2147483648, one past the largest value. The tie at the
    // lower end rounds to -2147483648 and passes.
    QTest::newRow("past the largest by a tie") << "2147483647.5" << 0 << outOfRange;
    QTest::newRow("past the smallest") << "-2147483649" << 0 << outOfRange;
    QTest::newRow("three thousand million") << "3000000000" << 0 << outOfRange;
    QTest::newRow("exponent beyond") << "1E+15" << 0 << outOfRange;
    QTest::newRow("no number") << "abc" << 0 << std::optional(FailureKind::NotANumber);
    // clang-format on
}

void TestNumericText::textToLong()
{
    QFETCH(QString, text);
    QFETCH(qint32, expected);
    QFETCH(std::optional<FailureKind>, failure);
    qint32 value = -1;
    QCOMPARE(FailureOf([&] { value = runtime::TextToLong(text); }), failure);
    if (!failure) QCOMPARE(value, expected);
}

void TestNumericText::formatWithPattern_data()
{
    // clang-format off
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<std::optional<FailureKind>>("failure");
    // At least one integer digit and up to five decimals, with trailing zeros left out.
    const QString p = QStringLiteral("0.#####");

    // Five decimals give 12.01220, and the last zero is dropped.
    QTest::newRow("five decimals, zeros dropped") << "12.0121954035171" << p << "12.0122" << kNone;
    QTest::newRow("rounds to whole, no separator") << "2.000001" << p << "2" << kNone;
    // The sign is decided after rounding: once no digit other than zero is left, the minus goes
    // too.
    QTest::newRow("never minus zero") << "-0.000001" << p << "0" << kNone;
    QTest::newRow("inch in centimetres") << "2.538071" << p << "2.53807" << kNone;
    QTest::newRow("exponent form read by value") << "1E-09" << p << "0" << kNone;
    // The 15 known digits are followed by three zeros to reach the size the exponent asks for; no
    // digits of a nearby double may appear.
    QTest::newRow("exponent form large") << "1.23456789012346E+17" << p << "123456789012346000" << kNone;
    QTest::newRow("half away from zero") << "0.000005" << p << "0.00001" << kNone;
    QTest::newRow("negative half away from zero") << "-0.000005" << p << "-0.00001" << kNone;
    QTest::newRow("just below half") << "0.0000049999" << p << "0" << kNone;
    // The carry runs through all decimals and adds an integer digit: 9.999995 becomes 10.00000,
    // then 10.
    QTest::newRow("carry into the integer") << "9.999995" << p << "10" << kNone;
    QTest::newRow("negative carry") << "-9.999995" << p << "-10" << kNone;
    // As a double 123.456785 lies below the tie; the digits themselves round up.
    QTest::newRow("rounds the digits, not a double") << "123.456785" << p << "123.45679" << kNone;
    QTest::newRow("whole stays") << "1000" << p << "1000" << kNone;
    QTest::newRow("fewer decimals") << "3.5" << p << "3.5" << kNone;
    QTest::newRow("no integer digit") << ".25" << p << "0.25" << kNone;
    QTest::newRow("Arabic-Indic input") << QStringLiteral("٣٫٥") << p << "3.5" << kNone;
    // TextToLong gives 2 for the same text, because it rounds ties to even.
    QTest::newRow("whole pattern") << "2.5" << "0" << "3" << kNone;
    QTest::newRow("fixed decimals") << "2.5" << "0.00" << "2.50" << kNone;
    // A 0 after the separator always prints a digit and a # only when needed, so this pattern
    // allows two decimals: 2.5551 becomes 2.56.
    QTest::newRow("fixed then optional") << "2.5551" << "0.0#" << "2.56" << kNone;
    QTest::newRow("no number") << "abc" << p << "" << std::optional(FailureKind::NotANumber);
    // Rounding works on the digits, but the text must still lie within the range of a double.
    QTest::newRow("beyond a double") << "1e999" << p << "" << std::optional(FailureKind::Overflow);
    // clang-format on
}

void TestNumericText::formatWithPattern()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    QFETCH(std::optional<FailureKind>, failure);
    QString value;
    QCOMPARE(FailureOf([&] { value = runtime::FormatWithPattern(text, pattern); }), failure);
    if (!failure) QCOMPARE(value, expected);
}

void TestNumericText::power_data()
{
    // clang-format off
    QTest::addColumn<double>("base");
    QTest::addColumn<double>("exponent");
    QTest::addColumn<double>("expected");
    QTest::addColumn<std::optional<FailureKind>>("failure");

    QTest::newRow("root") << 16.0 << 0.5 << 4.0 << kNone;
    // The expected value comes from std::pow itself, since no short literal shows which bits are
    // meant.
    QTest::newRow("root of two") << 2.0 << 0.5 << std::pow(2.0, 0.5) << kNone;
    QTest::newRow("square") << 3.0 << 2.0 << 9.0 << kNone;
    // A negative base is allowed with a whole exponent; with a fractional one it is a
    // NegativeRoot, as the rows further down show.
    QTest::newRow("square of a negative") << -2.0 << 2.0 << 4.0 << kNone;
    QTest::newRow("cube of a negative") << -2.0 << 3.0 << -8.0 << kNone;
    QTest::newRow("zero to zero") << 0.0 << 0.0 << 1.0 << kNone;
    QTest::newRow("root of zero") << 0.0 << 0.5 << 0.0 << kNone;
    QTest::newRow("root of a negative") << -4.0 << 0.5 << 0.0 << std::optional(FailureKind::NegativeRoot);
    // 1.0 / 3.0 is only close to a third, so this is treated as any fractional exponent and does
    // not give -2.
    QTest::newRow("cube root of a negative") << -8.0 << 1.0 / 3.0 << 0.0 << std::optional(FailureKind::NegativeRoot);
    // Zero to the power -1 is 1 / 0, so it is reported as a division and not as an overflow.
    QTest::newRow("zero to a negative") << 0.0 << -1.0 << 0.0 << std::optional(FailureKind::DivisionByZero);
    QTest::newRow("beyond a double") << 1e200 << 2.0 << 0.0 << std::optional(FailureKind::Overflow);
    // clang-format on
}

void TestNumericText::power()
{
    QFETCH(double, base);
    QFETCH(double, exponent);
    QFETCH(double, expected);
    QFETCH(std::optional<FailureKind>, failure);
    double value = -1;
    QCOMPARE(FailureOf([&] { value = runtime::Power(base, exponent); }), failure);
    if (!failure) CompareBits(value, expected);
}

void TestNumericText::arithmetic_data()
{
    // clang-format off
    QTest::addColumn<char>("op");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("expected");
    QTest::addColumn<std::optional<FailureKind>>("failure");
    const auto overflow = std::optional(FailureKind::Overflow);
    const auto byZero = std::optional(FailureKind::DivisionByZero);

    QTest::newRow("divide") << '/' << 7.0 << 2.0 << 3.5 << kNone;
    QTest::newRow("divide by zero") << '/' << 1.0 << 0.0 << 0.0 << byZero;
    // The zero divisor decides, whatever the dividend: this is neither NaN nor an overflow.
    QTest::newRow("zero by zero") << '/' << 0.0 << 0.0 << 0.0 << byZero;
    // Minus zero compares equal to zero and must be caught as a divisor as well.
    QTest::newRow("divide by minus zero") << '/' << 1.0 << -0.0 << 0.0 << byZero;
    QTest::newRow("quotient beyond") << '/' << 1e308 << 1e-10 << 0.0 << overflow;
    QTest::newRow("multiply") << '*' << 0.5 << 4.0 << 2.0 << kNone;
    QTest::newRow("product beyond") << '*' << 1e200 << 1e200 << 0.0 << overflow;
    QTest::newRow("subtract") << '-' << 5.0 << 3.0 << 2.0 << kNone;
    QTest::newRow("difference beyond") << '-' << -1e308 << 1e308 << 0.0 << overflow;
    // The expected sum is computed in doubles too; the literal 0.3 has different bits and would
    // fail CompareBits.
    QTest::newRow("add") << '+' << 0.1 << 0.2 << 0.1 + 0.2 << kNone;
    QTest::newRow("sum beyond") << '+' << DBL_MAX << DBL_MAX << 0.0 << overflow;
    // The operands are not refused for being infinite beforehand in a kind of their own: an
    // infinite operand counts as Overflow, like an infinite result.
    QTest::newRow("infinite operand") << '+' << HUGE_VAL << 1.0 << 0.0 << overflow;
    // clang-format on
}

void TestNumericText::arithmetic()
{
    QFETCH(char, op);
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, expected);
    QFETCH(std::optional<FailureKind>, failure);
    // Any character other than the three tested selects Add, so a row for a new operation needs
    // its own branch here, or it would silently test addition.
    const std::function<double(double, double)> f = op == '/'   ? runtime::Divide
                                                    : op == '*' ? runtime::Multiply
                                                    : op == '-' ? runtime::Subtract
                                                                : runtime::Add;
    double value = -1;
    QCOMPARE(FailureOf([&] { value = f(a, b); }), failure);
    if (!failure) CompareBits(value, expected);
}

void TestNumericText::textEquals()
{
    QVERIFY(runtime::TextEquals(QStringLiteral("متر"), QStringLiteral("متر")));
    // Equality is exact: blanks are neither trimmed at the end nor, in the next check, merged
    // inside.
    QVERIFY(!runtime::TextEquals(QStringLiteral("متر "), QStringLiteral("متر")));
    QVERIFY(!runtime::TextEquals(QStringLiteral("كيلو  متر"), QStringLiteral("كيلو متر")));
    // The first text has a stretching character between its letters. It changes only the look of
    // the word, but still makes the texts different.
    QVERIFY(!runtime::TextEquals(QStringLiteral("مـتر"), QStringLiteral("متر")));
    // Alef with hamza and bare alef stay different letters; no Arabic spelling variants are folded
    // together.
    QVERIFY(!runtime::TextEquals(QStringLiteral("أ"), QStringLiteral("ا")));
    QVERIFY(!runtime::TextEquals("Metre", "metre"));
    QVERIFY(runtime::TextEquals("", QString()));
}

void TestNumericText::integerToText()
{
    QCOMPARE(runtime::IntegerToText(0), "0");
    QCOMPARE(runtime::IntegerToText(-42), "-42");
}

void TestNumericText::failureMessages()
{
    // The wording is compared exactly, so a change to a message has to be made here as well.
    QCOMPARE(Failure(FailureKind::DivisionByZero).message(), QStringLiteral("لا يمكن القسمة على صفر"));
    QCOMPARE(Failure(FailureKind::NegativeRoot).message(), QStringLiteral("لا يمكن حساب الجذر التربيعي لعدد سالب"));
    QCOMPARE(Failure(FailureKind::Overflow).message(), QStringLiteral("الناتج أكبر من أن يُحسب"));
    QCOMPARE(Failure(FailureKind::NotANumber).message(), QStringLiteral("القيمة المدخلة ليست عدداً"));
    QCOMPARE(Failure(FailureKind::OutOfRange).message(), QStringLiteral("العدد خارج المدى المسموح به"));
}

// Builds a main without an application object, as these tests need no event loop. The moc output
// is included after it because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_APPLESS_MAIN(TestNumericText)
#include "tst_numerictext.moc"
