/*
 * Builds the text naming a guide day: a base date in the app's language, then a localized wrapper
 * when the day is next to or equal to today. English is assembled from fixed tables, while other
 * languages go through a replaceable formatter, by default the ICU one, with a numeric date as the
 * last resort.
 */
#include "presentation/widgets/guide/schedule_date_label.h"

#include <array>
#include <memory>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace nimbral {

namespace {

constexpr std::array<const char *, 7> kWeekdays{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<const char *, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Needs a valid date: QDate counts weekdays from Monday as 1 and months from January as 1, hence
// the subtraction before each lookup.
QString englishDate(const QDate &date) {
    return QString::fromLatin1(kWeekdays[static_cast<std::size_t>(date.dayOfWeek() - 1)]) + QStringLiteral(", ") +
           QString::fromLatin1(kMonths[static_cast<std::size_t>(date.month() - 1)]) + u' ' +
           QString::number(date.day());
}

} // namespace

std::optional<QString> formatScheduleDateWithIcu(const QDate &date, const QString &language) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(language.toLatin1().constData());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    // The status is checked before the generator is dereferenced, as a failed creation may leave
    // no object. ICU warnings, such as falling back to a default locale, do not count as failures.
    if (U_FAILURE(status)) return std::nullopt;
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString("MMMEd"), status);
    if (U_FAILURE(status)) return std::nullopt;
    icu::SimpleDateFormat format(pattern, locale, status);
    if (U_FAILURE(status)) return std::nullopt;
    // The calendar date itself, at midnight in a zone without offsets, so no local rule can shift it.
    format.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString("GMT")));
    // ICU counts milliseconds from 1 January 1970, so 2 January 1970 gives 1 × 86,400,000; earlier
    // dates come out negative.
    const UDate midnight = static_cast<UDate>(QDate(1970, 1, 1).daysTo(date)) * 86'400'000.0;
    icu::UnicodeString text;
    format.format(midnight, text);
    // The length is passed explicitly because ICU's UTF-16 buffer need not be null-terminated.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

QString formatScheduleDateLabel(const QDate &date, const QDate &today, const AppLocalizations &l10n,
                                const ScheduleDateFormatter &formatter) {
    const QString language = l10n.localeName();
    QString base;
    if (language == u"en") {
        base = englishDate(date);
    } else {
        // An empty formatter counts as one that failed, so 5 January 2026 becomes "2026-1-5".
        base = (formatter ? formatter(date, language) : std::nullopt)
                   .value_or(QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day()));
    }
    // The difference is positive when the date lies after today.
    switch (today.daysTo(date)) {
    case 0: return l10n.tvGuideTodayLabel(base);
    case 1: return l10n.tvGuideTomorrowLabel(base);
    case -1: return l10n.tvGuideYesterdayLabel(base);
    default: return base;
    }
}

} // namespace nimbral
