#include "core/text/outside_data_bounds.h"
#include "presentation/english_localizations.h"
#include "presentation/widgets/banners/banners_state.h"
#include "presentation/widgets/catalog/catalog_header.h"
#include "presentation/widgets/details/details_hero_state.h"
#include "presentation/widgets/home/home_notice_state.h"

#include <functional>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

// A text that wraps shows a stranger's words within its view model's bound, however long they came: a title
// as a name, a banner as a message. The words are one unbroken run, the case Qt wraps slowest.
TEST(WrappedOutsideTextsTest, EachIsBoundedInItsViewModel) {
    const QString huge(1'000'000, u'w');
    const AppLocalizations &l10n = testing::english();
    struct Case {
        const char *text;
        qsizetype limit;
        std::function<QString()> shown;
    };
    const Case cases[] = {
        {"details hero title", text::kShownNameLimit,
         [&] {
             DetailsHeroInputs inputs;
             inputs.title = huge;
             return detailsHeroState(inputs, l10n).title;
         }},
        {"playlist error banner", text::kShownMessageLimit,
         [&] {
             BannersInputs inputs;
             inputs.errorMessage = huge;
             inputs.errorSourceName = huge;
             return BannersState::compute(inputs, l10n).importErrorText;
         }},
        {"refresh error banner", text::kShownMessageLimit,
         [&] {
             BannersInputs inputs;
             inputs.backgroundRefreshError = huge;
             return BannersState::compute(inputs, l10n).refreshErrorText;
         }},
        {"home notice strip", text::kShownMessageLimit,
         [&] {
             HomeDashboardInputs inputs;
             inputs.sectionErrors = {huge, huge};
             return homeNoticeState(inputs, l10n).text;
         }},
        {"section error banner", text::kShownMessageLimit, [&] { return CatalogHeader::sectionErrorText(l10n, huge); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString shown = c.shown();
        EXPECT_TRUE(shown.contains(u"www")) << "the stranger's words show";
        // The bound, the closers of what was left open there, and the ellipsis.
        EXPECT_LE(shown.size(), c.limit + 3);
        EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    }
}

} // namespace
} // namespace nimbral
