// Lists of strings, the node pool and the string pool.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "driver/list.h"
#include "driver/utility.h"

namespace {

// Copies each item's text while walking the next links, so the result stays valid after the list
// is changed or freed; a null list gives an empty vector.
std::vector<std::string> items(const list* l) {
    std::vector<std::string> v;
    for (; l; l = l->next) v.emplace_back(l->item);
    return v;
}

using words = std::vector<std::string>;

TEST(MakeList, SplitsAtBlanksAndTabsOnly) {
    struct {
        const char* text;
        words expected;
    } const cases[] = {
        {"  -a\t-b  ", {"-a", "-b"}},  {"", {}}, {"   \t  ", {}}, {"one", {"one"}},
        {"a\"b c'd", {"a\"b", "c'd"}},  // no quoting
        {"x\n y", {"x\n", "y"}},        // only blanks and tabs separate
    };
    for (const auto& c : cases) EXPECT_EQ(items(make_list(c.text)), c.expected) << c.text;
}

TEST(MakeList, LeavesItsArgumentAlone) {
    // A writable array, so a splitter that put terminators into its argument would show up as
    // changed text.
    char text[] = "a b";
    make_list(text);
    EXPECT_STREQ(text, "a b");
}

TEST(AddList, EmptySidesGiveTheOtherList) {
    list* a = make_list("a b");
    EXPECT_EQ(add_list(a, nullptr), a);
    EXPECT_EQ(add_list(nullptr, a), a);
    EXPECT_EQ(add_list(nullptr, nullptr), nullptr);
    list* joined = add_list(a, make_list("c"));
    // Comparing pointers shows that the join keeps the left list's head, so a caller's pointer to
    // it still reaches the whole list.
    EXPECT_EQ(joined, a);
    EXPECT_EQ(items(joined), (words{"a", "b", "c"}));
}

TEST(FreeList, NextNodeIsTheFirstOfTheFreedList) {
    list* l = make_list("x y z");
    list* first = l;
    free_list(l);
    // Only the address of the freed node is compared, never its content. No other node may be
    // requested between the two calls, or it could take that place first.
    EXPECT_EQ(insert_item("new", nullptr), first);
}

// Appends, joins and frees in random order against a plain model: the
// remembered tails that make appending linear must never misplace an item.
TEST(AddItem, ManyListsStayExactUnderRandomUse) {
    constexpr int lists = 12;  // many lists appended to in turn
    list* real[lists] = {};
    std::vector<std::string> model[lists];
    // The fixed seed repeats the same operations on every run, so a failure can be reproduced.
    std::mt19937 rng(42);
    std::vector<std::string> pool;
    for (int i = 0; i < 20000; ++i) {
        int which = static_cast<int>(rng() % lists);
        int op = static_cast<int>(rng() % 100);
        // Of 100 values, 80 append, 8 insert at the front, 6 join and 6 free, so lists grow long
        // between frees.
        if (op < 80) {
            pool.push_back(std::to_string(i));
            // The list gets the copy, not a pointer into pool, whose strings may move when the
            // vector grows.
            real[which] = add_item(real[which], string_copy(pool.back().c_str()));
            model[which].push_back(pool.back());
        } else if (op < 88) {
            real[which] = insert_item("front", real[which]);
            model[which].insert(model[which].begin(), "front");
        } else if (op < 94) {
            int other = static_cast<int>(rng() % lists);
            // Joining a list to itself is skipped, since clearing the source below would clear the
            // destination too.
            if (other == which) continue;
            real[which] = add_list(real[which], real[other]);
            model[which].insert(model[which].end(), model[other].begin(), model[other].end());
            // The nodes now belong to the joined list; keeping this second head would let them be
            // changed or freed twice.
            real[other] = nullptr;
            model[other].clear();
        } else {
            free_list(real[which]);
            real[which] = nullptr;
            model[which].clear();
        }
        if (i % 997 == 0) {
            for (int k = 0; k < lists; ++k) ASSERT_EQ(items(real[k]), model[k]) << "list " << k;
        }
    }
    // Covers the operations after the last periodic check, at i = 19940.
    for (int k = 0; k < lists; ++k) EXPECT_EQ(items(real[k]), model[k]) << "list " << k;
}

TEST(StringPool, CopiesAndJoins) {
    std::string big(999, 'x');
    for (const std::string& s : {std::string(), std::string("abc"), std::string(998, 'y'), big, std::string(5000, 'z')})
        EXPECT_EQ(string_copy(s.c_str()), s);
    EXPECT_STREQ(string_concat("ab", "cd"), "abcd");
    EXPECT_STREQ(string_concat("", ""), "");
    EXPECT_EQ(string_concat(big.c_str(), big.c_str()), big + big);
}

TEST(StringPool, ManySmallStringsDoNotOverlap) {
    std::vector<char*> made;
    // Every copy is made before any is compared, so a later one overwriting an earlier one is
    // caught.
    for (int i = 0; i < 5000; ++i) made.push_back(string_copy(std::to_string(i).c_str()));
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(made[i], std::to_string(i));
}

TEST(TempName, UnpredictableAndInTheDirectory) {
    std::string a = make_temp_name("/tmp", "wyc"), b = make_temp_name("/tmp", "wyc");
    // Searching backwards from position 0 can match only there, which makes this a prefix test.
    EXPECT_EQ(a.rfind("/tmp/wyc", 0), 0u);
    EXPECT_GT(a.size(), std::string("/tmp/wyc").size() + 8);
    EXPECT_NE(a, b);
    // Position 5 is just past "/tmp/", so the rest must be a single path component.
    EXPECT_EQ(a.find('/', 5), std::string::npos);
}

}  // namespace
