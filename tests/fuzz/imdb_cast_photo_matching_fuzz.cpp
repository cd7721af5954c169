// Cast names from provider details and the suggestion service's answers, through name normalisation,
// the request address and the choice of a photo. Input: the cast name, a "%%" line, the answer body.

#include "core/json/json.h"
#include "fuzz_support.h"
#include "infrastructure/metadata/imdb_cast_photo_enricher.h"

#include <cstdint>
#include <exception>
#include <optional>

using namespace nimbral;

namespace {

// Puts one fuzzed name through the enricher's static helpers and checks what they promise. The
// normalised name and the request built from the raw name are tested first. Only then is the
// second section parsed as JSON and matched against the same name, so an answer that does not
// parse ends the run after the name checks. An exception derived from std::exception counts as a
// finding.
void checkComparisonName(const QString &normalized, const QString &source) {
    if (normalized.isEmpty()) return;
    NIMBRAL_FUZZ_CHECK(normalized.size() >= 2, source);
    NIMBRAL_FUZZ_CHECK(!normalized.startsWith(u' ') && !normalized.endsWith(u' ') && !normalized.contains(u"  "),
                       normalized);
    bool hasLetter = false;
    for (const QChar unit : normalized) {
        const bool letter = unit >= u'a' && unit <= u'z';
        hasLetter = hasLetter || letter;
        NIMBRAL_FUZZ_CHECK(letter || (unit >= u'0' && unit <= u'9') || unit == u' ', normalized);
    }
    // Digits alone are no name: "42" would pass the size and character checks above, so it must
    // have come back empty instead.
    NIMBRAL_FUZZ_CHECK(hasLetter, normalized);
}

// Only a normalised name leaves the machine: the slug is all the request carries.
void checkRequest(const QString &name) {
    const QString slug = ImdbCastPhotoEnricher::normalizeQuerySlug(name);
    const std::optional<Uri> request = ImdbCastPhotoEnricher::buildSuggestionUri(name);
    // Slug and request must agree both ways: a name that leaves no slug gives no request, and any
    // slug at all gives one.
    NIMBRAL_FUZZ_CHECK(request.has_value() == !slug.isEmpty(), name);
    if (!request) return;
    for (const QChar unit : slug)
        NIMBRAL_FUZZ_CHECK((unit >= u'a' && unit <= u'z') || (unit >= u'0' && unit <= u'9') || unit == u'_', slug);
    // The expected address is spelled out here, with the slug's first character as the folder:
    // slug "ab_c" must end in "a/ab_c.json".
    NIMBRAL_FUZZ_CHECK(request->toString() == QStringLiteral("https://v3.sg.media-imdb.com/suggestion/") +
                                                  slug.left(1) + u'/' + slug + QStringLiteral(".json"),
                       request->toString());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const QStringList parts = fuzz::sectionsOf(fuzz::textOf(data, size), 2);
    const QString &name = parts[0];
    try {
        checkComparisonName(ImdbCastPhotoEnricher::normalizeComparisonName(name), name);
        checkRequest(name);
        (void)ImdbCastPhotoEnricher::_foldLatinDiacritics(name);
        (void)ImdbCastPhotoEnricher::_isExclusivelyNonActingCrew(parts[1]);

        const json::ParseResult answer = json::parseLenient(QStringView(parts[1]));
        if (!answer.ok()) return 0;
        const ImdbCastPhotoResult result = ImdbCastPhotoEnricher::matchClearPersonPhoto(name, answer.value);
        // With nothing left to compare, even a well-formed answer must be refused as invalid
        // input.
        if (ImdbCastPhotoEnricher::normalizeComparisonName(name).isEmpty())
            NIMBRAL_FUZZ_CHECK(result.status() == ImdbCastPhotoMatchStatus::invalidInput, name);
        // A photo without a match fails here, and so does a match without a photo.
        NIMBRAL_FUZZ_CHECK(result.photoUrl().has_value() == (result.status() == ImdbCastPhotoMatchStatus::matched),
                           name);
        if (result.photoUrl()) {
            NIMBRAL_FUZZ_CHECK(ImdbCastPhotoEnricher::_isValidHttpsImageUrl(*result.photoUrl()), *result.photoUrl());
        }
    } catch (const std::exception &e) {
        NIMBRAL_FUZZ_CHECK(false, QStringLiteral("unexpected exception: ") + QString::fromUtf8(e.what()));
    }
    return 0;
}
