// Each numeric text function against the rules written a second time in reference.h: the same
// value to the bit, the same text, the same failure, for any text, number, pattern or pair of
// doubles.

#include "fuzz/reference.h"
#include "runtime/numerictext.h"

#include <cstdint>
#include <cstring>

namespace {

using runtime::Failure;
using runtime::FailureKind;

// Escapes what would break up the report. A lone surrogate has no UTF-8 form and is printed as a
// replacement.
QByteArray Shown(const QString& text) { return text.toUtf8().toPercentEncoding(" .+-eE٫"); }

[[noreturn]] void Differs(const char* function, const QString& input, const QString& got, const QString& expected)
{
    fprintf(stderr, "%s(\"%s\"): got %s, expected %s\n", function, Shown(input).constData(), got.toUtf8().constData(),
            expected.toUtf8().constData());
    abort();
}

// 17 significant digits give different finite doubles different texts; with fewer, a report could
// show the same number on both sides.
QString Describe(const reference::Result<double>& r)
{
    if (std::holds_alternative<FailureKind>(r)) return QStringLiteral("failure %1").arg(int(std::get<FailureKind>(r)));
    char buffer[64];
    snprintf(buffer, sizeof buffer, "%.17g", std::get<double>(r));
    return QString::fromLatin1(buffer);
}

// Quotes make an empty or blank text visible. The constexpr branch is needed because
// QString::number does not take a QString.
template <class T>
QString Describe(const reference::Result<T>& r)
{
    if (std::holds_alternative<FailureKind>(r)) return QStringLiteral("failure %1").arg(int(std::get<FailureKind>(r)));
    if constexpr (std::is_same_v<T, QString>)
        return u'"' + std::get<T>(r) + u'"';
    else
        return QString::number(std::get<T>(r));
}

// Turns a thrown Failure into a value, so that both sides have the same type and the kinds can be
// compared. Other exceptions pass through, and CheckText relies on that for std::invalid_argument.
template <class F>
auto Run(F&& f) -> reference::Result<decltype(f())>
{
    try {
        return f();
    } catch (const Failure& failure) {
        return failure.kind();
    }
}

// The alternatives have to match before either is taken out. Comparing bytes also lets a NaN equal
// itself, which == would not.
bool Same(const reference::Result<double>& a, const reference::Result<double>& b)
{
    if (a.index() != b.index()) return false;
    if (std::holds_alternative<FailureKind>(a)) return std::get<FailureKind>(a) == std::get<FailureKind>(b);
    return std::memcmp(&std::get<double>(a), &std::get<double>(b), sizeof(double)) == 0;  // -0 is not 0
}

template <class T>
bool Same(const reference::Result<T>& a, const reference::Result<T>& b)
{
    return a == b;
}

// Both results must have the same type, so a tested function that returned another type than its
// reference would not compile here.
template <class T>
void Expect(const char* function, const QString& input, const reference::Result<T>& got,
            const reference::Result<T>& expected)
{
    if (!Same(got, expected)) Differs(function, input, Describe(got), Describe(expected));
}

// Takes infinities and NaN too, on which both sides must fail alike.
void CheckRendering(double value)
{
    char shown[64];
    // Hexadecimal shows a finite double exactly: 0.1 prints as 0x1.999999999999ap-4.
    snprintf(shown, sizeof shown, "%a", value);
    const QString input = QString::fromLatin1(shown);
    const auto text = Run([&] { return runtime::DoubleToText(value); });
    Expect("DoubleToText", input, text, reference::DoubleToText(value));
    if (std::holds_alternative<QString>(text)) {
        // What the programs write reads back to the same 15 digits.
        const auto back = Run([&] { return runtime::TextToDouble(std::get<QString>(text)); });
        // The first test guards the second, as std::get would throw if reading back had failed.
        if (!std::holds_alternative<double>(back) ||
            reference::DoubleToText(std::get<double>(back)) != reference::Result<QString>(std::get<QString>(text)))
            Differs("TextToDouble(DoubleToText)", std::get<QString>(text), Describe(back), input);
    }
}

// Compares each reader of text with its reference, then the pattern, and last renders the numbers
// that were read, so that doubles reached through texts are covered as well.
void CheckText(const QString& text, const QString& pattern = QStringLiteral("0.#####"))
{
    const auto leading = Run([&] { return runtime::LeadingNumber(text); });
    Expect("LeadingNumber", text, leading, reference::LeadingNumber(text));
    Expect("LeadingInput", text, Run([&] { return runtime::LeadingInput(text); }), reference::LeadingInput(text));
    const auto whole = Run([&] { return runtime::TextToDouble(text); });
    Expect("TextToDouble", text, whole, reference::TextToDouble(text));
    Expect("TextToLong", text, Run([&] { return runtime::TextToLong(text); }), reference::TextToLong(text));

    // The reference looks at the pattern before the text, so a pattern it refuses must make the
    // tested function throw too, even when the text is no number.
    bool invalid = false;
    reference::Result<QString> expected = FailureKind::NotANumber;
    try {
        expected = reference::FormatWithPattern(text, pattern);
    } catch (const std::invalid_argument&) {
        invalid = true;
    }
    try {
        const auto formatted = Run([&] { return runtime::FormatWithPattern(text, pattern); });
        // Getting this far means that the tested function did not throw, which is wrong for a
        // refused pattern whatever it returned.
        if (invalid)
            Differs("FormatWithPattern, a pattern it does not take", pattern, Describe(formatted), "invalid_argument");
        Expect("FormatWithPattern", text + QStringLiteral(" | ") + pattern, formatted, expected);
    } catch (const std::invalid_argument&) {
        // The reverse case: the tested function refused a pattern that the reference takes.
        if (!invalid)
            Differs("FormatWithPattern", text + QStringLiteral(" | ") + pattern, "invalid_argument",
                    Describe(expected));
    }

    if (std::holds_alternative<double>(leading)) CheckRendering(std::get<double>(leading));
    if (std::holds_alternative<double>(whole)) CheckRendering(std::get<double>(whole));
}

// Texts that the alphabet of numbers reaches far more often than raw bytes do.
QString FromAlphabet(const uint8_t* data, size_t size)
{
    // Has a 5 from each of the three sets of digits, the digit at which rounding turns.
    static const char16_t alphabet[] =
        u"0123456789.eE+- \t\u0660\u0661\u0665\u0669\u06F0\u06F5\u06F9\u066Bx\u0633\u0640\xD800";
    constexpr size_t letters = sizeof alphabet / sizeof alphabet[0] - 1;
    QString text;
    for (size_t i = 0; i < size; ++i) text.append(QChar(alphabet[data[i] % letters]));
    return text;
}

// A number as a user types one: blanks, a sign, whole digits, a separator and decimals, an
// exponent, each from the bytes, in one of the three sets of digits.
QString NumberShaped(const uint8_t* data, size_t size)
{
    size_t at = 0;
    // Gives 0 when the bytes run out, so a short input still makes a text: the missing digits are
    // zeros and the missing options are off.
    const auto next = [&]() -> unsigned { return at < size ? data[at++] : 0; };
    // Bit by bit: 1 a leading blank, 2 a sign, 4 minus, 8 a separator, 16 the Arabic one, 32 an
    // exponent, and the top two bits the set of digits.
    const unsigned form = next();
    const unsigned lengths = next();
    static const char16_t zeros[] = {u'0', 0x0660, 0x06F0};
    // The fourth value of the two bits wraps round to the ASCII digits. One number keeps to one
    // set.
    const char16_t zero = zeros[(form >> 6) % 3];
    const auto digits = [&](unsigned count) {
        QString out;
        for (unsigned i = 0; i < count; ++i) out += QChar(char16_t(zero + next() % 10));
        return out;
    };
    QString text;
    if (form & 1) text += u' ';
    if (form & 2) text += (form & 4) ? u'-' : u'+';
    // The whole byte counts here and its upper half again for the decimals: 0x23 is 35, so 35 % 12
    // = 11 whole digits and 2 decimals. Either count can be 0, which gives forms such as ".5" and
    // "5.".
    text += digits(lengths % 12);
    if (form & 8) {
        text += (form & 16) ? QChar(0x066B) : QChar(u'.');
        text += digits((lengths >> 4) % 10);
    }
    if (form & 32) {
        const unsigned e = next();
        text += (e & 1) ? u'E' : u'e';
        if (e & 2) text += (e & 4) ? u'-' : u'+';
        // 0 to 3 digits. With none the number ends before the "e", and with three the exponent can
        // lie far beyond a double.
        text += digits(e >> 6);
    }
    // Bytes still left follow as characters up to U+00FF; such a tail can leave a text with a
    // leading number that is no number as a whole.
    if (next() & 1) text += u' ';
    while (at < size) text += QChar(char16_t(next()));
    return text;
}

// Bit 0 adds the point, bits 1 and 2 count the zeros and bits 3 to 5 the "#" signs: 0x1B gives
// "0.0###". Zeros or signs without the point make a pattern that the reference refuses.
QString PatternFrom(uint8_t shape)
{
    // Mostly "0", "0.00##" and the like; now and then a pattern no caller may give.
    QString pattern = QStringLiteral("0");
    if (shape & 1) pattern += u'.';
    pattern += QString(int(shape >> 1 & 3), u'0');
    pattern += QString(int(shape >> 3 & 7), u'#');
    // With both top bits set, one more character goes in at any place, the two ends included; the
    // result may still be a valid pattern.
    if ((shape & 0xC0) == 0xC0) pattern.insert(int(shape >> 1 & 7) % (pattern.size() + 1), QChar(u"0.#x"[shape & 3]));
    return pattern;
}

}  // namespace

