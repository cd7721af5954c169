#include "core/text/outside_data_bounds.h"
#include "presentation/text_ink.h"
#include "presentation/widgets/artwork/artwork_image_source.h"
#include "presentation/widgets/controls/glyph_item.h"
#include "presentation/widgets/details/cast_section_view_model.h"
#include "presentation/widgets/details/details_hero_view_model.h"
#include "presentation/widgets/live/live_pane_qml_fixture.h"
#include "support/loopback_http_server.h"
#include "support/png_bytes.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QKeySequence>
#include <QPointer>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <list>
#include <optional>
#include <ostream>

namespace nimbral {
namespace {

// Answers an address with "broken" in it as the artwork provider answers a failed fetch: no image, no error.
// Counts those requests (they come on the image reader's thread).
class BreakingArtworkProvider : public ArtworkImageProvider {
public:
    using ArtworkImageProvider::ArtworkImageProvider;

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override {
        const std::optional<ArtworkImageRequest> request = parseArtworkImageId(id);
        const bool broken = request && request->address.contains(u"broken");
        if (broken) ++brokenRequests;
        return ArtworkImageProvider::requestImageResponse(broken ? u"unreadable"_qs : id, requestedSize);
    }

    std::atomic<int> brokenRequests = 0;
};

QString photoAddress(int n) {
    return u"https://img.example/cast/"_qs + QString::number(n) + u".jpg"_qs;
}

// The hero and the cast section in a mirrored-when-Arabic window, with motion reduced so that scrolling
// lands at once.
class DetailsComponentsQmlTest : public testing::LivePaneQmlFixture {
protected:
    void prepareEngine(QQmlEngine &engine) override {
        testing::NimbralQmlFixture::prepareEngine(engine);
        provider = new BreakingArtworkProvider(artworkCache);
        engine.addImageProvider(QLatin1String(ArtworkImageProvider::kProviderId), provider);
    }

    void SetUp() override {
        LivePaneQmlFixture::SetUp();
        if (IsSkipped()) return;
        QImage face(160, 200, QImage::Format_RGB32);
        face.fill(QColor(0xFF3B82F6));
        for (int n = 0; n < 8; ++n)
            artworkCache->insert(photoAddress(n), 120, face);
    }

    // The view goes first: its items hold the view models.
    void TearDown() override {
        LivePaneQmlFixture::TearDown();
        hero.reset();
        section.reset();
    }

    void build() {
        section.emplace(services().l10n(), artworkCache);
        CastSectionInputs inputs;
        for (int n = 0; n < 8; ++n)
            inputs.castMembers.push_back(CastMember({u"Actor "_qs + QString::number(n), u"Role"_qs, photoAddress(n)}));
        inputs.castMembers.push_back(CastMember({u"No Photo"_qs, std::nullopt, std::nullopt}));
        if (withBrokenPhoto)
            inputs.castMembers.insert(inputs.castMembers.begin(),
                                      CastMember({u"Broken"_qs, std::nullopt, u"https://img.example/broken.jpg"_qs}));
        inputs.technicalSpecs = technicalSpecs;
        section->setInputs(inputs);
        section->toggleMediaInfo();

        hero.emplace(services().l10n(), TrailerOpener{}, artworkCache);
        DetailsHeroInputs heroInputs;
        heroInputs.title = u"Dune"_qs;
        heroInputs.categoryName = categoryName;
        heroInputs.ageRating = ageRating;
        heroInputs.genres = genres;
        heroInputs.ratingText = u"8.1"_qs;
        heroInputs.ratingSourceLabel = u"Provider"_qs;
        ContinueWatchingEntry::Fields saved;
        saved.contentKey = u"movie:m1"_qs;
        saved.positionSeconds = 600;
        saved.durationSeconds = 6000;
        heroInputs.progress = ContinueWatchingEntry(saved);
        heroInputs.onRemoveProgress = [] {};
        hero->setInputs(heroInputs);

        root =
            load(R"(
import QtQuick
import Nimbral
Item {
    required property CastSectionViewModel section
    required property DetailsHeroViewModel hero
    LayoutMirroring.enabled: L10n.isRtl
    LayoutMirroring.childrenInherit: true
    Display.reduceMotion: true
    Column {
        width: parent.width
        CinematicDetailsHero { width: parent.width; viewModel: hero }
        CastAndInformationSection { width: parent.width; viewModel: section }
    }
})",
                 QSize(600, 900), {{"section", QVariant::fromValue(&*section)}, {"hero", QVariant::fromValue(&*hero)}});
        ASSERT_TRUE(root);
        ASSERT_TRUE(waitForFrame());
    }

    QQuickItem *visual(const char *name) const { return visualItem(QString::fromLatin1(name)); }
    QQuickItem *row() const { return visual("details_cast_photo_row"); }
    static QRectF sceneRect(QQuickItem *item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }
    double contentX() const { return row()->property("contentX").toDouble(); }
    double originX() const { return row()->property("originX").toDouble(); }
    bool enabled(const char *name) const { return visual(name)->isEnabled(); }

    void press(Qt::Key key) {
        QTest::keyClick(&view(), key);
        QCoreApplication::processEvents();
    }

    void checkDirections(QLocale::Language language);

