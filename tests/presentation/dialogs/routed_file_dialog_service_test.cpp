/*
 * Tests the service that opens Qt Quick's file dialog through the dialog router, with a
 * `DialogHost` loaded in a QML window to show it. Each service call returns a task that waits for
 * the dialog: a test starts it, looks at the router's request or the shown popup, closes the
 * dialog through the router, and only then runs the task to read the path or `nullopt`. The
 * language tests also install the toolkit's translations and walk the window's item tree for the
 * button texts. The last test loads no host and expects an exception.
 */
#include "presentation/dialogs/routed_file_dialog_service.h"

#include "presentation/dialogs/dialog_router.h"
#include "presentation/nimbral_qml_fixture.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/screens/toolkit_translations.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QQuickItem>
#include <QStringList>

#include <gtest/gtest.h>

namespace nimbral {
namespace {

// The Qt Quick file dialog through the router in a window: shown untracked with the title and filter, and a
// dismissal picks nothing.
class RoutedFileDialogServiceTest : public testing::NimbralQmlFixture {
protected:
    // Declared before the router, which is built with it, so it also outlives the router.
    HomeScreenState home;
    DialogRouter router{home};
};

TEST_F(RoutedFileDialogServiceTest, OpensTheFileDialogAndADismissalPicksNothing) {
    // The host has to be loaded before the service is used: without one the service throws, as the
    // last test shows.
    ASSERT_TRUE(load("import QtQuick\nimport Nimbral\nItem { required property DialogRouter router\n"
                     "DialogHost { router: parent.router } }",
                     QSize(900, 700), {{"router", QVariant::fromValue(&router)}}));
    RoutedFileDialogService service(router);
    // A `QCoro::Task` starts when it is called and runs to its first suspension, so the dialog is
    // already open on the next line although nothing has awaited the task.
    QCoro::Task<std::optional<QString>> picking = service.openFile(QStringLiteral("Select M3U / M3U8 Playlist File"),
                                                                   {QStringLiteral("m3u"), QStringLiteral("txt")});
    ASSERT_TRUE(router.isAnyOpen());
    EXPECT_FALSE(home.isTrackedDialogOpen());
    const DialogRequest *shown = router.request(router.openDialogIds().back());
    ASSERT_NE(shown, nullptr);
    // The title is used as the filter's label and the extensions become patterns in one entry:
    // "m3u" and "txt" give "(*.m3u *.txt)".
    EXPECT_EQ(shown->properties.value(QStringLiteral("nameFilters")).toStringList(),
              QStringList{QStringLiteral("Select M3U / M3U8 Playlist File (*.m3u *.txt)")});
    // Closing without a value is the dismissal; it lets the waiting task finish with `nullopt`.
    router.closeTop();
    EXPECT_EQ(testing::runTask(std::move(picking)), std::nullopt);

    QCoro::Task<std::optional<QString>> picked = service.openFile(QStringLiteral("Pick"), {QStringLiteral("m3u")});
    // The dialog's result is a file URL and the service returns a local path, so the scheme goes
    // and "%20" becomes a space.
    router.closeTop(QStringLiteral("file:///media/my%20list.m3u"));
    EXPECT_EQ(testing::runTask(std::move(picked)), QStringLiteral("/media/my list.m3u"));
}

TEST_F(RoutedFileDialogServiceTest, TheSaveDialogOffersTheSuggestedNameInItsFolder) {
    QQuickItem *root = load("import QtQuick\nimport Nimbral\nItem { required property DialogRouter router\n"
                            "DialogHost { objectName: \"host\"; router: parent.router } }",
                            QSize(900, 700), {{"router", QVariant::fromValue(&router)}});
    ASSERT_NE(root, nullptr);
    RoutedFileDialogService service(router);
    QCoro::Task<std::optional<QString>> saving = service.saveFile(
        QStringLiteral("Export"), {QStringLiteral("txt"), QStringLiteral("log")}, QStringLiteral("report 1.txt"));
    ASSERT_TRUE(router.isAnyOpen());
    EXPECT_FALSE(home.isTrackedDialogOpen());
    const int id = router.openDialogIds().back();
    EXPECT_EQ(router.request(id)->properties.value(QStringLiteral("nameFilters")).toStringList(),
              QStringList{QStringLiteral("Export (*.txt *.log)")});
    QVariant dialog;
    // `popupOf` is called on the host by name through the meta-object, with QVariant for the
    // argument and the return value. It turns the router's id into the popup object, whose
    // properties show what the toolkit's dialog was really given.
    ASSERT_TRUE(QMetaObject::invokeMethod(root->findChild<QQuickItem *>(QStringLiteral("host")), "popupOf",
                                          Q_RETURN_ARG(QVariant, dialog), Q_ARG(QVariant, id)));
    const QObject *shown = dialog.value<QObject *>();
    ASSERT_NE(shown, nullptr);
    const QUrl folder = shown->property("currentFolder").toUrl();
    const QUrl suggested = shown->property("selectedFile").toUrl();
    EXPECT_TRUE(folder.isLocalFile()) << folder.toString().toStdString();
    EXPECT_EQ(suggested.fileName(), QStringLiteral("report 1.txt"));
    // The suggested URL without its file name must be the dialog's folder. The trailing slash is
    // stripped on both sides so that a folder written with one equals the same folder without.
    EXPECT_EQ(QUrl(suggested.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash)),
              folder.adjusted(QUrl::StripTrailingSlash));
    // The first of the given extensions, "txt" and not "log", becomes the default suffix.
    EXPECT_EQ(shown->property("defaultSuffix").toString(), QStringLiteral("txt"));
    router.closeTop();
    EXPECT_EQ(testing::runTask(std::move(saving)), std::nullopt);
}

// Every visible text of the controls under `item`, popups' items included once they are shown.
void collectTexts(const QQuickItem *item, QStringList &texts) {
    // An item without a `text` property gives an invalid QVariant, which turns into an empty
    // string and is left out.
    const QString text = item->property("text").toString();
    if (item->isVisible() && !text.isEmpty()) texts.append(text);
    // `isVisible` is also false under a hidden parent, so walking into hidden items adds no text.
    for (const QQuickItem *child : item->childItems())
        collectTexts(child, texts);
}

// The toolkit's own file dialog follows the interface language: its buttons in French, and in Arabic its
// controls mirrored, as the rest of the window is.
TEST_F(RoutedFileDialogServiceTest, TheFileDialogSpeaksTheInterfaceLanguageAndMirrorsInArabic) {
    struct Case {
        QLocale::Language language;
        QStringList buttons;
        bool mirrored;
    };
    // The French row names the expected buttons. The Arabic row names none and relies on the
    // mirroring, the popup's locale and the absence of the English "Cancel".
    const Case cases[] = {
        {QLocale::French, {QStringLiteral("Annuler"), QStringLiteral("Ouvrir")}, false},
        {QLocale::Arabic, {}, true},
    };
    ASSERT_TRUE(load("import QtQuick\nimport Nimbral\nItem { required property DialogRouter router\n"
                     "DialogHost { router: parent.router } }",
                     QSize(900, 700), {{"router", QVariant::fromValue(&router)}}));
    ToolkitTranslations translations;
    ToolkitDialogLocale dialogLocale(view(), QLocale(QLocale::English));
    for (const Case &c : cases) {
        SCOPED_TRACE(QLocale::languageToString(c.language).toStdString());
        const QLocale locale(c.language);
        // The translations and the dialog locale are both set before the dialog is opened, so that
        // it is built in the row's language.
        ASSERT_TRUE(translations.install(locale));
        dialogLocale.setLocale(locale);
        RoutedFileDialogService service(router);
        QCoro::Task<std::optional<QString>> picking =
            service.openFile(QStringLiteral("Playlist"), {QStringLiteral("m3u")});

        // The dialog's item is in the overlay, a layer of its own beside the window's content; its buttons
        // appear once it is laid out.
        const QQuickItem *dialog = nullptr;
        QStringList texts;
        ASSERT_TRUE(testing::spinUntil([&] {
            QQuickItem *content = view().contentItem();
            for (QQuickItem *layer : content->childItems()) {
                for (QQuickItem *popupItem : layer->childItems()) {
                    // Cleared for each candidate, so the texts come from one popup only and a
                    // popup that has none yet does not end the wait.
                    texts.clear();
                    collectTexts(popupItem, texts);
                    if (popupItem->isVisible() && popupItem->width() > 0 && !texts.isEmpty()) {
                        dialog = popupItem;
                        return true;
                    }
                }
            }
            return false;
        }));
        // The wait ends at the first visible text, which may come before the buttons do. After
        // another frame the texts are gathered afresh and only then compared.
        waitForFrame();
        texts.clear();
        collectTexts(dialog, texts);
        for (const QString &button : c.buttons)
            EXPECT_TRUE(texts.contains(button)) << texts.join(u" | ").toStdString();
        EXPECT_FALSE(texts.contains(QStringLiteral("Cancel"))) << texts.join(u" | ").toStdString();
        // This is the QObject parent, the popup that owns the item, and not `parentItem()`, which
        // is the layer it is drawn in. The popup carries the `locale` and `mirrored` properties.
        const QObject *popup = dialog->parent();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->property("locale").value<QLocale>().language(), c.language);
        EXPECT_EQ(popup->property("mirrored").toBool(), c.mirrored);
        // Closed before the next row, so that its search does not find this row's dialog.
        router.closeTop();
        EXPECT_EQ(testing::runTask(std::move(picking)), std::nullopt);
    }
}

