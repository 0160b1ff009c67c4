#include "converter/catalogue.h"

#include "runtime/numerictext.h"

#include <QSet>
#include <QTest>
#include <bit>

using converter::kCatalogue;
using converter::UnitFactor;

namespace {

// The same double to the last bit (QCOMPARE on doubles is fuzzy).
bool SameBits(double a, double b) { return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b); }

double FactorOf(const char* name)
{
    const auto factor = UnitFactor(QString::fromUtf8(name));
    if (!factor) qFatal("no unit named %s", name);
    return *factor;
}

void addUnit(const char* name, double factor, int category, int position)
{
    QTest::newRow(name) << QString::fromUtf8(name) << factor << category << position;
}

}  // namespace

class TestCatalogue : public QObject {
    Q_OBJECT

private slots:
    void everyUnit_data();
    void everyUnit();
    void categories();
    void lookupsThatFindNothing_data();
    void lookupsThatFindNothing();
    void namesAreWholeKeys();
    void sharedAndRelatedFactorsAreExact();
};

void TestCatalogue::everyUnit_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("category");  // in search order: lengths, areas, weights, volume
    QTest::addColumn<int>("position");
    addUnit("كيلو متر", 1000, 0, 0);  // kilometre
    addUnit("ميل", 1609.3, 0, 1);  // mile
    addUnit("ياردة", 0.9144, 0, 2);  // yard
    addUnit("متر", 1, 0, 3);  // metre
    addUnit("قدم", 0.304878048, 0, 4);  // foot
    addUnit("سنتمتر", 0.01, 0, 5);  // centimetre
    addUnit("ميل بحري", 1852, 0, 6);  // nautical mile
    addUnit("عقدة بحرية", 1852, 0, 7);  // knot, as a length
    addUnit("ديسمتر", 0.1, 0, 8);  // decimetre
    addUnit("ملمتر", 0.001, 0, 9);  // millimetre
    addUnit("بوصة", 0.02538071, 0, 10);  // inch
    addUnit("ذراع شرعي", 0.462, 0, 11);  // legal cubit
    addUnit("ميل هاشمي", 1848, 0, 12);  // Hashemite mile
    addUnit("فرسخ", 5550, 0, 13);  // farsakh
    addUnit("ميل مربع", 2589846.49, 1, 0);  // square mile
    addUnit("كيلو متر مربع", 1000000, 1, 1);  // square kilometre
    addUnit("ياردة مربعة", 0.83612736, 1, 2);  // square yard
    addUnit("متر مربع", 1, 1, 3);  // square metre
    addUnit("قدم مربع", 0.092950624, 1, 4);  // square foot
    addUnit("سنتمتر مربع", 0.0001, 1, 5);  // square centimetre
    addUnit("ملمتر مربع", 0.000001, 1, 6);  // square millimetre
    addUnit("بوصة مربعة", 0.00064418, 1, 7);  // square inch
    addUnit("هكتار", 10000, 1, 8);  // hectare
    addUnit("فدان", 4046.9, 1, 9);  // feddan
    addUnit("دونم", 1000, 1, 10);  // dunam
    addUnit("طن", 1000, 2, 0);  // tonne
    addUnit("كيلو جرام", 1, 2, 1);  // kilogram
    addUnit("رطل", 0.453514739, 2, 2);  // pound (ratl)
    addUnit("جرام", 0.001, 2, 3);  // gram
    addUnit("أونس", 0.028, 2, 4);  // ounce
    addUnit("صاع", 2.751, 2, 5);  // sa'
    addUnit("مد", 0.68775, 2, 6);  // mudd
    addUnit("وسق", 165.06, 2, 7);  // wasq
    addUnit("فرق", 8.253, 2, 8);  // faraq
    addUnit("دينار", 0.00425, 2, 9);  // dinar (weight)
    addUnit("قنطار", 1.7, 2, 10);  // qintar
    addUnit("دانق", 0.000495, 2, 11);  // daniq
    addUnit("قيراط", 0.0002475, 2, 12);  // qirat
    addUnit("مثقال", 0.00425, 2, 13);  // mithqal
    addUnit("أوقية ذهبية", 0.02975, 2, 14);  // gold ounce
    addUnit("أوقية فضية", 0.119, 2, 15);  // silver ounce
    addUnit("متر مكعب", 1, 3, 0);  // cubic metre
    addUnit("قدم مكعب", 0.028338604, 3, 1);  // cubic foot
    addUnit("بوصة مكعبة", 0.000016349, 3, 2);  // cubic inch
    addUnit("سنتمتر مكعب", 0.000001, 3, 3);  // cubic centimetre
    addUnit("ملمتر مكعب", 0.000000001, 3, 4);  // cubic millimetre
    addUnit("لتر", 0.001, 3, 5);  // litre
    // clang-format on
}

