// The answers about a square: which pair of required and given quantity is answered, by which
// relation, and which given each formula caption goes with.

#include "square/answers.h"

#include "runtime/failure.h"

#include <QTest>
#include <optional>

using runtime::FailureKind;
using square::Order;
using square::PerQuantity;
using square::Quantity;

// Qt Test keeps each cell of a data table as a QMetaType value, so the optional types used as
// columns below are declared to the meta-type system, and at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(std::optional<FailureKind>)
Q_DECLARE_METATYPE(std::optional<Quantity>)

namespace {

// "side perimeter" ticks those two quantities.
PerQuantity<bool> Ticks(const QString& names)
{
    // The braces start each tick at false, so a quantity that a row doesn't name counts as
    // unticked.
    PerQuantity<bool> ticked{};
    // Skipping empty parts turns "" into no names at all, hence no ticks. Without it the split
    // would yield one empty name, which would end in the qFatal below.
    for (const QString& name : names.split(u' ', Qt::SkipEmptyParts)) {
        // A name that matches none of the three stops the run, so a misspelt row can't pass as one
        // with fewer ticks. The order of the words is irrelevant, as each one only sets its own
        // flag.
        if (name == QLatin1String("side"))
            ticked[size_t(Quantity::Side)] = true;
        else if (name == QLatin1String("perimeter"))
            ticked[size_t(Quantity::Perimeter)] = true;
        else if (name == QLatin1String("area"))
            ticked[size_t(Quantity::Area)] = true;
        else
            qFatal("no quantity %s", qPrintable(name));
    }
    return ticked;
}

}  // namespace

// Qt Test finds the private slots by name: a slot ending in _data fills a table, then the slot
// without that ending runs once for each row. Renaming one of a pair without the other parts the
// test from its rows. As the class with Q_OBJECT sits in a .cpp file, the moc output is included
// at the end.
class TestAnswers : public QObject {
    Q_OBJECT

private slots:
    void answer_data();
    void answer();
    void captionGiven_data();
    void captionGiven();
    void answerNamesItsFormula_data();
    void answerNamesItsFormula();
};

// Marks the rows where nothing is written.
const QString kNothing = QStringLiteral("nothing");

