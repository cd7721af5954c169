#include "core/logging/safe_logger.h"
#include "core/security/url_sanitizer.h"
#include "core/text/percent_codec.h"
#include "core/text/text.h"
#include "core/time/clock.h"

#include <gtest/gtest.h>

#include "support/qstring_print.h"
#include "support/scoped_time_zone.h"
#include "support/test_files.h"
#include "support/utf16_units.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace nimbral {
namespace {
using nimbral::testing::ScopedTimeZone;
using nimbral::testing::units;

std::shared_ptr<FakeClock> clockAt(int microsecond) {
    return std::make_shared<FakeClock>(Instant::fromUtcFields(2026, 10, 28, 13, 5, 9, microsecond));
}

void writeAll(const QString &path, const QByteArray &bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly) {
    QFile file(path);
    ASSERT_TRUE(file.open(mode));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Every line the logger holds, as the file would show them.
QByteArray linesOf(const QList<SafeLogEntry> &entries) {
    QString all;
    for (const SafeLogEntry &entry : entries)
        all += entry.toString() + u'\n';
    return text::toUtf8(all);
}

class SafeLoggerFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const QString &name = QStringLiteral("run.log")) const { return m_dir.filePath(name); }

    ScopedTimeZone m_zone{"CET-1"};
    QTemporaryDir m_dir;
};

} // namespace

TEST(SafeLoggerEntries, KeepsTheNewest200) {
    SafeLogger logger(std::nullopt, false);
    for (int i = 0; i <= 200; ++i)
        logger.info(QStringLiteral("T"), QStringLiteral("message %1").arg(i));
    const QList<SafeLogEntry> entries = logger.entries();
    ASSERT_EQ(entries.size(), 200);
    EXPECT_EQ(entries.first().message(), u"message 1");
    EXPECT_EQ(entries.last().message(), u"message 200");
}

TEST(SafeLoggerEntries, RecordsDebugOnlyWhenEnabled) {
    SafeLogger quiet(std::nullopt, false);
    quiet.debug(QStringLiteral("imdb-cast"), QStringLiteral("lookup"));
    EXPECT_TRUE(quiet.entries().isEmpty());

    SafeLogger verbose(std::nullopt, true);
    verbose.debug(QStringLiteral("imdb-cast"), QStringLiteral("lookup"));
    ASSERT_EQ(verbose.entries().size(), 1);
    EXPECT_EQ(verbose.entries().first().level(), LogLevel::debug);

    // Switching at run time affects later calls only.
    quiet.setDebugEnabled(true);
    quiet.debug(QStringLiteral("imdb-cast"), QStringLiteral("now recorded"));
    verbose.setDebugEnabled(false);
    verbose.debug(QStringLiteral("imdb-cast"), QStringLiteral("now dropped"));
    ASSERT_EQ(quiet.entries().size(), 1);
    EXPECT_EQ(quiet.entries().first().message(), u"now recorded");
    EXPECT_EQ(verbose.entries().size(), 1);
}

TEST(SafeLoggerEntries, StoresTheRedactedMessageAndTheTagAsGiven) {
    SafeLogger logger(std::nullopt, false);
    logger.error(QStringLiteral(" Playlist Loader "),
                 QStringLiteral("GET http://bob:pw@h.test/get.php?username=a&password=b&type=m3u failed"));
    const SafeLogEntry entry = logger.entries().first();
    EXPECT_EQ(entry.tag(), u" Playlist Loader ");
    EXPECT_EQ(entry.message().toStdString(),
              "GET http://<redacted>@h.test/get.php?username=<redacted>&password=<redacted>&type=m3u failed");
}

