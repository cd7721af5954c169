/*
 * Exercises the rules that decide whether a list of name suggestions points to one clear person
 * with a usable photo. The first three tests pin the building blocks: turning a name into a
 * comparison key, folding accented letters, and judging credit summaries and image addresses.
 * MatchClearPersonPhoto then runs whole JSON answers through the matcher, where those rules show
 * up as a status and a photo address. The cases are table rows fed to static functions, so they
 * share no state and their order does not matter.
 */
#include "infrastructure/metadata/imdb_cast_photo_enricher.h"

#include "domain/models/catalog_test_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace nimbral {
namespace {

using Status = ImdbCastPhotoMatchStatus;
using testing::utf8;

// An empty expectation means the name cannot be used for matching. Apostrophes vanish and join
// their neighbours (O'Doe gives odoe), while hyphens separate words (Jane-Ann gives jane ann).
// Closed bracket groups are dropped with their content. Placeholders are recognised whatever their
// punctuation, so N/A, N.A. and N - A all fail. Digits alone or a single letter fail too, yet 007
// Agent passes because a word is left beside the digits.
TEST(ImdbCastPhotoMatchingTest, NormalizeComparisonName) {
    struct Case {
        QString input;
        const char *expected;
    };
    const Case cases[] = {
        {u"  Dr. Jane O'Doe (II) "_qs, "dr jane odoe"},
        {u"Renée Doe [voice]"_qs, "renee doe"},
        {u"Jane-Ann Doe"_qs, "jane ann doe"},
        {u"Zoé Doe"_qs, "zoe doe"},
        {u"Emily D\u2019Arcy-Smith"_qs, "emily darcy smith"},
        {u"Jane Doe (voice) (uncredited)"_qs, "jane doe"},
        {u"Jane (Doe"_qs, "jane doe"}, // an unclosed parenthesis is only a mark
        {u"\u3000Jane\u00a0Doe\ufeff"_qs, "jane doe"},
        {u"Jane \U0001F600 Doe"_qs, "jane doe"},
        {u"Søren Straße Þórsson"_qs, "soren strasse thorsson"},
        {u"Ŋoma Doe"_qs, "oma doe"}, // not in the fold table: becomes a space
        {u"007 Agent"_qs, "007 agent"},
        {QString(80, u'a'), "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
        {QString(81, u'a'), ""},
        {QString(79, u'a') + u"\U0001F600"_qs, ""}, // 80 characters but 81 UTF-16 units
        {u"N/A"_qs, ""},
        {u"Unknown"_qs, ""},
        {u"N.A."_qs, ""},
        {u"N - A"_qs, ""},
        {u"T.B.A."_qs, ""},
        {u"Actress"_qs, ""},
        {u"007"_qs, ""},
        {u"J."_qs, ""},
        {u"王菲"_qs, ""},
        {u"Алла Пугачёва"_qs, ""},
        {u"jane@doe.test"_qs, ""},
        {u"Jane Doe?x=1"_qs, ""},
        {u"Tom & Jerry"_qs, ""},
        {u"C:\\Users"_qs, ""},
        {u"www.example.test/jane"_qs, ""},
        {u"HTTPS:Jane"_qs, ""},
        {u"   "_qs, ""},
    };
    for (const Case &c : cases) {
        // The trace puts the input into the failure message, since the assertion alone would not
        // tell which row failed.
        SCOPED_TRACE(utf8(c.input));
        EXPECT_EQ(utf8(ImdbCastPhotoEnricher::normalizeComparisonName(c.input)), c.expected);
    }
}

// The groups in the table are separated by spaces, so a wrong or missing letter shows up inside
// its own group. Some letters grow into two, which means the result can be longer than the input:
// æ gives ae, œ gives oe, ß gives ss and þ gives th.
TEST(ImdbCastPhotoMatchingTest, FoldLatinDiacriticsReplacesTheLowerCaseTableOnly) {
    const QString table = u"àáâãäåāăą æ çćčĉċ ďđð èéêëēĕėęě ğĝġģ ĥħ ìíîïĩīĭįı ĵ ķ ĺļľŀł ñńņň òóôõöøōŏő œ ŕŗř "
                          u"śŝşšș ß ťţŧț þ ùúûüũūŭůűų ŵ ýÿŷ źżž"_qs;
    EXPECT_EQ(utf8(ImdbCastPhotoEnricher::_foldLatinDiacritics(table)),
              "aaaaaaaaa ae ccccc ddd eeeeeeeee gggg hh iiiiiiiii j k lllll nnnn ooooooooo oe rrr sssss ss tttt th "
              "uuuuuuuuuu w yyy zzz");
    // Capitals, letters outside the table and surrogate pairs must come back unchanged. É stays É
    // here, so a name has to be lower-cased before it is folded.
    EXPECT_EQ(ImdbCastPhotoEnricher::_foldLatinDiacritics(u"ŋĳÉÑ\U0001F600x"), u"ŋĳÉÑ\U0001F600x"_qs);
}

TEST(ImdbCastPhotoMatchingTest, SummariesAndImageAddresses) {
    // The two flags are not opposites. A row may have both false, as for a director or an empty
    // summary, which then counts neither for nor against the person.
    struct SummaryCase {
        const char16_t *summary;
        bool acting;
        bool crewOnly;
    };
    // One acting credit outweighs a crew credit: Stunts alone is crew only, but Stunts, Actor is
    // acting. Leading spaces and letter case do not matter, as the thanks row shows.
    const SummaryCase summaries[] = {
        {u"Visual Effects, Some Film (2001)", false, true},
        {u"  thanks, Some Show", false, true},
        {u"Stunts", false, true},
        {u"Stunts, Actor", true, false},
        {u"Actress, Some Film", true, false},
        {u"Self - Some Talk Show", true, false},
        {u"Director, Some Film", false, false},
        {u"", false, false},
    };
    for (const SummaryCase &c : summaries) {
        SCOPED_TRACE(utf8(QString::fromUtf16(c.summary)));
        EXPECT_EQ(ImdbCastPhotoEnricher::_hasActingCredit(c.summary), c.acting);
        EXPECT_EQ(ImdbCastPhotoEnricher::_isExclusivelyNonActingCrew(c.summary), c.crewOnly);
    }

    struct ImageCase {
        const char16_t *address;
        bool valid;
    };
    // An address needs the https scheme, in either letter case, and a host. The row with three
    // slashes fails because its host is empty, and the row starting with two slashes fails because
    // it has no scheme.
    const ImageCase images[] = {
        {u"https://m.media-amazon.test/images/jd.jpg", true},
        {u"HTTPS://img.test/jd.jpg", true},
        {u"http://img.test/jd.jpg", false},
        {u"https:///jd.jpg", false},
        {u"//img.test/jd.jpg", false},
        {u"", false},
    };
    for (const ImageCase &c : images) {
        SCOPED_TRACE(utf8(QString::fromUtf16(c.address)));
        EXPECT_EQ(ImdbCastPhotoEnricher::_isValidHttpsImageUrl(c.address), c.valid);
    }
}

// A lower rank is better. A namesake with a photo or an acting credit is a rival, and the top
// person wins only if the rival's rank is at least eight times as high and also clearly apart.
// With 1000 the rival may have 8000 but not 7999; 100 against 900 is nine times as high, yet the
// gap of 800 is too small, while 100 against 1600 passes. Against an unranked rival the top person
// may rank 5000 at most. A longer or reversed form of the name blocks the match only when it ranks
// better.
TEST(ImdbCastPhotoMatchingTest, MatchClearPersonPhoto) {
    // A row gives the searched name, the raw answer and the outcome. noMatch means that no photo
    // of an exact namesake was on offer, whereas ambiguous means that an exact namesake exists but
    // cannot be trusted to be the right person, for instance because somebody else is suggested
    // first.
    struct Case {
        const char *label;
        const char16_t *name;
        // The raw strings need the delimiter j: a summary such as Some Film (2001) ends in a
        // parenthesis followed by a quote, which would close a raw string without a delimiter.
        const char *answer;
        Status status;
        // Left null in the rows that expect no photo, so a result that carries an address by
        // mistake fails there.
        const char *photo = nullptr;
    };
    // Images: a.jpg belongs to the first person suggestion.
    const Case cases[] = {
        {"unusable name", u"N/A",
         R"j({"d": [{"id": "nm1", "l": "N A", "i": {"imageUrl": "https://img.test/a.jpg"}}]})j", Status::invalidInput},
        {"no suggestions", u"Jane Doe", R"j({"v": 1})j", Status::noMatch},
        {"suggestions not a list", u"Jane Doe", R"j({"d": {"id": "nm1"}})j", Status::noMatch},
        {"empty suggestions", u"Jane Doe", R"j({"d": []})j", Status::noMatch},
        {"titles only", u"Jane Doe", R"j({"d": [{"id": "tt1", "l": "Jane Doe"}, "nm2", 7]})j", Status::noMatch},
        {"unusable person entries are skipped", u"Jane Doe",
         R"j({"d": [{"id": "nm1x", "l": "Jane Doe"}, {"id": 12, "l": "Jane Doe"}, {"id": "nm3", "l": " "},
                   {"id": "nm4", "l": "Jane Doe", "i": {"imageUrl": "https://img.test/a.jpg"}}]})j",
         Status::matched, "https://img.test/a.jpg"},
        {"a title first is skipped", u"Jane Doe",
         R"j({"d": [{"id": "tt1", "l": "Jane Doe: The Movie"},
                   {"id": "nm1", "l": "Jane Doe", "i": {"imageUrl": " https://img.test/a.jpg "}}]})j",
         Status::matched, "https://img.test/a.jpg"},
        {"no exact name", u"Jane Doe",
         R"j({"d": [{"id": "nm1", "l": "John Roe", "i": {"imageUrl": "https://img.test/a.jpg"}}]})j", Status::noMatch},
        {"best guess is somebody else", u"Jane Doe",
         R"j({"d": [{"id": "nm1", "l": "Jane Dough", "i": {"imageUrl": "https://img.test/a.jpg"}},
                   {"id": "nm2", "l": "Jane Doe", "i": {"imageUrl": "https://img.test/b.jpg"}}]})j",
         Status::ambiguous},
        {"single exact suggestion without rank", u"Zoé Doe",
         R"j({"d": [{"id": "nm1", "l": "Zoe Doe", "i": {"imageUrl": "https://img.test/a.jpg"}}]})j", Status::matched,
         "https://img.test/a.jpg"},
        {"http image counts as none", u"Jane Doe",
         R"j({"d": [{"id": "nm1", "l": "Jane Doe", "i": {"imageUrl": "http://img.test/a.jpg"}}]})j", Status::noMatch},
        {"image given as text", u"Jane Doe",
         R"j({"d": [{"id": "nm1", "l": "Jane Doe", "i": "https://img.test/a.jpg"}]})j", Status::noMatch},
        {"top without image, a later namesake with one", u"Jane Doe",
         R"j({"d": [{"id": "nm1", "l": "Jane Doe"}, {"id": "nm2", "l": "Jane Doe", "i": {"imageUrl": "https://img.test/b.jpg"}}]})j",
         Status::ambiguous},
        {"crew only", u"Jane Doe",
         R"j({"d": [{"id": "nm1", "l": "Jane Doe", "s": "Visual Effects, Some Film (2001)", "i": {"imageUrl": "https://img.test/a.jpg"}}]})j",
         Status::ambiguous},
        {"stunts and acting", u"Jane Doe",
         R"j({"d": [{"id": "nm1", "l": "Jane Doe", "s": "Stunts, Actor", "i": {"imageUrl": "https://img.test/a.jpg"}}]})j",
         Status::matched, "https://img.test/a.jpg"},
        {"better-ranked longer name", u"Jane Doe",
         R"j({"d": [{"id": "nm1", "l": "Jane Doe", "rank": 900, "i": {"imageUrl": "https://img.test/a.jpg"}},
                   {"id": "nm2", "l": "Jane Doe Smith", "rank": 400}]})j",
         Status::ambiguous},
        {"worse-ranked longer name", u"Jane Doe",
         R"j({"d": [{"id": "nm1", "l": "Jane Doe", "rank": 900, "i": {"imageUrl": "https://img.test/a.jpg"}},
                   {"id": "nm2", "l": "Jane Doe Smith", "rank": 1200}]})j",
         Status::matched, "https://img.test/a.jpg"},
        {"better-ranked reversed name", u"Jane Doe",
         R"j({"d": [{"id": "nm1", "l": "Jane Doe", "rank": 900, "i": {"imageUrl": "https://img.test/a.jpg"}},
                   {"id": "nm2", "l": "Doe, Jane", "rank": 400}]})j",
         Status::ambiguous},
        {"unranked longer name", u"Jane Doe",
         R"j({"d": [{"id": "nm1", "l": "Jane Doe", "rank": 900, "i": {"imageUrl": "https://img.test/a.jpg"}},
                   {"id": "nm2", "l": "Jane Doe Smith"}]})j",
         Status::matched, "https://img.test/a.jpg"},
        {"rival 9000 against 1000", u"Jane Doe",
         R"j({"d": [{"id": "nm1", "l": "Jane Doe", "rank": 1000, "i": {"imageUrl": "https://img.test/a.jpg"}},
                   {"id": "nm2", "l": "Jane Doe", "rank": 9000, "i": {"imageUrl": "https://img.test/b.jpg"}}]})j",
         Status::matched, "https://img.test/a.jpg"},
        {"rival 7999 against 1000", u"Jane Doe",
         R"j({"d": [{"id": "nm1", "l": "Jane Doe", "rank": 1000, "i": {"imageUrl": "https://img.test/a.jpg"}},
                   {"id": "nm2", "l": "Jane Doe", "rank": 7999, "i": {"imageUrl": "https://img.test/b.jpg"}}]})j",
         Status::ambiguous},
        {"rival 900 against 100", u"Jane Doe",
         R"j({"d": [{"id": "nm1", "l": "Jane Doe", "rank": 100, "i": {"imageUrl": "https://img.test/a.jpg"}},
                   {"id": "nm2", "l": "Jane Doe", "rank": 900, "i": {"imageUrl": "https://img.test/b.jpg"}}]})j",
         Status::ambiguous},
        {"rival 1600 against 100", u"Jane Doe",
         R"j({"d": [{"id": "nm1", "l": "Jane Doe", "rank": 100, "i": {"imageUrl": "https://img.test/a.jpg"}},
                   {"id": "nm2", "l": "Jane Doe", "rank": 1600, "i": {"imageUrl": "https://img.test/b.jpg"}}]})j",
         Status::matched, "https://img.test/a.jpg"},
        {"unranked rival against 5000", u"Jane Doe",
         R"j({"d": [{"id": "nm1", "l": "Jane Doe", "rank": 5000, "i": {"imageUrl": "https://img.test/a.jpg"}},
                   {"id": "nm2", "l": "Jane Doe", "i": {"imageUrl": "https://img.test/b.jpg"}}]})j",
         Status::matched, "https://img.test/a.jpg"},
        {"unranked rival against 5001", u"Jane Doe",
         R"j({"d": [{"id": "nm1", "l": "Jane Doe", "rank": 5001, "i": {"imageUrl": "https://img.test/a.jpg"}},
                   {"id": "nm2", "l": "Jane Doe", "rank": 0, "i": {"imageUrl": "https://img.test/b.jpg"}}]})j",
         Status::ambiguous},
        {"namesake without image or acting does not count", u"Jane Doe",
         R"j({"d": [{"id": "nm1", "l": "Jane Doe", "rank": 100, "i": {"imageUrl": "https://img.test/a.jpg"}},
                   {"id": "nm2", "l": "Jane Doe", "rank": 200, "s": "Producer, Some Film"}]})j",
         Status::matched, "https://img.test/a.jpg"},
        {"acting namesake without image counts", u"Jane Doe",
         R"j({"d": [{"id": "nm1", "l": "Jane Doe", "rank": 100, "i": {"imageUrl": "https://img.test/a.jpg"}},
                   {"id": "nm2", "l": "Jane Doe", "rank": 200, "s": "Actress, Some Film"}]})j",
         Status::ambiguous},
        {"rival and an unranked top", u"Jane Doe",
         R"j({"d": [{"id": "nm1", "l": "Jane Doe", "rank": "n/a", "i": {"imageUrl": "https://img.test/a.jpg"}},
                   {"id": "nm2", "l": "Jane Doe", "rank": 900000, "i": {"imageUrl": "https://img.test/b.jpg"}}]})j",
         Status::ambiguous},
        {"rank as text", u"Jane Doe",
         R"j({"d": [{"id": "nm1", "l": "Jane Doe", "rank": "1200", "i": {"imageUrl": "https://img.test/a.jpg"}},
                   {"id": "nm2", "l": "Jane Doe", "rank": 9600, "i": {"imageUrl": "https://img.test/b.jpg"}}]})j",
         Status::matched, "https://img.test/a.jpg"},
        {"fractional rank truncated", u"Jane Doe",
         R"j({"d": [{"id": "nm1", "l": "Jane Doe", "rank": 1000.9, "i": {"imageUrl": "https://img.test/a.jpg"}},
                   {"id": "nm2", "l": "Jane Doe", "rank": 8000, "i": {"imageUrl": "https://img.test/b.jpg"}}]})j",
         Status::matched, "https://img.test/a.jpg"},
        {"ranks too large to multiply", u"Jane Doe",
         R"j({"d": [{"id": "nm1", "l": "Jane Doe", "rank": 4611686018427387904, "i": {"imageUrl": "https://img.test/a.jpg"}},
                   {"id": "nm2", "l": "Jane Doe", "rank": 4611686018427392904, "i": {"imageUrl": "https://img.test/b.jpg"}}]})j",
         Status::ambiguous},
    };
    // Three rows guard the arithmetic. Rank 1000.9 is cut to 1000, so eight times it is 8000 and
    // the rival at 8000 just passes; uncut it would be 8007.2 and fail. The text "1200" is read as
    // a number, with 9600 exactly on the limit. The huge ranks are 5000 apart but almost equal in
    // ratio, and eight times 2 to the power of 62 does not fit in 64 bits, so a plain
    // multiplication could let the rival pass.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const ImdbCastPhotoResult result =
            ImdbCastPhotoEnricher::matchClearPersonPhoto(QString::fromUtf16(c.name), json::Json::parse(c.answer));
        EXPECT_EQ(result.status(), c.status);
        // Both sides become optional strings, so a missing photo compares equal to a missing
        // expectation without being dereferenced, and a present but empty address still differs
        // from none. The row with spaces around its address shows that the photo comes back
        // trimmed.
        EXPECT_EQ(result.photoUrl().has_value() ? std::optional<std::string>(utf8(*result.photoUrl())) : std::nullopt,
                  c.photo ? std::optional<std::string>(c.photo) : std::nullopt);
        // In these rows a photo goes with matched and with no other status, so callers can test
        // either one.
        EXPECT_EQ(result.hasPhoto(), c.status == Status::matched);
    }
}