// The cells of a row must follow the order and the exact types of the columns. A row expects
// either a text with no failure, or kNothing, with or without a failure.
void TestAnswers::answer_data()
{
    // clang-format off
    QTest::addColumn<QString>("required");
    QTest::addColumn<QString>("givens");
    QTest::addColumn<QStringList>("inputs");  // side, perimeter, area
    QTest::addColumn<QString>("answer");
    QTest::addColumn<std::optional<FailureKind>>("failure");
    // A typed empty optional, because a bare std::nullopt would not have the type of the failure
    // column.
    const std::optional<FailureKind> none;

    QTest::newRow("side from the perimeter") << "side" << "perimeter" << QStringList{"", "10", ""} << "2.5" << none;
    QTest::newRow("side from the area") << "side" << "area" << QStringList{"", "", "16"} << "4" << none;
    QTest::newRow("perimeter from the area") << "perimeter" << "area" << QStringList{"", "", "16"} << "16" << none;
    QTest::newRow("perimeter from the side") << "perimeter" << "side" << QStringList{"3", "", ""} << "12" << none;
    QTest::newRow("area from the side") << "area" << "side" << QStringList{"3", "", ""} << "9" << none;
    // Goes by way of the side: 10 / 4 = 2.5, and 2.5 squared is 6.25.
    QTest::newRow("area from the perimeter") << "area" << "perimeter" << QStringList{"", "10", ""} << "6.25" << none;
    // The root is 1.4142135623730951 as a double; the expected text is that value rounded to 13
    // decimals.
    QTest::newRow("root of an area not a square") << "side" << "area" << QStringList{"", "", "2"} << "1.4142135623731"
                                                  << none;
    // 1e10 squared is 1e20, expected with a capital E and an explicit plus sign.
    QTest::newRow("exponent form") << "area" << "side" << QStringList{"1e10", "", ""} << "1E+20" << none;
    // The input is 2.5 with the Arabic decimal separator; the answer, 4 * 2.5 = 10, is expected in
    // Latin digits.
    QTest::newRow("Arabic-Indic digits") << "perimeter" << "side" << QStringList{"٢٫٥", "", ""} << "10" << none;

    // The input is read by its leading number.
    QTest::newRow("empty input reads as 0") << "perimeter" << "side" << QStringList{"", "", ""} << "0" << none;
    QTest::newRow("12abc reads as 12") << "perimeter" << "side" << QStringList{"12abc", "", ""} << "48" << none;
    // The sign is carried through, -8 / 4 = -2, and is no failure; only a root of a negative
    // number is one.
    QTest::newRow("negative perimeter, side") << "side" << "perimeter" << QStringList{"", "-8", ""} << "-2" << none;
    QTest::newRow("negative perimeter, area") << "area" << "perimeter" << QStringList{"", "-8", ""} << "4" << none;

    // One given and one answer, by the fixed orders.
    QTest::newRow("perimeter and area given: from the perimeter")
        << "side" << "perimeter area" << QStringList{"", "10", "100"} << "2.5" << none;
    // The inputs disagree on purpose, so the text shows which given was used: the side gives 4 * 3
    // = 12, while the area would give 4 * 10 = 40.
    QTest::newRow("side and area given: the perimeter from the side")
        << "perimeter" << "side area" << QStringList{"3", "", "100"} << "12" << none;
    // The side gives 9; the perimeter would give 25 squared, 625.
    QTest::newRow("side and perimeter given: the area from the side")
        << "area" << "side perimeter" << QStringList{"3", "100", ""} << "9" << none;
    // Answering the area instead would give 6.25.
    QTest::newRow("side and area required: the side") << "side area" << "perimeter" << QStringList{"", "10", ""}
                                                      << "2.5" << none;
    QTest::newRow("perimeter and area required: the perimeter")
        << "perimeter area" << "side" << QStringList{"3", "", ""} << "12" << none;
    // The side's own 1 is passed over and the perimeter comes before the area: 10 / 4 = 2.5, where
    // the area would give 4.
    QTest::newRow("all required: the side") << "side perimeter area" << "side perimeter area"
                                            << QStringList{"1", "10", "16"} << "2.5" << none;
    QTest::newRow("the own given never counts") << "side" << "side area" << QStringList{"7", "", "16"} << "4" << none;
    // The perimeter's 10 has no tick and must not be read, or the answer would be 2.5.
    QTest::newRow("only a cleared given's input holds a number") << "side" << "area" << QStringList{"", "10", "16"}
                                                                  << "4" << none;

    // Nothing is written.
    QTest::newRow("area required, only its own given") << "area" << "area" << QStringList{"", "", "16"} << kNothing
                                                       << none;
    QTest::newRow("no required box") << "" << "side" << QStringList{"3", "", ""} << kNothing << none;
    QTest::newRow("nothing ticked") << "" << "" << QStringList{"3", "10", "16"} << kNothing << none;
    // The first ticked required quantity is the one answered, even without a given of its own.
    QTest::newRow("side required without its givens, area answerable")
        << "side area" << "side" << QStringList{"3", "", ""} << kNothing << none;

    // A failing step.
    QTest::newRow("negative area, side") << "side" << "area" << QStringList{"", "", "-4"} << kNothing
                                         << std::optional(FailureKind::NegativeRoot);
    // The perimeter is reached from the area through the side, so it meets the same negative root.
    QTest::newRow("negative area, perimeter") << "perimeter" << "area" << QStringList{"", "", "-4"} << kNothing
                                              << std::optional(FailureKind::NegativeRoot);
    // The input fits a double, but its square, 1e400, is past the largest one, about 1.8e308.
    QTest::newRow("square beyond a double") << "area" << "side" << QStringList{"1e200", "", ""} << kNothing
                                            << std::optional(FailureKind::Overflow);
    // 1e308 still fits, 4e308 does not.
    QTest::newRow("product beyond a double") << "perimeter" << "side" << QStringList{"1e308", "", ""} << kNothing
                                             << std::optional(FailureKind::Overflow);
    // A typed number beyond a double is the input's fault, not a result too large.
    QTest::newRow("given beyond a double") << "side" << "perimeter" << QStringList{"", "1e999", ""} << kNothing
                                           << std::optional(FailureKind::OutOfRange);
    // clang-format on
}

void TestAnswers::answer()
{
    QFETCH(QString, required);
    QFETCH(QString, givens);
    QFETCH(QStringList, inputs);
    QFETCH(QString, answer);
    QFETCH(std::optional<FailureKind>, failure);

    // The inputs go in as side, perimeter, area, the order of the rows' lists.
    const auto outcome = square::AnswerText(Ticks(required), Ticks(givens), {inputs[0], inputs[1], inputs[2]});
    // Compared first, since a failed QCOMPARE leaves the slot: an unexpected failure is then
    // reported as such, not as a missing text.
    QCOMPARE(outcome.failure, failure);
    // An absent answer is turned into kNothing, so it can be compared as text and the optional is
    // never read while empty.
    QCOMPARE(outcome.answer ? outcome.answer->text : kNothing, answer);
}