void TestCatalogue::everyUnit()
{
    QFETCH(QString, name);
    QFETCH(double, factor);
    QFETCH(int, category);
    QFETCH(int, position);
    const auto found = UnitFactor(name);
    QVERIFY(found.has_value());
    QVERIFY2(SameBits(*found, factor), qPrintable(QString::number(*found, 'g', 17)));
    // In its category, at its place in the list order.
    const auto& units = kCatalogue[category].units;
    QVERIFY(size_t(position) < units.size());
    QCOMPARE(QString::fromUtf8(units[size_t(position)].name), name);
}

void TestCatalogue::categories()
{
    struct Expected {
        const char* caption;
        size_t count;
        const char* base;
    };
    const Expected expected[] = {
        {"الأطـــوال", 14, "متر"},
        {"المساحــات", 11, "متر مربع"},
        {"الأوزان", 16, "كيلو جرام"},
        {"الحجم والسعة", 6, "متر مكعب"},
    };
    QCOMPARE(std::size(kCatalogue), std::size(expected));
    QSet<QString> names;
    size_t total = 0;
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& category = kCatalogue[i];
        QCOMPARE(QString::fromUtf8(category.caption), QString::fromUtf8(expected[i].caption));
        QCOMPARE(category.units.size(), expected[i].count);
        QStringList bases;
        for (const auto& unit : category.units) {
            names.insert(QString::fromUtf8(unit.name));
            QVERIFY(unit.factor > 0);
            if (unit.factor == 1) bases << QString::fromUtf8(unit.name);
        }
        QCOMPARE(bases, QStringList{QString::fromUtf8(expected[i].base)});
        total += category.units.size();
    }
    QCOMPARE(total, size_t(47));
    QCOMPARE(names.size(), 47);  // unique across categories too
}

void TestCatalogue::lookupsThatFindNothing_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("trailing space") << QStringLiteral("متر ");
    QTest::newRow("leading space") << QStringLiteral(" متر");
    QTest::newRow("doubled space") << QStringLiteral("كيلو  متر");
    QTest::newRow("no-break space") << QStringLiteral("كيلو\u00A0متر");
    QTest::newRow("elongation") << QStringLiteral("مـتر");
    QTest::newRow("alef without hamza") << QStringLiteral("اونس");
    QTest::newRow("first word only") << QStringLiteral("كيلو");
    QTest::newRow("a caption") << QStringLiteral("الأطـــوال");
    QTest::newRow("the cleared list text") << QStringLiteral("0");
    QTest::newRow("Latin") << QStringLiteral("metre");
    // clang-format on
}

void TestCatalogue::lookupsThatFindNothing()
{
    QFETCH(QString, name);
    QVERIFY(!UnitFactor(name).has_value());
}

void TestCatalogue::namesAreWholeKeys()
{
    QVERIFY(SameBits(FactorOf("كيلو متر مربع"), 1000000));
    QVERIFY(SameBits(FactorOf("كيلو متر"), 1000));
    QVERIFY(SameBits(FactorOf("ميل"), 1609.3));
    QVERIFY(SameBits(FactorOf("ميل بحري"), 1852));
    QVERIFY(SameBits(FactorOf("ميل هاشمي"), 1848));
    QVERIFY(SameBits(FactorOf("ميل مربع"), 2589846.49));
    // Found whatever category is meant: the lookup spans the whole catalogue.
    QVERIFY(SameBits(FactorOf("طن"), 1000));
    QVERIFY(SameBits(FactorOf("لتر"), 0.001));
}

void TestCatalogue::sharedAndRelatedFactorsAreExact()
{
    QVERIFY(SameBits(FactorOf("ميل بحري"), FactorOf("عقدة بحرية")));
    QVERIFY(SameBits(FactorOf("دينار"), FactorOf("مثقال")));
    // These ratios must come out whole when converted.
    QVERIFY(SameBits(runtime::Divide(FactorOf("صاع"), FactorOf("مد")), 4));
    QVERIFY(SameBits(runtime::Divide(FactorOf("وسق"), FactorOf("صاع")), 60));
    QVERIFY(SameBits(runtime::Divide(FactorOf("فرق"), FactorOf("صاع")), 3));
}

QTEST_APPLESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
