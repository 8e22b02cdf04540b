// The C spec file's form and the spec linker's rules, without a compiler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/spec_file.h"
#include "spec_binder/binder.h"

namespace {

using host::spec_external;
using host::spec_unit;

spec_external ext(const char* what, const char* kind, const char* name, const char* type, const char* result,
                  const char* file, unsigned line, std::vector<std::string> flags = {}) {
    return {what, kind, name, type, result, {file, line, 1}, std::move(flags)};
}

// The name holds a tab, which is also what separates the fields of a record, and the path holds
// blanks; neither may break the record apart. Unit b.c has no records and must still come back as
// a unit.
TEST(SpecFile, WrittenAndReadBack) {
    std::vector<spec_unit> units = {
        {"a.c",
         {ext("define", "function", "add", "int (int, int)", "int", "a.c", 4),
          ext("use", "object", "odd\tname", "char *", "", "dir with blank/a.h", 2, {"system", "tentative"})},
         {{"old", {"int", "double", "int (*)(int, int)"}, {"a.c", 9, 3}}},
         {{"struct point", "size 8 align 4; x:int@0; y:int@4", {"a.c", 1, 8}}}},
        {"b.c", {}, {}, {}},
    };
    std::vector<std::string> errors;
    auto back = host::read_spec(host::write_spec(units), errors);
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].source, "a.c");
    ASSERT_EQ(back[0].externals.size(), 2u);
    EXPECT_EQ(back[0].externals[1].name, "odd\tname");
    EXPECT_EQ(back[0].externals[1].place.file, "dir with blank/a.h");
    EXPECT_TRUE(back[0].externals[1].has("system") && back[0].externals[1].has("tentative"));
    ASSERT_EQ(back[0].calls.size(), 1u);
    EXPECT_EQ(back[0].calls[0].arguments, (std::vector<std::string>{"int", "double", "int (*)(int, int)"}));
    EXPECT_EQ(back[0].tags[0].layout, "size 8 align 4; x:int@0; y:int@4");
    EXPECT_EQ(back[1].source, "b.c");
}

TEST(SpecFile, PlaceholdersAndDamage) {
    std::vector<std::string> errors;
    EXPECT_TRUE(host::read_spec("", errors).empty());
    // Length and character are given because a "\0" literal would become an empty string and
    // merely repeat the case above.
    EXPECT_TRUE(host::read_spec(std::string(1, '\0'), errors).empty());
    EXPECT_TRUE(errors.empty());
    host::read_spec("EMPTY\n", errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "line 1: not a C spec file");
    errors.clear();
    host::read_spec("nuv-spec\t1\ndefine\tfunction\tf\tint (void)\tint\ta.c\t1\t1\t\nunit\ta.c\nuse\tx\n", errors);
    EXPECT_EQ(errors,
              (std::vector<std::string>{"line 2: a record before any unit", "line 4: an unknown record 'use'"}));
}

// Commas inside nested parentheses don't split, so int (*)(int, int) stays one parameter. Both
// (void) and () give an empty list, so the list alone can't tell a prototype without parameters
// from no prototype.
TEST(SpecBinder, Parameters) {
    EXPECT_EQ(binder::parameters("int (int, char *)", "int"), (std::vector<std::string>{"int", "char *"}));
    EXPECT_EQ(binder::parameters("int (void)", "int"), (std::vector<std::string>{}));
    EXPECT_EQ(binder::parameters("int ()", "int"), (std::vector<std::string>{}));
    EXPECT_EQ(binder::parameters("void (int (*)(int, int), ...)", "void"),
              (std::vector<std::string>{"int (*)(int, int)", "..."}));
    EXPECT_EQ(binder::parameters("char *(const char *)", "char *"), (std::vector<std::string>{"const char *"}));
}