// Which given's formula a ticked required box shows: the side prefers the area's, though its
// answer comes from the perimeter.
void TestAnswers::captionGiven_data()
{
    // clang-format off
    QTest::addColumn<Quantity>("required");
    QTest::addColumn<QString>("givens");
    QTest::addColumn<std::optional<Quantity>>("caption");
    QTest::addColumn<std::optional<Quantity>>("answer");
    const std::optional<Quantity> none;
    // Wrapped in optionals because the cells must have the column's type, not plain Quantity.
    const auto side = std::optional(Quantity::Side);
    const auto perimeter = std::optional(Quantity::Perimeter);
    const auto area = std::optional(Quantity::Area);

    // The one row where the two orders part: the caption takes the area, the answer the perimeter.
    QTest::newRow("side, both given") << Quantity::Side << "perimeter area" << area << perimeter;
    QTest::newRow("side, the perimeter") << Quantity::Side << "perimeter" << perimeter << perimeter;
    QTest::newRow("side, the area") << Quantity::Side << "area" << area << area;
    // A quantity's own tick is no source for it, in either order.
    QTest::newRow("side, only its own") << Quantity::Side << "side" << none << none;
    QTest::newRow("perimeter, both given") << Quantity::Perimeter << "side area" << side << side;
    QTest::newRow("perimeter, the area") << Quantity::Perimeter << "area perimeter" << area << area;
    QTest::newRow("area, both given") << Quantity::Area << "side perimeter" << side << side;
    QTest::newRow("area, the perimeter") << Quantity::Area << "perimeter" << perimeter << perimeter;
    QTest::newRow("area, nothing") << Quantity::Area << "" << none << none;
    // clang-format on
}

// Asks the same question twice with the same ticks, changing only the order, so a difference can
// come from nothing else.
void TestAnswers::captionGiven()
{
    QFETCH(Quantity, required);
    QFETCH(QString, givens);
    QFETCH(std::optional<Quantity>, caption);
    QFETCH(std::optional<Quantity>, answer);
    QCOMPARE(square::FirstTickedGiven(required, Ticks(givens), Order::Caption), caption);
    QCOMPARE(square::FirstTickedGiven(required, Ticks(givens), Order::Answer), answer);
}

// Which pair of quantities an answer comes from, whose formula the window shows beside it.
void TestAnswers::answerNamesItsFormula_data()
{
    // clang-format off
    QTest::addColumn<QString>("required");
    QTest::addColumn<QString>("givens");
    QTest::addColumn<Quantity>("answered");
    QTest::addColumn<Quantity>("from");
    QTest::newRow("side, both given") << "side" << "perimeter area" << Quantity::Side << Quantity::Perimeter;
    // The side's own tick is ignored, which leaves the area.
    QTest::newRow("side, the area") << "side" << "area side" << Quantity::Side << Quantity::Area;
    QTest::newRow("perimeter, both given") << "perimeter" << "side area" << Quantity::Perimeter << Quantity::Side;
    QTest::newRow("perimeter, the area") << "perimeter" << "area" << Quantity::Perimeter << Quantity::Area;
    QTest::newRow("area, both given") << "area" << "side perimeter" << Quantity::Area << Quantity::Side;
    QTest::newRow("area, the perimeter") << "area" << "perimeter area" << Quantity::Area << Quantity::Perimeter;
    QTest::newRow("perimeter and area required") << "perimeter area" << "side" << Quantity::Perimeter
                                                 << Quantity::Side;
    // The side is the first required, and the perimeter is its first given in the answer order.
    QTest::newRow("all three required") << "side perimeter area" << "side perimeter area" << Quantity::Side
                                        << Quantity::Perimeter;
    // clang-format on
}

void TestAnswers::answerNamesItsFormula()
{
    QFETCH(QString, required);
    QFETCH(QString, givens);
    QFETCH(Quantity, answered);
    QFETCH(Quantity, from);
    // The numbers belong to one square, side 4 with perimeter 16 and area 16, so whichever pair a
    // row picks can be worked out without a failure. The text isn't compared here, only the pair.
    const auto answer = square::AnswerText(Ticks(required), Ticks(givens), {"4", "16", "16"}).answer;
    // Must come before the reads below: it leaves the slot when there is no answer, so an empty
    // optional is not dereferenced.
    QVERIFY(answer);
    QCOMPARE(answer->required, answered);
    QCOMPARE(answer->given, from);
}

// Runs the slots without creating an application object, which suffices because the tests call
// plain functions and need no widgets or event loop.
QTEST_APPLESS_MAIN(TestAnswers)
#include "tst_answers.moc"
