/*
 * Checks how licence texts become the rows of the licences page. licensePieces cuts one text into
 * pieces, limited in lines and in characters, and LicensesPageViewModel turns a list of licences
 * into a paragraphs model that holds a heading row and then the pieces of each licence. The first
 * test covers the cutting alone, the second the finished rows and the roles through which they are
 * read.
 */
#include "presentation/dialogs/settings/licenses_page_view_model.h"

#include "presentation/dialogs/settings/license_paragraphs_model.h"
#include "presentation/english_localizations.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using namespace Qt::StringLiterals;

// A piece cut from a longer paragraph says so, so the page shows it without the gap of a paragraph break.
TEST(LicensesPageViewModelTest, TextsAreCutAtBlankLinesAndIntoPiecesOfBoundedLength) {
    struct Case {
        const char *name;
        QString text;
        int maxLines;
        std::vector<LicensePiece> pieces;
        // Comes last with a default, so rows that leave it out get 1000, far above their text
        // length, and just the line limit cuts them.
        qsizetype maxChars = 1000;
    };
    const Case cases[] = {
        {"blank and white-space lines separate, runs of them count once",
         u"Files: *\nCopyright: A\n\n \t\n\nLicense: MIT\n text\n"_s,
         10,
         {{u"Files: *\nCopyright: A"_s, false}, {u"License: MIT\n text"_s, false}}},
        {"Windows line ends", u"one\r\ntwo\r\n\r\nthree"_s, 10, {{u"one\ntwo"_s, false}, {u"three"_s, false}}},
        {"a long paragraph is cut at its line ends and goes on in the next pieces",
         u"1\n2\n3\n4\n5\n6\n7"_s,
         3,
         {{u"1\n2\n3"_s, false}, {u"4\n5\n6"_s, true}, {u"7"_s, true}}},
        {"a paragraph that ends where a piece is full starts the next one afresh",
         u"1\n2\n3\n\n4"_s,
         3,
         {{u"1\n2\n3"_s, false}, {u"4"_s, false}}},
        {"leading and trailing blank lines leave nothing behind", u"\n\n  \nonly\n\n"_s, 3, {{u"only"_s, false}}},
        {"nothing", QString(), 3, {}},
        {"a piece ends before it would pass its characters", u"aaaa\nbbbb\ncc\n\nd"_s, 10,
         {{u"aaaa"_s, false}, {u"bbbb\ncc"_s, true}, {u"d"_s, false}}, 8},
        {"a line longer than a piece is cut after a space, or at the limit without one",
         u"one two three\nabcdefghijk"_s, 10,
         {{u"one two"_s, false}, {u"three"_s, true}, {u"abcdefgh"_s, true}, {u"ijk"_s, true}}, 8},
    };
    // With a limit of 8, "aaaa" and "bbbb" would make 9 characters with their line end, so the cut
    // falls between them, while "bbbb\ncc" has 7 and stays whole.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(licensePieces(c.text, c.maxLines, c.maxChars), c.pieces);
    }
}

TEST(LicensesPageViewModelTest, EachLicenceIsAHeadingWithDetailsFollowedByItsParagraphs) {
    QString longText;
    // One line more than a piece may hold, so the text needs a second piece with a single line.
    for (int line = 0; line < LicenseParagraphsModel::kMaxParagraphLines + 1; ++line)
        longText += u"line\n"_s;
    const LicensesPageViewModel page({{u"Inter"_s, u"Copyright Inter\n\nOFL terms\n"_s, u"4.0"_s, u"OFL-1.1"_s, {}},
                                      {u"Bare"_s, longText, QString(), QString(), {}}},
                                     {}, testing::english());
    const LicenseParagraphsModel &model = *page.paragraphs();
    using Row = LicenseParagraphsModel::Row;
    // The fields are the licence's index, the heading flag, the text, the details and the
    // continued flag. Version and licence name are joined with a middle dot; without either the
    // details stay empty.
    const std::vector<Row> expected{
        {0, true, u"Inter"_s, u"4.0 \u00B7 OFL-1.1"_s, false},
        {0, false, u"Copyright Inter"_s, {}, false},
        {0, false, u"OFL terms"_s, {}, false},
        {1, true, u"Bare"_s, {}, false},
        {1, false, QStringList(LicenseParagraphsModel::kMaxParagraphLines, u"line"_s).join(u'\n'), {}, false},
        {1, false, u"line"_s, {}, true},
    };
    EXPECT_EQ(model.rows(), expected);
    // Fatal on a mismatch, because the lines below read rows up to index 5.
    ASSERT_EQ(model.rowCount(), 6);
    const QModelIndex heading = model.index(0);
    const QHash<int, QByteArray> roles = model.roleNames();
    // roleNames maps ids to names, so this looks up backwards; an unknown name would give 0.
    const auto role = [&](const char *name) { return roles.key(QByteArray(name)); };
    EXPECT_EQ(model.data(heading, role("heading")).toBool(), true);
    EXPECT_EQ(model.data(heading, role("text")).toString(), u"Inter"_s);
    EXPECT_EQ(model.data(heading, role("details")).toString(), u"4.0 \u00B7 OFL-1.1"_s);
    EXPECT_EQ(model.data(model.index(4), role("entry")).toInt(), 1);
    EXPECT_EQ(model.data(model.index(2), role("heading")).toBool(), false);
    EXPECT_EQ(model.data(model.index(4), role("continued")).toBool(), false);
    EXPECT_EQ(model.data(model.index(5), role("continued")).toBool(), true);
}

} // namespace
} // namespace nimbral
