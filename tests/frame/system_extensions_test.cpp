/*
 * Checks the map and list helpers against both std::map and StringMap, mainly at their edges: null
 * maps, absent keys, repeated keys and lists that are too short. The helpers take maps by pointer
 * where null is a legal input, and answer it with an empty or default result instead of failing.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "frame/StringMap.h"
#include "frame/SystemExtensions.h"

namespace {

using SystemExtensions::GetMapValue;
using SystemExtensions::MapToString;
using SystemExtensions::ReBuild;
using SystemExtensions::Replace;

TEST(SystemExtensions, MapToStringPrintsEntriesInOrderWithFlags) {
    const std::map<int, bool> flags{{1, true}, {2, false}};
    // Each entry is followed by the separator, the last one too, and booleans print as True and
    // False.
    EXPECT_EQ(MapToString(flags), "1-True | 2-False | ");
    const QFrame::StringMap profile{{"malehead", "h1"}, {"femaleglass", ""}, {"a", "b"}};
    EXPECT_EQ(MapToString(profile), "malehead-h1 | femaleglass- | a-b | ") << "insertion order, not key order";
    EXPECT_EQ(MapToString(static_cast<const QFrame::StringMap*>(nullptr)), "");
    EXPECT_EQ(MapToString(QFrame::StringMap{}), "");
}

TEST(SystemExtensions, GetMapValueGivesDefaultForAbsentMapOrKey) {
    const std::map<std::string, int> counts{{"a", 3}};
    EXPECT_EQ(GetMapValue(&counts, std::string("a")), 3);
    // An absent key yields the value type's default, so a caller cannot tell it from a stored 0.
    EXPECT_EQ(GetMapValue(&counts, std::string("b")), 0);
    EXPECT_EQ(GetMapValue(static_cast<const std::map<std::string, int>*>(nullptr), std::string("a")), 0);
    const QFrame::StringMap texts{{"k", "v"}};
    EXPECT_EQ(GetMapValue(&texts, "k"), "v");
    EXPECT_EQ(GetMapValue(&texts, "x"), "");
}

TEST(SystemExtensions, ReplaceKeepsOneEntryWithTheNewValue) {
    QFrame::StringMap m{{"a", "1"}, {"b", "2"}};
    EXPECT_TRUE(Replace(&m, std::string("a"), std::string("3")));
    EXPECT_EQ(m.size(), 2u);
    EXPECT_EQ(m.get("a"), "3");
    // Replace also inserts: true means the map now holds the value, not that the key existed
    // before. Only the null map below gives false.
    EXPECT_TRUE(Replace(&m, std::string("c"), std::string("4")));
    EXPECT_EQ(m.get("c"), "4");
    EXPECT_EQ(m.size(), 3u);
    std::map<std::string, int> n{{"a", 1}};
    EXPECT_TRUE(Replace(&n, std::string("a"), 5));
    // The size is checked before n["a"] is read, since operator[] would itself insert a missing
    // key.
    EXPECT_EQ(n.size(), 1u);
    EXPECT_EQ(n["a"], 5);
    EXPECT_FALSE(Replace(static_cast<QFrame::StringMap*>(nullptr), std::string("a"), std::string("1")));
}

// Padding cycles through the source, so position i takes element i modulo the old size: for five
// from two, position 4 takes element 0, "a". The count is a minimum, and a longer list is not cut.
TEST(SystemExtensions, ReBuildPadsByRepeatingAndKeepsLongEnoughLists) {
    auto ab = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"a", "b"});
    struct Case {
        std::size_t count;
        std::vector<std::string> want;
        bool same;
    };
    for (const Case& c : {Case{5, {"a", "b", "a", "b", "a"}, false}, Case{3, {"a", "b", "a"}, false},
                          Case{2, {"a", "b"}, true}, Case{1, {"a", "b"}, true}, Case{0, {"a", "b"}, true}}) {
        auto out = ReBuild(ab, c.count);
        ASSERT_TRUE(out) << c.count;
        EXPECT_EQ(*out, c.want) << c.count;
        // This compares pointers, not contents. When the list is long enough the caller gets the
        // same shared list back, so changing the result changes the source.
        EXPECT_EQ(out == ab, c.same) << c.count;
    }
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), *ab) << "the old list is untouched";
    EXPECT_EQ(ReBuild(std::shared_ptr<std::vector<int>>{}, 3), nullptr);
}

TEST(SystemExtensions, ReBuildOfAnEmptyListStaysEmpty) {
    auto empty = std::make_shared<std::vector<int>>();
    // With no element to repeat, the requested 4 cannot be reached; the result is an empty list
    // rather than null or an endless fill.
    auto out = ReBuild(empty, 4);
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->empty());
}

}  // namespace
