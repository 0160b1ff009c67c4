// Properties of the numeric text functions on any input: nothing crashes, no infinity or NaN
// comes out, a rendered double reads back to the same 15 digits, TextToLong agrees with
// rounding TextToDouble, and the pattern stays within half a unit of its last decimal.

#include "runtime/numerictext.h"

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

using runtime::Failure;
using runtime::FailureKind;

// Active in every build, unlike assert, which NDEBUG removes.
void Check(bool condition, const char* what)
{
    if (!condition) {
        fprintf(stderr, "property broken: %s\n", what);
        abort();
    }
}

// For calls where only success matters and not the kind of failure. An exception of another type
// passes through and ends the run as a crash.
template <class F>
auto Try(F&& f) -> std::optional<decltype(f())>
{
    try {
        return f();
    } catch (const Failure&) {
        return std::nullopt;
    }
}

// A small alphabet that reaches the number forms far more often than raw bytes do.
QString FromAlphabet(const uint8_t* data, size_t size)
{
    // The lone surrogate stands last because a hex escape takes in all hex digits that follow it.
    static const char16_t alphabet[] = u"0123456789.eE+- \t\u0660\u0661\u0669\u06F0\u06F9\u066Bx\u0633\u0640\xD800";
    constexpr size_t letters = sizeof alphabet / sizeof alphabet[0] - 1;
    QString text;
    text.reserve(qsizetype(size));
    for (size_t i = 0; i < size; ++i) text.append(QChar(alphabet[data[i] % letters]));
    return text;
}

// Takes finite values only: the conversions here are not wrapped in Try, so a Failure from either
// would end the run.
void CheckRendering(double value)
{
    const QString text = runtime::DoubleToText(value);
    // Each spelling of infinity or NaN by printf has one of these letters, while a number has none
    // but the E of its exponent.
    Check(!text.contains(u'n') && !text.contains(u'N') && !text.contains(u'i'), "no infinity or NaN is written");
    Check(text != QStringLiteral("-0"), "zero is never -0");
    const double back = runtime::TextToDouble(text);
    // Compares texts and not doubles, since 15 digits do not tell all doubles apart:
    // 0.30000000000000004 is written "0.3" and reads back as another double with the same text.
    Check(runtime::DoubleToText(back) == text, "a rendered double reads back to the same 15 digits");
}

// Puts one text through the different readers and holds their results against each other, so no
// second implementation is needed.
void CheckText(const QString& text)
{
    const auto leading = Try([&] { return runtime::LeadingNumber(text); });
    if (leading) {
        Check(std::isfinite(*leading), "LeadingNumber is finite");
        CheckRendering(*leading);
    }

    // The starting value is never looked at: it is used only when TextToDouble failed, and the
    // catch has then replaced it.
    FailureKind wholeFailure = FailureKind::NotANumber;
    std::optional<double> whole;
    try {
        whole = runtime::TextToDouble(text);
    } catch (const Failure& f) {
        wholeFailure = f.kind();
    }

    std::optional<FailureKind> longFailure;
    qint32 asLong = 0;
    try {
        asLong = runtime::TextToLong(text);
    } catch (const Failure& f) {
        longFailure = f.kind();
    }

    const auto pattern = Try([&] { return runtime::FormatWithPattern(text, QStringLiteral("0.#####")); });

    // An empty longFailure equals no kind, so a TextToLong that succeeds here breaks the property
    // as well.
    if (!whole) {
        Check(longFailure == wholeFailure, "TextToLong fails as TextToDouble does");
        Check(!pattern, "the pattern fails on what is no number");
        return;
    }
    Check(std::isfinite(*whole), "TextToDouble is finite");
    Check(leading && *leading == *whole, "a whole number is also the leading number");
    CheckRendering(*whole);

    // nearbyint follows the current rounding mode, so the mode is set first: 2.5 then gives 2 and
    // 3.5 gives 4.
    std::fesetround(FE_TONEAREST);
    const double nearest = std::nearbyint(*whole);
    // The limits apply after rounding: 2147483647.4 still fits, while 2147483647.5 goes to the
    // even 2147483648 and must fail. The cast is reached only inside the limits, as it is
    // undefined beyond them.
    if (nearest >= -2147483648.0 && nearest <= 2147483647.0)
        Check(!longFailure && asLong == qint32(nearest), "TextToLong rounds to nearest, ties to even");
    else
        Check(longFailure == FailureKind::OutOfRange, "TextToLong fails outside 32 bits");

    Check(pattern.has_value(), "the pattern takes every number");
    Check(*pattern != QStringLiteral("-0"), "the pattern never gives -0");
    const auto separator = pattern->indexOf(u'.');
    // "0.12345" has 7 characters and its point at 1, so 7 − 1 − 1 = 5 decimals. Without a point
    // the index is negative and the text passes.
    Check(separator < 0 || pattern->size() - separator - 1 <= 5, "at most five decimals");
    Check(separator < 0 || !pattern->endsWith(u'0'), "no trailing zeros");
    const auto rounded = Try([&] { return runtime::TextToDouble(*pattern); });
    Check(rounded.has_value(), "the pattern reads back");
    // 0.000005 lies exactly 5e-6 from both of its neighbours, so the bound is a hair wider for
    // binary error. The second term grows with the number, as reading back is only that exact for
    // large ones.
    Check(std::fabs(*rounded - *whole) <= 5e-6 * (1 + 1e-9) + std::fabs(*whole) * 1e-15,
          "the pattern is within half a unit of its last decimal");
}

}  // namespace

// The first byte picks how the remaining ones are read, and an empty input has none to give.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const uint8_t mode = data[0] % 4;
    ++data;
    --size;
    switch (mode) {
    case 0:
        // Malformed UTF-8 is replaced while decoding, so lone surrogates come in through the other
        // modes.
        CheckText(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
        break;
    case 1:  // raw UTF-16, lone surrogates included
        CheckText(QString(reinterpret_cast<const QChar*>(data), qsizetype(size / 2)));
        break;
    case 2:
        CheckText(FromAlphabet(data, size));
        break;
    case 3:
        if (size >= 16) {
            double a, b;
            memcpy(&a, data, 8);
            memcpy(&b, data + 8, 8);
            // The bytes may form an infinity or NaN, which must not reach CheckRendering; the
            // arithmetic below gets them all the same and may fail but not return one.
            if (std::isfinite(a)) CheckRendering(a);
            for (auto f : {runtime::Add, runtime::Subtract, runtime::Multiply, runtime::Divide, runtime::Power}) {
                const auto r = Try([&] { return f(a, b); });
                Check(!r || std::isfinite(*r), "arithmetic never gives an infinity or NaN");
            }
        }
        break;
    }
    return 0;
}
