/*
 * Checks that a dictionary keyed by an enumeration holds one entry per current value, whatever its
 * stored pairs contain. Stored data is simulated by filling pairs directly and calling
 * OnAfterDeserialize. Fruit has gaps in its numbering, so keys that are no longer defined can fall
 * between its values or beyond them.
 */
#include "foundation/util/EnumDictionary.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// Today's enumeration: value 2 was added since the stored data was written, 9 was removed.
enum class Fruit { Apple = 1, Banana = 2, Cherry = 3, Date = 5 };

}  // namespace

// Stands outside the unnamed namespaces because a specialization must be declared in a namespace
// enclosing its primary template, and before the first use that would instantiate it.
template <>
struct Trova::Util::EnumValues<Fruit> {
    static std::span<const Fruit> Get() {
        // Static storage keeps the returned span valid after the function ends.
        static constexpr std::array<Fruit, 4> values = {Fruit::Apple, Fruit::Banana, Fruit::Cherry, Fruit::Date};
        return values;
    }
};

namespace {

using Dictionary = Trova::Util::EnumDictionary<Fruit, std::string>;

TEST(EnumDictionaryTest, NewDictionaryHoldsEveryKeyWithTheDefault) {
    Dictionary dict;
    EXPECT_EQ(dict.Count(), 4);
    EXPECT_EQ(dict[Fruit::Cherry], "");
    // 9 is no Fruit, so indexing throws instead of adding an entry.
    EXPECT_THROW(dict[static_cast<Fruit>(9)], std::out_of_range);
}

TEST(EnumDictionaryTest, MergeKeepsStoredValuesAddsNewKeysAndDropsRemovedOnes) {
    struct Case {
        const char* name;
        std::vector<Dictionary::KeyValuePairStruct> stored;
        std::vector<std::string> expected;  // Apple, Banana, Cherry, Date
    };
    // In the third case 4 lies between Cherry and Date: "x" is dropped, Date still gets "d", and
    // the unstored Banana and Cherry get the empty default.
    const Case cases[] = {
        {"value added in the middle", {{Fruit::Apple, "a"}, {Fruit::Cherry, "c"}, {Fruit::Date, "d"}}, {"a", "", "c", "d"}},
        {"list ends early", {{Fruit::Apple, "a"}}, {"a", "", "", ""}},
        {"removed key in the middle", {{Fruit::Apple, "a"}, {static_cast<Fruit>(4), "x"}, {Fruit::Date, "d"}}, {"a", "", "", "d"}},
        {"key beyond every value", {{Fruit::Date, "d"}, {static_cast<Fruit>(9), "x"}}, {"", "", "", "d"}},
        {"nothing stored", {}, {"", "", "", ""}},
    };
    for (const Case& c : cases) {
        Dictionary dict;
        dict.pairs = c.stored;
        dict.OnAfterDeserialize();
        EXPECT_EQ(dict.Values(), c.expected) << c.name;
        EXPECT_EQ(dict.Count(), 4) << c.name;
    }
}

TEST(EnumDictionaryTest, SaveThenLoadGivesBackTheSameValues) {
    Dictionary dict;
    dict[Fruit::Banana] = "b";
    dict[Fruit::Date] = "d";
    // Pairs is the stored form, so it is written here before being copied and read back by
    // OnAfterDeserialize below.
    dict.OnBeforeSerialize();
    Dictionary loaded;
    loaded.pairs = dict.pairs;
    loaded.OnAfterDeserialize();
    EXPECT_EQ(loaded.Values(), dict.Values());
    std::string value;
    EXPECT_TRUE(loaded.TryGetValue(Fruit::Banana, value));
    EXPECT_EQ(value, "b");
}

}  // namespace
