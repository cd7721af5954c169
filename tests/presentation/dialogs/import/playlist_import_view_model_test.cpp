/*
 * Drives a PlaylistImportViewModel through its setters and actions and checks the state it
 * exposes. Starting an import leaves an entry in the fake requests object's urlImports or
 * fileImports, and that import stays open until the test calls answer on the entry, so the busy
 * state can be checked in between. Closing the dialog and opening the sign-in show up as text in
 * requests.events, in the order they happened. Most expectations depend on what ran earlier in the
 * same test, because one view model and one set of fakes carry their state through it.
 */
#include "presentation/dialogs/import/playlist_import_view_model.h"

#include "presentation/dialogs/import/fake_import_requests.h"
#include "presentation/theme/l10n_bridge.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::FakeFileDialogs;
using testing::FakeImportRequests;

// Both username and password have a value here, and detection depends on that: the first test
// blanks the password and expects the badge to go.
const QString kDetected = QStringLiteral("http://h/get.php?username=ann&password=pw1");

class PlaylistImportViewModelTest : public ::testing::Test {
protected:
    // Calling this again within a test builds a new view model and then destroys the old one,
    // while requests and fileDialogs keep what they have recorded so far.
    void makeViewModel(ImportPrefill prefill = {}) {
        viewModel = std::make_unique<PlaylistImportViewModel>(requests.importInputs(std::move(prefill)),
                                                              requests.closer(), fileDialogs, l10n);
    }

    // A fixed English locale, since the tests compare whole English sentences.
    L10nBridge l10n{QLocale(QLocale::English)};
    FakeImportRequests requests;
    // Shared, so the test can still set picked and unavailable, and read the recorded requests,
    // after the view model has been given the dialogs.
    std::shared_ptr<FakeFileDialogs> fileDialogs = std::make_shared<FakeFileDialogs>();
    // Declared last so that it is destroyed first, before the l10n, requests and dialogs it was
    // built from.
    std::unique_ptr<PlaylistImportViewModel> viewModel;
};

TEST_F(PlaylistImportViewModelTest, TheBadgeFollowsTheTypedAddressAndAnEditedGetPhpSourceShowsItAtOnce) {
    makeViewModel();
    EXPECT_FALSE(viewModel->xtreamDetected());
    viewModel->setUrl(kDetected);
    EXPECT_TRUE(viewModel->xtreamDetected());
    // The password key is still present but has no value, so finding the key alone must not count
    // as a detected account.
    viewModel->setUrl(QStringLiteral("http://h/get.php?username=ann&password="));
    EXPECT_FALSE(viewModel->xtreamDetected());

    // No setUrl call follows, so the badge has to come from the prefilled address itself.
    makeViewModel({.playlistName = QStringLiteral("Saved"), .m3uUrl = kDetected, .isEditing = true});
    EXPECT_TRUE(viewModel->xtreamDetected());
    EXPECT_EQ(viewModel->texts().value(QStringLiteral("title")).toString(),
              QStringLiteral("Edit M3U / M3U_PLUS Playlist"));
}

