/*
 * Checks key order, replacement, null values and missing keys of DynamicObject, and that shared
 * pointers come back as the same instance.
 */
#include "backend/schema/DynamicObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace BackendSchema {
namespace {

TEST(DynamicObjectTest, KeepsInsertionOrderAndReplacesInPlace) {
    DynamicObject object;
    object.Set("b", 1);
    object.Set("a", std::string("x"));
    object.Set("c", std::any());
    // Replaces the 1 in place, so the order stays b, a, c instead of becoming a, c, b.
    object.Set("b", 2);
    EXPECT_EQ(object.Keys(), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(std::any_cast<int>(object.At("b")), 2);
    // An empty std::any is a null value under a present key, whereas d has no entry and makes At
    // throw.
    EXPECT_FALSE(object.At("c").has_value());
    EXPECT_TRUE(object.Contains("c"));
    EXPECT_FALSE(object.Contains("d"));
    EXPECT_THROW(object.At("d"), std::out_of_range);
}

TEST(DynamicObjectTest, HoldsSharedValuesAsTheSameInstance) {
    auto list = std::make_shared<std::vector<int>>(std::vector<int>{1, 2});
    DynamicObject object;
    object.Set("list", list);
    EXPECT_EQ(std::any_cast<std::shared_ptr<std::vector<int>>>(object.At("list")).get(), list.get());
}

}  // namespace
}  // namespace BackendSchema