    // The section alone at the top of a 600 px window: its row shows portraits 0 to 4, the fifth in part.
    void showCast(CastMemberList cast) {
        section.emplace(services().l10n(), artworkCache);
        CastSectionInputs inputs;
        inputs.castMembers = std::move(cast);
        section->setInputs(std::move(inputs));
        root = load(R"(
import QtQuick
import Nimbral
Item {
    required property CastSectionViewModel section
    Display.reduceMotion: true
    CastAndInformationSection { width: parent.width; viewModel: section }
})",
                    QSize(600, 900), {{"section", QVariant::fromValue(&*section)}});
        ASSERT_TRUE(root);
        ASSERT_TRUE(waitForFrame());
    }
    // The portraits the row shows now, in order.
    QList<QQuickItem *> shownPortraits() const {
        QList<QQuickItem *> shown;
        QQuickItem *list = row();
        const QRectF viewport(0, 0, list->width(), list->height());
        for (QQuickItem *slot : list->property("contentItem").value<QQuickItem *>()->childItems()) {
            if (!slot->objectName().startsWith(u"cast_portrait_") || !slot->isVisible()) continue;
            if (slot->mapRectToItem(list, QRectF(0, 0, slot->width(), slot->height())).intersects(viewport))
                shown.append(slot);
        }
        std::sort(shown.begin(), shown.end(), [](QQuickItem *a, QQuickItem *b) { return a->x() < b->x(); });
        return shown;
    }
    int pillCount() const {
        int pills = 0;
        for (QQuickItem *child : visual("details_cast_wrap")->childItems())
            if (child->objectName().startsWith(u"cast_name_only_") && child->isVisible()) ++pills;
        return pills;
    }
    static QString photoSourceOf(QQuickItem *slot) {
        QQuickItem *photo = findVisual(slot, u"cast_photo_"_qs + slot->property("name").toString());
        return photo ? photo->property("source").toUrl().toString() : u"(none)"_qs;
    }
    // The portrait draws its photo (status 1 is Ready).
    static bool photoShown(QQuickItem *slot) {
        QQuickItem *photo = findVisual(slot, u"cast_photo_"_qs + slot->property("name").toString());
        return photo && photo->property("status").toInt() == 1 && photo->property("implicitWidth").toDouble() > 0 &&
               photo->property("opacity").toDouble() > 0;
    }
    QStringList shownNames() const {
        QStringList names;
        for (QQuickItem *slot : shownPortraits())
            names << slot->property("name").toString();
        return names;
    }

    BreakingArtworkProvider *provider = nullptr;

    bool withBrokenPhoto = false;
    MediaTechnicalSpecs technicalSpecs{{.width = 1920, .height = 1080, .videoCodec = u"hevc"_qs}};
    QString categoryName = u"Sci-Fi"_qs;
    std::optional<QString> ageRating;
    QStringList genres;

    QQuickItem *root = nullptr;
    std::optional<CastSectionViewModel> section;
    std::optional<DetailsHeroViewModel> hero;
    // Sections of earlier loads in one case outlive the view, which may still read them.
    std::list<CastSectionViewModel> sections;
};

TEST_F(DetailsComponentsQmlTest, ArrowsScrollOnlyWhileEnabledByKeyAndPointer) {
    build();
    ASSERT_TRUE(section->state().arrowsShown);
    EXPECT_FALSE(enabled("details_cast_scroll_prev_button"));
    EXPECT_TRUE(enabled("details_cast_scroll_next_button"));

    QQuickItem *previous = visual("details_cast_scroll_prev_button");
    previous->forceActiveFocus(Qt::TabFocusReason);
    EXPECT_FALSE(previous->hasActiveFocus()) << "a disabled arrow takes no focus";
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
        press(key);
    EXPECT_EQ(contentX(), originX());

    QQuickItem *next = visual("details_cast_scroll_next_button");
    next->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(next->hasActiveFocus());
    press(Qt::Key_Space);
    EXPECT_TRUE(testing::spinUntil([&] { return contentX() - originX() == 360; }));
    EXPECT_TRUE(testing::spinUntil([&] { return enabled("details_cast_scroll_prev_button"); }));
    press(Qt::Key_Return);
    // 9 items would need 944 px and 536 show: the row stops at its end.
    EXPECT_TRUE(testing::spinUntil([&] { return contentX() - originX() == 944 - 536; }));
    EXPECT_TRUE(testing::spinUntil([&] { return !enabled("details_cast_scroll_next_button"); }));
    const double atEnd = contentX();
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Enter})
        press(key);
    EXPECT_EQ(contentX(), atEnd);

    const QPointF centre = previous->mapToScene(QPointF(previous->width() / 2, previous->height() / 2));
    QTest::mouseClick(&view(), Qt::LeftButton, {}, centre.toPoint());
    EXPECT_TRUE(testing::spinUntil([&] { return contentX() - originX() == 944 - 536 - 360; }));
}

TEST_F(DetailsComponentsQmlTest, AFocusedPortraitScrollsIntoViewAtTheRowsEnd) {
    build();
    ASSERT_EQ(contentX(), originX());
    // The fifth portrait spans 480..584 of a 536 px row.
    QQuickItem *fifth = visual("cast_portrait_item_Actor 4");
    ASSERT_TRUE(fifth);
    fifth->forceActiveFocus(Qt::TabFocusReason);
    EXPECT_TRUE(testing::spinUntil([&] { return contentX() - originX() == 584 - 536; }));
    // One already in view does not move the row.
    visual("cast_portrait_item_Actor 2")->forceActiveFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(contentX() - originX(), 584 - 536);
}

TEST_F(DetailsComponentsQmlTest, APhotoThatFailsTurnsItsPortraitIntoAPillAfterTheFrame) {
    withBrokenPhoto = true;
    build();
    // The row lets go of a removed portrait's item a moment after the pill shows.
    EXPECT_TRUE(testing::spinUntil(
        [&] { return visual("cast_name_only_Broken_0") != nullptr && visual("cast_portrait_Broken_0") == nullptr; }));
    EXPECT_EQ(section->portraits()->count(), 8);
    EXPECT_EQ(section->state().countText, "10");
    EXPECT_TRUE(visual("cast_portrait_Actor 0_1")) << "the other portraits stay";
}

