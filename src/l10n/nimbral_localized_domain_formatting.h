#pragma once

#include "domain/models/epg_match_method.h"
#include "domain/models/catalog_sort_order.h"
#include "domain/models/saved_source_kind.h"
#include "domain/playback/playback_status.h"
#include "l10n/app_localizations.h"

#include <QString>
#include <QStringView>

// Domain values as the interface shows them in the table's language. The overloads that take text
// serve values of any other type, read from their text form.
namespace nimbral {

QString localizeSavedSourceKind(const AppLocalizations &l10n, SavedSourceKind kind);
// "file" or "local" reads as a local file, else "m3u" as an address, else Xtream (ignoring case).
QString localizeSavedSourceKind(const AppLocalizations &l10n, QStringView textForm);

// Virtual categories by id or by their usual names; any other name comes back unchanged.
QString localizeCategoryName(const AppLocalizations &l10n, const QString &id, const QString &name);

QString localizePlaybackStatus(const AppLocalizations &l10n, PlaybackStatus status);
QString localizePlaybackStatus(const AppLocalizations &l10n, QStringView textForm);

QString localizeCatalogSortOrder(const AppLocalizations &l10n, CatalogSortOrder order);
// English shows the text form itself; other languages map it by keyword.
QString localizeCatalogSortOrder(const AppLocalizations &l10n, QStringView textForm);

// The guide channel's match method, or its persisted name ("none", "xtreamStreamId", "tvgIdExact",
// "manualMapping"; an unknown name reads as "none").
QString localizeEpgMatchMethod(const AppLocalizations &l10n, EpgMatchMethod method);
QString localizeEpgMatchMethodName(const AppLocalizations &l10n, QStringView methodName);

// Digit grouping of the language tag's locale ("1.234.567" for "de"); plain digits for English and for
// a tag without locale data.
QString formatCount(qint64 count, QStringView languageTag);

} // namespace nimbral