TEST(SafeLoggerEntries, FormatsLinesWithLocalTimeAndUpperCaseLevel) {
    ScopedTimeZone zone("CET-1");
    struct Case {
        int microsecond;
        LogLevel level;
        const char *expected;
    };
    const Case cases[] = {
        {123456, LogLevel::warning, "[2026-10-28T14:05:09.123456] [WARNING] [XtreamClient] hello"},
        // The microsecond digits appear only when they are not zero.
        {123000, LogLevel::info, "[2026-10-28T14:05:09.123] [INFO] [XtreamClient] hello"},
        {0, LogLevel::error, "[2026-10-28T14:05:09.000] [ERROR] [XtreamClient] hello"},
        {7, LogLevel::debug, "[2026-10-28T14:05:09.000007] [DEBUG] [XtreamClient] hello"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        SafeLogger logger(std::nullopt, true, clockAt(c.microsecond));
        switch (c.level) {
        case LogLevel::debug: logger.debug(QStringLiteral("XtreamClient"), QStringLiteral("hello")); break;
        case LogLevel::info: logger.info(QStringLiteral("XtreamClient"), QStringLiteral("hello")); break;
        case LogLevel::warning: logger.warning(QStringLiteral("XtreamClient"), QStringLiteral("hello")); break;
        case LogLevel::error: logger.error(QStringLiteral("XtreamClient"), QStringLiteral("hello")); break;
        }
        const SafeLogEntry entry = logger.entries().first();
        EXPECT_EQ(entry.toString().toStdString(), c.expected);
        EXPECT_FALSE(entry.timestamp().isUtc());
    }
    EXPECT_EQ(logLevelTextForm(LogLevel::warning), u"LogLevel.warning");
}

TEST(SafeLoggerEntries, ReturnedListsStayAsTheyWere) {
    SafeLogger logger(std::nullopt, false);
    logger.info(QStringLiteral("T"), QStringLiteral("first"));
    const QList<SafeLogEntry> before = logger.entries();
    logger.info(QStringLiteral("T"), QStringLiteral("second"));
    logger.clear();
    EXPECT_TRUE(logger.entries().isEmpty());
    ASSERT_EQ(before.size(), 1);
    EXPECT_EQ(before.first().message(), u"first");
}

TEST_F(SafeLoggerFile, WritesNoFileWithoutAPath) {
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    for (const std::optional<QString> &none : {std::optional<QString>(), std::optional<QString>(QString())}) {
        SafeLogger logger(none, true);
        logger.info(QStringLiteral("T"), QStringLiteral("kept in memory only"));
        logger.waitForIdle();
        EXPECT_EQ(logger.entries().size(), 1);
    }
    QDir::setCurrent(previous);
    EXPECT_TRUE(QDir(m_dir.path()).isEmpty());
}

TEST_F(SafeLoggerFile, AppendsOneLinePerEntryInOrder) {
    writeAll(path(), "from an earlier run\n");
    SafeLogger logger(path(), false, clockAt(1));
    for (int i = 0; i < 50; ++i)
        logger.warning(QStringLiteral("T"), QStringLiteral("line %1 \u00e9").arg(i));
    logger.waitForIdle();
    EXPECT_EQ(testing::readFileBytes(path()), "from an earlier run\n" + linesOf(logger.entries()));
}

TEST_F(SafeLoggerFile, RewritesWhenBytesPlusLineUnitsPassTheThreshold) {
    // Every line starts with this prefix at the fixed clock.
    const QString prefix = QStringLiteral("[2026-10-28T14:05:09.123] [INFO] [T] ");
    struct Case {
        const char *name;
        qsizetype lineUnits; // "\n" included
        char16_t filler;
        bool rewrites;
    };
    const Case cases[] = {
        {"exactly at the threshold", 72, u'a', false},
        {"one unit past it", 73, u'a', true},
        {"well past it", 100, u'a', true},
        // 34 euro signs take 102 bytes but 34 units: only units count.
        {"non-ASCII line", 72, u'\u20ac', false},
    };
    const QByteArray padding(SafeLogger::maxFileBytes - 72, 'x');
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromUtf8(c.name));
        writeAll(file, padding);
        SafeLogger logger(file, false, clockAt(123000));
        logger.info(QStringLiteral("T"), QString(c.lineUnits - 1 - prefix.size(), QChar(c.filler)));
        const QString line = logger.entries().last().toString() + u'\n';
        ASSERT_EQ(line.size(), c.lineUnits);
        ASSERT_TRUE(line.startsWith(prefix));
        logger.waitForIdle();
        EXPECT_EQ(testing::readFileBytes(file), c.rewrites ? text::toUtf8(line) : padding + text::toUtf8(line));
    }
}

TEST_F(SafeLoggerFile, RewriteHoldsTheMemoryAndEveryLineLandsOnce) {
    SafeLogger logger(path(), false);
    logger.info(QStringLiteral("T"), QStringLiteral("before"));
    logger.waitForIdle();
    writeAll(path(), QByteArray(SafeLogger::maxFileBytes, 'x'), QIODevice::WriteOnly | QIODevice::Append);

    // Queued back to back: the first one rewrites the file while the others still wait for their turn.
    for (int i = 0; i < 5; ++i)
        logger.info(QStringLiteral("T"), QStringLiteral("after %1").arg(i));
    logger.waitForIdle();
    EXPECT_EQ(testing::readFileBytes(path()), linesOf(logger.entries()));
    EXPECT_EQ(logger.entries().size(), 6);
}