// A page shows its section before the details arrive: the row made for an empty cast grows for the character
// lines of the cast that comes later, so a name on two lines keeps its character in view.
TEST_F(DetailsComponentsQmlTest, TheRowMadeBeforeTheCastCameMakesRoomForItsCharacterLines) {
    ASSERT_NO_FATAL_FAILURE(showCast({}));
    CastSectionInputs inputs;
    for (int n = 0; n < 3; ++n)
        inputs.castMembers.push_back(
            CastMember({u"A Name Long Enough For Two Lines "_qs + QString::number(n), u"Role"_qs, photoAddress(n)}));
    section->setInputs(inputs);
    ASSERT_TRUE(waitForFrame());
    ASSERT_TRUE(row()->isVisible());
    EXPECT_EQ(row()->height(), 148);
    QQuickItem *character = visual("cast_character_A Name Long Enough For Two Lines 0");
    ASSERT_TRUE(character && character->isVisible());
    EXPECT_LE(character->mapToItem(row(), QPointF(0, character->height())).y(), row()->height());
}

// A row that shows its whole cast has nothing to scroll in either direction: no arrows, and its first portrait at
// its start side, also after another cast sends it back to its start. In Arabic the content narrower than the row
// sits at the row's right edge.
TEST_F(DetailsComponentsQmlTest, ARowThatFitsHasNoArrowsAndStartsAtItsStartSideInEitherDirection) {
    for (const QLocale::Language language : {QLocale::English, QLocale::Arabic}) {
        SCOPED_TRACE(QLocale::languageToString(language).toStdString());
        const bool rtl = language == QLocale::Arabic;
        services().l10n().setLocale(QLocale(language));
        CastSectionViewModel &fits = sections.emplace_back(services().l10n(), artworkCache);
        const auto castOf = [](const QString &prefix) {
            CastSectionInputs inputs;
            for (int n = 0; n < 3; ++n)
                inputs.castMembers.push_back(CastMember({prefix + QString::number(n), u"Role"_qs, photoAddress(n)}));
            return inputs;
        };
        fits.setInputs(castOf(u"Actor "_qs));
        root = load(R"(
import QtQuick
import Nimbral
Item {
    required property CastSectionViewModel section
    LayoutMirroring.enabled: L10n.isRtl
    LayoutMirroring.childrenInherit: true
    CastAndInformationSection { width: parent.width; viewModel: section }
})",
                    QSize(600, 900), {{"section", QVariant::fromValue(&fits)}});
        ASSERT_TRUE(root);
        for (const QString &prefix : {u"Actor "_qs, u"Other "_qs}) {
            SCOPED_TRACE(prefix.toStdString());
            if (prefix != u"Actor ") fits.setInputs(castOf(prefix));
            ASSERT_TRUE(waitForFrame());
            QCoreApplication::processEvents();
            EXPECT_FALSE(fits.state().arrowsShown);
            EXPECT_FALSE(fits.state().previousEnabled);
            QQuickItem *first = visualItem(u"cast_portrait_"_qs + prefix + u"0_0"_qs);
            ASSERT_TRUE(first);
            const QRectF shown = first->mapRectToItem(row(), QRectF(0, 0, first->width(), first->height()));
            EXPECT_DOUBLE_EQ(rtl ? row()->width() - shown.right() : shown.left(), 0);
        }
    }
}

// A cast of thousands without photos shows a screenful of pills and one that counts the rest, at once.
TEST_F(DetailsComponentsQmlTest, ALongCastLaysOutABoundedWrapOfPills) {
    CastMemberList cast;
    for (int n = 0; n < 2000; ++n)
        cast.push_back(CastMember({u"Extra "_qs + QString::number(n), std::nullopt, std::nullopt}));
    ASSERT_NO_FATAL_FAILURE(showCast(std::move(cast)));
    EXPECT_EQ(pillCount(), text::kShownCastPills);
    QQuickItem *more = visual("details_cast_more");
    ASSERT_TRUE(more && more->isVisible());
    EXPECT_EQ(more->property("name").toString(),
              u"+"_qs + QString::number(int(text::kKeptCastMembers) - text::kShownCastPills) + u" more"_qs);
    QQuickItem *wrap = visual("details_cast_wrap");
    EXPECT_LT(wrap->height(), 900) << "a screenful";
}

