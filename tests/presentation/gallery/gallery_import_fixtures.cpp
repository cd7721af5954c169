/*
 * Drives four import forms into states worth drawing, with a fake standing in for the network:
 * rejected fields, a sign-in still in progress, a failed playlist address and a refused stream
 * address. One fixture, parented to the page owner, is the parent of the forms and holds the fake
 * that three of them send to. Each form is filled, then submitted, and the fake's reaction is
 * triggered before the next form starts, because replies go to the latest request.
 */
#include "gallery_import_fixtures.h"

#include "presentation/dialogs/import/direct_stream_view_model.h"
#include "presentation/dialogs/import/fake_import_requests.h"
#include "presentation/dialogs/import/playlist_import_view_model.h"
#include "presentation/dialogs/import/xtream_login_view_model.h"
#include "presentation/theme/l10n_bridge.h"

namespace nimbral {
namespace {

// Holds the requests the forms sent; the forms are its children.
class ImportDialogsFixture : public QObject {
public:
    explicit ImportDialogsFixture(QObject &owner) : QObject(&owner) {}

    testing::FakeImportRequests requests;
    std::shared_ptr<testing::FakeFileDialogs> fileDialogs = std::make_shared<testing::FakeFileDialogs>();
};

} // namespace

QVariantMap importDialogsPage(const AppLocalizations &, QObject &pageOwner) {
    // The bridge is dereferenced at once, so it has to be provided before the page is built.
    L10nBridge &l10n = *L10nBridge::provided();
    auto *fixture = new ImportDialogsFixture(pageOwner);
    testing::FakeImportRequests &requests = fixture->requests;

    auto *errors = new XtreamLoginViewModel(requests.xtreamInputs(), {}, l10n, fixture);
    errors->setServerUrl(QStringLiteral("ftp://provider.example"));
    errors->submit();

    auto *busy =
        new XtreamLoginViewModel(requests.xtreamInputs({.serverUrl = QStringLiteral("http://provider.example:8080"),
                                                        .username = QStringLiteral("family")}),
                                 {}, l10n, fixture);
    busy->setPlaylistName(QStringLiteral("Home IPTV"));
    busy->setPassword(QStringLiteral("secret-pass"));
    busy->submit();
    // Reaches the request that the submit above recorded, so it must come after it; no answer
    // follows, which keeps this form busy.
    requests.connects.back()->options.onPhaseProgress(ImportPhase::fetchingContent,
                                                      QStringLiteral("Fetching live categories..."));

    requests.errorTitle = QStringLiteral("Xtream API Validation Failed");
    requests.errorMessage = QStringLiteral(
        "Xtream account detected in get.php URL, but player_api.php validation failed (Invalid credentials). You "
        "can import this URL as a standard M3U playlist instead.");
    auto *fallback = new PlaylistImportViewModel(requests.importInputs(), {}, fixture->fileDialogs, l10n, fixture);
    fallback->setPlaylistName(QStringLiteral("Family"));
    fallback->setUrl(
        QStringLiteral("http://provider.example:8080/get.php?username=family&password=pass&type=m3u_plus"));
    fallback->submitRemoteUrl();
    requests.urlImports.back()->answer(false);

    auto *direct = new DirectStreamViewModel({}, {}, l10n, fixture);
    direct->setUrl(QStringLiteral("rtmp://stream.example/live"));
    direct->submit();

    // The map carries plain pointers; the forms still belong to the fixture and go away with the
    // page owner.
    return {{"errors", QVariant::fromValue(errors)},
            {"busy", QVariant::fromValue(busy)},
            {"fallback", QVariant::fromValue(fallback)},
            {"direct", QVariant::fromValue(direct)}};
}

} // namespace nimbral
