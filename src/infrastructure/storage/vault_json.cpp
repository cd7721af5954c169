/*
 * Reads a vault file's text as JSON and seals JSON for writing; the UTF-8 check comes before the
 * parse, so bad bytes and bad syntax get separate messages.
 */
#include "infrastructure/storage/vault_json.h"

#include "infrastructure/storage/data_protector.h"

namespace nimbral {

json::Json parseVaultJson(const QByteArray &utf8) {
    if (!utf8.isValidUtf8()) throw VaultContentError("the content is not valid UTF-8");
    json::ParseResult parsed = json::parse(utf8);
    if (!parsed.ok()) throw VaultContentError("the content is not valid JSON");
    return std::move(parsed.value);
}

QByteArray sealJson(const json::Json &value, const DataProtector &protector) {
    return protector.protect(json::dump(value));
}

} // namespace nimbral
