#include "presentation/dialogs/routed_file_dialog_service.h"

#include "presentation/dialogs/dialog_router.h"
#include "presentation/nimbral_qml_fixture.h"
#include "presentation/screens/home_screen_state.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

// The Qt Quick file dialog through the router in a window: shown untracked with the title and filter, and a
// dismissal picks nothing.
class RoutedFileDialogServiceTest : public testing::NimbralQmlFixture {
protected:
    HomeScreenState home;
    DialogRouter router{home};
};

TEST_F(RoutedFileDialogServiceTest, OpensTheFileDialogAndADismissalPicksNothing) {
    ASSERT_TRUE(load("import QtQuick\nimport Nimbral\nItem { required property DialogRouter router\n"
                     "DialogHost { router: parent.router } }",
                     QSize(900, 700), {{"router", QVariant::fromValue(&router)}}));
    RoutedFileDialogService service(router);
    QCoro::Task<std::optional<QString>> picking = service.openFile(QStringLiteral("Select M3U / M3U8 Playlist File"),
                                                                   {QStringLiteral("m3u"), QStringLiteral("txt")});
    ASSERT_TRUE(router.isAnyOpen());
    EXPECT_FALSE(home.isTrackedDialogOpen());
    const DialogRequest *shown = router.request(router.openDialogIds().back());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->properties.value(QStringLiteral("nameFilters")).toStringList(),
              QStringList{QStringLiteral("Select M3U / M3U8 Playlist File (*.m3u *.txt)")});
    router.closeTop();
    EXPECT_EQ(testing::runTask(std::move(picking)), std::nullopt);

    QCoro::Task<std::optional<QString>> picked = service.openFile(QStringLiteral("Pick"), {QStringLiteral("m3u")});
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
    ASSERT_TRUE(QMetaObject::invokeMethod(root->findChild<QQuickItem *>(QStringLiteral("host")), "popupOf",
                                          Q_RETURN_ARG(QVariant, dialog), Q_ARG(QVariant, id)));
    const QObject *shown = dialog.value<QObject *>();
    ASSERT_NE(shown, nullptr);
    const QUrl folder = shown->property("currentFolder").toUrl();
    const QUrl suggested = shown->property("selectedFile").toUrl();
    EXPECT_TRUE(folder.isLocalFile()) << folder.toString().toStdString();
    EXPECT_EQ(suggested.fileName(), QStringLiteral("report 1.txt"));
    EXPECT_EQ(QUrl(suggested.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash)),
              folder.adjusted(QUrl::StripTrailingSlash));
    EXPECT_EQ(shown->property("defaultSuffix").toString(), QStringLiteral("txt"));
    router.closeTop();
    EXPECT_EQ(testing::runTask(std::move(saving)), std::nullopt);
}

TEST(RoutedFileDialogServiceWithoutHostTest, IsUnavailableWithTheRoutersReason) {
    HomeScreenState home;
    DialogRouter router(home);
    RoutedFileDialogService service(router);
    EXPECT_THROW(testing::runTask(service.openFile(QStringLiteral("Pick"), {QStringLiteral("m3u")})),
                 FileDialogUnavailable);
}

} // namespace
} // namespace nimbral
