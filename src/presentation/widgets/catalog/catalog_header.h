#pragma once

#include "domain/models/catalog_sort_order.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace nimbral {

class AppLocalizations;

// The header bar, section error and empty states of a catalogue pane, from its inputs. Pure.
namespace CatalogHeader {

// "__all__" in any letter case reads as all movies or all series; any other id is localized as a category.
QString title(const AppLocalizations &l10n, bool movies, const QString &selectedCategoryId);
QString counter(const AppLocalizations &l10n, bool movies, int64_t shown, int64_t total);
// The search field's width for the header's inner width.
double searchFieldWidth(double innerWidth);
// One entry per sort order, in the order of CatalogSortOrder.
QStringList sortEntries(const AppLocalizations &l10n);

enum class EmptyState { none, loading, search, category, source, error };

struct EmptyInputs {
    bool movies = true;
    int64_t itemCount = 0;
    bool busy = false;
    QString searchQuery;
    std::optional<QString> sectionError;
    int64_t totalCount = 0;
    QString sectionCategoryId; // the controller's current section's category
};

// The first case that matches; the series pane knows only a search without hits and an empty category.
EmptyState emptyState(const EmptyInputs &in);

struct EmptyTexts {
    QString message;
    QString secondary;
    QString button; // empty: no button
};
EmptyTexts emptyTexts(const AppLocalizations &l10n, bool movies, EmptyState state, const QString &searchQuery,
                      const QString &sectionError, bool canRefresh);

// A section error as the banner shows it: only the phrase table translates it.
QString sectionErrorText(const AppLocalizations &l10n, const QString &error);

} // namespace CatalogHeader
} // namespace nimbral