// Photos that all fail do not walk the row through the cast: the portraits in view fail and leave, those that
// slide in are asked for and fail too, and they keep their places: the row lets a screenful go by itself, no more.
// While the pointer rests on the row, failed portraits keep their places; they leave once it goes.
TEST_F(DetailsComponentsQmlTest, FailingPhotosNeitherWalkTheRowNorSlideUnderARestingPointer) {
    CastMemberList cast;
    for (int n = 0; n < 60; ++n)
        cast.push_back(CastMember({u"Broken "_qs + QString::number(n), std::nullopt,
                                   u"https://img.example/broken/"_qs + QString::number(n) + u".jpg"_qs}));
    ASSERT_NO_FATAL_FAILURE(showCast(std::move(cast)));
    QTest::mouseMove(&view(), QPoint(590, 890));

    const auto allShownFailed = [&](qsizetype atLeast) {
        const QList<QQuickItem *> shown = shownPortraits();
        for (QQuickItem *slot : shown) {
            QQuickItem *portrait = findVisual(slot, u"cast_portrait_item_"_qs + slot->property("name").toString());
            if (!portrait || !portrait->property("photoFailed").toBool()) return false;
        }
        return shown.size() >= atLeast;
    };
    ASSERT_TRUE(testing::spinUntil([&] { return pillCount() == 5 && allShownFailed(5); }))
        << "pills " << pillCount() << ", requests " << provider->brokenRequests;
    EXPECT_EQ(shownPortraits().first()->objectName(), u"cast_portrait_Broken 5_5");
    EXPECT_EQ(provider->brokenRequests, 10);

    // The user moves the row with the pointer on it: the portraits it brings fail and stay where they are.
    const QPointF over = row()->mapToScene(QPointF(row()->width() / 2, 40));
    QTest::mouseMove(&view(), over.toPoint());
    QWheelEvent wheel(over, view().mapToGlobal(over.toPoint()), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QTest::lastMouseTimestamp += 10000;
    wheel.setTimestamp(QTest::lastMouseTimestamp);
    QGuiApplication::sendEvent(&view(), &wheel);
    ASSERT_TRUE(testing::spinUntil(
        [&] { return allShownFailed(4) && shownPortraits().first()->objectName() != u"cast_portrait_Broken 5_5"; }));
    const QList<QQuickItem *> restedOn = shownPortraits();
    const QString name = restedOn.first()->property("name").toString();
    const QString castIndex = QString::number(restedOn.first()->property("castIndex").toInt());
    const QByteArray portraitKey = (u"cast_portrait_"_qs + name + u'_' + castIndex).toUtf8();
    const QByteArray pillKey = (u"cast_name_only_"_qs + name + u'_' + castIndex).toUtf8();
    EXPECT_EQ(pillCount(), 5);

    QTest::mouseMove(&view(), QPoint(590, 890));
    EXPECT_TRUE(testing::spinUntil([&] {
        return pillCount() >= 5 + restedOn.size() && visual(pillKey.constData()) != nullptr &&
               visual(portraitKey.constData()) == nullptr;
    })) << "the portraits rested on left for the pills once the pointer went";
}

// Photos served on loopback, some answering 404. Every portrait in view loads its photo, one request each, whether
// it was there from the start, slid in because a failed one left, or came with a photo the lookup found later, in a
// row that scrolls and in one too short to.
TEST_F(DetailsComponentsQmlTest, EveryPortraitInViewLoadsItsPhotoOnceHoweverItCameIntoView) {
    testing::LoopbackHttpServer server;
    for (int n = 0; n < 12; ++n) {
        testing::ScriptedResponse face;
        face.body = testing::pngBytes(QSize(160, 200));
        server.route(u"/face/"_qs + QString::number(n) + u".png"_qs, face);
    }
    const auto face = [&](int n) { return server.url(u"/face/"_qs + QString::number(n) + u".png"_qs); };
    const auto missing = [&](int n) { return server.url(u"/missing/"_qs + QString::number(n) + u".png"_qs); };
    const auto requestsFor = [&](const QString &address) {
        const QByteArray path = QUrl(address).path().toUtf8();
        return std::count_if(server.requests().begin(), server.requests().end(),
                             [&](const testing::RecordedRequest &r) { return r.target == path; });
    };
    const auto allShownLoaded = [&] {
        const QList<QQuickItem *> shown = shownPortraits();
        return !shown.isEmpty() && std::all_of(shown.begin(), shown.end(), photoShown);
    };

    {
        SCOPED_TRACE("a row that scrolls, its first two photos failing with the pointer away");
        CastMemberList cast;
        for (int n = 0; n < 12; ++n)
            cast.push_back(CastMember({u"Actor "_qs + QString::number(n), std::nullopt, n < 2 ? missing(n) : face(n)}));
        ASSERT_NO_FATAL_FAILURE(showCast(std::move(cast)));
        QTest::mouseMove(&view(), QPoint(590, 890));
        ASSERT_TRUE(testing::spinUntil([&] { return pillCount() == 2 && allShownLoaded(); }))
            << "shown " << shownNames().join(u", ").toStdString() << ", pills " << pillCount();
        EXPECT_EQ(shownNames(), (QStringList{"Actor 2", "Actor 3", "Actor 4", "Actor 5", "Actor 6"}));
        for (int n = 0; n < 12; ++n) {
            SCOPED_TRACE(n);
            EXPECT_EQ(requestsFor(n < 2 ? missing(n) : face(n)), n <= 6 ? 1 : 0);
        }
    }

    QString lookedUp;
    {
        SCOPED_TRACE("a row too short to scroll, the pointer on it, and a photo the lookup finds later");
        const CastPhotoResolver resolve = [&lookedUp](const CastMember &m) -> std::optional<QString> {
            if (m.name() == u"Found Later" && !lookedUp.isEmpty()) return lookedUp;
            return std::nullopt;
        };
        CastSectionViewModel &shortRow = sections.emplace_back(services().l10n(), artworkCache);
        CastSectionInputs inputs;
        inputs.castMembers = {CastMember({u"Own Photo"_qs, std::nullopt, face(7)}),
                              CastMember({u"Broken"_qs, std::nullopt, missing(8)}),
                              CastMember({u"Found Later"_qs, std::nullopt, std::nullopt})};
        inputs.resolveCastPhotoUrl = resolve;
        shortRow.setInputs(inputs);
        // The pointer comes to rest on the row before the broken photo's answer can leave: a busy machine may
        // otherwise deliver the 404 first, and the portrait rightly leaves with the pointer still away.
        const QByteArray brokenPath = QUrl(missing(8)).path().toUtf8();
        const auto restOnRow = [this] {
            if (QQuickItem *shown = row())
                QTest::mouseMove(&view(), shown->mapToScene(QPointF(shown->width() - 20, 40)).toPoint());
        };
        server.onRequest = [restOnRow, brokenPath](const testing::RecordedRequest &request) {
            if (request.target == brokenPath) restOnRow();
        };
        root = load(R"(
import QtQuick
import Nimbral
Item {
    required property CastSectionViewModel section
    Display.reduceMotion: true
    CastAndInformationSection { width: parent.width; viewModel: section }
})",
                    QSize(600, 900), {{"section", QVariant::fromValue(&shortRow)}});
        ASSERT_TRUE(root);
        ASSERT_TRUE(waitForFrame());
        ASSERT_FALSE(shortRow.state().arrowsShown);
        restOnRow();
        const auto brokenFailedInPlace = [&] {
            QQuickItem *broken = visual("cast_portrait_item_Broken");
            return broken && broken->property("photoFailed").toBool();
        };
        ASSERT_TRUE(testing::spinUntil([&] { return brokenFailedInPlace() && photoShown(shownPortraits().first()); }));

        lookedUp = face(9);
        shortRow.setInputs(inputs); // the controller's change notice once the lookup found a photo
        ASSERT_TRUE(testing::spinUntil([&] {
            QQuickItem *found = visual("cast_portrait_Found Later_2");
            return found && photoShown(found);
        })) << "shown "
            << shownNames().join(u", ").toStdString();
        EXPECT_TRUE(brokenFailedInPlace()) << "under the resting pointer a failed portrait keeps its place";

        QTest::mouseMove(&view(), QPoint(590, 890));
        EXPECT_TRUE(testing::spinUntil([&] { return visual("cast_name_only_Broken_1") != nullptr; }));
        EXPECT_TRUE(testing::spinUntil([&] { return shownNames() == QStringList{"Own Photo", "Found Later"}; }));
        EXPECT_TRUE(allShownLoaded());
        for (const QString &address : {face(7), missing(8), face(9)}) {
            SCOPED_TRACE(address.toStdString());
            EXPECT_EQ(requestsFor(address), 1);
        }
    }
}

