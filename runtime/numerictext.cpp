#include "runtime/numerictext.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace runtime {

QString Failure::message() const
{
    switch (kind_) {
    case FailureKind::DivisionByZero:
        return QStringLiteral("لا يمكن القسمة على صفر");
    case FailureKind::NegativeRoot:
        return QStringLiteral("لا يمكن حساب الجذر التربيعي لعدد سالب");
    case FailureKind::Overflow:
        return QStringLiteral("الناتج أكبر من أن يُحسب");
    case FailureKind::NotANumber:
        return QStringLiteral("القيمة المدخلة ليست عدداً");
    case FailureKind::OutOfRange:
        return QStringLiteral("العدد خارج المدى المسموح به");
    }
    return {};
}

const char* Failure::what() const noexcept
{
    switch (kind_) {
    case FailureKind::DivisionByZero:
        return "division by zero";
    case FailureKind::NegativeRoot:
        return "root of a negative number";
    case FailureKind::Overflow:
        return "result beyond the range of a double";
    case FailureKind::NotANumber:
        return "text is not a number";
    case FailureKind::OutOfRange:
        return "whole number out of range";
    }
    return "failure";
}

namespace {

// value = (negative ? -1 : 1) * 0.digits * 10^exponent, digits without leading or trailing
// zeros; no digits means zero.
struct Decimal {
    bool negative = false;
    std::string digits;
    qint64 exponent = 0;
};

// Beyond this an exponent cannot bring any mantissa back into range, whatever its length.
constexpr qint64 kExponentCap = 4'000'000'000;
// Decimal exponents past these lie beyond the largest double, or below half the smallest.
constexpr qint64 kLargestExponent = 309;
constexpr qint64 kSmallestExponent = -324;
// DoubleToText of the largest double: what the programs write must read back, so values up to
// it read as the largest double rather than overflowing.
constexpr const char* kLargestRenderedDigits = "179769313486232";

int DigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= 0x0660 && u <= 0x0669) return u - 0x0660;  // Arabic-Indic
    if (u >= 0x06F0 && u <= 0x06F9) return u - 0x06F0;  // extended Arabic-Indic
    return -1;
}

bool IsSeparator(QChar c) { return c == u'.' || c.unicode() == 0x066B; }
bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }
bool IsSign(QChar c) { return c == u'+' || c == u'-'; }

// Reads the longest number that starts at `pos`. Returns the position after it, or `pos`
// itself when no number starts there.
qsizetype ScanNumber(const QString& text, qsizetype pos, Decimal& out)
{
    const qsizetype n = text.size();
    qsizetype i = pos;
    bool negative = false;
    if (i < n && IsSign(text[i])) {
        negative = text[i] == u'-';
        ++i;
    }

    std::string mantissa;
    qint64 integerDigits = 0;
    bool separatorSeen = false;
    for (; i < n; ++i) {
        const int d = DigitValue(text[i]);
        if (d >= 0) {
            mantissa.push_back(char('0' + d));
            if (!separatorSeen) ++integerDigits;
        } else if (IsSeparator(text[i]) && !separatorSeen) {
            separatorSeen = true;
        } else {
            break;
        }
    }
    if (mantissa.empty()) return pos;

    qsizetype end = i;
    qint64 exponent = 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        bool exponentNegative = false;
        if (j < n && IsSign(text[j])) {
            exponentNegative = text[j] == u'-';
            ++j;
        }
        bool exponentDigit = false;
        qint64 value = 0;
        for (; j < n; ++j) {
            const int d = DigitValue(text[j]);
            if (d < 0) break;
            exponentDigit = true;
            if (value < kExponentCap) value = value * 10 + d;
        }
        // Without a digit the number ends before the "e".
        if (exponentDigit) {
            end = j;
            exponent = exponentNegative ? -value : value;
        }
    }

    const auto first = mantissa.find_first_not_of('0');
    out = Decimal{};
    out.negative = negative;
    if (first != std::string::npos) {
        const auto last = mantissa.find_last_not_of('0');
        out.digits = mantissa.substr(first, last - first + 1);
        out.exponent = integerDigits - qint64(first) + exponent;
    }
    return end;
}

double ToDouble(const Decimal& d)
{
    if (d.digits.empty()) return 0.0;
    if (d.exponent > kLargestExponent) throw Failure(FailureKind::Overflow);
    if (d.exponent < kSmallestExponent) return 0.0;

    std::string form = "0.";
    form += d.digits;
    form += 'e';
    form += std::to_string(d.exponent);
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(form.data(), form.data() + form.size(), value);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        if (d.exponent <= 0) return 0.0;
        // Equal exponents and no trailing zeros: the digit strings compare as the numbers do.
        if (d.exponent != kLargestExponent || d.digits > kLargestRenderedDigits) throw Failure(FailureKind::Overflow);
        value = std::numeric_limits<double>::max();
    } else if (ec != std::errc() || !std::isfinite(value)) {
        throw Failure(FailureKind::Overflow);
    }
    if (value == 0.0) return 0.0;
    return d.negative ? -value : value;
}

// The whole text, blanks around it aside, as one number.
Decimal ParseWhole(const QString& text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && IsBlank(text[i])) ++i;
    Decimal d;
    qsizetype end = ScanNumber(text, i, d);
    if (end == i) throw Failure(FailureKind::NotANumber);
    while (end < n && IsBlank(text[end])) ++end;
    if (end != n) throw Failure(FailureKind::NotANumber);
    return d;
}

