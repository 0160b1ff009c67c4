#pragma once

// The equations with a − c = 0, shared by the test of solving and the test of the window: the
// boxes, d − b, which message says so, and x once the first box holds 10 instead.

#include <QString>
#include <QStringList>
#include <QTest>

namespace solvercases {

inline const QString kNoSolution = QStringLiteral("لا يوجد حل لهذه المعادلة");
inline const QString kEveryNumber = QStringLiteral("كل عدد حل لهذه المعادلة");

inline void AddNoSingleSolutionRows()
{
    // clang-format off
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("dMinusB");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("xWithTenInTheFirstBox");

    QTest::newRow("all empty") << QStringList{"", "", "", ""} << "0" << kEveryNumber << "0";
    QTest::newRow("3س+1=3س+4") << QStringList{"3", "1", "3", "4"} << "3" << kNoSolution << "0.428571428571429";
    QTest::newRow("same number, other forms") << QStringList{"2", "5", "2.0", QStringLiteral("5س")} << "0"
                                              << kEveryNumber << "0";
    QTest::newRow("words on both sides") << QStringList{QStringLiteral("صفر"), "-2", QStringLiteral("لا شيء"), "-7"}
                                         << "-5" << kNoSolution << "-0.5";
    // clang-format on
}

}  // namespace solvercases
