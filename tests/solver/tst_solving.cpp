// Solving a س + b = c س + d from the four texts as typed: the work texts, the step display and
// the result, and how a press ends.

#include "solver/solving.h"
#include "nosinglesolution.h"

#include <QTest>

using runtime::FailureKind;
using solver::Solution;
using solver::Solve;

Q_DECLARE_METATYPE(FailureKind)

using solvercases::kEveryNumber;
using solvercases::kNoSolution;

namespace {

Solution SolveBoxes(const QStringList& boxes) { return Solve(boxes[0], boxes[1], boxes[2], boxes[3]); }

}  // namespace

class TestSolving : public QObject {
    Q_OBJECT

private slots:
    void solves_data();
    void solves();
    void noSingleSolution_data();
    void noSingleSolution();
    void failures_data();
    void failures();
};

// The four boxes, in the order a, b, c, d, give a − c and d − b in the work boxes and x in the
// result box; the step captions are the very texts of the work boxes.
void TestSolving::solves_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("aMinusC");
    QTest::addColumn<QString>("dMinusB");
    QTest::addColumn<QString>("x");

    const QString zero = QStringLiteral("صفر");
    QTest::newRow("2س+3=س+5") << QStringList{"2", "3", "1", "5"} << "1" << "2" << "2";
    QTest::newRow("help 1") << QStringList{"-3", "4", "-5", "-3"} << "2" << "-7" << "-3.5";
    QTest::newRow("help 2") << QStringList{"-1", "-3", zero, "-7"} << "-1" << "-4" << "4";
    QTest::newRow("help 3") << QStringList{"-5", "7", zero, "9"} << "-5" << "2" << "-0.4";
    QTest::newRow("help 4, -4س in the third box") << QStringList{"0", "9", QStringLiteral("-4س"), "0"} << "4" << "-9"
                                                  << "-2.25";
    QTest::newRow("help 5") << QStringList{"5", "-5", "3", "4"} << "2" << "9" << "4.5";
    QTest::newRow("help 6, 15 digits") << QStringList{"-3", "-4", "4", "12"} << "-7" << "16" << "-2.28571428571429";
    QTest::newRow("only the first box") << QStringList{"2", "", "", ""} << "2" << "0" << "0";
    QTest::newRow("a word counts as 0") << QStringList{zero, "3", "-2", "5"} << "2" << "2" << "1";
    QTest::newRow("Arabic-Indic digits") << QStringList{"٢", "٣", "١", "٥"} << "1" << "2" << "2";
    QTest::newRow("what follows a number is ignored")
        << QStringList{"2.5س", QStringLiteral("1 كيلو"), "0.5", "3E1"} << "2" << "29" << "14.5";
    QTest::newRow("differences of 15 digits")
        << QStringList{"1234567.89012345", "0.2", "0.1", "9876543.21098765"} << "1234567.79012345"
        << "9876543.01098765" << "8.00000055890009";
    // Divided as computed, 1 ÷ 1.0000000000000044 would give 0.999999999999996.
    QTest::newRow("divided as written, not as computed")
        << QStringList{"1.0000000000000044", "0", "0", "1"} << "1" << "1" << "1";
    QTest::newRow("binary noise is not shown") << QStringList{"0.3", "0", "0.1", "0.6"} << "0.2" << "0.6" << "3";
    QTest::newRow("a small x") << QStringList{"123456789.123456", "0", "", "1"} << "123456789.123456" << "1"
                               << "8.10000006561005E-09";
    QTest::newRow("a fraction of -1 over 1 is kept") << QStringList{"1", "1", "0", "0"} << "1" << "-1" << "-1";
    QTest::newRow("the largest double, as written, reads back")
        << QStringList{"1", "0", "0", "1.79769313486232E+308"} << "1" << "1.79769313486232E+308"
        << "1.79769313486232E+308";
    // clang-format on
}

