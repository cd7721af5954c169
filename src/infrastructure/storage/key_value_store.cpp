/*
 * Stores the error's message as UTF-8 bytes, the text that what() returns.
 */
#include "infrastructure/storage/key_value_store.h"

#include "core/text/text.h"

namespace nimbral {

KeyValueStoreError::KeyValueStoreError(const QString &message)
    : std::runtime_error(text::toUtf8(message).toStdString()) {}

} // namespace nimbral