TEST_F(PlaylistImportViewModelTest, AddressChecksShowEveryErrorAndSendNothing) {
    makeViewModel();
    // One row of input and the two messages expected after submitting it; an empty string means
    // that field shows no error.
    struct Case {
        const char *name;
        const char *address;
        const char *nameError;
        const char *urlError;
    };
    const char *blankName = "Enter a Playlist Name (e.g. Home IPTV or Family).";
    // The first row fails both checks, which shows that a bad name doesn't stop the address from
    // being checked. In "localhost:8080/x" the text before the first colon is taken as the scheme,
    // so the message names "localhost"; "example.com/list.m3u" has no colon and gets the missing
    // scheme message instead.
    const Case cases[] = {
        {"  ", "ftp://h/x", blankName, "Unsupported URL scheme \"ftp\". Use http:// or https://."},
        {"  ", "http://h/list.m3u", blankName, ""},
        {"Home", "example.com/list.m3u", "", "URL must include a scheme (http:// or https://)."},
        {"Home", "localhost:8080/x", "", "Unsupported URL scheme \"localhost\". Use http:// or https://."},
        {"Home", "", "", "URL cannot be empty."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.address);
        // The rows share one view model, so an old error must not survive into the next row: the
        // second expects no address error right after the first one's "ftp" message.
        viewModel->setPlaylistName(QString::fromUtf8(c.name));
        viewModel->setUrl(QString::fromUtf8(c.address));
        viewModel->submitRemoteUrl();
        EXPECT_EQ(viewModel->playlistNameError(), QString::fromUtf8(c.nameError));
        EXPECT_EQ(viewModel->urlError(), QString::fromUtf8(c.urlError));
        EXPECT_FALSE(viewModel->busy());
    }
    // Checked once after the loop, so it covers all five rows, including the ones where just one
    // of the two fields is wrong.
    EXPECT_TRUE(requests.urlImports.empty());
}

TEST_F(PlaylistImportViewModelTest, AnAddressImportSendsTheAddressWholeAndAFailureShowsTheControllersError) {
    makeViewModel();
    // The name and address carry outer spaces, which must be gone from what is sent. The blank
    // guide address must arrive as no value at all, not as an empty string.
    viewModel->setPlaylistName(QStringLiteral(" Home "));
    viewModel->setUrl(QStringLiteral(" http://h/l.m3u|User-Agent=x "));
    viewModel->setXmltvUrl(QStringLiteral("   "));
    viewModel->submitRemoteUrl();
    // ASSERT rather than EXPECT, because the next line dereferences the first entry.
    ASSERT_EQ(requests.urlImports.size(), 1u);
    const auto &sent = *requests.urlImports[0];
    // The part after the pipe belongs to the address and must pass through unchanged; only the
    // outer spaces are cut.
    EXPECT_EQ(sent.target, QStringLiteral("http://h/l.m3u|User-Agent=x"));
    EXPECT_EQ(sent.options.playlistName, QStringLiteral("Home"));
    EXPECT_EQ(sent.options.xmltvUrl, std::nullopt);
    EXPECT_TRUE(sent.options.rememberOnDevice);
    EXPECT_TRUE(sent.options.allowXtreamAutoDetect);
    EXPECT_TRUE(viewModel->importingUrl());
    // The two buttons have separate busy labels: an address import changes loadLabel and leaves
    // importLabel at its idle text.
    EXPECT_EQ(viewModel->loadLabel(), QStringLiteral("Loading..."));
    EXPECT_EQ(viewModel->importLabel(), QStringLiteral("Import File"));
    EXPECT_EQ(viewModel->phaseDetail(), QStringLiteral("Connecting to playlist server..."));

    // Nothing else starts while one import runs.
    viewModel->submitLocalFile();
    viewModel->pickFile();
    EXPECT_TRUE(requests.fileImports.empty());
    EXPECT_TRUE(fileDialogs->requests.isEmpty());

    // Set before the answer so the texts are in place when the view model handles the failure. The
    // next test leaves them unset and gets the default texts instead.
    requests.errorTitle = QStringLiteral("Remote Playlist Failed");
    requests.errorMessage = QStringLiteral("HTTP 404");
    requests.urlImports[0]->answer(false);
    EXPECT_FALSE(viewModel->busy());
    EXPECT_EQ(viewModel->phase(), ImportPhase::failed);
    EXPECT_EQ(viewModel->errorTitle(), QStringLiteral("Remote Playlist Failed"));
    EXPECT_EQ(viewModel->errorMessage(), QStringLiteral("HTTP 404"));
    // This address has no username or password, so there was no detected account to fall back
    // from.
    EXPECT_FALSE(viewModel->offerM3uFallback());
}

