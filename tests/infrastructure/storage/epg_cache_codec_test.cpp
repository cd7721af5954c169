/*
 * Holds the guide cache reader to the behaviour of a plain parse of the whole text. Small builders
 * assemble cache texts, sound or broken, and each text goes through both readers, whose results
 * are turned into one comparable string, be it the snapshot's JSON or the failure's message. The
 * expected outcome is therefore computed and not written down in the table. A second test checks
 * that a requested stop wins over both a good and a damaged file.
 */
#include "infrastructure/storage/epg_cache_codec.h"

#include "core/async/operation_token.h"
#include "core/io/gzip.h"
#include "infrastructure/storage/vault_json.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <stop_token>
#include <string>

namespace nimbral {
namespace {

// Both readers get this same id, so the rows whose text has no sourceId, or is no object at all,
// still compare like with like.
const QString kId = "src_fallback";

// What the guide cache's reader makes of a text: the snapshot in its JSON form, or the failure's text.
std::string outcomeOf(const std::function<SourceEpgCacheSnapshot()> &read) {
    // A failure becomes ordinary text, so two readers agree on a broken file only when their
    // messages match word for word. A snapshot and a failure can't be mistaken for each other,
    // since the JSON form doesn't begin with "failure: ".
    try {
        return json::dump(read().toJson()).toStdString();
    } catch (const std::exception &failure) {
        return std::string("failure: ") + failure.what();
    }
}

// The whole text parsed into one tree and read from it: the rules the reader must keep.
std::string wholeParseOf(const QByteArray &text) {
    return outcomeOf([&] {
        // A text that parses but holds a list or a string at the top is no failure: it gives the
        // empty snapshot. Text that does not parse throws here and ends up as the failure's
        // message.
        const json::Json value = parseVaultJson(text);
        return value.is_object() ? SourceEpgCacheSnapshot::fromJson(value, kId) : SourceEpgCacheSnapshot::empty(kId);
    });
}

std::string readerOf(const QByteArray &text) {
    // The reader takes gzip bytes, so the text is packed first; a broken row is thus a sound gzip
    // stream with broken JSON inside.
    return outcomeOf([&] { return EpgCacheCodec::_decompressAndDeserializeEpgCacheSync(io::gzipCompress(text), kId); });
}

QByteArray programme(const char *id, const char *start = "2025-03-01T22:00:00.000Z") {
    return QByteArray(R"({"id":")") + id + R"(","channelId":"one.tv","title":"News )" + id + R"(","subtitle":null,)" +
           R"("description":"Late \u00e9dition \ud83d\ude00","category":"News","language":"en","startUtc":")" + start +
           R"(","endUtc":"2025-03-01T23:00:00.000Z","rawStartText":"20250301220000 +0000",)" +
           R"("rawEndText":"20250301230000 +0000","timestampSourceLabel":"XMLTV"})";
}

QByteArray cache(const QByteArray &programmes, const QByteArray &schedules = "{}") {
    // Both arguments are pasted in as they are, so a row can put a list, a number or broken JSON
    // where the object belongs.
    return R"({"version":1,"sourceId":"src_a","xmltvFetchedAtUtc":"2025-03-01T09:00:00.000Z",)"
           R"("xmltvChannels":[{"id":"one.tv","displayNames":["One"]}],"xmltvProgramsByChannelId":)" +
           programmes + R"(,"channelSchedulesByChannelId":)" + schedules + "}";
}

// The cache with one more member at its end.
QByteArray withMember(QByteArray text, const char *key, const QByteArray &value) {
    // Drops the closing brace and adds it again after the new member, so the text must end in that
    // brace. The key may repeat one already there, which a JSON tree built in memory could not
    // express.
    text.chop(1);
    return text + ",\"" + key + "\":" + value + "}";
}

QByteArray schedule(const QByteArray &programs) {
    return R"({"sourceId":"src_a","channelId":"m3u_1","matchedEpgChannelId":"one.tv","matchMethod":"tvgIdExact",)"
           R"("fetchedAtUtc":"2025-03-01T09:30:00.000Z","epgSourceTypeLabel":"XMLTV Feed","programs":)" +
           programs + "}";
}

// A guide of many channels, as the writer writes it, so that the lists are built on several threads at once.
QByteArray manyChannels() {
    QByteArray programmes = "{";
    for (int c = 0; c < 120; ++c) {
        programmes += (c ? ",\"ch" : "\"ch") + QByteArray::number(c) + "\":[";
        // Ids stay distinct because a channel has fewer than 100 programmes: channel 3 gets 300 to
        // 307. In all there are 120 times 8, or 960, programmes.
        for (int p = 0; p < 8; ++p)
            programmes += (p ? "," : "") + programme(QByteArray::number(c * 100 + p).constData());
        programmes += "]";
    }
    return cache(programmes + "}", "{\"m3u_1\":" + schedule("[" + programme("s") + "]") + "}");
}

// A large guide is read piece by piece on several threads; whatever a file holds, the outcome is the one a parse
// of the whole text into one tree gives: the same snapshot, the same failure.
TEST(EpgCacheCodecTest, ReadsEveryShapeAsAWholeParseOfTheTextWould) {
    const QByteArray p1 = programme("p1"), p2 = programme("p2"), p3 = programme("p3");
    struct Case {
        const char *name;
        QByteArray text;
    };
    // The depth rows add their brackets to four levels already open (cache, programmes object,
    // channel list, programme), so 505 makes 509 levels and 600 makes 604. The row with the NUL
    // byte passes its length, as the C string would end before it.
    const Case cases[] = {
        {"a guide of many channels", manyChannels()},
        {"a feed and two schedules",
         cache("{\"one.tv\":[" + p1 + "," + p2 + "],\"two.tv\":[" + p3 + "]}",
               "{\"m3u_1\":" + schedule("[" + p1 + "]") + ",\"m3u_2\":" + schedule("[]") + "}")},
        {"a repeated guide channel keeps its first place and its last list",
         cache("{\"a\":[" + p1 + "],\"b\":[" + p2 + "],\"a\":[" + p3 + "]}")},
        {"a repeat that leaves an empty list drops the channel",
         cache("{\"a\":[" + p1 + "],\"b\":[" + p2 + "],\"a\":[]}")},
        {"a repeat that leaves no list drops the channel", cache("{\"a\":[" + p1 + "],\"a\":{\"x\":[" + p2 + "]}}")},
        {"elements that are no programme objects are skipped",
         cache("{\"a\":[1,\"x\",[" + p1 + "],null,{},true," + p2 + ",[[" + p3 + "]]]}")},
        {"the programmes member repeated as a list",
         withMember(cache("{\"a\":[" + p1 + "]}"), "xmltvProgramsByChannelId", "[" + p2 + "]")},
        {"the programmes member as a list of programmes", cache("[" + p1 + "," + p2 + "]")},
        {"the programmes member as a scalar, then as an object",
         R"({"xmltvProgramsByChannelId":5,"sourceId":"src_b","xmltvProgramsByChannelId":{"a":[)" + p1 + "]}}"},
        {"schedules of every shape", cache("{}", "{\"s1\":5,\"s2\":" + schedule("{\"x\":" + p1 + "}") +
                                                     ",\"s3\":" + schedule("[1,[" + p1 + "]," + p2 + "]") + ",\"s1\":" +
                                                     schedule("[" + p3 + "]") + ",\"s4\":[" + p1 + "],\"s2\":null}")},
        {"scalars where texts go, and times that do not read",
         cache(R"({"a":[{"id":7,"channelId":true,"title":1.5,"startUtc":5,"endUtc":"2025-02-30T00:00:00Z",)"
               R"("subtitle":{"x":1},"description":[1],"timestampSourceLabel":false},{}]})")},
        {"escapes in keys and texts",
         cache(
             R"({"ch\u0031\"q":[{"id":"\u00e9\t\\","title":"\ud83d\ude00 \/ x","startUtc":"2025-03-01T22:00:00+01:00"}]})")},
        {"members before and after the programmes, a missing source id",
         R"({"channelSchedulesByChannelId":{},"xmltvProgramsByChannelId":{"a":[)" + p1 +
             R"(]},"xmltvChannels":{"k":{"displayNames":["K"]}},"xmltvFetchedAtUtc":"bad"})"},
        {"a list at the top", "[" + cache("{\"a\":[" + p1 + "]}") + "]"},
        {"a text at the top", "\"guide\""},
        {"an object that is no JSON inside a programme", cache("{\"a\":[" + p1 + ",{\"id\":1,}]}")},
        {"an object that is no JSON inside a schedule", cache("{}", "{\"s\":{\"programs\":[{\"id\":}]}}")},
        {"a broken text between the programmes", cache("{\"a\":[" + p1 + " " + p2 + "]}")},
        {"a comma too many at the end", cache("{}") + ","},
        {"words after the cache", cache("{}") + " x"},
        {"a NUL byte after the cache", cache("{}") + QByteArray("\0 x", 3)},
        {"nothing but white space", " \n "},
        {"bytes that are no UTF-8", cache("{\"a\":[{\"id\":\"\xff\"}]}")},
        {"programmes nested past the depth limit",
         cache("{\"a\":[{\"id\":\"deep\",\"x\":" + QByteArray(600, '[') + QByteArray(600, ']') + "}]}")},
        {"programmes nested just within the depth limit",
         cache("{\"a\":[{\"id\":\"deep\",\"x\":" + QByteArray(505, '[') + QByteArray(505, ']') + "}]}")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readerOf(c.text), wholeParseOf(c.text));
    }
    // The table is worth something only where the two readers have much to agree on.
    EXPECT_NE(readerOf(cases[1].text)
                  .find("Late \xc3\xa9"
                        "dition"),
              std::string::npos);
}

// A read nobody wants any more ends in the quiet cancellation, whatever the rest of the file would have given.
TEST(EpgCacheCodecTest, AStoppedReadEndsCanceled) {
    const QByteArray guide = io::gzipCompress(manyChannels());
    // Without the stop this text would fail as broken JSON; the cancellation has to come instead
    // of that failure.
    const QByteArray damaged = io::gzipCompress(cache("{\"a\":[" + programme("p1") + " x]}"));
    for (const QByteArray *bytes : {&guide, &damaged}) {
        std::stop_source stop;
        // Requested before the read begins, so the result does not depend on timing.
        stop.request_stop();
        EXPECT_THROW(EpgCacheCodec::_decompressAndDeserializeEpgCacheSync(*bytes, kId, stop.get_token()),
                     OperationCanceledException);
    }

    EXPECT_EQ(readerOf(manyChannels()), wholeParseOf(manyChannels())) << "a read without a stop is whole";
}

} // namespace
} // namespace nimbral
