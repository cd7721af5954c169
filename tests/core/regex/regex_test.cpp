/*
 * Pins down a regex class that follows ECMAScript rules on top of PCRE2, with subjects and offsets
 * in UTF-16 units. Tables of pattern, subject and result cover the dialect, matching, replacing,
 * splitting and escaping; special attention goes to lone surrogates, empty matches and groups that
 * took no part. The last tests cover NIMBRAL_FIXED_REGEX, whose patterns enter a registry at
 * start-up and whose objects are separate for each thread.
 */
#include "core/regex/regex.h"

#include <gtest/gtest.h>

#include <QThread>
#include <algorithm>
#include <stdexcept>

namespace nimbral {
namespace {

// Takes the units as they are, with an explicit length and no validation, so a lone surrogate gets
// into the QString unchanged.
QString fromUtf16(std::u16string_view units) {
    return QString(reinterpret_cast<const QChar *>(units.data()), static_cast<qsizetype>(units.size()));
}

// EveryFixedPatternCompiles looks this pattern up in the registry by its exact text and flags, so
// a change here has to be made there too.
bool isSourceFileName(QStringView name) {
    NIMBRAL_FIXED_REGEX(sourceFile, "^src_[a-zA-Z0-9_-]+$", Regex::Flag::None);
    return sourceFile.test(name);
}

TEST(RegexTest, MatchesLikeEcmaScript) {
    struct Case {
        const char *name;
        const char *pattern;
        Regex::Flag flags;
        std::u16string_view subject;
        bool expected;
    };
    constexpr auto none = Regex::Flag::None;
    constexpr auto icase = Regex::Flag::CaseInsensitive;
    // Most patterns are anchored because test() finds a match anywhere in the subject. In the
    // lookahead case \d+ takes "80", but a line feed follows, which is not the end; backing off to
    // "8" leaves a "0" there, so nothing matches. With \b, the accented letter is no word
    // character, so a boundary stands before 2019, while the plain "e" leaves none.
    const Case cases[] = {
        // `$` is the end of input only, never before a final line feed.
        {"$ before final newline", "^src_[a-zA-Z0-9_-]+$", none, u"src_a\n", false},
        {"$ at end", "^src_[a-zA-Z0-9_-]+$", none, u"src_a", true},
        {"$ in lookahead", "^[a-z]+://[^/?#]+:(\\d+)(?=/|$|\\?|#)", none, u"http://h:80\n", false},
        {"escaped $ is literal", "^a\\$$", none, u"a$", true},
        {"$ inside class is literal", "^[$]$", none, u"$", true},
        // `\s` is the ECMAScript set.
        {"\\s tab", "^\\s$", none, u"\t", true},
        {"\\s vertical tab", "^\\s$", none, u"\v", true},
        {"\\s U+00A0", "^\\s$", none, u"\u00A0", true},
        {"\\s U+1680", "^\\s$", none, u"\u1680", true},
        {"\\s U+200A", "^\\s$", none, u"\u200A", true},
        {"\\s U+2028", "^\\s$", none, u"\u2028", true},
        {"\\s U+3000", "^\\s$", none, u"\u3000", true},
        {"\\s U+FEFF", "^\\s$", none, u"\uFEFF", true},
        {"\\s not U+0085", "^\\s$", none, u"\u0085", false},
        {"\\s not U+200B", "^\\s$", none, u"\u200B", false},
        {"\\s not x", "^\\s$", none, u"x", false},
        {"\\s in class U+FEFF", "^[\\s,]+$", none, u",\uFEFF, \u00A0", true},
        {"\\s in negated class", "^[^\\s]$", none, u"\u3000", false},
        {"\\s in negated class x", "^[^\\s]$", none, u"x", true},
        // `\S` is its complement.
        {"\\S U+FEFF", "^\\S$", none, u"\uFEFF", false},
        {"\\S U+00A0", "^\\S$", none, u"\u00A0", false},
        {"\\S U+0085", "^\\S$", none, u"\u0085", true},
        {"\\S U+200B", "^\\S$", none, u"\u200B", true},
        {"\\S letter", "^\\S$", none, u"x", true},
        // `.` stops at every line terminator.
        {". \\r", "^a.b$", none, u"a\rb", false},
        {". \\n", "^a.b$", none, u"a\nb", false},
        {". U+2028", "^a.b$", none, u"a\u2028b", false},
        {". U+2029", "^a.b$", none, u"a\u2029b", false},
        {". U+0085", "^a.b$", none, u"a\u0085b", true},
        {". in class is literal", "^[.]$", none, u"x", false},
        // `\d`, `\w`, `\b` stay ASCII.
        {"\\d Arabic-Indic one", "^\\d$", none, u"\u0661", false},
        {"PIN Arabic-Indic", "^\\d{4,8}$", none, u"\u0661\u0662\u0663\u0664", false},
        {"\\w e-acute", "^\\w$", none, u"\u00E9", false},
        {"\\b between e-acute and digits", "\\b(19\\d{2}|20\\d{2})\\b", none, u"caf\u00E92019", true},
        {"\\b inside ASCII word", "\\b(19\\d{2}|20\\d{2})\\b", none, u"cafe2019", false},
        // Case-insensitive patterns.
        {"case-insensitive extension", "^\\d+(\\.[a-z0-9]+)?$", icase, u"1234.TS", true},
        {"case-sensitive extension", "^\\d+(\\.[a-z0-9]+)?$", none, u"1234.TS", false},
        // PCRE2 folds U+212A KELVIN SIGN to "k"; ECMAScript would not. Accepted on purpose.
        {"Kelvin sign folds to k", "^k$", icase, u"\u212A", true},
        // Escapes whose meaning differs between the dialects.
        {"\\v is vertical tab only", "^\\v$", none, u"\n", false},
        {"\\u escape", "^\\u00e9$", none, u"\u00E9", true},
        {"\\u surrogate pair escape", "^\\uD83D\\uDE00$", none, u"\U0001F600", true},
        {"\\x escape", "^\\x41$", none, u"A", true},
        {"identity escape \\a is a", "^\\a$", none, u"a", true},
        {"\\b in class is backspace", "^[\\b]$", none, u"\b", true},
        {"[ in class is literal", "^[[:]+$", none, u"[:", true},
        {"[] matches nothing", "a[]", none, u"a]", false},
        {"[^] matches a line feed", "^a[^]b$", none, u"a\nb", true},
        {"non-ASCII literal", "^كبار\\s*فقط$", none, u"كبار\u00A0فقط", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Regex(QString::fromUtf8(c.pattern), c.flags).test(fromUtf16(c.subject)), c.expected);
    }
}

TEST(RegexTest, BadPatternThrows) {
    // "[\S]" must throw although ECMAScript accepts it; the negated class "[^\s]" is the form
    // shown to work above. "\2(a)(b" pairs a reference to a later group with a group that is never
    // closed.
    const char *patterns[] = {"(", "a)", "[a", "*a", "a{2,1}", "\\", "[\\S]", "\\2(a)(b"};
    for (const char *pattern : patterns) {
        SCOPED_TRACE(pattern);
        EXPECT_THROW(Regex(QString::fromUtf8(pattern)), std::invalid_argument);
    }
}

TEST(RegexTest, LoneSurrogateSubjectMatchesAndCapturesByOriginalOffsets) {
    // A lone high surrogate between "x" and "y"; a real pair after it must still count as two units.
    const QString subject = fromUtf16(u"x\xD800y=\U0001F600z");
    const Regex regex(u"(.)y=(.+)$");
    const RegexMatch found = regex.match(subject);
    ASSERT_TRUE(found.matched);
    EXPECT_EQ(found.start, 1);
    EXPECT_EQ(found.end, subject.size());
    EXPECT_EQ(found.group(1), fromUtf16(u"\xD800")); // the original unit, not U+FFFD
    EXPECT_EQ(found.groupStart(2), 4);
    EXPECT_EQ(found.group(2), fromUtf16(u"\U0001F600z"));

    // A pattern built from text with a lone surrogate still finds that text.
    const Regex escaped(Regex::escape(fromUtf16(u"\xD800y")));
    // escape() writes a lone surrogate as U+FFFD, so this match needs the subject's lone unit to
    // be read as U+FFFD too.
    EXPECT_TRUE(escaped.test(subject));
}

TEST(RegexTest, GroupsTellUnmatchedFromEmpty) {
    // On "c" the optional (a) is skipped, giving a null text and start -1, while (b*) takes part
    // with nothing at offset 0, giving an empty text that is not null. Asking for group 4, which
    // the pattern lacks, is answered with false.
    const RegexMatch found = Regex(u"^(a)?(b*)(c)").match(u"c");
    ASSERT_TRUE(found.matched);
    EXPECT_FALSE(found.hasGroup(1));
    EXPECT_TRUE(found.group(1).isNull());
    EXPECT_EQ(found.groupStart(1), -1);
    EXPECT_TRUE(found.hasGroup(2));
    EXPECT_TRUE(found.group(2).isEmpty());
    EXPECT_FALSE(found.group(2).isNull());
    EXPECT_EQ(found.groupStart(2), 0);
    EXPECT_EQ(found.group(3), u"c");
    EXPECT_FALSE(found.hasGroup(4));
}

TEST(RegexTest, MatchFromOffsetSeesPrecedingText) {
    const Regex regex(u"\\b\\d+");
    const QString subject = QStringLiteral("a12 34");
    // The offset moves the starting point but hides nothing before it; searching a slice from 2
    // instead would find "2" at a word boundary.
    const RegexMatch found = regex.match(subject, 2);
    ASSERT_TRUE(found.matched);
    EXPECT_EQ(found.start, 4); // "2" at offset 2 has a word character before it
    EXPECT_EQ(found.group(0), u"34");
    EXPECT_FALSE(Regex(u"^a").match(u"ba", 1).matched); // ^ is the start of input, not of the search
}

TEST(RegexTest, MatchAllAndReplaceStepOverEmptyMatches) {
    struct Case {
        const char *pattern;
        const char *subject;
        const char *replaced; // every match wrapped in <>
    };
    // In "baac", a* matches empty before b, then "aa" at 1, then empty at 3 before c, and once
    // more at the end.
    const Case cases[] = {
        {"a*", "baac", "<>b<aa><>c<>"},
        {"a??", "a", "<>a<>"}, // ECMAScript moves on after an empty match instead of retrying at the same place
        {"\\d+", "x1y22", "x<1>y<22>"},
        {"z", "abc", "abc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        const Regex regex(QString::fromUtf8(c.pattern));
        const auto wrap = [](const RegexMatch &m) { return u'<' + m.group(0) + u'>'; };
        EXPECT_EQ(regex.replace(QString::fromUtf8(c.subject), wrap), QString::fromUtf8(c.replaced));
    }
    // An empty match never lands between the halves of a pair.
    const QList<RegexMatch> all = Regex(u"").matchAll(fromUtf16(u"\U0001F600"));
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[1].start, 2);
}

TEST(RegexTest, ReplaceKeepsCallbackTextLiterally) {
    const Regex credentials(u"(https?://)([^/\\s:@]+):([^/\\s@]+)@");
    // The appended text looks like group references in several replacement syntaxes, so any
    // expansion of it would change the result.
    const auto redact = [](const RegexMatch &m) { return m.group(1) + QStringLiteral("\\1$1$&<redacted>@"); };
    EXPECT_EQ(credentials.replace(u"see http://u:p@h/x and https://a:b@c", redact),
              QStringLiteral("see http://\\1$1$&<redacted>@h/x and https://\\1$1$&<redacted>@c"));
}

TEST(RegexTest, SplitsLikeEcmaScript) {
    struct Case {
        const char *pattern;
        const char *subject;
        QStringList expected;
    };
    // Without a match the empty subject stays one empty part, but when the pattern matches it, as
    // x* does, no parts are left. Captures are placed between the parts: in "a-b+c" the minus adds
    // "-" and a null string, the plus a null string and "+".
    const Case cases[] = {
        {"\\s+", "a  b\tc", {"a", "b", "c"}},
        {"\\s+", " a ", {"", "a", ""}},
        {"\\s+", "", {""}},
        {"x*", "", {}},
        {"", "abc", {"a", "b", "c"}},
        {"(-)|(\\+)", "a-b+c", {"a", "-", QString(), "b", QString(), "+", "c"}},
        {"[\\s\\-_:|]+", "Action - Drama|Kids", {"Action", "Drama", "Kids"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        const QStringList parts = Regex(QString::fromUtf8(c.pattern)).split(QString::fromUtf8(c.subject));
        EXPECT_EQ(parts, c.expected);
        // QString compares null and empty as equal, so the list comparison alone would miss a
        // group that took no part.
        for (qsizetype i = 0; i < parts.size(); ++i)
            EXPECT_EQ(parts[i].isNull(), c.expected[i].isNull()) << "part " << i;
    }
}

TEST(RegexTest, EscapeMatchesTextLiterally) {
    // Letters, digits and the underscore stay bare; the dot, the space and the parentheses get a
    // backslash.
    EXPECT_EQ(Regex::escape(u"a_1.b (c)"), QStringLiteral("a_1\\.b\\ \\(c\\)"));
    EXPECT_EQ(Regex::escape(fromUtf16(u"x\xDC00")), fromUtf16(u"x\\\uFFFD"));

    const QString names[] = {QStringLiteral("C++ [2019] $1 ^.*?|\\d{2}"), fromUtf16(u"Café \U0001F600 (ES) / x-y"),
                             QStringLiteral("a\\s$"), QStringLiteral("[^]\\u0041\\v")};
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const Regex regex(u'^' + Regex::escape(name) + u'$', Regex::Flag::CaseInsensitive);
        EXPECT_TRUE(regex.test(name));
        // The extra character must break the match, which shows that the final $ still anchors and
        // was not swallowed by the escaped name.
        EXPECT_FALSE(regex.test(name + u'!'));
    }
}

TEST(RegexTest, EveryFixedPatternCompiles) {
    // Registered at start-up, before its function has ever run.
    const QList<RegexPatternRegistry::Entry> entries = RegexPatternRegistry::all();
    const bool registered = std::any_of(entries.begin(), entries.end(), [](const RegexPatternRegistry::Entry &e) {
        return e.pattern == u"^src_[a-zA-Z0-9_-]+$" && e.flags == Regex::Flag::None;
    });
    EXPECT_TRUE(registered);
    EXPECT_TRUE(isSourceFileName(u"src_a"));

    // Compiles each registered pattern, including those whose function no test calls, so a bad one
    // fails here and not at its first use.
    for (const RegexPatternRegistry::Entry &entry : entries) {
        SCOPED_TRACE(entry.pattern.toStdString());
        EXPECT_NO_THROW(Regex(entry.pattern, entry.flags));
    }
}

TEST(RegexTest, FixedPatternIsOnePerThread) {
    // Both threads go through this one lambda, so they share a single macro site and differ just
    // in the thread that runs it.
    const auto instance = [] {
        NIMBRAL_FIXED_REGEX(digits, "\\d+", Regex::Flag::None);
        return &digits;
    };
    const Regex *mainInstance = instance();
    EXPECT_EQ(instance(), mainInstance);
    const Regex *workerInstance = nullptr;
    QThread *worker = QThread::create([&] { workerInstance = instance(); });
    worker->start();
    // Waiting makes the worker's write to workerInstance visible here. Afterwards the pointer
    // serves for comparison only, as its object may have ended with the thread.
    worker->wait();
    delete worker;
    EXPECT_NE(workerInstance, mainInstance);
}

} // namespace
} // namespace nimbral
