#pragma once

// The numeric text rules written a second time, for the differential fuzz targets: a number's
// form scanned by hand, its value read by strtod in the C locale, rendered by printf("%.15G"),
// rounded to decimals on its digits, and the arithmetic of doubles checked by hand. Nothing here
// calls the code under test.

#include "runtime/failure.h"

#include <QString>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

namespace reference {

using runtime::FailureKind;

// A number or what failed.
template <class T>
using Result = std::variant<T, FailureKind>;

inline int Digit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 0x0660 && u <= 0x0669) return u - 0x0660;
    if (u >= 0x06F0 && u <= 0x06F9) return u - 0x06F0;
    return -1;
}

// A number as written: sign, digits before and after the one separator, and the exponent.
struct Written {
    bool negative = false;
    std::string whole;
    std::string fraction;
    long long exponent = 0;  // held at ±10^12, far past any double either way
    qsizetype end = 0;       // the index after it
};

// The longest number at `i`, or none: a sign, digits with at most one "." or "٫" and at least one
// digit, then "e" or "E", a sign and at least one digit, or the number ends before the "e".
inline std::optional<Written> Scan(const QString& t, qsizetype i)
{
    Written w;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) w.negative = t[i++] == u'-';
    bool separator = false;
    for (; i < t.size(); ++i) {
        if (const int d = Digit(t[i]); d >= 0)
            (separator ? w.fraction : w.whole).push_back(char('0' + d));
        else if (!separator && (t[i] == u'.' || t[i].unicode() == 0x066B))
            separator = true;
        else
            break;
    }
    if (w.whole.empty() && w.fraction.empty()) return std::nullopt;
    w.end = i;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        qsizetype j = i + 1;
        bool negative = false;
        if (j < t.size() && (t[j] == u'+' || t[j] == u'-')) negative = t[j++] == u'-';
        long long exponent = 0;
        const qsizetype first = j;
        for (; j < t.size() && Digit(t[j]) >= 0; ++j)
            exponent = std::min(exponent * 10 + Digit(t[j]), 1'000'000'000'000LL);
        if (j > first) {
            w.exponent = negative ? -exponent : exponent;
            w.end = j;
        }
    }
    return w;
}

inline bool Blank(QChar c) { return c == u' ' || c == u'\t'; }

inline std::optional<Written> LeadingForm(const QString& t)
{
    qsizetype i = 0;
    while (i < t.size() && Blank(t[i])) ++i;
    return Scan(t, i);
}

inline std::optional<Written> WholeForm(const QString& t)
{
    auto w = LeadingForm(t);
    if (!w) return std::nullopt;
    qsizetype i = w->end;
    while (i < t.size() && Blank(t[i])) ++i;
    if (i != t.size()) return std::nullopt;
    return w;
}

// The exact value: ±0.digits × 10^point, the digits without zeros at either end; none for zero.
struct Exact {
    bool negative = false;
    std::string digits;
    long long point = 0;
};

inline Exact ExactOf(const Written& w)
{
    const std::string all = w.whole + w.fraction;
    Exact e;
    e.negative = w.negative;
    const auto first = all.find_first_not_of('0');
    if (first == std::string::npos) return e;
    const auto last = all.find_last_not_of('0');
    e.digits = all.substr(first, last - first + 1);
    e.point = (long long)w.whole.size() - (long long)first + w.exponent;
    return e;
}

// strtod's value of the number. DoubleToText of the largest double, "1.79769313486232E+308", lies
// a little above it and reads back as it: up to there a text is the largest double, past it too
// large.
inline Result<double> ValueOf(const Written& w)
{
    const Exact e = ExactOf(w);
    if (e.digits.empty()) return 0.0;
    const std::string c = "0." + e.digits + "e" + std::to_string(e.point);
    errno = 0;
    const double magnitude = std::strtod(c.c_str(), nullptr);
    if (std::isinf(magnitude)) {
        if (e.point == 309 && e.digits <= std::string("179769313486232")) return e.negative ? -DBL_MAX : DBL_MAX;
        return FailureKind::Overflow;
    }
    if (magnitude == 0.0) return 0.0;
    return e.negative ? -magnitude : magnitude;
}

inline Result<double> LeadingNumber(const QString& t)
{
    const auto w = LeadingForm(t);
    return w ? ValueOf(*w) : Result<double>(0.0);
}

inline Result<double> LeadingInput(const QString& t)
{
    const auto r = LeadingNumber(t);
    if (std::holds_alternative<FailureKind>(r) && std::get<FailureKind>(r) == FailureKind::Overflow)
        return FailureKind::OutOfRange;
    return r;
}

inline Result<double> TextToDouble(const QString& t)
{
    const auto w = WholeForm(t);
    if (!w) return FailureKind::NotANumber;
    return ValueOf(*w);
}

inline Result<QString> DoubleToText(double v)
{
    if (!std::isfinite(v)) return FailureKind::Overflow;
    if (v == 0.0) return QStringLiteral("0");
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15G", v);
    return QString::fromLatin1(buffer);
}

