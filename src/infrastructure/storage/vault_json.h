#pragma once

#include "core/json/json.h"

#include <QByteArray>
#include <stdexcept>

namespace nimbral {

class DataProtector;

// A protected vault file opened fine but holds something its reader refuses: bytes that are not UTF-8
// or JSON, or a value of the wrong type where the reader cannot skip it. Its text ends up in the load's
// warning.
class VaultContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The JSON value of a vault file's UTF-8 text, of any kind. Throws VaultContentError for malformed
// UTF-8 and for text that is not JSON, blank text included.
json::Json parseVaultJson(const QByteArray &utf8);

// Compact JSON, UTF-8, protected: the whole content of the small per-source files. Throws what the
// protector throws.
QByteArray sealJson(const json::Json &value, const DataProtector &protector);

} // namespace nimbral
