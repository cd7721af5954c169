/*
 * Checks a builder that gathers several texts and hands them out as strings backed by a single
 * allocation. Texts go in through the add calls, or piece by piece up to endText(), and an index
 * comes back for each; finish() is called before text(index) is read. The tests compare data
 * pointers to prove the sharing, and read a string after the builder is gone to prove that it
 * holds the block.
 */
#include "core/text/text_block.h"

#include <gtest/gtest.h>

#include <optional>

using nimbral::text::TextBlock;

namespace {

// The allocation behind a text (the copy shares it; data_ptr() does not detach).
const void *blockOf(QString text) {
    return text.data_ptr().d_ptr();
}

} // namespace

TEST(TextBlock, HandsOutNullTerminatedTextsThatShareOneAllocation) {
    const QString source = QStringLiteral("Sky Sports | HD");
    TextBlock texts;
    const int name = texts.add(source);
    const int lower = texts.addLowerCase(source);
    // The pieces run together into one text whose index comes from endText(); the last piece alone
    // is lower-cased here.
    const int joined = texts.append(u"id").append(u":").appendLowerCase(u"ABC").endText();
    texts.finish();

    const QString first = texts.text(name);
    const QString second = texts.text(lower);
    const QString third = texts.text(joined);
    EXPECT_EQ(first, source);
    EXPECT_EQ(second, QStringLiteral("sky sports | hd"));
    EXPECT_EQ(third, QStringLiteral("id:abc"));
    EXPECT_EQ(blockOf(first), blockOf(second));
    EXPECT_EQ(blockOf(first), blockOf(third));
    for (const QString &text : {first, second, third}) {
        SCOPED_TRACE(text.toStdString());
        // Reads one unit past the end, so the terminator has to follow each text inside the block
        // and not just the last one.
        EXPECT_EQ(text.utf16()[text.size()], u'\0');
    }
}

TEST(TextBlock, TextsOutliveTheBuilderAndDetachWhenChanged) {
    std::optional<QString> kept;
    QString sibling;
    {
        TextBlock texts;
        const int a = texts.add(u"alpha");
        const int b = texts.add(u"beta");
        texts.finish();
        kept = texts.text(a);
        sibling = texts.text(b);
    }
    // A copy keeps the block alive on its own (the sanitizer build reports a use after free otherwise).
    sibling = QString();
    EXPECT_EQ(*kept, QStringLiteral("alpha"));

    QString changed = *kept;
    // The string shares its data, so Qt detaches before the write, and kept must still read the
    // old text.
    changed.append(u"!");
    changed[0] = u'A';
    EXPECT_EQ(changed, QStringLiteral("Alpha!"));
    EXPECT_EQ(*kept, QStringLiteral("alpha"));
}

TEST(TextBlock, LowerCasesLikeTheTextRulesAndKeepsNullApartFromEmpty) {
    struct Case {
        QString input;
        QString expected;
        bool sharesOriginal; // addLowerCaseOf hands back the original's index
    };
    const Case cases[] = {
        {QStringLiteral("ABC xyz 123"), QStringLiteral("abc xyz 123"), false},
        {QStringLiteral("abc xyz 123"), QStringLiteral("abc xyz 123"), true},
        {QStringLiteral("CIN\u00c9MA"), QStringLiteral("cin\u00e9ma"), false},
        {QStringLiteral("cin\u00e9ma"), QStringLiteral("cin\u00e9ma"), false}, // non-ASCII is always mapped
        {QString(QChar(0x0130)), QString(QChar(0x0130)).toLower(), false},     // full mapping may lengthen the text
        {QStringLiteral("\U0001F600A"), QStringLiteral("\U0001F600a"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        TextBlock texts;
        // Neighbours on both sides show whether a mapping that changes the length shifts the texts
        // around it.
        const int before = texts.add(u"x");
        const int lower = texts.addLowerCase(c.input);
        const int after = texts.add(u"y");
        const int original = texts.add(c.input);
        const int lowerOf = texts.addLowerCaseOf(original, c.input);
        texts.finish();
        EXPECT_EQ(texts.text(lower), c.expected);
        EXPECT_EQ(texts.text(lowerOf), c.expected);
        EXPECT_EQ(lowerOf == original, c.sharesOriginal);
        EXPECT_EQ(texts.text(before), QStringLiteral("x"));
        EXPECT_EQ(texts.text(after), QStringLiteral("y"));
    }

    TextBlock texts;
    // Both views have length zero, so the length alone cannot tell them apart and the block has to
    // remember which was null.
    const int null = texts.add(QStringView());
    const int empty = texts.add(QStringView(u""));
    texts.finish();
    EXPECT_TRUE(texts.text(null).isNull());
    EXPECT_FALSE(texts.text(empty).isNull());
    EXPECT_TRUE(texts.text(empty).isEmpty());
}
