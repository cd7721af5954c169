// Playlist bytes give the documents, failures and messages recorded from the decode-then-parse path that
// came before the byte parse, field by field, whether parsed as bytes (in windows of any size) or decoded
// first: on the fuzz corpus, byte-level edge cases, random playlists and a large
// playlist of the provider shape (see tests/infrastructure/expected_digests.h to record or diff them).

#include "../../../bench/m3u_playlist_generator.h"
#include "../expected_digests.h"
#include "core/text/text.h"
#include "infrastructure/playlist/m3u_parser.h"
#include "infrastructure/playlist/playlist_text_decoder.h"
#include "random_playlist.h"
#include "support/beside_program.h"
#include "support/test_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace nimbral;
using namespace Qt::Literals::StringLiterals;
using nimbral::testing::ExpectedDigests;
using nimbral::testing::IngestDump;
using nimbral::testing::IngestOutcome;

namespace m3u_parser_equality {
namespace {

const QString kBaseUrl = u"http://lists.example.test/sub/playlist.m3u"_s;

// Rethrows the stored exception to get its type back, then writes it as text. Handlers are tried
// in order, so the specific one stands first. The kind is written as its number, so reordering the
// enum changes the text just as a new title or message does. Something not derived from
// std::exception passes out of here.
QString describeFailure(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const M3uParseException &e) {
        return u"M3uParseException "_s + QString::number(static_cast<int>(e.kind())) + u'\n' + e.title() + u'\n' +
               e.message();
    } catch (const std::exception &e) {
        return u"exception "_s + QString::fromUtf8(e.what());
    }
}

// Runs one parse and gives ingestOutcome a way to write down either end: a dump of the document,
// or the failure in words. A playlist that fails is therefore compared in the same manner as one
// that parses.
nimbral::testing::IngestOutcome outcomeOf(const std::function<PlaylistDocumentPtr()> &parse, bool keepText) {
    return nimbral::testing::ingestOutcome(
        parse, [](IngestDump &dump, const PlaylistDocumentPtr &document) { dump.document(*document); }, describeFailure,
        keepText);
}

// The name is both the trace label and the key under which an outcome is checked, so two cases
// that share an expectations file need different names.
struct Case {
    QString name;
    QByteArray bytes;
    // Large: only the digest is held, and only the loader's way (bytes in windows of the usual size) is run.
    bool large = false;
};

// Encodes unit by unit after a byte order mark, so an unpaired surrogate goes through as it stands
// instead of being replaced by an encoder. The tail is appended raw, which lets a case end on half
// a unit.
QByteArray utf16(bool littleEndian, QStringView text, QByteArray tail = {}) {
    QByteArray out = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar unit : text) {
        const char high = static_cast<char>(unit.unicode() >> 8), low = static_cast<char>(unit.unicode() & 0xFF);
        // The order of the two bytes is the whole difference: N, U+004E, becomes 4E 00 in little
        // endian and 00 4E in big endian.
        out += littleEndian ? QByteArray{&low, 1} + QByteArray{&high, 1} : QByteArray{&high, 1} + QByteArray{&low, 1};
    }
    return out + tail;
}

