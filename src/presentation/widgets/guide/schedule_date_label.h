#pragma once

#include "l10n/app_localizations.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace nimbral {

// A calendar date as a language writes it with an abbreviated weekday and month; none when it cannot.
using ScheduleDateFormatter = std::function<std::optional<QString>(const QDate &date, const QString &language)>;

// ICU's best pattern for the skeleton "MMMEd" in the language, applied to the calendar date.
std::optional<QString> formatScheduleDateWithIcu(const QDate &date, const QString &language);

// The label of a guide day: "Mon, Jan 5" in English, the formatter's text in other languages (year-month-day
// without leading zeros when it fails), with "Today", "Tomorrow" or "Yesterday" in front by calendar days
// from `today`, so a day of 23 or 25 hours counts as one.
QString formatScheduleDateLabel(const QDate &date, const QDate &today, const AppLocalizations &l10n,
                                const ScheduleDateFormatter &formatter = formatScheduleDateWithIcu);

} // namespace nimbral