// Two units, what each says of one name, and whether the binder objects.
TEST(SpecBinder, WhatConflicts) {
    struct {
        const char* what;
        spec_external a, b;
        std::size_t findings;
        // Looked at for cases with a finding; false there means a finding that is no error, as for
        // a function used but defined nowhere.
        bool error;
    } cases[] = {
        {"same type", ext("define", "object", "n", "int", "", "a.c", 1), ext("use", "object", "n", "int", "", "b.c", 2),
         0, false},
        {"int defined, long used", ext("define", "object", "n", "int", "", "a.c", 1),
         ext("use", "object", "n", "long", "", "b.c", 2), 1, true},
        {"defined twice", ext("define", "object", "n", "int", "", "a.c", 1),
         ext("define", "object", "n", "int", "", "b.c", 2), 1, true},
        {"array of unknown size", ext("define", "object", "t", "int [10]", "", "a.c", 1),
         ext("declare", "object", "t", "int []", "", "b.c", 2), 0, false},
        {"no prototype, same result", ext("define", "function", "f", "int (int)", "int", "a.c", 1),
         ext("use", "function", "f", "int ()", "int", "b.c", 2, {"noproto"}), 0, false},
        {"no prototype, other result", ext("define", "function", "f", "int (int)", "int", "a.c", 1),
         ext("use", "function", "f", "double ()", "double", "b.c", 2, {"noproto"}), 1, true},
        {"function against object", ext("define", "function", "f", "int (int)", "int", "a.c", 1),
         ext("use", "object", "f", "int", "", "b.c", 2), 1, true},
        {"used, defined nowhere", ext("declare", "function", "g", "int (int)", "int", "a.c", 1),
         ext("use", "function", "g", "int (int)", "int", "b.c", 2), 1, false},
        {"a system function used", ext("use", "function", "puts", "int (const char *)", "int", "a.c", 1, {"system"}),
         ext("use", "function", "puts", "int (const char *)", "int", "b.c", 2, {"system"}), 0, false},
    };
    for (const auto& c : cases) {
        // The order of the units matters to the checks below: the finding is placed in the second
        // one, b.c, and an error's message names the first.
        auto found = binder::check({{"a.c", {c.a}, {}, {}}, {"b.c", {c.b}, {}, {}}});
        ASSERT_EQ(found.size(), c.findings) << c.what;
        if (c.findings) {
            EXPECT_EQ(found[0].error, c.error) << c.what;
            EXPECT_EQ(found[0].at.file, "b.c") << c.what;
            // Both places are named: the other one in the message.
            if (c.error) {
                EXPECT_NE(found[0].message.find("a.c:1:1"), std::string::npos) << found[0].message;
            }
        }
    }
}

TEST(SpecBinder, CallsThroughNoPrototypeArePromoted) {
    // A call without a prototype passes char as int and float as double, so f's parameters are
    // matched as int and double. One argument is too few, a double first doesn't fit the promoted
    // char, and a third argument falls under the "...".
    spec_unit a{"a.c", {ext("define", "function", "f", "int (char, float, ...)", "int", "a.c", 1)}, {}, {}};
    struct {
        std::vector<std::string> args;
        bool ok;
    } cases[] = {
        {{"int", "double"}, true},
        {{"int", "double", "char *"}, true},
        {{"int"}, false},
        {{"double", "double"}, false},
    };
    for (const auto& c : cases) {
        spec_unit b{"b.c",
                    {ext("use", "function", "f", "int ()", "int", "b.c", 3, {"noproto"})},
                    {{"f", c.args, {"b.c", 3, 5}}},
                    {}};
        auto found = binder::check({a, b});
        EXPECT_EQ(found.empty(), c.ok) << c.args.size();
    }
}

TEST(SpecBinder, LayoutsOfOneTag) {
    auto unit = [](const char* file, const char* layout) {
        return spec_unit{file, {}, {}, {{"struct point", layout, {file, 1, 8}}}};
    };
    EXPECT_TRUE(binder::check(
                    {unit("a.c", "size 8 align 4; x:int@0; y:int@4"), unit("b.c", "size 8 align 4; x:int@0; y:int@4")})
                    .empty());
    // Size, alignment and both members differ, yet one finding covers the tag. Its message quotes
    // the first member that differs, with "here" for the later unit and "there" for the earlier.
    auto found = binder::check(
        {unit("a.c", "size 8 align 4; x:int@0; y:int@4"), unit("b.c", "size 16 align 8; x:long@0; y:int@8")});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].message.find("here x:long@0, there x:int@0"), std::string::npos) << found[0].message;
}

}  // namespace