// Holds one small input for each oddity, so a failing name points at the rule that changed. Adding
// a case here also needs a recorded outcome, both without and with a base address.
std::vector<Case> edgeCases() {
    // A well-formed entry that many cases put after the oddity, to show whether reading goes on
    // past it.
    const QByteArray entry = "#EXTINF:-1 tvg-id=\"a\" group-title=\"News\",Name\nhttp://h.test/live/1.ts\n";
    // Some literals are split after a hex escape because \x takes in as many hex digits as follow:
    // in "\x07ent" the e would join the number. The NUL case passes its length, since a plain C
    // string ends at the first NUL. The long line's 300,000 bytes exceed the windows of 1, 97 and
    // 4096 bytes that checkCases uses, so a single line has to outgrow its window.
    return {
        {u"empty"_s, ""},
        {u"mark only"_s, "\xEF\xBB\xBF"},
        {u"two marks"_s, "\xEF\xBB\xBF\xEF\xBB\xBF"},
        {u"three marks"_s, "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF#EXTM3U\n" + entry},
        {u"mark and blanks"_s, "\xEF\xBB\xBF \r\n\t\x01\x1F"},
        {u"two marks then entry"_s, "\xEF\xBB\xBF\xEF\xBB\xBF\n\n" + entry},
        {u"nul before entry"_s, QByteArray("\0\0\n", 3) + entry},
        {u"no-break space"_s, "\xC2\xA0"},
        {u"html after blanks"_s, "\n \t<!DocType HTML><html>" + entry},
        {u"json"_s, "[{\"a\":1}]"},
        {u"json naming an entry"_s, "{\"x\":\"#EXTINF\"}\n" + entry},
        {u"cloudflare past the window"_s, QByteArray(700, '#') + "\ncloudflare\n" + entry},
        {u"crlf"_s, "#EXTM3U\r\n" + QByteArray(entry).replace("\n", "\r\n")},
        {u"cr only"_s, "#EXTM3U\r" + QByteArray(entry).replace("\n", "\r")},
        {u"bad bytes in name and group"_s,
         "#EXTINF:-1 group-title=\"N\xFF\xFEws\",Na\xC0\xAFme \xED\xA0\x80\nhttp://h.test/live/1.ts\n"},
        {u"cut sequence before line feed"_s, "#EXTINF:-1,Name \xE2\x82\nhttp://h.test/live/\xE2\x82\n"},
        {u"bad bytes in address and header"_s,
         "#EXTINF:-1,A\nhttp://h.test/\xF8\x88\x80\x80\x80/1.ts|User-Agent=\xF4\x90\x80\x80\n"},
        {u"same name once bad, once replaced"_s,
         "#EXTINF:-1,A\xFF\nhttp://h.test/1.ts\n#EXTINF:-1,A\xEF\xBF\xBD\nhttp://h.test/1.ts\n"},
        {u"utf-16 le with unpaired surrogates"_s,
         utf16(true, u"#EXTM3U\n#EXTINF:-1 group-title=\"G"_s + QChar(0xD800) + u"\",N"_s + QChar(0xDC00) +
                         u"ame\nhttp://h.test/"_s + QChar(0xD83D) + u"/1.ts\n"_s)},
        {u"utf-16 le odd length"_s, utf16(true, u"#EXTINF:-1,N\nhttp://h.test/1.ts\n"_s, "\x41")},
        {u"utf-16 be"_s, utf16(false, u"#EXTINF:-1,Ünïcode\nhttp://h.test/1.ts\n"_s)},
        {u"utf-16 le mark only"_s, "\xFF\xFE"},
        {u"utf-16 after utf-8 mark"_s, "\xEF\xBB\xBF\xFF\xFE#EXTINF:-1,N\nhttp://h.test/1.ts\n"},
        {u"relative entries"_s, "#EXTINF:-1,Seg\nlive/1.ts\n#EXTINF:-1,Mp4\nstream.mp4\n../x/2.m3u8\n"},
        {u"only malformed lines"_s, "#EXTM3U\n#EXTINF:-1,A\nftp://h.test/1.ts\nnot an address\n"},
        {u"long line"_s, "#EXTINF:-1 tvg-name=\"" + QByteArray(300000, 'x') + "\",\nhttp://h.test/1.ts\n"},
        {u"pending extinf at the end"_s, entry + "#EXTINF:-1,Orphan"},
        {u"control characters in directives"_s,
         "#EXTM3U url-tvg=\"http://g.test/e.xml\"\x1B\n#EXTGRP:Gr\x03oup\n#EXTVLCOPT:http-user-agent=Ag\x07"
         "ent\n#EXTINF:-1 tvg-id=\"a\",BBC\x1B One\nhttp://h.test/live/1.ts\n\x01#EXTINF:-1,Led\n"
         "http://h.test/live/2.ts\n#EXTINF:-1,Bad address\nhttp://h.test/live/\x02"
         "3.ts\n"},
        {u"lost bytes in query and fragment"_s,
         "#EXTINF:-1,Query\nhttp://h.test/live/1.ts?t=\xFF\n#EXTINF:-1,Fragment\nhttp://h.test/live/2.ts#\xC0\xAF\n"
         "#EXTINF:-1,Path\nhttp://h.test/li\xFFve/3.ts?t=1\n#EXTINF:-1,Relative\nlive/4.ts?t=\xFF\n"},
    };
}

// Reads the corpus files in name order, so the cases run in the same order each time. The prefix
// keeps their names apart from the edge cases, which are checked against the same expectations
// file.
std::vector<Case> corpusCases() {
    std::vector<Case> cases;
    const QDir corpus(nimbral::testing::besideProgram(NIMBRAL_FIXTURES_DIR "/../fuzz/corpus/m3u_parser"));
    for (const QString &file : corpus.entryList(QDir::Files, QDir::Name))
        cases.push_back({u"corpus/"_s + file, nimbral::testing::readFileBytes(corpus.filePath(file))});
    return cases;
}

