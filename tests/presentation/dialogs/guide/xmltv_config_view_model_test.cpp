/*
 * Checks the address rules of the guide source dialog on their own, then runs its view model
 * through the openers against a scripted vault and file dialog. The source starts with a saved
 * address that holds a token, and tests edit, save, clear or browse and then read the controller's
 * secrets to see what was kept. The opener's task is held while the dialog is up and finishes once
 * it closes, so a test ends the dialog before running that task. Holding or failing the vault's
 * saveSecret call makes the states during and after a save visible.
 */
#include "presentation/dialogs/guide/xmltv_config_view_model.h"

#include "core/logging/safe_logger.h"
#include "l10n/app_localizations.h"
#include "presentation/dialogs/dialog_openers_fixture.h"
#include "presentation/dialogs/guide/xmltv_address_rules.h"
#include "presentation/dialogs/import/fake_import_requests.h"
#include "support/controller/document_builder.h"
#include "support/controller/saved_source_fixtures.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace nimbral {
namespace {

using testing::runTask;
using testing::spinUntil;

// Without a slash or backslash a name needs a guide file ending, in upper or lower case:
// "guide.XML" and "epg.gz" pass, while "epg" and "www" do not. A colon alone is not enough, so
// "ftp:guide" is refused, and "folder/guide" passes without an ending because of its slash.
TEST(XmltvAddressRulesTest, WebAddressesNeedAHostWhileAnythingThatLooksLikeAFileIsTaken) {
    const struct {
        const char *address;
        bool accepted;
    } cases[] = {
        {"https://guide.example/epg.xml.gz", true},
        {"HTTP://Guide.Example", true},
        {"guide.XML", true},
        {"epg.gz", true},
        {"epg", false},
        {"www", false},
        {"ftp:guide", false},
        {"http://", true}, // no host, but a slash makes it a path
        {"C:\\path\\guide", true},
        {"folder/guide", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(xmltv_address_rules::isAcceptedAddress(QString::fromUtf8(c.address)), c.accepted);
    }
    // The names of query parameters are matched regardless of case, so "TOKEN" counts as a
    // credential just as a lower-case name would.
    EXPECT_TRUE(xmltv_address_rules::looksLikeCredentialUrl(u"http://h/x?TOKEN=abc"_qs));
    EXPECT_TRUE(xmltv_address_rules::looksLikeCredentialUrl(u"http://h/x?api_key=abc"_qs));
    EXPECT_FALSE(xmltv_address_rules::looksLikeCredentialUrl(u"http://h/guide.xml"_qs));
}

// The guide source dialog opened by the home screen's opener for the active source "src_a", whose secret
// holds a guide address with a token.
class XmltvConfigViewModelTest : public testing::DialogOpenersFixture {
protected:
    void SetUp() override {
        DialogOpenersFixture::SetUp();
        controller->m_savedSourceRecords = {testing::savedRecord(u"src_a"_qs)};
        controller->m_activeSourceId = u"src_a"_qs;
        // The secret is stored under the same id as the saved record and the active source; the
        // dialog finds its starting address through that id.
        controller->m_secretsBySource.insertOrAssign(u"src_a"_qs,
                                                     SavedSourceSecret({.sourceId = u"src_a"_qs, .xmltvUrl = kSaved}));
        // The file dialog is shared with the openers, so a test can script its answer and read its
        // requests after this call.
        openers->setFileDialogs(files);
    }

    // Keeps the opener's task for the test to run later. Opening again replaces it, so the
    // previous task should have been run to its end first, as the tests here do.
    XmltvConfigViewModel &open() {
        opened.emplace(openers->openXmltvConfigDialog());
        auto *form = topViewModel<XmltvConfigViewModel>();
        EXPECT_NE(form, nullptr);
        return *form;
    }

    // Gives an empty optional both when the source has no secret and when its secret has no guide
    // address.
    std::optional<QString> savedAddress() const {
        const SavedSourceSecret *secret = controller->m_secretsBySource.find(u"src_a"_qs);
        return secret ? secret->xmltvUrl() : std::nullopt;
    }

    const QString kSaved = u"http://127.0.0.1:9/epg.xml?TOKEN=abc"_qs;
    std::shared_ptr<testing::FakeFileDialogs> files = std::make_shared<testing::FakeFileDialogs>();
    std::optional<QCoro::Task<>> opened;
};

TEST_F(XmltvConfigViewModelTest, ARefusedAddressSavesNothingAndItsErrorStaysUntilBrowseReplacesTheText) {
    XmltvConfigViewModel &form = open();
    EXPECT_EQ(form.url(), kSaved);
    EXPECT_TRUE(form.isObscured()) << "a token starts hidden";
    EXPECT_EQ(form.eyeTooltip(), u"Show Password"_qs);
    // The guide source dialog is requested untracked, so it does not raise the home screen's flag.
    EXPECT_FALSE(router.request(router.openDialogIds().back())->tracked);

    // Both addresses are refused within save itself, so the error can be read at once and isSaving
    // has not been left on.
    for (const QString &refused : {u" epg "_qs, u"www"_qs}) {
        form.setUrl(refused);
        form.save();
        EXPECT_EQ(form.error(), XmltvConfigViewModel::invalidAddressMessage());
        EXPECT_FALSE(form.isSaving());
    }
    EXPECT_EQ(savedAddress(), kSaved) << "nothing saved";
    form.setUrl(u"guide"_qs);
    form.toggleObscured();
    EXPECT_EQ(form.error(), XmltvConfigViewModel::invalidAddressMessage()) << "typing and the eye keep the error";
    EXPECT_FALSE(form.isObscured());
    EXPECT_EQ(form.eyeTooltip(), u"Hide Password"_qs);

    files->picked = u"  /media/guide.xml.gz "_qs;
    // The eye has been pressed once already, so this second press hides the text again. Only then
    // does the later check prove that browsing itself reveals the field.
    form.toggleObscured();
    form.browse();
    // The file dialog answers through a coroutine, so the test waits for the text. The picked path
    // arrives trimmed of its surrounding spaces.
    ASSERT_TRUE(spinUntil([&] { return form.url() == u"/media/guide.xml.gz"_qs; }));
    EXPECT_EQ(files->requests, QStringList{u"Select XMLTV Guide File (.xml or .xml.gz) [xml,gz]"_qs});
    EXPECT_FALSE(form.isObscured());
    EXPECT_EQ(form.error(), QString());
    EXPECT_TRUE(form.detectedBanner().isEmpty());
}

TEST_F(XmltvConfigViewModelTest, SavingWaitsForTheControllerThenClosesAndAnEmptyFieldClearsLikeClear) {
    XmltvConfigViewModel &form = open();
    // The hold has to be set before save; otherwise the save could finish before the test looks at
    // isSaving.
    rig.vault->script.hold(u"saveSecret"_qs);
    form.setUrl(u" guide.XML "_qs);
    form.save();
    EXPECT_TRUE(form.isSaving());
    EXPECT_TRUE(form.error().isEmpty());
    EXPECT_FALSE(opened->isReady());
    rig.vault->script.release(u"saveSecret"_qs);
    runTask(std::move(*opened));
    EXPECT_FALSE(router.isAnyOpen());
    // The address is stored trimmed but with its case kept: " guide.XML " becomes "guide.XML".
    EXPECT_EQ(savedAddress(), u"guide.XML"_qs);

    // Only the playlist's detected address is in effect: Clear is offered and the banner names its host.
    controller->m_playlist = testing::DocumentBuilder().detectedXmltvUrl(u"http://epg.example/g.xml"_qs).build();
    for (const bool throughClear : {false, true}) {
        SCOPED_TRACE(throughClear ? "Clear" : "an empty field");
        // The previous pass removed the saved address, so it is put back for this pass to have
        // something to clear.
        controller->m_secretsBySource.insertOrAssign(u"src_a"_qs,
                                                     SavedSourceSecret({.sourceId = u"src_a"_qs, .xmltvUrl = kSaved}));
        XmltvConfigViewModel &again = open();
        // The banner gives just the scheme and host of the detected address and leaves out its
        // path, "/g.xml".
        EXPECT_EQ(again.detectedBanner(), u"Detected in playlist header: \u2068HTTP • epg.example\u2069"_qs);
        if (throughClear) {
            again.clear();
        } else {
            again.setUrl(u"   "_qs);
            again.save();
        }
        runTask(std::move(*opened));
        EXPECT_EQ(savedAddress(), std::nullopt);
        // With the saved address gone, the one from the playlist header takes effect again.
        EXPECT_EQ(controller->effectiveXmltvUrl(), u"http://epg.example/g.xml"_qs);
        // Opens the dialog once more with nothing saved. It is closed and its task run before the
        // next pass, which opens its own.
        EXPECT_TRUE(open().canClear()) << "the detected address alone offers Clear";
        router.closeTop();
        runTask(std::move(*opened));
    }
}

TEST_F(XmltvConfigViewModelTest, AFailedSaveReturnsToEditingWithItsRedactedText) {
    XmltvConfigViewModel &form = open();
    // The password stands here twice, as part of the address's login and as a query value, so the
    // redaction has to catch both forms.
    const QString failure = u"cannot write http://user:pw@127.0.0.1:9/epg?password=pw"_qs;
    rig.vault->script.failNext(u"saveSecret"_qs, std::make_exception_ptr(std::runtime_error(failure.toStdString())));
    form.setUrl(u"https://guide.example/epg.xml"_qs);
    form.save();
    // A failed save ends the saving state but leaves the dialog open, so waiting for the router to
    // empty would not work here.
    ASSERT_TRUE(spinUntil([&] { return !form.isSaving(); }));
    EXPECT_TRUE(router.isAnyOpen());
    // The values to mask are the whole process's, registered by whatever signed in before (a user "ann" masks
    // part of "cannot"), so the text expected is the failure as the log's redaction leaves it now.
    const QString redacted = SafeLogger::sanitizeText(failure);
    // The host and path survive the redaction, so the message still tells which address failed.
    EXPECT_TRUE(redacted.contains(u"127.0.0.1:9/epg"_qs)) << redacted.toStdString();
    EXPECT_EQ(form.error(), redacted);
    EXPECT_FALSE(form.error().contains(u"pw"_qs)) << form.error().toStdString();
    // The log entry ends with the same redacted text that the form shows.
    EXPECT_TRUE(rig.logger.entries().last().message().endsWith(redacted));
    // The failed save did not close the dialog, so it is closed by hand; the opener's task could
    // not finish otherwise.
    form.close();
    runTask(std::move(*opened));
}

TEST_F(XmltvConfigViewModelTest, GermanShowsTheMessageKeysWhileTheNoteStaysEnglish) {
    l10n->setLocale(QLocale(QLocale::German));
    XmltvConfigViewModel &form = open();
    const QVariantMap texts = form.texts();
    const AppLocalizations &german = l10n->localizations();
    EXPECT_EQ(texts.value(u"title"_qs).toString(), german.epgXmltvConfigTitle());
    EXPECT_EQ(texts.value(u"browse"_qs).toString(), german.m3uBrowseButton());
    EXPECT_EQ(texts.value(u"save"_qs).toString(), german.epgXmltvSaveButton());
    EXPECT_EQ(texts.value(u"note"_qs).toString(), u"Matches channels strictly by tvg-id or manual mapping."_qs);
    // The German wording is not spelled out here; the check is that it differs from the English
    // one.
    EXPECT_NE(texts.value(u"cancel"_qs).toString(), u"Cancel"_qs);
    form.setUrl(u"www"_qs);
    form.save();
    EXPECT_FALSE(form.error().isEmpty());
}

} // namespace
} // namespace nimbral