void DetailsComponentsQmlTest::checkDirections(QLocale::Language language) {
    const bool rtl = language == QLocale::Arabic;
    services().l10n().setLocale(QLocale(language));
    build();

    QQuickItem *scrim = visual("details_backdrop_horizontal_gradient");
    const double startEdge = scrim->mapToScene(QPointF(0, 0)).x();
    EXPECT_EQ(startEdge > scrim->mapToScene(QPointF(scrim->width(), 0)).x(), rtl)
        << "the darkest stop sits on the start side";

    EXPECT_EQ(visual("details_cast_scroll_prev_button")->property("shownGlyph").toInt(),
              static_cast<int>(rtl ? GlyphItem::Glyph::ChevronForward : GlyphItem::Glyph::ChevronBack));
    EXPECT_EQ(visual("details_cast_scroll_next_button")->property("shownGlyph").toInt(),
              static_cast<int>(rtl ? GlyphItem::Glyph::ChevronBack : GlyphItem::Glyph::ChevronForward));

    for (const char *pill : {"details_rating_badge", "details_category_badge", "details_tech_resolution"}) {
        SCOPED_TRACE(pill);
        QQuickItem *content = findVisual(visual(pill), u"pill_content"_qs);
        ASSERT_TRUE(content);
        const QList<QQuickItem *> parts = content->childItems();
        ASSERT_GE(parts.size(), 2);
        EXPECT_LT(parts[0]->x(), parts[1]->x()) << "glyph before text, left to right";
    }
    QQuickItem *fill = visual("details_saved_progress_fill");
    EXPECT_EQ(fill->x(), 0);
    EXPECT_DOUBLE_EQ(fill->width(), fill->parentItem()->width() * 0.1);

    // The poster sits on the start side.
    EXPECT_EQ(visual("details_hero_poster")->mapToScene(QPointF(0, 0)).x() > 300, rtl);

    // So does the media-information header, as the cast header does.
    const auto startOf = [rtl](QQuickItem *item) { return item->mapToScene(QPointF(rtl ? item->width() : 0, 0)).x(); };
    QQuickItem *mediaHeader = visual("details_media_info_toggle");
    ASSERT_TRUE(mediaHeader && mediaHeader->isVisible());
    EXPECT_NEAR(startOf(mediaHeader), startOf(visual("details_media_info_section")), 0.5);
    EXPECT_NEAR(startOf(mediaHeader), startOf(visual("details_cast_header")), 0.5);
}

TEST_F(DetailsComponentsQmlTest, InEnglishTheScrimDarkensTheLeftAndArrowsPointOutward) {
    checkDirections(QLocale::English);
}

TEST_F(DetailsComponentsQmlTest, InArabicScrimAndArrowsMirrorWhilePillsChipsAndBarsStayLeftToRight) {
    checkDirections(QLocale::Arabic);
}