TEST_F(PlaylistImportViewModelTest, AFailedDetectedImportOffersTheStandardImportWithoutDetection) {
    makeViewModel();
    viewModel->setPlaylistName(QStringLiteral("Home"));
    viewModel->setUrl(kDetected);
    viewModel->submitRemoteUrl();
    EXPECT_EQ(viewModel->phaseDetail(), QStringLiteral("Xtream account detected — Validating via player_api.php..."));
    // A failed import of a detected address is enough for the offer; canFallBack has not been set
    // at this point.
    requests.urlImports[0]->answer(false);
    EXPECT_TRUE(viewModel->offerM3uFallback());
    EXPECT_EQ(viewModel->errorTitle(), QStringLiteral("Remote M3U Import Failed"));
    EXPECT_EQ(viewModel->errorMessage(), QStringLiteral("Could not download or parse the M3U playlist URL."));

    // The argument turns detection off for this one submission. The address stays the same, and
    // the phase text goes back to the one used for plain addresses.
    viewModel->submitRemoteUrl(false);
    ASSERT_EQ(requests.urlImports.size(), 2u);
    EXPECT_FALSE(requests.urlImports[1]->options.allowXtreamAutoDetect);
    EXPECT_EQ(requests.urlImports[1]->target, kDetected);
    EXPECT_FALSE(viewModel->xtreamDetected()) << "the badge hides during the plain import";
    EXPECT_EQ(viewModel->phaseDetail(), QStringLiteral("Connecting to playlist server..."));

    // A plain import offers the button again only while the controller still can.
    requests.urlImports[1]->answer(false);
    EXPECT_FALSE(viewModel->offerM3uFallback());
    // Same address and same plain submission as before; this flag is the only difference, so it
    // alone brings the offer back.
    requests.canFallBack = true;
    viewModel->submitRemoteUrl(false);
    requests.urlImports[2]->answer(false);
    EXPECT_TRUE(viewModel->offerM3uFallback());
}

TEST_F(PlaylistImportViewModelTest, FileImportsRetryAndBrowse) {
    makeViewModel();
    viewModel->setPlaylistName(QStringLiteral("Home"));
    // No path has been set yet, so this must stop at the path error without recording an import.
    viewModel->submitLocalFile();
    EXPECT_EQ(viewModel->filePathError(), QStringLiteral("Select or paste a local .m3u or .m3u8 file path."));
    EXPECT_TRUE(requests.fileImports.empty());

    fileDialogs->picked = QStringLiteral("/media/list.m3u");
    viewModel->pickFile();
    // The recorded text joins the dialog's title and its extension filter, so a change to either
    // one breaks this line.
    EXPECT_EQ(fileDialogs->requests, QStringList{QStringLiteral("Select M3U / M3U8 Playlist File [m3u,m3u8,txt]")});
    EXPECT_EQ(viewModel->filePath(), QStringLiteral("/media/list.m3u"));
    // Picking a file also clears the error left by the empty submission above.
    EXPECT_EQ(viewModel->filePathError(), QString());
    EXPECT_TRUE(requests.fileImports.empty()) << "Browse imports nothing";

    viewModel->setXmltvUrl(QStringLiteral(" /media/guide.xml "));
    viewModel->submitLocalFile();
    ASSERT_EQ(requests.fileImports.size(), 1u);
    EXPECT_EQ(requests.fileImports[0]->target, QStringLiteral("/media/list.m3u"));
    EXPECT_EQ(requests.fileImports[0]->options.xmltvUrl, QStringLiteral("/media/guide.xml"));
    EXPECT_EQ(viewModel->importLabel(), QStringLiteral("Importing..."));
    EXPECT_EQ(viewModel->phaseDetail(), QStringLiteral("Validating local M3U file..."));
    requests.fileImports[0]->answer(false);
    EXPECT_EQ(viewModel->errorTitle(), QStringLiteral("M3U Import Failed"));
    EXPECT_EQ(viewModel->errorMessage(), QStringLiteral("Could not read or parse the selected local M3U file."));

    // Retry repeats the file import; a picked file hides the card.
    viewModel->retry();
    ASSERT_EQ(requests.fileImports.size(), 2u);
    requests.fileImports[1]->answer(false);
    EXPECT_TRUE(viewModel->showErrorCard());
    // The fake still returns the same path, so the card goes away even though the chosen file is
    // not a different one.
    viewModel->pickFile();
    EXPECT_FALSE(viewModel->showErrorCard());

    // A dismissed dialog changes nothing; an unavailable one says so under the path.
    fileDialogs->picked.reset();
    viewModel->pickFile();
    EXPECT_EQ(viewModel->filePath(), QStringLiteral("/media/list.m3u"));
    fileDialogs->unavailable = QStringLiteral("no portal");
    viewModel->pickFile();
    EXPECT_EQ(viewModel->filePathError(),
              QStringLiteral("Native file dialog unavailable (no portal). Paste a local path below."));

    // After an address failure, Retry runs the address import with detection.
    viewModel->setUrl(QStringLiteral("http://h/l.m3u"));
    viewModel->submitRemoteUrl(false);
    // Index 0, because address imports are recorded apart from the two file imports made earlier.
    requests.urlImports[0]->answer(false);
    // The failed submission had detection off, yet the retry sends it on: retry repeats the kind
    // of import, not the argument it was started with.
    viewModel->retry();
    ASSERT_EQ(requests.urlImports.size(), 2u);
    EXPECT_TRUE(requests.urlImports[1]->options.allowXtreamAutoDetect);
    requests.urlImports[1]->answer(true);
    // A single entry shows that none of the earlier failures closed the dialog.
    EXPECT_EQ(requests.events, QStringList{QStringLiteral("closed true")});
}

