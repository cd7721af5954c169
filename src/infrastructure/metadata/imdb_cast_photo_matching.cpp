/*
 * Decides, from a decoded suggestion answer alone, whether it names one clear person with a usable
 * photo. Names from the caller and from the answer go through the same normalisation, so plain
 * string equality can compare them. The elements of the answer become candidates in the service's
 * order; the first must carry the target name, and the later ones can cast doubt on it but never
 * supply the photo. The checks run from missing data through crew credits and wider names to
 * same-name rivals, and the first one that fails fixes the status. The fold table is built once
 * and only read afterwards.
 */
#include "infrastructure/metadata/imdb_cast_photo_enricher.h"

#include "core/regex/regex.h"
#include "core/text/number_text.h"
#include "core/text/text.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <array>
#include <span>
#include <vector>

namespace nimbral {

namespace {

// Counted in UTF-16 units after trimming and before folding, which can lengthen a name.
constexpr qsizetype kMaxNameLength = 80;

struct Fold {
    const char *replacement;
    std::u16string_view letters;
};

// Lower-case only, so text has to be lower-cased before it is folded. Each letter must fit one
// UTF-16 unit, because the table is filled and searched by unit; a replacement may have two
// letters.
constexpr std::array<Fold, 23> kLatinFolds{{
    {"a", u"àáâãäåāăą"}, {"ae", u"æ"},         {"c", u"çćčĉċ"}, {"d", u"ďđð"},   {"e", u"èéêëēĕėęě"}, {"g", u"ğĝġģ"},
    {"h", u"ĥħ"},        {"i", u"ìíîïĩīĭįı"},  {"j", u"ĵ"},     {"k", u"ķ"},     {"l", u"ĺļľŀł"},     {"n", u"ñńņň"},
    {"o", u"òóôõöøōŏő"}, {"oe", u"œ"},         {"r", u"ŕŗř"},   {"s", u"śŝşšș"}, {"ss", u"ß"},        {"t", u"ťţŧț"},
    {"th", u"þ"},        {"u", u"ùúûüũūŭůűų"}, {"w", u"ŵ"},     {"y", u"ýÿŷ"},   {"z", u"źżž"},
}};

// The local static is initialised once even when several threads arrive together and never changes
// afterwards, so callers can share the reference without a lock.
const QHash<char16_t, QString> &latinFoldTable() {
    static const QHash<char16_t, QString> table = [] {
        QHash<char16_t, QString> built;
        for (const Fold &fold : kLatinFolds)
            for (char16_t letter : fold.letters)
                built.insert(letter, QString::fromLatin1(fold.replacement));
        return built;
    }();
    return table;
}

// Compared with the whole normalised name: "Cast" is refused, "Cast Away" is kept. Both "na" and
// "n a" are needed, since "N.A." loses its dots and gives "na" while "N-A" gives "n a".
constexpr std::array<std::u16string_view, 11> kPlaceholderNames{
    u"unknown", u"na", u"n a", u"none", u"null", u"tba", u"tbd", u"various", u"cast", u"actor", u"actress"};

// Searched before punctuation is stripped, since the later steps would turn these marks into
// spaces and hide them. "N/A" is already refused here, by its slash.
constexpr std::array<std::u16string_view, 9> kUnsafeMarks{u"://", u"http:", u"https:", u"@", u"?",
                                                          u"&",   u"=",     u"/",      u"\\"};

// Lower-case, because they are matched against the start of a lower-cased summary.
constexpr std::array<std::u16string_view, 23> kCrewOnlyPrefixes{u"visual effects",
                                                                u"camera and electrical",
                                                                u"camera department",
                                                                u"sound department",
                                                                u"art department",
                                                                u"additional crew",
                                                                u"second unit",
                                                                u"location management",
                                                                u"color department",
                                                                u"music department",
                                                                u"costume and wardrobe",
                                                                u"costume department",
                                                                u"makeup department",
                                                                u"stunts",
                                                                u"editorial department",
                                                                u"production management",
                                                                u"transportation department",
                                                                u"special effects",
                                                                u"animation department",
                                                                u"casting department",
                                                                u"legal",
                                                                u"publicist",
                                                                u"thanks"};

// Points into the given text without copying it, which suits the literals in the tables above.
QStringView view(std::u16string_view text) {
    return QStringView(text.data(), static_cast<qsizetype>(text.size()));
}

// Scalars in their text form, trimmed; a list or a map is no text here.
QString scalarMemberText(const json::Json &object, std::string_view key) {
    const json::Json *value = json::member(object, key);
    if (!value) return {};
    return text::trim(json::textForm(*value).value_or(QString()));
}

// Accepts the rank as a number, whose fraction is dropped, or as text. A missing, null or
// unreadable rank gives none, and the person is kept with an unknown rank.
std::optional<int64_t> readRank(const json::Json &object) {
    const json::Json *value = json::member(object, "rank");
    if (!value || value->is_null()) return std::nullopt;
    if (value->is_number()) return json::readInt64Truncated(*value);
    const std::optional<QString> written = json::textForm(*value);
    if (!written) return std::nullopt;
    return text::parseDecimalInteger(*written);
}

// One person who passed readCandidate, so the id and both names are not empty.
struct PersonCandidate {
    QString id;
    QString name;
    QString normalizedName;
    std::optional<int64_t> rank; // smaller is more prominent
    QString summary;
    // Set only when the address passed the https check.
    std::optional<QString> imageUrl;
};

// Returns none for anything but a named person. Suggestions whose id is not "nm" plus digits
// therefore never count as the first candidate or as a rival.
std::optional<PersonCandidate> readCandidate(const json::Json &element) {
    if (!element.is_object()) return std::nullopt;
    NIMBRAL_FIXED_REGEX(personId, "^nm\\d+$", Regex::Flag::None);
    PersonCandidate candidate;
    candidate.id = scalarMemberText(element, "id");
    if (!personId.test(candidate.id)) return std::nullopt;
    candidate.name = scalarMemberText(element, "l");
    if (candidate.name.isEmpty()) return std::nullopt;
    candidate.normalizedName = ImdbCastPhotoEnricher::normalizeComparisonName(candidate.name);
    if (candidate.normalizedName.isEmpty()) return std::nullopt;
    candidate.rank = readRank(element);
    candidate.summary = scalarMemberText(element, "s");
    if (const json::Json *image = json::readObject(element, "i"); image && image->is_object()) {
        QString imageUrl = scalarMemberText(*image, "imageUrl");
        // A refused address leaves the person in the list without a photo, where the name can
        // still make the choice doubtful.
        if (ImdbCastPhotoEnricher::_isValidHttpsImageUrl(imageUrl)) candidate.imageUrl = std::move(imageUrl);
    }
    return candidate;
}

// Expects a normalised name, whose single spaces leave no empty word. Order and repeats are lost:
// "doe jane" and "jane doe" give the same set.
QSet<QString> wordsOf(const QString &normalizedName) {
    const QStringList words = normalizedName.split(QLatin1Char(' '));
    return QSet<QString>(words.begin(), words.end());
}

// A rival homonym known well enough to make the top candidate doubtful. Ranks are compared in 128 bits:
// eight times a provider's rank may not fit 64.
bool rivalMakesAmbiguous(int64_t topRank, const std::optional<int64_t> &rivalRank) {
    // The caller has made sure that topRank is at least 1. Against a rival without a usable rank,
    // a top rank of up to 5000 is good enough.
    if (!rivalRank || *rivalRank < 1) return topRank > 5000;
    const __int128 rival = *rivalRank;
    const __int128 top = topRank;
    // The rival must be behind by factor and by distance. For top rank 100, a rival at 1200 passes
    // the factor (800) but is only 1100 behind, so the choice is doubtful; at 1600 both hold. From
    // top rank 215 up the factor alone decides, as 8 * 215 = 1720 lies above 215 + 1500 = 1715.
    return rival < 8 * top || rival - top < 1500;
}

} // namespace

// Units outside the table, upper-case letters included, pass through unchanged. The result can be
// longer than the input: "straße" becomes "strasse".
QString ImdbCastPhotoEnricher::_foldLatinDiacritics(QStringView text) {
    const QHash<char16_t, QString> &table = latinFoldTable();
    QString folded;
    folded.reserve(text.size());
    for (QChar unit : text) {
        const auto found = table.constFind(unit.unicode());
        if (found == table.constEnd()) {
            folded.append(unit);
        } else {
            folded.append(*found);
        }
    }
    return folded;
}

// The order of the steps matters. "Zoë O'Neil (II)" is lower-cased, loses "(ii)", is folded to
// "zoe o'neil", loses the apostrophe and ends as "zoe oneil".
QString ImdbCastPhotoEnricher::normalizeComparisonName(QStringView rawText) {
    const QString trimmed = text::trim(rawText);
    if (trimmed.isEmpty() || trimmed.size() > kMaxNameLength) return {};
    QString name = text::toLower(trimmed);
    for (std::u16string_view mark : kUnsafeMarks)
        if (name.contains(view(mark))) return {};

    NIMBRAL_FIXED_REGEX(parenthesised, "\\([^)]*\\)", Regex::Flag::None);
    NIMBRAL_FIXED_REGEX(bracketed, "\\[[^\\]]*\\]", Regex::Flag::None);
    NIMBRAL_FIXED_REGEX(dropped, "['\u2019`\u00b4.]", Regex::Flag::None);
    NIMBRAL_FIXED_REGEX(nonAlphanumericRun, "[^a-z0-9]+", Regex::Flag::None);
    NIMBRAL_FIXED_REGEX(latinLetter, "[a-z]", Regex::Flag::None);
    const auto space = [](const RegexMatch &) { return QStringLiteral(" "); };
    const auto nothing = [](const RegexMatch &) { return QString(); };
    // Notes are cut out while their brackets still exist. An unclosed one keeps its words, and
    // only the bracket turns into a space later.
    name = parenthesised.replace(name, space);
    name = bracketed.replace(name, space);
    // Has to come before the run replacement, which would otherwise cut "zoë" to "zo".
    name = _foldLatinDiacritics(name);
    // Apostrophes and dots vanish instead of becoming spaces, so "O'Neil" equals "ONeil" and
    // "J.R." gives "jr".
    name = dropped.replace(name, nothing);
    name = text::trim(nonAlphanumericRun.replace(name, space));

    // Refuses a lone initial such as "J." and a name without letters such as "123", while "50
    // Cent" passes.
    if (name.size() < 2 || !latinLetter.test(name)) return {};
    for (std::u16string_view placeholder : kPlaceholderNames)
        if (name == view(placeholder)) return {};
    return name;
}

// Matches anywhere in the summary, so "Himself" counts too, through "self".
bool ImdbCastPhotoEnricher::_hasActingCredit(QStringView summary) {
    const QString lower = text::toLower(summary);
    return lower.contains(u"actor") || lower.contains(u"actress") || lower.contains(u"self");
}

bool ImdbCastPhotoEnricher::_isExclusivelyNonActingCrew(QStringView summary) {
    const QString lower = text::toLower(text::trim(summary));
    // An empty summary is not held against the person, and an acting credit outweighs a crew
    // prefix.
    if (lower.isEmpty() || _hasActingCredit(lower)) return false;
    for (std::u16string_view prefix : kCrewOnlyPrefixes)
        if (lower.startsWith(view(prefix))) return true;
    return false;
}

bool ImdbCastPhotoEnricher::_isValidHttpsImageUrl(QStringView text) {
    const std::optional<Uri> address = Uri::parse(text);
    return address && address->scheme() == u"https" && !address->host().isEmpty();
}

ImdbCastPhotoResult ImdbCastPhotoEnricher::matchClearPersonPhoto(const QString &name, const json::Json &answer) {
    using Status = ImdbCastPhotoMatchStatus;
    const QString target = normalizeComparisonName(name);
    if (target.isEmpty()) return ImdbCastPhotoResult(Status::invalidInput);
    const json::Json *suggestions = json::readArray(answer, "d");
    if (!suggestions || !suggestions->is_array() || suggestions->empty()) return ImdbCastPhotoResult(Status::noMatch);

    std::vector<PersonCandidate> candidates;
    // Keeps the service's order, on which the choice of the first candidate rests.
    for (const json::Json &element : *suggestions)
        if (std::optional<PersonCandidate> candidate = readCandidate(element)) candidates.push_back(*candidate);
    if (candidates.empty()) return ImdbCastPhotoResult(Status::noMatch);

    const auto isExact = [&target](const PersonCandidate &candidate) { return candidate.normalizedName == target; };
    // Separates two outcomes: nobody of this name is noMatch, while the name appearing only
    // further down is ambiguous.
    if (std::none_of(candidates.begin(), candidates.end(), isExact)) return ImdbCastPhotoResult(Status::noMatch);
    // The service's best guess is somebody else.
    if (!isExact(candidates.front())) return ImdbCastPhotoResult(Status::ambiguous);
    // Both top and later refer into candidates, which must not change from here on.
    const PersonCandidate &top = candidates.front();
    const std::span<const PersonCandidate> later(candidates.begin() + 1, candidates.end());

    // A namesake further down who does have a photo may be the person meant, so the result is
    // doubtful instead of empty.
    if (!top.imageUrl) {
        for (const PersonCandidate &other : later)
            if (isExact(other) && other.imageUrl) return ImdbCastPhotoResult(Status::ambiguous);
        return ImdbCastPhotoResult(Status::noMatch);
    }
    if (_isExclusivelyNonActingCrew(top.summary)) return ImdbCastPhotoResult(Status::ambiguous);

    // A better-known person whose name holds every word of the target ("jane doe smith", "doe jane").
    if (top.rank) {
        const QSet<QString> targetWords = wordsOf(target);
        for (const PersonCandidate &other : later) {
            // Namesakes are judged as rivals below, and a person without a rank cannot be shown to
            // be better known.
            if (isExact(other) || !other.rank) continue;
            // For "jane doe" at rank 900, "jane doe smith" at 300 makes the choice doubtful; at
            // 1200 it does not.
            if (wordsOf(other.normalizedName).contains(targetWords) && *other.rank < *top.rank)
                return ImdbCastPhotoResult(Status::ambiguous);
        }
    }

    // Namesakes with neither a photo nor an acting credit are ignored.
    std::vector<PersonCandidate> rivals;
    for (const PersonCandidate &other : later)
        if (isExact(other) && (other.imageUrl || _hasActingCredit(other.summary))) rivals.push_back(other);
    // Without rivals the top candidate needs no rank.
    if (rivals.empty()) return ImdbCastPhotoResult::matched(*top.imageUrl);

    // Against rivals the ranks decide, so an unknown or non-positive top rank cannot win. This
    // also keeps the precondition of rivalMakesAmbiguous.
    if (!top.rank || *top.rank < 1) return ImdbCastPhotoResult(Status::ambiguous);
    for (const PersonCandidate &rival : rivals)
        if (rivalMakesAmbiguous(*top.rank, rival.rank)) return ImdbCastPhotoResult(Status::ambiguous);
    return ImdbCastPhotoResult::matched(*top.imageUrl);
}

} // namespace nimbral
