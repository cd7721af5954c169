/*
 * Feeds JSON in many provider shapes to the cast parser and compares the result with plain
 * records. Each table row gives up to three texts, which source() turns into JSON values; the
 * parsed members then pass through people(), which makes them comparable and printable. Order
 * counts in that comparison, so the rows also fix which source comes first and which spelling of a
 * repeated name survives. A second test builds nested objects to show that a branch that is too
 * deep is dropped while its sibling is still read.
 */
#include "domain/models/cast_member.h"

#include "domain/models/catalog_test_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimbral {
namespace {

using testing::utf8;

struct Person {
    std::string name;
    std::optional<std::string> character;
    std::optional<std::string> photo;
    // Compares the optionals as well, so an absent role or photo differs from an empty text.
    bool operator==(const Person &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Person. An absent role and the role "-" print alike, though the comparison tells them apart.
void PrintTo(const Person &person, std::ostream *out) {
    *out << person.name << " / " << person.character.value_or("-") << " / " << person.photo.value_or("-");
}

// nullptr stands for an absent source; anything else is JSON.
json::Json source(const char *jsonText) {
    if (!jsonText) return json::Json();
    return json::Json::parse(jsonText);
}

// Keeps the parser's order, so an expectation also fails when the right people come in the wrong
// order.
std::vector<Person> people(const CastMemberList &members) {
    std::vector<Person> read;
    for (const CastMember &member : members)
        read.push_back({utf8(member.name()), utf8(member.character()), utf8(member.photoUrl())});
    return read;
}

TEST(CastMemberTest, ParseFromProviderReadsEveryShape) {
    struct Case {
        const char *label;
        // Rows that write R"j( need the longer delimiter: their text has a closing parenthesis
        // right before a quote, as in (Bob)", which would end a plain raw string.
        const char *cast;
        const char *actors;
        // Passed last but ranked first. In the row with three sources, Jane Doe comes from here
        // with role and photo, John Roe comes from the plain cast without a role, and the later
        // "John Roe (Bob)" does not fill that role in.
        const char *credits;
        // Empty braces mean the parser gave no value, not a blank one: the role in "Jane Doe
        // (unknown)" and the photos "0" and "/a.j" all end up absent, while "/ab.jpg" gains the
        // image host and size in front.
        std::vector<Person> expected;
    };
    // Where a text stands decides whether it is split. "Jane Doe, John Roe" gives two people when
    // it is the whole source or a member of a map, but one person when it is an element of a list.
    const Case cases[] = {
        {"roles written after the name",
         R"j("Jane Doe as Alice, John Roe (Bob)")j",
         nullptr,
         nullptr,
         {{"Jane Doe", "Alice", {}}, {"John Roe", "Bob", {}}}},
        {"as and como ignore case",
         R"(["Jane Doe AS Alice", "Juan Pérez como Pedro"])",
         nullptr,
         nullptr,
         {{"Jane Doe", "Alice", {}}, {"Juan Pérez", "Pedro", {}}}},
        {"the first spelling of a name wins",
         R"j(["Jane Doe (Alice)", "jane doe (Eve)", "John Roe"])j",
         nullptr,
         nullptr,
         {{"Jane Doe", "Alice", {}}, {"John Roe", {}, {}}}},
        {"credits beat the plain cast, the cast beats actors",
         R"("Jane Doe, John Roe")",
         R"j("John Roe (Bob)")j",
         R"({"cast": [{"name": "Jane Doe", "character": "Alice", "profile_path": "/jane.jpg"}]})",
         {{"Jane Doe", "Alice", "https://image.tmdb.org/t/p/w185/jane.jpg"}, {"John Roe", {}, {}}}},
        {"every separator mark and line feed",
         "\"Ann Lee, Bo Kim; Cy Ray / Di Fox \\u2022 Ed Lo | Fay Ng\\nGus Oz\"",
         nullptr,
         nullptr,
         {{"Ann Lee", {}, {}},
          {"Bo Kim", {}, {}},
          {"Cy Ray", {}, {}},
          {"Di Fox", {}, {}},
          {"Ed Lo", {}, {}},
          {"Fay Ng", {}, {}},
          {"Gus Oz", {}, {}}}},
        {"text elements of a list are not split",
         R"(["Jane Doe, John Roe"])",
         nullptr,
         nullptr,
         {{"Jane Doe, John Roe", {}, {}}}},
        {"JSON text is decoded",
         R"("[{\"name\": \"Jane Doe\", \"role\": \"Alice\"}]")",
         nullptr,
         nullptr,
         {{"Jane Doe", "Alice", {}}}},
        {"JSON text that fails to decode is split",
         R"("[Jane Doe; John Roe]")",
         nullptr,
         nullptr,
         {{"[Jane Doe", {}, {}}, {"John Roe]", {}, {}}}},
        {"JSON text of a scalar is split", R"("{1}")", nullptr, nullptr, {{"{1}", {}, {}}}},
        {"placeholders are dropped, a role of - stays",
         R"j(["N/A", "Unknown", "-", " null ", "Jane Doe (unknown)", "John Roe (-)"])j",
         nullptr,
         nullptr,
         {{"Jane Doe", {}, {}}, {"John Roe", "-", {}}}},
        {"a given role keeps the name whole",
         R"j([{"name": "Jane Doe (II)", "character": " Alice "}])j",
         nullptr,
         nullptr,
         {{"Jane Doe (II)", "Alice", {}}}},
        {"a blank role lets the name carry one",
         R"([{"name": "Jane Doe as Alice", "character": " "}])",
         nullptr,
         nullptr,
         {{"Jane Doe", "Alice", {}}}},
        {"credits keyed by person id",
         nullptr,
         nullptr,
         R"({"12": {"name": "Jane Doe", "character": "Alice"}, "13": {"actor": "John Roe", "role": "Bob"}})",
         {{"Jane Doe", "Alice", {}}, {"John Roe", "Bob", {}}}},
        {"a map without a name is read member by member",
         R"({"name": "  ", "list": "Jane Doe, John Roe"})",
         nullptr,
         nullptr,
         {{"Jane Doe", {}, {}}, {"John Roe", {}, {}}}},
        {"the first container member that is not null is read alone",
         R"({"cast": null, "actors": "Jane Doe", "credits": "John Roe"})",
         nullptr,
         nullptr,
         {{"Jane Doe", {}, {}}}},
        {"a list inside a list is no name", R"([["Jane Doe"], "John Roe"])", nullptr, nullptr, {{"John Roe", {}, {}}}},
        {"scalars in a list become names, alone they are ignored",
         R"([42, true, null])",
         "7",
         "false",
         {{"42", {}, {}}, {"true", {}, {}}}},
        {"photo addresses and paths",
         R"([{"name": "Ann Lee", "profile_path": "/ab.jpg"},
             {"name": "Bo Kim", "profile_path": "/a.j"},
             {"name": "Cy Ray", "photo": "0"},
             {"name": "Di Fox", "image": "HTTPS://img.test/d.jpg"},
             {"name": "Ed Lo", "thumb": "https:///nohost.jpg"},
             {"name": "Fay Ng", "avatar": " https://img.test/f.jpg "},
             {"name": "Gus Oz", "photo": "img.test/g.jpg"},
             {"name": "Hal Po", "headshot": "http://img.test/h.jpg", "photo": null},
             {"name": "Ida Qu", "photo": " N/A "}])",
         nullptr,
         nullptr,
         {{"Ann Lee", {}, "https://image.tmdb.org/t/p/w185/ab.jpg"},
          {"Bo Kim", {}, {}},
          {"Cy Ray", {}, {}},
          {"Di Fox", {}, {}},
          {"Ed Lo", {}, {}},
          {"Fay Ng", {}, "https://img.test/f.jpg"},
          {"Gus Oz", {}, {}},
          {"Hal Po", {}, "http://img.test/h.jpg"},
          {"Ida Qu", {}, {}}}},
        {"nothing at all", nullptr, R"("  ")", R"([])", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const CastMemberList members =
            CastMember::parseFromProvider(source(c.cast), source(c.actors), source(c.credits));
        EXPECT_EQ(people(members), c.expected);
    }
}

TEST(CastMemberTest, NestingBeyondTheDepthLimitIsIgnored) {
    // {"a": {"name": "John Roe"}, "b": {"x": {"x": … {"name": "Jane Doe"}}}}
    const auto nestedUnder = [](int levels) {
        json::Json root = json::Json::object();
        root["a"] = {{"name", "John Roe"}};
        // Taken after "a" is in place, so no later insertion into root can move the object the
        // cursor points to.
        json::Json *cursor = &root["b"];
        for (int level = 0; level < levels; ++level)
            cursor = &((*cursor)["x"] = json::Json::object());
        *cursor = {{"name", "Jane Doe"}};
        return root;
    };
    // With 3 levels Jane Doe's object lies four steps below the root: b, x, x, x. That is still
    // within the limit.
    EXPECT_EQ(people(CastMember::parseFromProvider(nestedUnder(3))),
              (std::vector<Person>{{"John Roe", {}, {}}, {"Jane Doe", {}, {}}}));
    // Here it lies 5001 steps down. John Roe must still come back, so the limit cuts off one
    // branch and does not reject the whole source.
    EXPECT_EQ(people(CastMember::parseFromProvider(nestedUnder(5000))), (std::vector<Person>{{"John Roe", {}, {}}}));
}

} // namespace
} // namespace nimbral