// The first byte chooses the functions to compare and how the remaining bytes become their
// arguments.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const uint8_t mode = data[0] % 7;
    ++data;
    --size;
    switch (mode) {
    case 0:
        CheckText(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
        break;
    case 1:  // raw UTF-16, lone surrogates included
        CheckText(QString(reinterpret_cast<const QChar*>(data), qsizetype(size / 2)));
        break;
    case 2:
        CheckText(FromAlphabet(data, size));
        break;
    case 3:
        CheckText(NumberShaped(data, size));
        break;
    case 4:
        // One byte is spent on the pattern and the rest on the text, so at least one is needed.
        if (size >= 1) CheckText(NumberShaped(data + 1, size - 1), PatternFrom(data[0]));
        break;
    case 5:
        if (size >= 16) {
            double a, b;
            memcpy(&a, data, 8);
            memcpy(&b, data + 8, 8);
            // No test for finiteness, as the reference also says how infinities and NaN must fail.
            CheckRendering(a);
            const QString input = QStringLiteral("%1, %2").arg(a, 0, 'g', 17).arg(b, 0, 'g', 17);
            using reference::Operation;
            Expect("Add", input, Run([&] { return runtime::Add(a, b); }), reference::Arithmetic(Operation::Add, a, b));
            Expect("Subtract", input, Run([&] { return runtime::Subtract(a, b); }),
                   reference::Arithmetic(Operation::Subtract, a, b));
            Expect("Multiply", input, Run([&] { return runtime::Multiply(a, b); }),
                   reference::Arithmetic(Operation::Multiply, a, b));
            Expect("Divide", input, Run([&] { return runtime::Divide(a, b); }),
                   reference::Arithmetic(Operation::Divide, a, b));
            Expect("Power", input, Run([&] { return runtime::Power(a, b); }),
                   reference::Arithmetic(Operation::Power, a, b));
            qint64 whole;
            // Reads the first double's eight bytes again as an integer, which reaches the whole
            // 64-bit range.
            memcpy(&whole, data, 8);
            if (runtime::IntegerToText(whole) != reference::IntegerToText(whole))
                Differs("IntegerToText", input, runtime::IntegerToText(whole), reference::IntegerToText(whole));
            // Each kind must come back from the Failure unchanged, with the reference's message
            // and a what() that is not empty.
            const auto kind = FailureKind(data[0] % 5);
            const Failure failure(kind);
            if (failure.message() != reference::Message(kind) || failure.kind() != kind || !*failure.what())
                Differs("Failure::message", QString::number(int(kind)), failure.message(), reference::Message(kind));
        }
        break;
    case 6: {
        // Two texts of the alphabet, equal or a character apart.
        const QString a = FromAlphabet(data, size / 2);
        // The length decides how the two relate: even gives separate texts, 4n + 1 equal ones, and
        // 4n + 3 a copy with the lowest bit of its middle character flipped. 7 bytes make three
        // characters that differ at index 1 only.
        QString b = (size & 1) ? a : FromAlphabet(data + size / 2, size - size / 2);
        if ((size & 3) == 3 && !b.isEmpty()) b[b.size() / 2] = QChar(b[b.size() / 2].unicode() ^ 1);
        if (runtime::TextEquals(a, b) != reference::TextEquals(a, b))
            Differs("TextEquals", a + QStringLiteral(" | ") + b, QString::number(runtime::TextEquals(a, b)),
                    QString::number(reference::TextEquals(a, b)));
        // The first text is also checked as a number, so the mode exercises more than equality.
        CheckText(a);
        break;
    }
    }
    return 0;
}