// A stranger's age rating, category or genre can be any length: its pill or chip stays inside the hero's text
// column and cuts its text, on either side of the page.
TEST_F(DetailsComponentsQmlTest, LongPillsAndGenreChipsElideInsideTheHero) {
    categoryName = u"Documentaries about the sea "_qs.repeated(12);
    ageRating = u"Not for viewers under eighteen "_qs.repeated(10);
    genres = QStringList{u"Drama"_qs, u"Historical drama and "_qs.repeated(16)};
    build();
    for (const QLocale::Language language : {QLocale::English, QLocale::Arabic}) {
        SCOPED_TRACE(QLocale::languageToString(language).toStdString());
        services().l10n().setLocale(QLocale(language));
        QCoreApplication::processEvents();
        ASSERT_TRUE(waitForFrame());
        const QRectF column = sceneRect(visual("details_hero_text"));
        ASSERT_GT(column.width(), 100);

        struct Shown {
            QQuickItem *box;
            QQuickItem *text;
            bool cut;
        };
        QList<Shown> shown;
        for (const char *pill : {"details_age_rating_badge", "details_category_badge", "details_rating_badge"}) {
            QQuickItem *box = visual(pill);
            ASSERT_TRUE(box && box->isVisible()) << pill;
            shown.append({box, findVisual(box, u"pill_text"_qs), qstrcmp(pill, "details_rating_badge") != 0});
        }
        QList<QQuickItem *> chips;
        for (QQuickItem *chip : visual("details_genre_chips")->childItems())
            if (chip->objectName() == u"details_genre_chip") chips.append(chip);
        ASSERT_EQ(chips.size(), 2);
        for (int i = 0; i < 2; ++i)
            shown.append({chips[i], findVisual(chips[i], u"details_genre_chip_text"_qs), i == 1});

        for (const Shown &item : shown) {
            SCOPED_TRACE(item.box->objectName().toStdString());
            ASSERT_TRUE(item.text);
            const QRectF box = sceneRect(item.box);
            EXPECT_GE(box.left(), column.left() - 0.5) << "runs past the column's left edge";
            EXPECT_LE(box.right(), column.right() + 0.5) << "runs past the column's right edge";
            EXPECT_EQ(item.text->property("truncated").toBool(), item.cut);
            EXPECT_LE(sceneRect(item.text).right(), box.right());
        }
    }
}

// A provider names an unknown codec and layout as it likes; read from its reply, the chips show them cut on one line
// inside the section, in either direction.
TEST_F(DetailsComponentsQmlTest, UnknownCodecAndLayoutChipsElideInsideTheSection) {
    const json::Json name = json::fromText(QString(1024 * 1024, u'W'));
    json::Json video = json::Json::object();
    video["codec_name"] = name;
    video["width"] = 1920;
    video["height"] = 1080;
    json::Json audio = json::Json::object();
    audio["codec_name"] = name;
    audio["channel_layout"] = name;
    technicalSpecs = *MediaTechnicalSpecs::fromXtreamProbe({.rawVideo = &video, .rawAudio = &audio});
    build();
    for (const QLocale::Language language : {QLocale::English, QLocale::Arabic}) {
        SCOPED_TRACE(QLocale::languageToString(language).toStdString());
        services().l10n().setLocale(QLocale(language));
        QCoreApplication::processEvents();
        ASSERT_TRUE(waitForFrame());
        const QRectF row = sceneRect(visual("details_technical_specs_row"));
        ASSERT_GT(row.width(), 100);
        for (const char *key : {"details_tech_video_codec", "details_tech_audio"}) {
            SCOPED_TRACE(key);
            QQuickItem *chip = visual(key);
            ASSERT_TRUE(chip && chip->isVisible());
            QQuickItem *text = findVisual(chip, u"pill_text"_qs);
            ASSERT_TRUE(text);
            EXPECT_GE(sceneRect(chip).left(), row.left() - 0.5);
            EXPECT_LE(sceneRect(chip).right(), row.right() + 0.5) << "runs past the section";
            EXPECT_TRUE(text->property("truncated").toBool());
            EXPECT_LE(sceneRect(text).right(), sceneRect(chip).right());
        }
        EXPECT_FALSE(findVisual(visual("details_tech_resolution"), u"pill_text"_qs)->property("truncated").toBool());
    }
}

// The remove button sits on the summary's first line by the baselines of their letters, and its cross beside
// its label's letters, in either script: an Arabic fallback font draws lower inside its box than Latin text.
TEST_F(DetailsComponentsQmlTest, TheRemoveButtonSitsOnTheSummarysFirstLine) {
    build();
    for (const QLocale::Language language : {QLocale::English, QLocale::Arabic}) {
        SCOPED_TRACE(QLocale::languageToString(language).toStdString());
        services().l10n().setLocale(QLocale(language));
        QCoreApplication::processEvents();
        ASSERT_TRUE(waitForFrame());
        QQuickItem *summary = visual("details_saved_progress_text");
        QQuickItem *button = visual("details_remove_progress_button");
        ASSERT_TRUE(summary && button && button->isVisible());
        // The button's label and cross: the only two drawn items inside it.
        QQuickItem *label = nullptr;
        QQuickItem *cross = nullptr;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *from) {
            if (from->inherits("QQuickText"))
                label = from;
            else if (QString::fromLatin1(from->metaObject()->className()).contains(u"GlyphItem"))
                cross = from;
            for (QQuickItem *child : from->childItems())
                walk(child);
        };
        walk(button);
        ASSERT_TRUE(label && cross);
        const auto baseline = [](QQuickItem *text) { return text->mapToScene(QPointF(0, text->baselineOffset())).y(); };
        EXPECT_NEAR(baseline(label), baseline(summary), 0.5) << "the label stands on the summary's first line";
        const auto [labelTop, labelBottom] = testing::inkRowsInWindow(view(), label, 12);
        const auto [crossTop, crossBottom] = testing::inkRowsInWindow(view(), cross, 4);
        ASSERT_GE(labelTop, 0);
        ASSERT_GE(crossTop, 0);
        EXPECT_NEAR((crossTop + crossBottom) / 2.0, (labelTop + labelBottom) / 2.0, 2)
            << "the cross beside the label's letters";
    }
}

