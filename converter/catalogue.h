#pragma once

// The units Varnok knows: four categories, each with its caption and its units in the order the
// lists show them. A factor is how many base units of its category
// one unit equals; where it departs from today's international size, the traditional value
// is kept on purpose.

#include <QString>
#include <optional>
#include <span>

namespace converter {

struct Unit {
    const char* name;
    double factor;
};

struct Category {
    const char* caption;  // as the button that chooses it shows it
    std::span<const Unit> units;
};

namespace units {

// clang-format off
inline constexpr Unit kLengths[] = {
    {"كيلو متر", 1000},
    {"ميل", 1609.3},
    {"ياردة", 0.9144},
    {"متر", 1},
    {"قدم", 0.304878048},
    {"سنتمتر", 0.01},
    {"ميل بحري", 1852},
    {"عقدة بحرية", 1852},
    {"ديسمتر", 0.1},
    {"ملمتر", 0.001},
    {"بوصة", 0.02538071},
    {"ذراع شرعي", 0.462},
    {"ميل هاشمي", 1848},
    {"فرسخ", 5550},
};
// clang-format on

// clang-format off
inline constexpr Unit kAreas[] = {
    {"ميل مربع", 2589846.49},
    {"كيلو متر مربع", 1000000},
    {"ياردة مربعة", 0.83612736},
    {"متر مربع", 1},
    {"قدم مربع", 0.092950624},
    {"سنتمتر مربع", 0.0001},
    {"ملمتر مربع", 0.000001},
    {"بوصة مربعة", 0.00064418},
    {"هكتار", 10000},
    {"فدان", 4046.9},
    {"دونم", 1000},
};
// clang-format on

// clang-format off
inline constexpr Unit kWeights[] = {
    {"طن", 1000},
    {"كيلو جرام", 1},
    {"رطل", 0.453514739},
    {"جرام", 0.001},
    {"أونس", 0.028},
    {"صاع", 2.751},
    {"مد", 0.68775},
    {"وسق", 165.06},
    {"فرق", 8.253},
    {"دينار", 0.00425},
    {"قنطار", 1.7},
    {"دانق", 0.000495},
    {"قيراط", 0.0002475},
    {"مثقال", 0.00425},
    {"أوقية ذهبية", 0.02975},
    {"أوقية فضية", 0.119},
};
// clang-format on

// clang-format off
inline constexpr Unit kVolumes[] = {
    {"متر مكعب", 1},
    {"قدم مكعب", 0.028338604},
    {"بوصة مكعبة", 0.000016349},
    {"سنتمتر مكعب", 0.000001},
    {"ملمتر مكعب", 0.000000001},
    {"لتر", 0.001},
};
// clang-format on

}  // namespace units

// In the order the lookup searches them.
inline constexpr Category kCatalogue[] = {
    {"الأطـــوال", units::kLengths},
    {"المساحــات", units::kAreas},
    {"الأوزان", units::kWeights},
    {"الحجم والسعة", units::kVolumes},
};

inline constexpr const Category& kLengths = kCatalogue[0];
inline constexpr const Category& kAreas = kCatalogue[1];
inline constexpr const Category& kWeights = kCatalogue[2];
inline constexpr const Category& kVolumes = kCatalogue[3];

// The factor of the unit whose name is exactly this text, over the whole catalogue; nothing is
// trimmed or normalised, so a near miss finds nothing.
std::optional<double> UnitFactor(const QString& name);

}  // namespace converter