// Each case as a file (no base address) and as a download (relative entries resolve against its address).
void checkCases(ExpectedDigests &expected, const std::vector<Case> &cases,
                const std::vector<std::optional<QString>> &bases = {std::nullopt, kBaseUrl}) {
    for (const Case &c : cases) {
        for (const std::optional<QString> &base : bases) {
            // The suffix separates the two runs of a case: "crlf" and "crlf base" are recorded as
            // two outcomes, because relative lines end differently in them.
            const QString name = c.name + (base ? u" base"_s : u""_s);
            SCOPED_TRACE(name.toStdString());
            const QByteArray &bytes = c.bytes;
            if (!c.large) {
                const auto fromText = outcomeOf(
                    [&] {
                        return M3uParser().parseSync(PlaylistTextDecoder::decodeWhole(bytes), u"label"_s,
                                                     PlaylistSourceType::remoteUrl, u"Title"_s, base);
                    },
                    true);
                // The decoded text and each byte window are checked under the same name. One
                // recorded outcome thus stands for five parses of a small case, one from text and
                // four from bytes, and for a single parse of a large one.
                expected.check(name, fromText.digest, fromText.dump);
            }
            // Windows of one line, of a few lines, and of the usual size.
            std::vector<qsizetype> windows{M3uParser::kWindowBytes};
            if (!c.large) windows.insert(windows.end(), {1, 97, 4096});
            for (const qsizetype window : windows) {
                SCOPED_TRACE(window);
                const auto fromBytes = outcomeOf(
                    [&] {
                        // A large playlist is handed over as the loader does, so its bytes are given back as
                        // they are read.
                        QByteArray input = c.large ? QByteArray(bytes.constData(), bytes.size()) : bytes;
                        // The callback gives up its own handle here. For a large case that was an
                        // unshared copy; for a small one the storage is still shared with c.bytes,
                        // which copy-on-write keeps unchanged for the next window.
                        return M3uParser().parseBytesSync(std::move(input), u"label"_s, PlaylistSourceType::remoteUrl,
                                                          u"Title"_s, base, window);
                    },
                    !c.large);
                expected.check(name, fromBytes.digest, fromBytes.dump);
            }
        }
    }
}