// A row that shows its whole cast has no use for the wheel, so the page under it scrolls; a row that can move
// keeps the wheel for itself.
TEST_F(DetailsComponentsQmlTest, TheWheelOverTheCastRowMovesThePageUnlessTheRowCanScroll) {
    struct Case {
        int castSize;
        bool pageMoves;
    };
    for (const Case c : {Case{3, true}, Case{8, false}}) {
        SCOPED_TRACE(c.castSize);
        CastSectionViewModel &castSection = sections.emplace_back(services().l10n(), artworkCache);
        CastSectionInputs inputs;
        for (int n = 0; n < c.castSize; ++n)
            inputs.castMembers.push_back(CastMember({u"Actor "_qs + QString::number(n), u"Role"_qs, photoAddress(n)}));
        castSection.setInputs(inputs);
        root = load(R"(
import QtQuick
import Nimbral
Flickable {
    required property CastSectionViewModel castSection
    objectName: "page"
    contentHeight: column.height
    boundsBehavior: Flickable.StopAtBounds
    Display.reduceMotion: true
    Column {
        id: column
        width: parent.width
        Item { width: 1; height: 200 }
        CastAndInformationSection { width: parent.width; viewModel: castSection }
        Item { width: 1; height: 900 }
    }
})",
                    QSize(600, 500), {{"castSection", QVariant::fromValue(&castSection)}});
        ASSERT_TRUE(root);
        ASSERT_TRUE(waitForFrame());
        ASSERT_TRUE(row() && row()->isVisible());
        const QPointF over = row()->mapToScene(QPointF(row()->width() / 2, row()->height() / 2));
        ASSERT_LT(over.y(), 500);
        const double rowBefore = contentX();
        QWheelEvent wheel(over, view().mapToGlobal(over.toPoint()), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QTest::lastMouseTimestamp += 10000;
        wheel.setTimestamp(QTest::lastMouseTimestamp);
        QGuiApplication::sendEvent(&view(), &wheel);
        // A page that takes the wheel starts moving within the event, so nothing here waits on a clock.
        EXPECT_EQ(root->property("moving").toBool(), c.pageMoves);
        ASSERT_TRUE(testing::spinUntil([&] { return !root->property("moving").toBool(); }));
        EXPECT_EQ(root->property("contentY").toDouble() > 0, c.pageMoves);
        EXPECT_EQ(contentX() != rowBefore, !c.pageMoves);
    }
}

// Where the keyboard's focus is in the cast section: a portrait or a pill and its member, or another control.
struct FocusStop {
    enum class Kind { Portrait, Pill, Other } kind = Kind::Other;
    int castIndex = -1;
    QString name;
    bool operator==(const FocusStop &) const = default;
};

void PrintTo(const FocusStop &stop, std::ostream *out) {
    static const char *const kinds[] = {"portrait", "pill", "other"};
    *out << kinds[static_cast<int>(stop.kind)] << ' ' << stop.castIndex << ' ' << stop.name.toStdString();
}

// The cast section between two buttons of its page, in a window mirrored in Arabic, the pointer away from it.
class CastKeyboardQmlTest : public DetailsComponentsQmlTest {
protected:
    CastSectionViewModel &showPage(CastMemberList cast) {
        CastSectionViewModel &page = sections.emplace_back(services().l10n(), artworkCache);
        CastSectionInputs inputs;
        inputs.castMembers = std::move(cast);
        page.setInputs(std::move(inputs));
        root = load(R"(
import QtQuick
import Nimbral
Item {
    required property CastSectionViewModel section
    LayoutMirroring.enabled: L10n.isRtl
    LayoutMirroring.childrenInherit: true
    Display.reduceMotion: true
    Column {
        objectName: "page"
        width: parent.width
        TextButton { objectName: "page_first_button"; text: "Back" }
        CastAndInformationSection { width: parent.width; viewModel: section }
        TextButton { objectName: "page_last_button"; text: "After" }
    }
})",
                    QSize(600, 900), {{"section", QVariant::fromValue(&page)}});
        QTest::mouseMove(&view(), QPoint(590, 890));
        return page;
    }

    QQuickItem *focused() { return view().activeFocusItem(); }
    static FocusStop stopOf(QQuickItem *item) {
        if (!item) return {};
        if (item->objectName().startsWith(u"cast_portrait_item_") && item->parentItem())
            return {FocusStop::Kind::Portrait, item->parentItem()->property("castIndex").toInt(),
                    item->property("name").toString()};
        if (item->objectName().startsWith(u"cast_name_only_"))
            return {FocusStop::Kind::Pill, item->property("castIndex").toInt(), item->property("name").toString()};
        return {FocusStop::Kind::Other, -1, item->objectName()};
    }
    static FocusStop portraitStop(int n) { return {FocusStop::Kind::Portrait, n, u"Actor "_qs + QString::number(n)}; }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&view(), key, modifiers);
        QCoreApplication::processEvents();
    }
    // The stops of Tab (or Shift+Tab) from `from` until `to` has the focus, the arrows of the header left out.
    std::vector<FocusStop> tabStops(const char *from, const char *to, bool forward) {
        std::vector<FocusStop> stops;
        visual(from)->forceActiveFocus(Qt::TabFocusReason);
        for (int presses = 0; presses < 40; ++presses) {
            if (forward)
                key(Qt::Key_Tab);
            else
                key(Qt::Key_Backtab, Qt::ShiftModifier);
            const FocusStop stop = stopOf(focused());
            if (stop.kind == FocusStop::Kind::Other && stop.name == QLatin1String(to)) return stops;
            if (!stop.name.startsWith(u"details_cast_scroll_")) stops.push_back(stop);
        }
        ADD_FAILURE() << "never reached " << to;
        return stops;
    }
    // The portrait lies whole inside the row and draws its focus ring.
    bool shownWithRing(QQuickItem *portrait) const {
        const QRectF shown = portrait->mapRectToItem(row(), QRectF(0, 0, portrait->width(), portrait->height()));
        QQuickItem *ring = findVisual(portrait, u"cast_portrait_ring"_qs);
        return shown.left() >= -0.5 && shown.right() <= row()->width() + 0.5 && ring && ring->isVisible();
    }
};