void TestSolving::solves()
{
    QFETCH(QStringList, boxes);
    QFETCH(QString, aMinusC);
    QFETCH(QString, dMinusB);
    QFETCH(QString, x);

    const Solution solution = SolveBoxes(boxes);

    QCOMPARE(solution.outcome, Solution::Outcome::Solved);
    QCOMPARE(solution.aMinusC, aMinusC);
    QCOMPARE(solution.dMinusB, dMinusB);
    QCOMPARE(solution.x, x);
    QCOMPARE(solution.steps, Solution::Steps::BothRows);
    QCOMPARE(solution.message, QString());
}

// a − c = 0: no single x. The first row shows 0 س = d − b, the fraction is hidden, the result
// is empty and a message says which case it is; with 10 for a the same boxes solve.
void TestSolving::noSingleSolution_data() { solvercases::AddNoSingleSolutionRows(); }

void TestSolving::noSingleSolution()
{
    QFETCH(QStringList, boxes);
    QFETCH(QString, dMinusB);
    QFETCH(QString, message);
    QFETCH(QString, xWithTenInTheFirstBox);

    const Solution solution = SolveBoxes(boxes);
    QCOMPARE(solution.outcome, Solution::Outcome::NoSingleSolution);
    QCOMPARE(solution.message, message);
    QCOMPARE(solution.steps, Solution::Steps::FirstRowOnly);
    QCOMPARE(solution.aMinusC, "0");
    QCOMPARE(solution.dMinusB, dMinusB);
    QCOMPARE(solution.x, QString());

    QStringList withTen = boxes;
    withTen[0] = QStringLiteral("10");
    const Solution solved = SolveBoxes(withTen);
    QCOMPARE(solved.outcome, Solution::Outcome::Solved);
    QCOMPARE(solved.steps, Solution::Steps::BothRows);
    QCOMPARE(solved.x, xWithTenInTheFirstBox);
    QCOMPARE(solved.dMinusB, dMinusB);
}

// A number typed beyond a double is the input's fault; a difference or a quotient beyond one is
// a result too large. Either way nothing but what this press computed before the failing step
// is left, and the step display and the result show nothing.
void TestSolving::failures_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<FailureKind>("failure");
    QTest::addColumn<QString>("aMinusC");
    QTest::addColumn<QString>("dMinusB");

    QTest::newRow("a number beyond a double") << QStringList{"1E400", "0", "0", "1"} << FailureKind::OutOfRange << ""
                                              << "";
    QTest::newRow("the last box beyond a double")
        << QStringList{"1", "0", "0", "-1E999"} << FailureKind::OutOfRange << "1" << "";
    QTest::newRow("Arabic-Indic digits beyond a double")
        << QStringList{"١", QStringLiteral("٩E٤٠٠"), "0", "0"} << FailureKind::OutOfRange << "1" << "";
    QTest::newRow("a − c beyond a double") << QStringList{"1.5E308", "0", "-1.5E308", "1"} << FailureKind::Overflow
                                           << "" << "";
    QTest::newRow("d − b beyond a double") << QStringList{"3", "1.7E308", "1", "-1.7E308"} << FailureKind::Overflow
                                           << "2" << "";
    QTest::newRow("the quotient beyond a double") << QStringList{"1E-300", "0", "0", "1E300"} << FailureKind::Overflow
                                                  << "1E-300" << "1E+300";
    // clang-format on
}

void TestSolving::failures()
{
    QFETCH(QStringList, boxes);
    QFETCH(FailureKind, failure);
    QFETCH(QString, aMinusC);
    QFETCH(QString, dMinusB);

    const Solution solution = SolveBoxes(boxes);

    QCOMPARE(solution.outcome, Solution::Outcome::Failed);
    QCOMPARE(solution.failure, failure);
    QCOMPARE(solution.aMinusC, aMinusC);
    QCOMPARE(solution.dMinusB, dMinusB);
    QCOMPARE(solution.steps, Solution::Steps::Hidden);
    QCOMPARE(solution.x, QString());
    QCOMPARE(solution.message, QString());
}

QTEST_APPLESS_MAIN(TestSolving)
#include "tst_solving.moc"