// Texts whose pieces, read apart, meet where joining them could go wrong: entries that repeat entries of an
// earlier piece (with pending headers and groups around them), a series first kept in a later piece and
// spelled two ways there, entries named after their position, and lines led by spaces beyond ASCII.
std::vector<Case> pieceCases() {
    // The block holds 16 entries and appears three times with Chan 9 in between, so the text has
    // 49 entries but 17 different address and name pairs. With small pieces, a repeat and its
    // first occurrence lie in different pieces.
    QByteArray repeats = "#EXTM3U url-tvg=\"http://g.test/a.xml\"\n";
    QByteArray block;
    for (int i = 1; i <= 4; ++i) {
        const QByteArray n = QByteArray::number(i);
        block += "#EXTINF:-1 group-title=\"News\",Chan " + n + "\nhttp://h.test/live/" + n + ".ts\n";
        // The option waits for the film's address. When that film is a repeat and is dropped, the
        // header has to go with it and not reach the show that follows.
        block += "#EXTVLCOPT:http-user-agent=Agent " + n + "\n";
        block += "#EXTINF:-1 group-title=\"Movies\",Film " + n + "\nhttp://h.test/movie/" + n + ".mp4\n";
        block += "#EXTGRP:Shows\n#EXTINF:-1,Show S01E0" + n + "\nhttp://h.test/series/" + n + ".mkv\n";
        // This entry has no group of its own, so a group left over from the #EXTGRP line before
        // the show would become visible here.
        block += "#EXTINF:-1,Loose " + n + "\nhttp://h.test/loose/" + n + "\n";
    }
    // The HLS tag stands once, after the first block, so what a single piece finds out has to
    // reach the whole document.
    repeats += block + "#EXT-X-TARGETDURATION:4\n" + block +
               "#EXTINF:-1 group-title=\"News\",Chan 9\nhttp://h.test/9\n" + block;

    // Each series is first a channel of the same name and address; later, its first episode repeats that
    // channel, and the next episode spells the series in capitals.
    QByteArray spelled = "#EXTM3U\n";
    for (int i = 1; i <= 3; ++i) {
        const QByteArray n = QByteArray::number(i);
        spelled += "#EXTINF:-1 group-title=\"News\",Tale " + n + "\nhttp://h.test/tale/" + n + "/1\n";
    }
    // These share one address but differ in name, so they are no duplicates. At 57 or 58
    // characters each they put over 1,100 characters between the channels and the series, more
    // than three pieces of 300.
    for (int i = 1; i <= 20; ++i)
        spelled += "#EXTINF:-1 group-title=\"Filler\",Filler " + QByteArray::number(i) + "\nhttp://h.test/f\n";
    for (int i = 1; i <= 3; ++i) {
        const QByteArray n = QByteArray::number(i);
        // For n = 1 the /1 row matches the earlier channel in address and name, and /2 is the
        // first new address, spelled TALE 1 in group shows. A piece read without that channel in
        // view meets Tale 1 first, so joining has to settle which spelling stands.
        spelled += "#EXTINF:-1 tvg-type=\"series\" group-title=\"Shows\",Tale " + n + "\nhttp://h.test/tale/" + n +
                   "/1\n#EXTINF:-1 tvg-type=\"series\" group-title=\"shows\",TALE " + n + "\nhttp://h.test/tale/" + n +
                   "/2\n#EXTINF:-1 tvg-type=\"series\" group-title=\"Shows\",Tale " + n + "\nhttp://h.test/tale/" + n +
                   "/3\n";
    }

    // An unnamed entry is numbered by the entries accepted before it, which a piece read apart
    // cannot know. The empty name at /3 follows One and Two, so it has to become Channel 3 however
    // the text is cut.
    const QByteArray positions = "#EXTM3U\n#EXTINF:-1,One\nhttp://h.test/1\n#EXTINF:-1,Two\nhttp://h.test/2\n"
                                 "#EXTINF:-1,\nhttp://h.test/3\nhttp://h.test/\n#EXTINF:-1,\nhttp://h.test/1\n"
                                 "#EXTINF:-1 tvg-name=\"Named\",\nhttp://h.test/5\n";

    QByteArray spaces = "#EXTM3U\n";
    // Twelve rounds of the same pattern let the cuts fall at many different places in it: before a
    // wide space, between an #EXTINF and its address, or among the blank lines of E.
    for (int i = 1; i <= 12; ++i) {
        const QByteArray n = QByteArray::number(i);
        spaces += "#EXTINF:-1,A" + n + "\nhttp://h.test/a/" + n + "\n\xC2\xA0#EXTINF:-1,B" + n +
                  "\n\xE3\x80\x80http://h.test/b/" + n + "\n\xEF\xBB\xBF#EXTINF:-1,C" + n + "\n \thttp://h.test/c/" +
                  n + "\r\n#EXTINF:-1,D" + n +
                  "\n\x01"
                  "bad\nhttp://h.test/d/" +
                  n + "\n#EXTINF:-1,E" + n + "\n\n\n   \nhttp://h.test/e/" + n + "\n";
    }
    // Directive lines read without their control characters, pending across cuts and windows; address lines
    // that hold one, or lost bytes, beside them.
    QByteArray controls = "#EXTM3U\n";
    for (int i = 1; i <= 12; ++i) {
        const QByteArray n = QByteArray::number(i);
        // A group, a name and an option wait together for the first address, whose query holds a
        // lost byte. The second address is led by a control character, and the third has its lost
        // byte in the fragment.
        controls += "#EXTGRP:Gr\x1Boup " + n + "\n#EXTINF:-1 tvg-id=\"t" + n + "\",Name\x1B " + n +
                    "\n#EXTVLCOPT:http-user-agent=A\x07" + n + "\nhttp://h.test/a/" + n + "?t=\xFF\n#EXTINF:-1,Lost " +
                    n + "\n\x02http://h.test/b/" + n + "\n#EXTINF:-1,Fragment " + n + "\nhttp://h.test/c/" + n +
                    "#\xFE\n";
    }
    return {
        {u"repeats across pieces"_s, repeats},
        {u"series spelled two ways"_s, spelled},
        {u"names by position"_s, positions},
        {u"lines led by wide spaces"_s, spaces},
        {u"control characters and lost bytes"_s, controls},
    };
}

// The name spells out both inputs of the generator: seed 1 with 3,000 entries is checked as
// "random 3000 seed 1".
std::vector<Case> randomCases(std::initializer_list<uint64_t> seeds, int entries) {
    std::vector<Case> cases;
    for (const uint64_t seed : seeds) {
        cases.push_back({u"random "_s + QString::number(entries) + u" seed "_s + QString::number(seed),
                         nimbral::testing::RandomPlaylist(seed).generate(entries)});
    }
    return cases;
}

} // namespace