// A keyboard user on a portrait whose photo fails keeps the focus there: the member keeps its place while it has
// the focus, as under a resting pointer, and leaves for the pills once the focus moves on to its neighbour, by Tab
// or by the arrow towards the row's end, in English and in Arabic; the focus stays on that neighbour.
TEST_F(CastKeyboardQmlTest, APortraitWhosePhotoFailsUnderTheFocusKeepsItsPlaceUntilTheFocusMovesOn) {
    testing::LoopbackHttpServer server;
    struct Case {
        QLocale::Language language;
        Qt::Key onwards;
    };
    for (const Case c : {Case{QLocale::English, Qt::Key_Tab}, Case{QLocale::English, Qt::Key_Right},
                         Case{QLocale::Arabic, Qt::Key_Tab}, Case{QLocale::Arabic, Qt::Key_Left}}) {
        SCOPED_TRACE(QLocale::languageToString(c.language).toStdString() + ", " +
                     QKeySequence(c.onwards).toString().toStdString());
        services().l10n().setLocale(QLocale(c.language));
        CastSectionInputs inputs;
        for (int n = 0; n < 8; ++n)
            inputs.castMembers.push_back(CastMember({u"Actor "_qs + QString::number(n), u"Role"_qs, photoAddress(n)}));
        CastSectionViewModel &page = showPage(inputs.castMembers);
        ASSERT_TRUE(root);
        ASSERT_TRUE(waitForFrame());

        // Tab into the row, then on to the third portrait.
        visual("page_first_button")->forceActiveFocus(Qt::TabFocusReason);
        for (int presses = 0; presses < 4 && stopOf(focused()) != portraitStop(0); ++presses)
            key(Qt::Key_Tab);
        ASSERT_EQ(stopOf(focused()), portraitStop(0));
        key(c.onwards);
        key(c.onwards);
        const QPointer<QQuickItem> third = focused();
        ASSERT_EQ(stopOf(third), portraitStop(2));

        // The lookup gives it another photo, which fails.
        inputs.castMembers[2] = CastMember({u"Actor 2"_qs, u"Role"_qs, server.url(u"/missing/2.png"_qs)});
        page.setInputs(inputs);
        ASSERT_TRUE(testing::spinUntil([&] { return third->property("photoFailed").toBool(); }));
        // Its report comes after the frame.
        ASSERT_TRUE(waitForFrame());
        QCoreApplication::processEvents();
        ASSERT_TRUE(waitForFrame());
        ASSERT_TRUE(third) << "it keeps its place";
        EXPECT_TRUE(visual("cast_portrait_Actor 2_2"));
        EXPECT_EQ(focused(), third.data());
        EXPECT_FALSE(visual("cast_name_only_Actor 2_2"));
        EXPECT_TRUE(shownWithRing(third));

        key(c.onwards);
        EXPECT_TRUE(testing::spinUntil([&] {
            return visual("cast_name_only_Actor 2_2") != nullptr && visual("cast_portrait_Actor 2_2") == nullptr;
        })) << "it leaves once the focus moved on";
        ASSERT_TRUE(waitForFrame());
        EXPECT_EQ(stopOf(focused()), portraitStop(3));
        EXPECT_TRUE(focused() && shownWithRing(focused()));
    }
}

// Tab walks every portrait, built or not, then the pills, in the cast's order, and Shift+Tab walks them back; the
// arrows go along the row only. In English and in Arabic.
TEST_F(CastKeyboardQmlTest, TabReachesEveryPortraitAndPillInCastOrderAndTheArrowsStayInTheRow) {
    for (const QLocale::Language language : {QLocale::English, QLocale::Arabic}) {
        SCOPED_TRACE(QLocale::languageToString(language).toStdString());
        services().l10n().setLocale(QLocale(language));
        // Eight portraits, of which the row shows five, and three members without a photo.
        CastMemberList cast;
        for (int n = 0; n < 11; ++n)
            cast.push_back(CastMember(
                {u"Actor "_qs + QString::number(n), std::nullopt, n < 8 ? photoAddress(n) : std::optional<QString>()}));
        showPage(std::move(cast));
        ASSERT_TRUE(root);
        ASSERT_TRUE(waitForFrame());

        std::vector<FocusStop> members;
        for (int n = 0; n < 11; ++n)
            members.push_back(
                {n < 8 ? FocusStop::Kind::Portrait : FocusStop::Kind::Pill, n, u"Actor "_qs + QString::number(n)});
        EXPECT_EQ(tabStops("page_first_button", "page_last_button", true), members);
        std::reverse(members.begin(), members.end());
        EXPECT_EQ(tabStops("page_last_button", "page_first_button", false), members);

        // The last portrait, brought into view; the arrow towards the row's end keeps it there.
        ASSERT_EQ(stopOf(focused()), FocusStop({FocusStop::Kind::Other, -1, u"page_first_button"_qs}));
        const Qt::Key towardsEnd = language == QLocale::Arabic ? Qt::Key_Left : Qt::Key_Right;
        const Qt::Key towardsStart = language == QLocale::Arabic ? Qt::Key_Right : Qt::Key_Left;
        for (int presses = 0; presses < 4 && stopOf(focused()) != portraitStop(0); ++presses)
            key(Qt::Key_Tab);
        for (int n = 1; n < 8; ++n) {
            key(towardsEnd);
            ASSERT_EQ(stopOf(focused()), portraitStop(n));
            EXPECT_TRUE(testing::spinUntil([&] { return shownWithRing(focused()); })) << n;
        }
        key(towardsEnd);
        EXPECT_EQ(stopOf(focused()), portraitStop(7));
        key(towardsStart);
        EXPECT_EQ(stopOf(focused()), portraitStop(6));
    }
}

} // namespace
} // namespace nimbral
