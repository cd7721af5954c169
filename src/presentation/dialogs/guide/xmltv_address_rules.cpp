/*
 * Judges a guide address by its text alone: whether the dialog accepts it and whether its field
 * starts hidden.
 */
#include "presentation/dialogs/guide/xmltv_address_rules.h"

#include "core/text/text.h"
#include "core/uri/uri.h"

#include <QString>

namespace nimbral::xmltv_address_rules {

bool isAcceptedAddress(QStringView trimmed) {
    if (const std::optional<Uri> address = Uri::parse(trimmed)) {
        const QString scheme = address->scheme();
        if ((scheme == u"http" || scheme == u"https") && !address->host().isEmpty()) return true;
    }
    // "/home/you/guide.xml" fails the web check but passes here by its slash; a bare "Guide.XML"
    // passes below once lowercased.
    if (trimmed.contains(u'/') || trimmed.contains(u'\\')) return true;
    const QString lowered = text::toLower(trimmed);
    return lowered.endsWith(u".xml") || lowered.endsWith(u".gz");
}

bool looksLikeCredentialUrl(QStringView address) {
    const QString lowered = text::toLower(address);
    // Markers match anywhere in the text, so "?apiKey=1" is caught by "key=".
    for (const char16_t *marker : {u"password=", u"pass=", u"token=", u"key="})
        if (lowered.contains(QStringView(marker))) return true;
    return false;
}

} // namespace nimbral::xmltv_address_rules