// Each status must survive the trip to its name and back through the table.
TEST(ImdbCastPhotoMatchingTest, StatusNamesAndPhotoPresence) {
    // The list is written by hand, so a status added to the enum is checked here only after it is
    // added to this array.
    const Status all[] = {Status::matched, Status::noMatch, Status::ambiguous, Status::invalidInput,
                          Status::transientError};
    for (Status status : all) {
        const std::optional<Status> readBack = kImdbCastPhotoMatchStatusTable.find(enumName(status));
        // Must stop the test on failure, because the next line dereferences the value.
        ASSERT_TRUE(readBack.has_value());
        EXPECT_EQ(*readBack, status);
        // A result built from a status alone has no photo, even when that status is matched.
        EXPECT_FALSE(ImdbCastPhotoResult(status).hasPhoto());
    }
    // The text form carries the type name in front of the value name, unlike the plain name used
    // for the lookup above.
    EXPECT_EQ(utf8(enumTextForm(Status::noMatch)), "ImdbCastPhotoMatchStatus.noMatch");
    EXPECT_TRUE(ImdbCastPhotoResult::matched(u"https://img.test/a.jpg"_qs).hasPhoto());
    // A null address does not count as a photo, although the result was built as a match.
    EXPECT_FALSE(ImdbCastPhotoResult::matched(QString()).hasPhoto());
}

} // namespace
} // namespace nimbral