double Checked(double result)
{
    if (!std::isfinite(result)) throw Failure(FailureKind::Overflow);
    return result;
}

// Adds one to a string of decimal digits.
void Increment(std::string& digits)
{
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
}

// The decimals a pattern such as "0.00##" shows: at least `least`, at most `most`.
struct NumberPattern {
    int least = 0;
    int most = 0;
};

// "0", then optionally "." with the decimals always shown ("0") before those shown when
// needed ("#").
NumberPattern ParsePattern(const QString& pattern)
{
    NumberPattern decimals;
    if (!pattern.startsWith(u'0')) throw std::invalid_argument("unsupported number pattern");
    if (pattern.size() > 1) {
        if (pattern[1] != u'.') throw std::invalid_argument("unsupported number pattern");
        qsizetype i = 2;
        for (; i < pattern.size() && pattern[i] == u'0'; ++i) ++decimals.least;
        for (; i < pattern.size() && pattern[i] == u'#'; ++i) ++decimals.most;
        if (i != pattern.size()) throw std::invalid_argument("unsupported number pattern");
        decimals.most += decimals.least;
    }
    return decimals;
}

// |value| * 10^decimals rounded half away from zero on the digits themselves, without leading
// zeros; empty for zero.
std::string RoundToDecimals(const Decimal& d, int decimals)
{
    std::string scaled;
    if (!d.digits.empty()) {
        const qint64 kept = d.exponent + decimals;
        if (kept >= 0) {
            const auto available = qint64(d.digits.size());
            scaled = d.digits.substr(0, size_t(std::min(kept, available)));
            if (kept > available) scaled.append(size_t(kept - available), '0');
            if (kept < available && d.digits[size_t(kept)] >= '5') Increment(scaled);
        }
    }
    const auto nonZero = scaled.find_first_not_of('0');
    return nonZero == std::string::npos ? std::string() : scaled.substr(nonZero);
}

// The scaled digits with the separator put back: at least one integer digit, trailing zeros
// dropped down to the decimals always shown, and no separator without decimals after it.
std::string WithSeparator(std::string scaled, const NumberPattern& decimals)
{
    const auto most = size_t(decimals.most);
    if (scaled.size() <= most) scaled.insert(0, most + 1 - scaled.size(), '0');
    std::string out = scaled.substr(0, scaled.size() - most);
    std::string fraction = scaled.substr(scaled.size() - most);
    while (fraction.size() > size_t(decimals.least) && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) {
        out.push_back('.');
        out += fraction;
    }
    return out;
}

}  // namespace

bool TextEquals(const QString& a, const QString& b) { return a == b; }

double LeadingNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    Decimal d;
    if (ScanNumber(text, i, d) == i) return 0.0;
    return ToDouble(d);
}

double LeadingInput(const QString& text)
{
    try {
        return LeadingNumber(text);
    } catch (const Failure& failure) {
        if (failure.kind() == FailureKind::Overflow) throw Failure(FailureKind::OutOfRange);
        throw;
    }
}

double TextToDouble(const QString& text) { return ToDouble(ParseWhole(text)); }

QString DoubleToText(double value)
{
    if (!std::isfinite(value)) throw Failure(FailureKind::Overflow);
    if (value == 0.0) return QStringLiteral("0");
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    if (ec != std::errc()) throw Failure(FailureKind::Overflow);
    QString out = QString::fromLatin1(buffer, end - buffer);
    out.replace(u'e', u'E');
    return out;
}

qint32 TextToLong(const QString& text)
{
    const double value = TextToDouble(text);
    const double floor = std::floor(value);
    const double fraction = value - floor;
    double nearest = floor;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(floor, 2.0) != 0.0)) nearest = floor + 1.0;
    if (nearest < double(std::numeric_limits<qint32>::min()) || nearest > double(std::numeric_limits<qint32>::max()))
        throw Failure(FailureKind::OutOfRange);
    return qint32(nearest);
}

QString FormatWithPattern(const QString& text, const QString& pattern)
{
    const NumberPattern decimals = ParsePattern(pattern);
    const Decimal d = ParseWhole(text);
    ToDouble(d);  // a text beyond the range of a double fails here as it would anywhere else

    const std::string scaled = RoundToDecimals(d, decimals.most);
    const bool zero = scaled.empty();
    std::string out;
    if (d.negative && !zero) out.push_back('-');
    out += WithSeparator(scaled, decimals);
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

QString IntegerToText(qint64 value) { return QString::number(value); }

double Power(double base, double exponent)
{
    Checked(base);
    Checked(exponent);
    if (base < 0.0 && exponent != std::trunc(exponent)) throw Failure(FailureKind::NegativeRoot);
    if (base == 0.0 && exponent < 0.0) throw Failure(FailureKind::DivisionByZero);
    const double result = Checked(std::pow(base, exponent));
    return result == 0.0 ? 0.0 : result;
}

double Add(double a, double b) { return Checked(Checked(a) + Checked(b)); }
double Subtract(double a, double b) { return Checked(Checked(a) - Checked(b)); }
double Multiply(double a, double b) { return Checked(Checked(a) * Checked(b)); }

double Divide(double dividend, double divisor)
{
    Checked(dividend);
    if (Checked(divisor) == 0.0) throw Failure(FailureKind::DivisionByZero);
    return Checked(dividend / divisor);
}

}  // namespace runtime
