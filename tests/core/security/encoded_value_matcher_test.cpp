#include "core/security/encoded_value_matcher.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

using nimbral::EncodedValueMatcher;

TEST(EncodedValueMatcher, MasksEveryStretchThatDecodesToTheValue) {
    struct Case {
        const char16_t *value;
        const char16_t *text;
        const char16_t *expected;
    };
    const Case cases[] = {
        // Raw, fully escaped in either hex case, and a mix the writer chose.
        {u"pa$$ word9Q", u"a pa$$ word9Q b", u"a # b"},
        {u"pa$$ word9Q", u"/pa%24%24%20word9Q/", u"/#/"},
        {u"pa$$ word9Q", u"/pa%24%24%20wor%64%39%51/", u"/#/"},
        {u"pa$$ word9Q", u"/pa$$%20word9Q/", u"/#/"},
        {u"pa$$ word9Q", u"/p%61$%24 word9Q/", u"/#/"},
        {u"Sp@ce Pass7Q", u"cam/Sp%40ce%20Pass7Q/s", u"cam/#/s"},
        {u"Sp@ce Pass7Q", u"cam/sp@ce Pass7Q/s", u"cam/sp@ce Pass7Q/s"}, // case-sensitive
        // "+" reads as a space or as itself; a raw space never stands for "+".
        {u"pa$$ word9Q", u"q=pa%24%24+word9Q", u"q=#"},
        {u"tok+en", u"tok+en tok%2Ben tok%2ben", u"# # #"},
        {u"tok+en", u"tok en", u"tok en"},
        // Non-ASCII values match their UTF-8 bytes, raw or escaped, in any mix.
        {u"caf\u00e9Pw42", u"caf\u00e9Pw42|caf%C3%A9Pw42|caf%c3%a9Pw42|%63af%C3%A9P%77%34%32", u"#|#|#|#"},
        {u"caf\u00e9Pw42", u"caf%C3Pw42 caf%A9Pw42", u"caf%C3Pw42 caf%A9Pw42"},
        {u"k\U0001F511y", u"k\U0001F511y k%F0%9F%94%91y", u"# #"},
        // A lone surrogate stands for U+FFFD, as the UTF-8 writer puts it.
        {u"a\xFFFDz", u"a\xD800z a%EF%BF%BDz", u"# #"},
        // "%" without two hex digits is itself; a cut escape at the end never matches.
        {u"50%off", u"50%off 50%25off", u"# #"},
        {u"ab%", u"xab% ab%4", u"x# #4"},
        {u"ab", u"xa%6", u"xa%6"},
        // Whatever the first character, a stretch may start with it raw or escaped.
        {u" lead", u"x lead x+lead x%20lead", u"x# x# x#"},
        {u"+x", u"a+x a%2Bx a x", u"a# a# a x"},
        {u"%x", u"a%x a%25x", u"a# a#"},
        {u"\u00e9t\u00e9", u"\u00e9t\u00e9 %C3%A9t%c3%a9 \u00e8t\u00e9", u"# # \u00e8t\u00e9"},
        {u"\U0001F511k", u"x\U0001F511k %F0%9F%94%91k", u"x# #"},
        {u"\xFFFDz", u"\xDC00z", u"#"},
        // Left to right, no overlaps; adjacent stretches each get a mask.
        {u"aba", u"ababa", u"#ba"},
        {u"ab", u"abab%61%62", u"###"},
        // Any start counts, even inside an escape the rest of the text would read otherwise.
        {u"41 x", u"%41%20x", u"%#"},
        // A value holding "%" and two hex digits is read as an escape here, so its verbatim form is not found.
        {u"a%41", u"a%41 a%2541", u"a%41 #"},
    };
    for (const Case &c : cases) {
        const QString value = QString::fromUtf16(c.value);
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(EncodedValueMatcher(value).maskAll(text, u"#"), QString::fromUtf16(c.expected));
    }
}

TEST(EncodedValueMatcher, ReportsWhereTheStretchEnds) {
    const EncodedValueMatcher matcher(u"a b");
    EXPECT_EQ(matcher.stretchEndAt(u"xa%20b", 1), 6);
    EXPECT_EQ(matcher.stretchEndAt(u"xa+by", 1), 4);
    EXPECT_EQ(matcher.stretchEndAt(u"xa+by", 0), -1);
    EXPECT_EQ(matcher.stretchEndAt(u"xa%2", 1), -1);
    // An empty value matches nothing, so masking can never loop on it.
    EXPECT_EQ(EncodedValueMatcher(u"").stretchEndAt(u"abc", 0), -1);
    EXPECT_EQ(EncodedValueMatcher(u"").maskAll(QStringLiteral("abc"), u"#"), QStringLiteral("abc"));
}
