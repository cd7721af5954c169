/*
 * Opens the channel mapping dialog through the home screen's openers and checks which guide
 * channels it offers, which row is marked and what ends up in the controller's manual mappings.
 * The usual path is open, then edits on the view model, then finish, which saves or resets and
 * waits until the router has no dialog left. The outcome is read from the controller and not from
 * the form, which belongs to the dialog and must not be used once that has closed. The playlist
 * has to be in place before open, since the offered rows and the starting id come from it.
 */
#include "presentation/dialogs/guide/epg_mapping_view_model.h"

#include "l10n/app_localizations.h"
#include "presentation/dialogs/dialog_openers_fixture.h"
#include "support/controller/guide_fixtures.h"
#include "support/isolated_text.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::guideChannel;
using testing::runTask;
using testing::spinUntil;

// The mapping dialog over a playlist whose tvg ids are the offered guide channels.
class EpgMappingViewModelTest : public testing::DialogOpenersFixture {
protected:
    void SetUp() override {
        DialogOpenersFixture::SetUp();
        controller->m_activeSourceId = u"src_a"_qs;
        // Four channels give three offered ids: the padded " zdf.de " is offered trimmed, and ch_4
        // has no tvg id and so adds no row.
        controller->m_playlist = testing::guideDocument(
            {.channels = {guideChannel(u"ch_1"_qs, u"bbc.one.uk"_qs), guideChannel(u"ch_2"_qs, u"cnn.us"_qs),
                          guideChannel(u"ch_3"_qs, u" zdf.de "_qs), guideChannel(u"ch_4"_qs)}});
    }

    ChannelPtr channel(int index) const { return controller->m_playlist->channels()[static_cast<size_t>(index)]; }

    EpgMappingViewModel &open(int index) {
        openers->openEpgChannelMappingDialog(channel(index));
        auto *form = topViewModel<EpgMappingViewModel>();
        EXPECT_NE(form, nullptr);
        return *form;
    }

    // Lists the row ids in display order with a star after a selected one, so "cnn.us*" checks
    // order, filtering and marking in one comparison.
    QStringList shownIds(EpgMappingViewModel &form) const {
        QStringList ids;
        for (const GuideChannelRow &row : form.rows()->rows())
            ids.append(row.id + (row.selected ? QStringLiteral("*") : QStringLiteral("")));
        return ids;
    }

    // The dialog may close some time after save or reset returns, so this spins until the router
    // is empty. The form reference is not to be used after this call.
    void finish(EpgMappingViewModel &form, bool reset) {
        reset ? form.reset() : form.save();
        ASSERT_TRUE(spinUntil([&] { return !router.isAnyOpen(); }));
    }

    // The pointer from find leads into the local copy of the mappings, so the string is copied out
    // before that copy goes. An empty optional means the channel has no manual mapping.
    std::optional<QString> mapping(int index) const {
        const ManualEpgMappings mappings = controller->manualEpgMappings();
        const QString *found = mappings.find(channel(index)->id());
        return found ? std::optional<QString>(*found) : std::nullopt;
    }
};

TEST_F(EpgMappingViewModelTest, TheTvgIdStartsTheFieldAndSavingItUnchangedMakesAMappingThatResetRemoves) {
    EpgMappingViewModel &form = open(0);
    // This dialog opens untracked, so the home screen's flag stays down while it is up.
    EXPECT_FALSE(home.isTrackedDialogOpen());
    EXPECT_EQ(form.customId(), u"bbc.one.uk"_qs);
    EXPECT_EQ(shownIds(form), (QStringList{u"bbc.one.uk*"_qs, u"cnn.us"_qs, u"zdf.de"_qs}));
    // The id in the field comes from the playlist and not from a saved mapping, so there is
    // nothing to reset yet.
    EXPECT_FALSE(form.canReset());
    // U+2068 and U+2069 are the Unicode isolate marks around inserted text; they keep a
    // right-to-left name from reordering the sentence around it.
    EXPECT_EQ(form.infoText(), u"Playlist tvg-id: \"\u2068bbc.one.uk\u2069\""_qs);
    const QVariantMap texts = form.texts();
    EXPECT_EQ(texts.value(u"title"_qs).toString(), u"Map EPG Channel"_qs);
    EXPECT_EQ(texts.value(u"subtitle"_qs).toString(), u"Assign an EPG schedule ID for \"\u2068Channel ch_1\u2069\""_qs);
    EXPECT_EQ(texts.value(u"searchHint"_qs).toString(), u"Search 3 available EPG channel ID(s)..."_qs);
    finish(form, false);
    EXPECT_EQ(mapping(0), u"bbc.one.uk"_qs);

    EpgMappingViewModel &again = open(0);
    EXPECT_TRUE(again.canReset());
    // Choosing a row puts its id in the field and moves the mark, but saves nothing. The reset
    // that follows drops this choice along with the stored "bbc.one.uk".
    again.chooseRow(u"cnn.us"_qs);
    EXPECT_EQ(again.customId(), u"cnn.us"_qs);
    EXPECT_EQ(shownIds(again), (QStringList{u"bbc.one.uk"_qs, u"cnn.us*"_qs, u"zdf.de"_qs}));
    finish(again, true);
    EXPECT_EQ(mapping(0), std::nullopt) << "reset clears, whatever the field holds";
}