TEST_F(PlaylistImportViewModelTest, CloseWhileBusyCancelsAndDropsTheCancelledAnswer) {
    makeViewModel();
    viewModel->setPlaylistName(QStringLiteral("Home"));
    viewModel->setUrl(kDetected);
    viewModel->submitRemoteUrl();
    // While an import runs, close cancels it and leaves the dialog open; the events list is still
    // empty further down, after two such closes.
    viewModel->close();
    EXPECT_EQ(requests.cancels, 1);
    EXPECT_FALSE(viewModel->busy());
    EXPECT_EQ(viewModel->phase(), ImportPhase::idle);
    // The cancelled request still answers late. Its failure must not bring up a card or the
    // fallback offer over the idle form.
    requests.urlImports[0]->answer(false);
    EXPECT_FALSE(viewModel->showErrorCard());
    EXPECT_FALSE(viewModel->offerM3uFallback());

    // Submit, cancel, submit: the first answer leaves the second import running.
    viewModel->submitRemoteUrl();
    viewModel->close();
    viewModel->submitRemoteUrl();
    // Entry 1 belongs to the second, cancelled submission, and entry 2 is the one running. Neither
    // the late progress nor the late success may reach the view model: the phase stays at
    // connecting and the dialog does not close.
    requests.urlImports[1]->options.onProgress(ImportPhase::saving, QStringLiteral("Saving..."));
    requests.urlImports[1]->answer(true);
    EXPECT_TRUE(viewModel->busy());
    EXPECT_EQ(viewModel->phase(), ImportPhase::connecting);
    EXPECT_TRUE(requests.events.isEmpty());

    // The failure of the running import ends the busy state, so this close really closes the
    // dialog, with false because nothing was imported.
    requests.urlImports[2]->answer(false);
    viewModel->close();
    EXPECT_EQ(requests.events, QStringList{QStringLiteral("closed false")});
}

TEST_F(PlaylistImportViewModelTest, TheSwitchClosesBeforeTheSignInOpens) {
    makeViewModel();
    viewModel->switchToXtream();
    // The list is compared in order, so opening the sign-in before the close would fail here.
    EXPECT_EQ(requests.events, (QStringList{QStringLiteral("closed false"), QStringLiteral("open sign-in")}));
}

} // namespace
} // namespace nimbral
