#include "core/json/streamed_element_cutter.h"

#include "core/json/json_streamed_members.h"

#include <QByteArray>
#include <array>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace streamed_element_cutter_test {
namespace {

using nimbral::json::Json;
using nimbral::json::ParseOutcome;

constexpr std::array<std::string_view, 2> kKeys = {"a", "b"};

struct Cut {
    std::vector<std::string> events; // "list k" and each object's text, in order
    std::string skeleton;
    std::vector<std::size_t> places;
};

Cut cutInPieces(const std::string &text, std::size_t pieceSize) {
    Cut cut;
    nimbral::json::StreamedElementCutter cutter(
        kKeys, [&](std::size_t k) { cut.events.push_back("list " + std::to_string(k)); },
        [&](std::string_view object) { cut.events.emplace_back(object); });
    for (std::size_t at = 0; at < text.size(); at += pieceSize)
        cutter.feed(std::string_view(text).substr(at, pieceSize));
    cut.skeleton = cutter.skeleton();
    cut.places = cutter.cutPlaces();
    return cut;
}

// The objects reading the whole text hands over, each with the list it is in.
std::vector<std::string> streamedObjects(const std::string &text) {
    std::vector<std::string> objects;
    Json rest;
    nimbral::json::readWithStreamedMembers(
        text, kKeys, rest, [](std::size_t) {},
        [&](std::size_t k, Json &object) { objects.push_back(std::to_string(k) + " " + object.dump()); });
    return objects;
}

TEST(StreamedElementCutterTest, CutsTheObjectsOfTheTopLevelListsWhereverThePiecesEnd) {
    std::vector<std::string> texts = {
        R"({"a":[{"x":1},{"y":[1,{"z":null}]}],"t":"k","b":[]})",
        R"({"t":1,"a":[1,"s",[{"x":1}],{"x":2},null,{}],"u":{"a":[{"deep":true}]},"w":[{"kept":1}]})",
        R"({"a":[{"q":"\"}","e":"\\","b":"]}[{"},{"u":"\u007d\""}],"b":[{"h":{"x":{"y":[]}}}]})",
        R"({"a":[{"first":1}],"t":2,"a":[{"second":2}],"b":{"x":[{"y":1}]},"b":"s"})",
        R"({"\u0061":[{"escaped key":1}],"a\"":[{"other key":1}],"x":"a","y":[{"after a value":1}]})",
        R"( { "a" : [ { "spaced" : 1 } , { } ] } )",
        R"([{"a":[{"x":1}]}])",
    };
    // Objects longer than the blocks the cutter reads at once: brackets and strings across block ends, escapes
    // near them, and objects that end inside a block.
    std::string manySmall = R"({"a":[)";
    std::string manyEscaped = R"({"b":[)";
    for (int i = 0; i < 30; ++i) {
        manySmall += (i > 0 ? "," : "") + std::string(R"({"i":)") + std::to_string(i) + R"(,"q":"{[]}x"})";
        manyEscaped += (i > 0 ? "," : "") + std::string(R"({"i":)") + std::to_string(i) + R"(,"q":"{[\"]}\\"})";
    }
    texts.push_back(manySmall + "]}");
    texts.push_back(manyEscaped + "]}");
    texts.push_back(R"({"a":[{"s":")" + std::string(150, '}') + R"(","n":[[[{"d":1}]]],"t":")" + std::string(61, 'x') +
                    R"("},{"e":"\")" + std::string(70, ']') + R"(\\","z":{}}],"b":[{"w":")" + std::string(200, '[') +
                    R"("}]})");
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        const Cut whole = cutInPieces(text, text.size());
        // The objects cut, parsed, are what reading the whole text hands over, in the same lists.
        std::vector<std::string> parsedObjects;
        std::string list;
        for (const std::string &event : whole.events) {
            if (event.starts_with("list ")) {
                list = event.substr(5);
                continue;
            }
            parsedObjects.push_back(list + " " + nimbral::json::parse(QByteArray::fromStdString(event)).value.dump());
        }
        EXPECT_EQ(parsedObjects, streamedObjects(text));
        // Reading the skeleton finds an empty object at every cut, and nothing else.
        std::vector<std::size_t> found;
        Json rest;
        ASSERT_EQ(nimbral::json::readWithStreamedElementTexts(
                      whole.skeleton, kKeys, rest, [](std::size_t) {},
                      [&](std::size_t, std::string_view object) {
                          EXPECT_EQ(object, "{}");
                          found.push_back(static_cast<std::size_t>(object.data() - whole.skeleton.data()));
                      }),
                  ParseOutcome::Ok);
        EXPECT_EQ(found, whole.places);
        for (const std::size_t pieceSize : {1, 2, 7, 100}) {
            SCOPED_TRACE(pieceSize);
            const Cut pieces = cutInPieces(text, pieceSize);
            EXPECT_EQ(pieces.events, whole.events);
            EXPECT_EQ(pieces.skeleton, whole.skeleton);
            EXPECT_EQ(pieces.places, whole.places);
        }
    }
}

TEST(StreamedElementCutterTest, AnObjectThatNeverClosesLeavesNoMark) {
    const Cut cut = cutInPieces(R"({"a":[{"x":1},{"y":"]})", 3);
    EXPECT_EQ(cut.events, (std::vector<std::string>{"list 0", R"({"x":1})"}));
    EXPECT_EQ(cut.skeleton, R"({"a":[{},)");
    EXPECT_EQ(cut.places, std::vector<std::size_t>{6});
}

} // namespace
} // namespace streamed_element_cutter_test