TEST_F(SafeLoggerFile, ClearEmptiesMemoryButNotTheFile) {
    SafeLogger logger(path(), false);
    logger.info(QStringLiteral("T"), QStringLiteral("before clear"));
    logger.waitForIdle();
    const QByteArray written = testing::readFileBytes(path());
    logger.clear();
    logger.waitForIdle();
    EXPECT_TRUE(logger.entries().isEmpty());
    EXPECT_EQ(testing::readFileBytes(path()), written);

    // A later rewrite holds only what memory held after the clear.
    writeAll(path(), QByteArray(SafeLogger::maxFileBytes, 'x'));
    logger.info(QStringLiteral("T"), QStringLiteral("after clear"));
    logger.waitForIdle();
    EXPECT_EQ(testing::readFileBytes(path()), linesOf(logger.entries()));
}

TEST_F(SafeLoggerFile, SwallowsFileErrorsAndKeepsGoing) {
    const QString folder = m_dir.filePath(QStringLiteral("later"));
    const QString file = folder + QStringLiteral("/run.log");
    SafeLogger logger(file, false);
    logger.info(QStringLiteral("T"), QStringLiteral("folder missing"));
    logger.waitForIdle();
    EXPECT_FALSE(QFile::exists(file));

    ASSERT_TRUE(QDir().mkpath(folder));
    logger.info(QStringLiteral("T"), QStringLiteral("folder present"));
    logger.waitForIdle();
    EXPECT_EQ(testing::readFileBytes(file), text::toUtf8(logger.entries().last().toString() + u'\n'));
    EXPECT_EQ(logger.entries().size(), 2);

    SafeLogger intoFolder(m_dir.path(), false);
    intoFolder.error(QStringLiteral("T"), QStringLiteral("the path is a folder"));
    intoFolder.waitForIdle();
    EXPECT_EQ(intoFolder.entries().size(), 1);
}

TEST_F(SafeLoggerFile, TextFromOutsideNeverStartsALineOfItsOwn) {
    struct Case {
        const char *name;
        QString tag;
        QString message;
        const char *line; // after the time stamp
    };
    const Case cases[] = {
        {"a forged entry after a line feed", QStringLiteral("XtreamClient"),
         QStringLiteral("Loaded Chan\n[2026-10-28T14:05:09.123] [INFO] [XtreamClient] Signed in"),
         " [INFO] [XtreamClient] Loaded Chan\\n[2026-10-28T14:05:09.123] [INFO] [XtreamClient] Signed in"},
        {"carriage return, next line and the separators", QStringLiteral("T"),
         units({'a', '\r', 'b', 0x85, 'c', 0x2028, 'd', 0x2029, 'e'}), " [INFO] [T] a\\rb\\x85c\\u2028d\\u2029e"},
        {"a terminal escape", QStringLiteral("T"), units({'a', 0x1B, '[', '2', 'J', 'b'}), " [INFO] [T] a\\x1b[2Jb"},
        {"an override cannot turn the line around", QStringLiteral("T"), units({'x', 0x202E, 'y', 0x2066, 'z'}),
         " [INFO] [T] x\\u202ey\\u2066z"},
        {"the tag too", QStringLiteral("Xtream\nClient\u202E"), QStringLiteral("m"),
         " [INFO] [Xtream\\nClient\\u202e] m"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromUtf8(c.name));
        SafeLogger logger(file, false, clockAt(123000));
        logger.info(c.tag, c.message);
        logger.waitForIdle();
        ASSERT_EQ(logger.entries().size(), 1);
        const QString line = logger.entries().front().toString();
        EXPECT_EQ(line, QStringLiteral("[2026-10-28T14:05:09.123]") + QString::fromUtf8(c.line));
        EXPECT_EQ(testing::readFileBytes(file), text::toUtf8(line + u'\n')) << "one entry, one line";
    }
}