// A save is a save: the toolkit's own dialog would read "Open" on its accept button whatever its mode. In each
// language the button reads the toolkit's word for saving.
TEST_F(RoutedFileDialogServiceTest, TheSaveDialogsAcceptButtonReadsSave) {
    struct Case {
        QLocale::Language language;
        QString save;
        QString open;
    };
    // Each row holds the toolkit's word for saving, which must be on the button, and its word for
    // opening, which must not appear.
    const Case cases[] = {
        {QLocale::English, QStringLiteral("Save"), QStringLiteral("Open")},
        {QLocale::French, QStringLiteral("Enregistrer"), QStringLiteral("Ouvrir")},
    };
    ASSERT_TRUE(load("import QtQuick\nimport Nimbral\nItem { required property DialogRouter router\n"
                     "DialogHost { router: parent.router } }",
                     QSize(1280, 800), {{"router", QVariant::fromValue(&router)}}));
    ToolkitTranslations translations;
    for (const Case &c : cases) {
        SCOPED_TRACE(QLocale::languageToString(c.language).toStdString());
        translations.install(QLocale(c.language));
        RoutedFileDialogService service(router);
        QCoro::Task<std::optional<QString>> saving =
            service.saveFile(QStringLiteral("Export"), {QStringLiteral("txt")}, QStringLiteral("report.txt"));
        QStringList texts;
        // Waits for either word. A dialog that reads "Open" then fails at the checks below, with
        // its texts printed, instead of running out the wait.
        ASSERT_TRUE(testing::spinUntil([&] {
            // Cleared at each try, since the texts of all visible popups are appended and would
            // otherwise pile up from earlier tries.
            texts.clear();
            for (QQuickItem *layer : view().contentItem()->childItems())
                for (QQuickItem *popupItem : layer->childItems())
                    if (popupItem->isVisible() && popupItem->width() > 0) collectTexts(popupItem, texts);
            return texts.contains(c.save) || texts.contains(c.open);
        }));
        EXPECT_TRUE(texts.contains(c.save)) << texts.join(u" | ").toStdString();
        EXPECT_FALSE(texts.contains(c.open)) << texts.join(u" | ").toStdString();
        router.closeTop();
        EXPECT_EQ(testing::runTask(std::move(saving)), std::nullopt);
    }
}

TEST(RoutedFileDialogServiceWithoutHostTest, IsUnavailableWithTheRoutersReason) {
    HomeScreenState home;
    DialogRouter router(home);
    RoutedFileDialogService service(router);
    // The router has no host here. An exception thrown in a coroutine is kept by its task and
    // thrown again to whoever awaits it, so it surfaces from `runTask`.
    EXPECT_THROW(testing::runTask(service.openFile(QStringLiteral("Pick"), {QStringLiteral("m3u")})),
                 FileDialogUnavailable);
}

} // namespace
} // namespace nimbral