TEST(M3uParserEquality, CorpusAndEdgeCases) {
    ExpectedDigests expected(u"m3u_documents.sha256"_s);
    const std::vector<Case> corpus = corpusCases();
    // A corpus directory that cannot be read gives an empty list, and the loop over it would pass
    // without checking anything. The floor of six files turns that into a failure.
    ASSERT_GE(corpus.size(), 6u);
    checkCases(expected, corpus);
    checkCases(expected, edgeCases());
}

TEST(M3uParserEquality, RandomPlaylists) {
    ExpectedDigests expected(u"m3u_random_documents.sha256"_s);
    std::vector<Case> cases;
    // Three long playlists and twenty short ones make 23 cases. With two bases and five parses for
    // each, that is 230 parses held to 46 recorded outcomes.
    for (std::vector<Case> run :
         {randomCases({1, 2, 3}, 3000),
          randomCases({10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}, 40)})
        cases.insert(cases.end(), run.begin(), run.end());
    checkCases(expected, cases);
}

// A text read in pieces on several threads gives, from text and from bytes, exactly what reading it as one
// piece gives (itself held to the recorded outcomes above), however the pieces fall.
TEST(M3uParserEquality, PiecesReadApartGiveWhatOnePieceGives) {
    std::vector<Case> cases = corpusCases();
    for (std::vector<Case> more : {edgeCases(), pieceCases(), randomCases({1, 2}, 3000), randomCases({10, 11, 12}, 40)})
        cases.insert(cases.end(), more.begin(), more.end());
    for (const Case &c : cases) {
        for (const std::optional<QString> &base : {std::optional<QString>(), std::optional<QString>(kBaseUrl)}) {
            SCOPED_TRACE((c.name + (base ? u" base"_s : u""_s)).toStdString());
            const QString text = PlaylistTextDecoder::decodeWhole(c.bytes);
            const auto whole = outcomeOf(
                [&] {
                    // A piece size one above the text length leaves the text in one piece, and
                    // stays above zero for an empty text. This outcome is the reference for the
                    // comparisons below, which read no expectations file.
                    return M3uParser().parseSync(text, u"label"_s, PlaylistSourceType::remoteUrl, u"Title"_s, base,
                                                 false, text.size() + 1);
                },
                true);
            // A size of 1 asks for the smallest pieces possible. A filler entry of pieceCases is
            // 57 or 58 characters, so 40 is less than one entry and 300 spans about five.
            for (const qsizetype pieceSize : {1, 40, 300}) {
                SCOPED_TRACE(pieceSize);
                const auto fromText = outcomeOf(
                    [&] {
                        return M3uParser().parseSync(text, u"label"_s, PlaylistSourceType::remoteUrl, u"Title"_s, base,
                                                     false, pieceSize);
                    },
                    true);
                // The streamed part of a gtest check is evaluated when the check fails, so the two
                // long dumps are built just for a mismatch. They need the text that keepText =
                // true keeps.
                EXPECT_EQ(fromText.digest, whole.digest) << fromText.dump().toStdString() << "\n--- one piece:\n"
                                                         << whole.dump().toStdString();
                const auto fromBytes = outcomeOf(
                    [&] {
                        // The window of 97 lies between the piece sizes 40 and 300, so pieces are
                        // tried both smaller and larger than the window they are read from.
                        return M3uParser().parseBytesSync(c.bytes, u"label"_s, PlaylistSourceType::remoteUrl,
                                                          u"Title"_s, base, 97, pieceSize);
                    },
                    true);
                EXPECT_EQ(fromBytes.digest, whole.digest) << fromBytes.dump().toStdString();
            }
        }
    }
}

// The two shapes cover different paths. The provider playlist is marked large and is parsed once,
// from bytes with a base address; the compact one is not, so it runs from text and through the
// four windows, without a base.
TEST(M3uParserEquality, GeneratedProviderPlaylist) {
    ExpectedDigests expected(u"m3u_provider_documents.sha256"_s);
    checkCases(
        expected,
        {{u"provider 100000"_s, bench::M3uPlaylistGenerator(bench::M3uPlaylistShape::provider).generate(100000), true}},
        {kBaseUrl});
    checkCases(
        expected,
        {{u"compact 20000"_s, bench::M3uPlaylistGenerator(bench::M3uPlaylistShape::compact).generate(20000), false}},
        {std::nullopt});
}

} // namespace m3u_parser_equality