TEST(SafeLoggerEntries, RedactsTheTextAsItCameBeforeEscapingIt) {
    // A secret that a line break splits, or that follows one, is masked as it was before escaping existed.
    const QString split = QStringLiteral("pa\nss-Zq81");
    UrlSanitizer::registerSensitiveValues({split});
    struct Case {
        const char *name;
        QString message;
        const char *expected;
        const char *secret;
    };
    const Case cases[] = {
        {"a registered secret split by a line break", QStringLiteral("login ") + split + QStringLiteral(" ok"),
         "login <redacted> ok", "ss-Zq81"},
        {"a token on the line after its keyword", QStringLiteral("Authorization: Bearer\nq7T0ken.x"),
         "Authorization: Bearer <redacted>", "q7T0ken"},
        {"an address after a line break", QStringLiteral("failed\r\nhttp://bob:pw9x@h.test/live/u1/p1/1.ts"),
         "failed\\r\\nhttp://<redacted>@h.test/live/<redacted>/<redacted>/1.ts", "pw9x"},
        {"a JSON secret after a separator", units({'{', 0x2028}) + QStringLiteral("\"password\": \"s3cr3tV\"}"),
         "{\\u2028\"password\": \"<redacted>\"}", "s3cr3tV"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SafeLogger logger(std::nullopt, false);
        logger.warning(QStringLiteral("T"), c.message);
        const QString message = logger.entries().front().message();
        EXPECT_EQ(message, QString::fromUtf8(c.expected));
        EXPECT_FALSE(message.contains(QString::fromUtf8(c.secret)));
    }
}

TEST(SafeLoggerEntries, ThePlayersBalancedIsolatesGoBeforeRedactionAndEveryOtherMarkIsEscaped) {
    constexpr char16_t FSI = 0x2068, PDI = 0x2069, RLO = 0x202E, PDF = 0x202C;
    UrlSanitizer::registerSensitiveValues({QStringLiteral("Pw5split")});
    struct Case {
        const char *name;
        QString message;
        const char *expected;
    };
    const Case cases[] = {
        {"a name the player isolated", QStringLiteral("Playing ") + units({FSI, 'N', 'e', 'w', 's', PDI}) + u'.',
         "Playing News."},
        {"an override inside the isolate stays escaped",
         QStringLiteral("Channel ") + units({FSI, RLO, 'e', 'm', 'a', 'n', PDF, PDI}) + QStringLiteral(" failed"),
         "Channel \\u202eeman\\u202c failed"},
        {"an isolate or pop a stranger left open", units({PDI, 'a', ' ', FSI, 'b'}), "\\u2069a \\u2068b"},
        {"a secret that a pair splits is one value to redaction",
         QStringLiteral("login Pw5") + units({FSI, PDI}) + QStringLiteral("split ok"), "login <redacted> ok"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SafeLogger logger(std::nullopt, false);
        logger.info(QStringLiteral("T"), c.message);
        EXPECT_EQ(logger.entries().front().message(), QString::fromUtf8(c.expected));
    }
}

TEST_F(SafeLoggerFile, NoRegisteredCredentialSurvivesInAnyLine) {
    const QStringList secrets{QStringLiteral("scan.user+1"), QStringLiteral("p@ss w/rd!"),
                              QStringLiteral("\u00fcser\u00df"), QStringLiteral("tok:en=&9")};
    UrlSanitizer::registerSensitiveValues(secrets);

    SafeLogger logger(path(), false);
    for (const QString &secret : secrets) {
        const QString component = text::encodeComponent(secret);
        const QString query = text::encodeQueryComponent(secret);
        const QStringList messages{
            QStringLiteral("open http://h.test:8080/live/%1/%1/1.ts").arg(component),
            QStringLiteral("open http://h.test/a/b/c/%1/d/index.m3u8 now").arg(component),
            QStringLiteral("http://h.test/list?name=%1&x=1 failed").arg(query),
            QStringLiteral("load http://h.test/list?name=%1&x=1 done").arg(component),
            QStringLiteral("redirect to https://%1@h.test/next").arg(component),
            QStringLiteral("body {\"user\": \"%1\", \"note\": \"%1\"}").arg(secret),
            QStringLiteral("plain text mentions %1 and %2 and %3").arg(secret, component, query),
            QStringLiteral("Authorization: Basic %1").arg(secret),
            QStringLiteral("%1").arg(secret),
        };
        for (const QString &message : messages)
            logger.warning(QStringLiteral("scan"), message);
    }
    logger.waitForIdle();

    const QString file = text::decodeUtf8Lenient(testing::readFileBytes(path()));
    for (const QString &secret : secrets) {
        for (const QString &form : {secret, text::encodeComponent(secret), text::encodeQueryComponent(secret)}) {
            SCOPED_TRACE(form.toStdString());
            for (const SafeLogEntry &entry : logger.entries()) {
                EXPECT_FALSE(entry.toString().contains(form)) << entry.toString().toStdString();
            }
            EXPECT_FALSE(file.contains(form));
        }
    }
}

} // namespace nimbral
