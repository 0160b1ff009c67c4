// The three arithmetic entry points against their formulas, with the numeric text rules of
// reference.h: Varnok's amount × source factor ÷ (divisor × target factor) and its whole-number
// test, Skelvi's (d − b) ÷ (a − c) from the rendered differences, and Brunthe's answer from the
// first ticked given, with the captions' order of the givens.

#include "converter/catalogue.h"
#include "converter/conversion.h"
#include "fuzz/reference.h"
#include "runtime/numerictext.h"
#include "solver/solving.h"
#include "square/answers.h"

#include <QStringList>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

using reference::FailureKind;
// Either a value or the kind of failure that stopped it, so each expected step below can be
// compared with the tested code's result as plain data, without exceptions.
template <class T>
using Result = reference::Result<T>;

// Keeps letters, digits and the listed signs readable and turns the rest into %XX, so a control
// character such as a newline prints as %0A and the report stays on one line.
QByteArray Shown(const QString& text) { return text.toUtf8().toPercentEncoding(" .+-eE٫"); }

// Ends the run by abort, which libFuzzer takes as a crash and answers by saving the input bytes.
// It does not return, so a check after a call may assume that its values agreed.
[[noreturn]] void Differs(const char* what, const QStringList& inputs, const QString& got, const QString& expected)
{
    QByteArray all;
    // The quotes mark where each text begins and ends, so an empty one or one of blanks still
    // shows.
    for (const QString& input : inputs) all += "\"" + Shown(input) + "\" ";
    fprintf(stderr, "%s(%s): got %s, expected %s\n", what, all.constData(), got.toUtf8().constData(),
            expected.toUtf8().constData());
    abort();
}

// Reads the fuzzer's bytes as a few short texts: numbers of every form, letters and units.
class Reader {
public:
    // Keeps the pointer without copying, so the bytes must outlive the reader.
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // Past the end each read gives 0, so an input of any length still yields all the operands: a
    // text then becomes "0" and a unit name the empty one.
    unsigned Byte() { return at_ < size_ ? data_[at_++] : 0; }
    bool Empty() const { return at_ >= size_; }

    // The first byte chooses the form: below 16 a double printed from the next eight bytes,
    // otherwise shape % 12 characters of the alphabet. 17 thus gives five characters and 24 the
    // empty text.
    QString Text()
    {
        static const char16_t alphabet[] = u"0123456789.eE+- \u0660\u0663\u0669\u06F4\u066Bس\u0640";
        // Less one for the literal's closing zero, which must not be picked as a character.
        constexpr unsigned letters = sizeof alphabet / sizeof alphabet[0] - 1;
        const unsigned shape = Byte();
        QString text;
        if (shape < 16) {  // a number as printf writes it, to reach large, tiny and exact values
            double v;
            unsigned char bytes[8];
            for (auto& b : bytes) b = (unsigned char)Byte();
            // Copies the bits as they are, so infinities and NaNs occur too; printf writes those
            // as words, which the reference reads as no number.
            memcpy(&v, bytes, 8);
            char buffer[64];
            // Shapes 0 to 15 ask for 1 to 16 significant digits, from coarse values to ones finer
            // than the 15 digits that the programs write.
            snprintf(buffer, sizeof buffer, "%.*g", int(shape) + 1, v);
            return QString::fromLatin1(buffer);
        }
        for (unsigned n = shape % 12; n > 0; --n) text += QChar(alphabet[Byte() % letters]);
        return text;
    }

