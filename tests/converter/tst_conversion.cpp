// The conversion procedure, from the four texts the convert button reads to what it writes.

#include "conversioncases.h"
#include "converter/conversion.h"

#include <QTest>

using converter::Conversion;
using converter::Convert;

using conversioncases::kCaptionBefore;
using conversioncases::kResultBefore;

// Runs each row of the shared table through Convert, without a window, and checks outcome, result
// and caption.
class TestConversion : public QObject {
    Q_OBJECT

private slots:
    void convert_data();
    void convert();
};

// ProcedureOnly selects every row, those marked InWindowToo included.
void TestConversion::convert_data() { conversioncases::AddConversionRows(conversioncases::Rows::ProcedureOnly); }

void TestConversion::convert()
{
    const auto [source, target, amount, divisor, result, caption] = conversioncases::Fetch();

    // All four are QStrings, so a swapped order would still compile; the table lists source and
    // target first.
    const Conversion conversion = Convert(amount, divisor, source, target);

    // The mark 99.5 identifies a stopped conversion, so no converting row may expect that result.
    if (result == kResultBefore) {
        QCOMPARE(caption, kCaptionBefore);
        QCOMPARE(conversion.outcome, Conversion::Outcome::StoppedBeforeOutput);
        QCOMPARE(conversion.result, QString());
    } else {
        QCOMPARE(conversion.outcome, Conversion::Outcome::Complete);
        QCOMPARE(conversion.result, result);
    }
    // A stopped row holds the caption mark, but Convert must return an empty caption.
    QCOMPARE(conversion.caption, conversion.outcome == Conversion::Outcome::Complete ? caption : QString());
}

QTEST_APPLESS_MAIN(TestConversion)
#include "tst_conversion.moc"
