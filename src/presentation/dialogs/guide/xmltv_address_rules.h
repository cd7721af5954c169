#pragma once

#include <QStringView>

namespace nimbral::xmltv_address_rules {

// A trimmed, non-empty address the guide dialog saves: an http or https address with a host, or anything
// that looks like a local file (a slash or backslash, or ending in ".xml" or ".gz" in any case).
bool isAcceptedAddress(QStringView trimmed);

// An address that may carry credentials in its query, so the field starts hidden.
bool looksLikeCredentialUrl(QStringView address);

} // namespace nimbral::xmltv_address_rules