    // The low two bits of the first byte pick the category and the rest the unit: 13 is category
    // 1, unit 3 modulo the number of units. Source and target are drawn apart, so they may come
    // from different categories.
    QString UnitName()
    {
        const unsigned pick = Byte();
        const auto& units = converter::kCatalogue[pick % 4].units;
        QString name = QString::fromUtf8(units[(pick >> 2) % units.size()].name);
        // Five values in eight keep the real name. The others give no name, a name with a blank
        // too many or a free text, to reach units that are not found.
        switch (Byte() % 8) {
        case 0:
            return QString();
        case 1:
            return name + u' ';
        case 2:
            return Text();
        default:
            return name;
        }
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// Compares names code unit by code unit through all categories and takes the first match, so a
// name that stands twice has its earlier factor. None means that no unit has the name.
std::optional<double> FactorOf(const QString& name)
{
    for (const auto& category : converter::kCatalogue)
        for (const auto& unit : category.units)
            if (reference::TextEquals(QString::fromUtf8(unit.name), name)) return unit.factor;
    return std::nullopt;
}

// Asked before a value is taken out of a result that may have failed, as std::get throws on the
// alternative that is not held.
template <class T>
bool Failed(const Result<T>& r)
{
    return std::holds_alternative<FailureKind>(r);
}

// Works out the expected outcome step by step from the reference, then runs the tested conversion
// once and compares. With factors 10 and 4, amount "3" and divisor "2" give 30 ÷ 8, so "3.75".
void CheckConvert(Reader& in)
{
    const QString amount = in.Text(), divisor = in.Text(), source = in.UnitName(), target = in.UnitName();
    using Outcome = converter::Conversion::Outcome;
    // Each early return before the quotient leaves this value standing, so it has to be the
    // starting one.
    Outcome outcome = Outcome::StoppedBeforeOutput;
    QString result, caption;
    // A lambda called on the spot: a return ends the expected calculation at the first failing
    // step, and the comparison below still takes place.
    [&] {
        // An unknown unit counts as factor 0. An unknown source therefore gives 0, while an
        // unknown target makes the second product 0 and the division fail.
        const double sourceFactor = FactorOf(source).value_or(0.0);
        const double targetFactor = FactorOf(target).value_or(0.0);
        const auto a = reference::TextToDouble(amount);
        if (Failed(a)) return;
        const auto first = reference::Arithmetic(reference::Operation::Multiply, std::get<double>(a), sourceFactor);
        if (Failed(first)) return;
        const auto d = reference::TextToDouble(divisor);
        if (Failed(d)) return;
        const auto second = reference::Arithmetic(reference::Operation::Multiply, std::get<double>(d), targetFactor);
        if (Failed(second)) return;
        const auto quotient =
            reference::Arithmetic(reference::Operation::Divide, std::get<double>(first), std::get<double>(second));
        if (Failed(quotient)) return;
        result = std::get<QString>(reference::DoubleToText(std::get<double>(quotient)));
        // From here a result exists, so a later stop must still be compared with its text.
        outcome = Outcome::StoppedAfterResult;
        // The whole-number test on the rendered text; beyond 32 bits the text stays as rendered.
        const auto whole = reference::TextToLong(result);
        if (!Failed(whole)) {
            const double difference = std::get<double>(reference::TextToDouble(result)) - std::get<qint32>(whole);
            // Only a text that is not whole goes through the pattern: "2.5" differs from its
            // rounded 2 and stays "2.5", and "1E-06" differs from 0 and becomes "0".
            if (difference != 0) result = std::get<QString>(reference::FormatWithPattern(result, "0.#####"));
        } else if (std::get<FailureKind>(whole) != FailureKind::OutOfRange) {
            return;
        }
        caption = target;
        outcome = Outcome::Complete;
    }();
    if (outcome == Outcome::StoppedBeforeOutput) result.clear();

    const auto got = converter::Convert(amount, divisor, source, target);
    const QStringList inputs{amount, divisor, source, target};
    // The outcome comes first because it decides what else counts: the result unless the
    // conversion stopped before it, and the caption only when it completed.
    if (got.outcome != outcome)
        Differs("Convert outcome", inputs, QString::number(int(got.outcome)), QString::number(int(outcome)));
    if (outcome != Outcome::StoppedBeforeOutput && got.result != result) Differs("Convert", inputs, got.result, result);
    if (outcome == Outcome::Complete && got.caption != caption)
        Differs("Convert caption", inputs, got.caption, caption);
}

// Follows the order in which the inputs are read, a, c, d, b, since with several bad inputs the
// first one read decides the failure. For a = 5, b = 1, c = 3, d = 7 the differences are 2 and 6,
// and x is 3.
void CheckSolve(Reader& in)
{
    const QString a = in.Text(), b = in.Text(), c = in.Text(), d = in.Text();
    using Outcome = solver::Solution::Outcome;
    // Fields that the calculation does not reach keep the defaults of Solution, and the
    // differences are compared even then.
    solver::Solution expected;
    [&] {
        // Leaves the differences alone, so one that was found before the failure stays expected.
        const auto fail = [&](FailureKind kind) {
            expected.outcome = Outcome::Failed;
            expected.failure = kind;
            expected.steps = solver::Solution::Steps::Hidden;
        };
        // Reads the number at the start of the text: "5x" counts as 5 and an empty text as 0, and
        // a number too large for a double fails as OutOfRange.
        const auto ra = reference::LeadingInput(a);
        if (Failed(ra)) return fail(std::get<FailureKind>(ra));
        const auto rc = reference::LeadingInput(c);
        if (Failed(rc)) return fail(std::get<FailureKind>(rc));
        const auto aMinusC =
            reference::Arithmetic(reference::Operation::Subtract, std::get<double>(ra), std::get<double>(rc));
        if (Failed(aMinusC)) return fail(std::get<FailureKind>(aMinusC));
        // Set before d and b are read, so a failure in either of them still leaves this difference
        // in place.
        expected.aMinusC = std::get<QString>(reference::DoubleToText(std::get<double>(aMinusC)));
        const auto rd = reference::LeadingInput(d);
        if (Failed(rd)) return fail(std::get<FailureKind>(rd));
        const auto rb = reference::LeadingInput(b);
        if (Failed(rb)) return fail(std::get<FailureKind>(rb));
        const auto dMinusB =
            reference::Arithmetic(reference::Operation::Subtract, std::get<double>(rd), std::get<double>(rb));
        if (Failed(dMinusB)) return fail(std::get<FailureKind>(dMinusB));
        expected.dMinusB = std::get<QString>(reference::DoubleToText(std::get<double>(dMinusB)));
        // x from the differences as written.
        const double p = std::get<double>(reference::LeadingNumber(expected.dMinusB));
        const double q = std::get<double>(reference::LeadingNumber(expected.aMinusC));
        // Has to come before the division, which would report a zero divisor as a failure. With a
        // = c, equal b and d leave every number a solution, and different ones leave none.
        if (q == 0.0) {
            expected.outcome = Outcome::NoSingleSolution;
            expected.steps = solver::Solution::Steps::FirstRowOnly;
            expected.message =
                p == 0.0 ? QStringLiteral("كل عدد حل لهذه المعادلة") : QStringLiteral("لا يوجد حل لهذه المعادلة");
            return;
        }
        // Both operands are finite here, yet the quotient can still overflow, as 1E+308 ÷ 0.1
        // does.
        const auto x = reference::Arithmetic(reference::Operation::Divide, p, q);
        if (Failed(x)) return fail(std::get<FailureKind>(x));
        expected.x = std::get<QString>(reference::DoubleToText(std::get<double>(x)));
        expected.outcome = Outcome::Solved;
        expected.steps = solver::Solution::Steps::BothRows;
    }();

    const solver::Solution got = solver::Solve(a, b, c, d);
    const QStringList inputs{a, b, c, d};
    const auto same = [&](const char* what, const QString& g, const QString& e) {
        if (g != e) Differs(what, inputs, g, e);
    };
    same("Solve outcome", QString::number(int(got.outcome)), QString::number(int(expected.outcome)));
    same("Solve steps", QString::number(int(got.steps)), QString::number(int(expected.steps)));
    same("Solve a - c", got.aMinusC, expected.aMinusC);
    same("Solve d - b", got.dMinusB, expected.dMinusB);
    // A failed solution is compared by its kind of failure, and x and the message are left out.
    if (expected.outcome == Outcome::Failed) {
        same("Solve failure", QString::number(int(got.failure)), QString::number(int(expected.failure)));
        return;
    }
    same("Solve x", got.x, expected.x);
    same("Solve message", got.message, expected.message);
}

// Checks the choice of the given for all quantities in both orders, then the one answer that the
// ticks and texts lead to.
void CheckSquare(Reader& in)
{
    using square::Quantity;
    // Bits 0 to 2 tick the required quantities and bits 3 to 5 the givens, so 17 requires quantity
    // 0 and gives quantity 1. The top two bits have no effect.
    const unsigned ticks = in.Byte();
    square::PerQuantity<bool> required{}, givens{};
    for (int i = 0; i < 3; ++i) {
        required[size_t(i)] = ticks >> i & 1;
        givens[size_t(i)] = ticks >> (i + 3) & 1;
    }
    // Braces evaluate their items from left to right, so the same bytes always fill the same
    // texts.
    square::PerQuantity<QString> inputs{in.Text(), in.Text(), in.Text()};

    // The givens each required quantity takes, first to last, for its answer and for its caption.
    constexpr Quantity S = Quantity::Side, P = Quantity::Perimeter, A = Quantity::Area;
    // Rows are indexed by the required quantity, which its own row leaves out. The two tables
    // differ in the first row alone: the side's answer tries the perimeter first, its caption the
    // area.
    const Quantity answerOrder[3][2] = {{P, A}, {S, A}, {S, P}};
    const Quantity captionOrder[3][2] = {{A, P}, {S, A}, {S, P}};
    for (const Quantity q : {S, P, A}) {
        for (const auto order : {square::Order::Answer, square::Order::Caption}) {
            const auto& tries = (order == square::Order::Answer ? answerOrder : captionOrder)[size_t(q)];
            std::optional<Quantity> first;
            for (const Quantity g : tries)
                if (!first && givens[size_t(g)]) first = g;
            // Two empty choices count as equal. In the report 9 stands for no given.
            if (square::FirstTickedGiven(q, givens, order) != first)
                Differs(order == square::Order::Answer ? "FirstTickedGiven, answer" : "FirstTickedGiven, caption",
                        {QString::number(int(q)), QString::number(ticks)},
                        QString::number(int(square::FirstTickedGiven(q, givens, order).value_or(Quantity(9)))),
                        QString::number(int(first.value_or(Quantity(9)))));
        }
    }

    // The answer: x / 4, x^0.5, x × 4, x^0.5 × 4, x^2, (x / 4)^2, as Power and the checked
    // arithmetic take them.
    Result<std::optional<QString>> expected = std::optional<QString>();
    // Set as soon as a given is chosen, and empty when no answer is expected at all.
    std::optional<std::pair<Quantity, Quantity>> pair;  // the answer's required and given quantity
    for (const Quantity q : {S, P, A}) {
        if (!required[size_t(q)]) continue;
        std::optional<Quantity> given;
        for (const Quantity g : answerOrder[size_t(q)])
            if (!given && givens[size_t(g)]) given = g;
        // Ends the search instead of going on to the next quantity: with side and perimeter
        // required and only the side given, nothing is expected, though the perimeter could be
        // found.
        if (!given) break;
        pair = {q, *given};
        // Only the chosen given is read, so what the other texts hold cannot make the answer fail.
        const auto x = reference::LeadingInput(inputs[size_t(*given)]);
        if (Failed(x)) {
            expected = std::get<FailureKind>(x);
            break;
        }
        using reference::Operation;
        const double v = std::get<double>(x);
        // Hands an earlier failure on unchanged, so chained steps report the first one. The
        // exponent 0.5 makes a negative base fail as NegativeRoot.
        const auto pow = [](Result<double> base, double e) {
            return Failed(base) ? base : reference::Arithmetic(Operation::Power, std::get<double>(base), e);
        };
        const auto times4 = [](Result<double> r) {
            return Failed(r) ? r : reference::Arithmetic(Operation::Multiply, std::get<double>(r), 4.0);
        };
        Result<double> answer = 0.0;
        // From 16, the side is 4 by either given, the perimeter 64 from the side or 16 from the
        // area, and the area 256 from the side or 16 from the perimeter.
        if (q == S) answer = *given == P ? reference::Arithmetic(Operation::Divide, v, 4.0) : pow(v, 0.5);
        if (q == P) answer = *given == S ? times4(v) : times4(pow(v, 0.5));
        if (q == A) answer = *given == S ? pow(v, 2.0) : pow(reference::Arithmetic(Operation::Divide, v, 4.0), 2.0);
        if (Failed(answer))
            expected = std::get<FailureKind>(answer);
        else
            expected = std::optional<QString>(std::get<QString>(reference::DoubleToText(std::get<double>(answer))));
        // The first required quantity settles the answer, and later ticks are ignored.
        break;
    }

    const square::AnswerOutcome outcome = square::AnswerText(required, givens, inputs);
    // Brings the outcome into the same form as the expected value: a text, nothing, or a failure,
    // which takes precedence over an answer.
    Result<std::optional<QString>> got =
        outcome.answer ? std::optional<QString>(outcome.answer->text) : std::optional<QString>();
    if (outcome.failure) got = *outcome.failure;
    // The text alone cannot show a wrong choice, since a side of "4" comes from perimeter 16 and
    // from area 16 alike.
    if (const auto& answer = outcome.answer;
        answer && (!pair || answer->required != pair->first || answer->given != pair->second))
        Differs(
            "AnswerText's pair", {QString::number(ticks), inputs[0], inputs[1], inputs[2]},
            QStringLiteral("%1 from %2").arg(int(answer->required)).arg(int(answer->given)),
            pair ? QStringLiteral("%1 from %2").arg(int(pair->first)).arg(int(pair->second)) : QStringLiteral("none"));
    const auto describe = [](const Result<std::optional<QString>>& r) {
        if (Failed(r)) return QStringLiteral("failure %1").arg(int(std::get<FailureKind>(r)));
        return std::get<std::optional<QString>>(r).value_or(QStringLiteral("nothing"));
    };
    if (got != expected)
        Differs("AnswerText", {QString::number(ticks), inputs[0], inputs[1], inputs[2]}, describe(got),
                describe(expected));
}

}  // namespace

// The first byte modulo 3 picks the check and the rest supply its operands. An empty input reads
// as zeros and runs the conversion.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in(data, size);
    switch (in.Byte() % 3) {
    case 0:
        CheckConvert(in);
        break;
    case 1:
        CheckSolve(in);
        break;
    case 2:
        CheckSquare(in);
        break;
    }
    return 0;
}