inline Result<qint32> TextToLong(const QString& t)
{
    const auto r = TextToDouble(t);
    if (std::holds_alternative<FailureKind>(r)) return std::get<FailureKind>(r);
    const double v = std::get<double>(r);
    // The nearest integer; halfway, the even one.
    double nearest = std::floor(v);
    const double above = v - nearest;
    if (above > 0.5 || (above == 0.5 && std::fmod(nearest, 2.0) != 0.0)) nearest += 1.0;
    if (nearest < -2147483648.0 || nearest > 2147483647.0) return FailureKind::OutOfRange;
    return qint32(nearest);
}

// "0", or "0." then the decimals always shown ("0") and those shown when needed ("#").
struct Pattern {
    int least = 0;
    int most = 0;
};

inline std::optional<Pattern> PatternOf(const QString& p)
{
    if (p.isEmpty() || p[0] != u'0') return std::nullopt;
    Pattern pattern;
    if (p.size() == 1) return pattern;
    if (p[1] != u'.') return std::nullopt;
    qsizetype i = 2;
    while (i < p.size() && p[i] == u'0') ++i, ++pattern.least;
    while (i < p.size() && p[i] == u'#') ++i, ++pattern.most;
    if (i != p.size()) return std::nullopt;
    pattern.most += pattern.least;
    return pattern;
}

// The text's decimal value rounded to the pattern's decimals, half away from zero, digit by digit.
inline Result<QString> FormatWithPattern(const QString& t, const QString& p)
{
    const auto pattern = PatternOf(p);
    if (!pattern) throw std::invalid_argument("pattern");
    const auto w = WholeForm(t);
    if (!w) return FailureKind::NotANumber;
    if (const auto v = ValueOf(*w); std::holds_alternative<FailureKind>(v)) return std::get<FailureKind>(v);

    const Exact e = ExactOf(*w);
    // The digits from 10^(point-1) down to 10^-most, as many as that is (none when the number lies
    // below them all), then the one after, which decides the rounding.
    std::string kept;
    char next = '0';
    const long long count = e.point + pattern->most;  // digits kept
    if (!e.digits.empty() && count >= 0) {
        for (long long k = 0; k < count; ++k)
            kept.push_back(k < (long long)e.digits.size() ? e.digits[size_t(k)] : '0');
        if (count < (long long)e.digits.size()) next = e.digits[size_t(count)];
    }
    if (next >= '5') {
        long long k = (long long)kept.size() - 1;
        for (; k >= 0 && kept[size_t(k)] == '9'; --k) kept[size_t(k)] = '0';
        if (k >= 0)
            ++kept[size_t(k)];
        else
            kept.insert(kept.begin(), '1');
    }
    // kept is |value| × 10^most as an integer: put the separator back.
    while (kept.size() < size_t(pattern->most) + 1) kept.insert(kept.begin(), '0');
    std::string integer = kept.substr(0, kept.size() - size_t(pattern->most));
    std::string decimals = kept.substr(kept.size() - size_t(pattern->most));
    while (integer.size() > 1 && integer[0] == '0') integer.erase(0, 1);
    while (decimals.size() > size_t(pattern->least) && decimals.back() == '0') decimals.pop_back();
    const bool zero = kept.find_first_not_of('0') == std::string::npos;
    std::string out = (e.negative && !zero ? "-" : "") + integer;
    if (!decimals.empty()) out += "." + decimals;
    return QString::fromLatin1(out.c_str());
}

inline QString IntegerToText(qint64 v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld", (long long)v);
    return QString::fromLatin1(buffer);
}

inline bool TextEquals(const QString& a, const QString& b)
{
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].unicode() != b[i].unicode()) return false;
    return true;
}

inline QString Message(FailureKind kind)
{
    switch (kind) {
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

// Arithmetic on doubles: no infinity or NaN in or out, no division by zero, no root of a negative.
inline Result<double> Finite(double v)
{
    if (!std::isfinite(v)) return FailureKind::Overflow;
    return v;
}

enum class Operation { Add, Subtract, Multiply, Divide, Power };

inline Result<double> Arithmetic(Operation op, double a, double b)
{
    if (!std::isfinite(a) || !std::isfinite(b)) return FailureKind::Overflow;
    switch (op) {
    case Operation::Add:
        return Finite(a + b);
    case Operation::Subtract:
        return Finite(a - b);
    case Operation::Multiply:
        return Finite(a * b);
    case Operation::Divide:
        if (b == 0.0) return FailureKind::DivisionByZero;
        return Finite(a / b);
    case Operation::Power: {
        if (a < 0.0 && b != std::trunc(b)) return FailureKind::NegativeRoot;
        if (a == 0.0 && b < 0.0) return FailureKind::DivisionByZero;
        // C's pow itself, as the squares and roots are defined: the compiler would make a
        // constant exponent of 2 a product, which rounds differently now and then.
        const volatile double exponent = b;
        const auto r = Finite(std::pow(a, exponent));
        if (std::holds_alternative<double>(r) && std::get<double>(r) == 0.0) return 0.0;
        return r;
    }
    }
    return FailureKind::Overflow;
}

}  // namespace reference