TEST_F(EpgMappingViewModelTest, TheFieldMarksItsRowAndSearchFiltersTheOfferedChannels) {
    EpgMappingViewModel &form = open(1);
    struct Case {
        const char *typedId;
        const char *search;
        QStringList shown;
        const char *noMatch;
    };
    // The typed id is trimmed and must equal a row's whole id to mark it, so "zdf" marks none. The
    // search is trimmed too, a blank one filters nothing, and " CHANNEL CH_3 " finds zdf.de
    // through its channel's name regardless of case. Filtering can hide the row that the field
    // names, as it does there with cnn.us.
    const Case cases[] = {
        {" zdf.de ", "", {u"bbc.one.uk"_qs, u"cnn.us"_qs, u"zdf.de*"_qs}, ""},
        {"zdf", "", {u"bbc.one.uk"_qs, u"cnn.us"_qs, u"zdf.de"_qs}, ""},
        {"cnn.us", "   ", {u"bbc.one.uk"_qs, u"cnn.us*"_qs, u"zdf.de"_qs}, ""},
        {"cnn.us", " CHANNEL CH_3 ", {u"zdf.de"_qs}, ""},
        {"cnn.us", "nothing here", {}, "No EPG channels match \"\u2068nothing here\u2069\"."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.typedId) + " / " + c.search);
        form.setCustomId(QString::fromUtf8(c.typedId));
        form.setSearchText(QString::fromUtf8(c.search));
        EXPECT_EQ(shownIds(form), c.shown);
        EXPECT_EQ(form.noMatchText(), QString::fromUtf8(c.noMatch));
        // This reports whether the playlist offers ids at all, so it stays true even when the
        // search leaves no row.
        EXPECT_TRUE(form.hasOfferedChannels());
    }

    // A field holding just spaces counts as empty, so saving leaves no mapping instead of storing
    // the spaces as an id.
    form.setCustomId(u"  "_qs);
    finish(form, false);
    EXPECT_EQ(mapping(1), std::nullopt) << "an emptied field clears";
}

TEST_F(EpgMappingViewModelTest, WithoutOfferedChannelsOrTvgIdTheIdCanStillBeSaved) {
    controller->m_playlist = testing::guideDocument({.channels = {guideChannel(u"ch_9"_qs)}});
    EpgMappingViewModel &form = open(0);
    EXPECT_FALSE(form.hasOfferedChannels());
    // The list is empty here because nothing is offered, not because a search failed, so the
    // no-match text stays blank.
    EXPECT_TRUE(form.noMatchText().isEmpty());
    EXPECT_EQ(form.customId(), QString());
    EXPECT_EQ(form.infoText(), u"Playlist tvg-id: None (manual mapping required for XMLTV)"_qs);
    // Saving trims the typed id, and it accepts one that no offered channel has.
    form.setCustomId(u" my.id "_qs);
    finish(form, false);
    EXPECT_EQ(mapping(0), u"my.id"_qs);
}

TEST_F(EpgMappingViewModelTest, OtherLanguagesShowTheMessageKeysAndTheEnglishInformation) {
    l10n->setLocale(QLocale(QLocale::French));
    EpgMappingViewModel &form = open(2);
    const AppLocalizations &french = l10n->localizations();
    const QVariantMap texts = form.texts();
    // The French title carries the channel name, while the English title is fixed text with the
    // name in the subtitle. Expected texts come from the localizations object, so a reworded
    // translation does not break the test.
    EXPECT_EQ(texts.value(u"title"_qs).toString(), french.epgMappingTitle(u"Channel ch_3"_qs));
    EXPECT_TRUE(texts.value(u"title"_qs).toString().contains(testing::isolated(u"Channel ch_3"_qs)));
    EXPECT_EQ(texts.value(u"searchHint"_qs).toString(), french.epgMappingSearchHint());
    EXPECT_EQ(texts.value(u"save"_qs).toString(), french.epgMappingSaveButton());
    EXPECT_EQ(form.infoText(), u"Playlist tvg-id: \"\u2068zdf.de\u2069\""_qs);
    // The field keeps the padding of the stored tvg id, although the information line above shows
    // it trimmed.
    EXPECT_EQ(form.customId(), u" zdf.de "_qs) << "the tvg id as stored";
}

} // namespace
} // namespace nimbral
