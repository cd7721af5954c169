#pragma once

#include "core/json/json.h"

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>

namespace nimbral::json {

// Reads a JSON object whose large list members are handed over one element at a time, so a list of a
// hundred thousand objects never exists as one parsed value. What parse builds for the text is split in two:
// the object without the streamed members (`rest`), and for each streamed member whose value is a list, the
// objects in it, in order (elements of other types are dropped, as is a streamed member that is no list).
// A streamed key that appears again starts over, as parse keeps only the last value of a repeated key.
//
// `onMemberStart(k)` comes at each occurrence of `streamedKeys[k]`, `onElement(k, object)` for each object of
// its list; `object` may be moved from. Accepts exactly the valid UTF-8 texts parse accepts; Broken otherwise
// (`rest` then means nothing). A top-level value that is no object is all `rest`.
ParseOutcome readWithStreamedMembers(std::string_view utf8, std::span<const std::string_view> streamedKeys, Json &rest,
                                     const std::function<void(std::size_t)> &onMemberStart,
                                     const std::function<void(std::size_t, Json &)> &onElement);

// As readWithStreamedMembers, but each object of a streamed list is handed over unread, as its text from "{" to
// "}" (`onElementText(k, text)`), found by matching brackets outside strings, to be read apart (FlatJson, two
// levels deep), on any thread. Ok here says the text outside those objects is valid; the whole text is what
// readWithStreamedMembers accepts only when every handed-over text reads as well.
ParseOutcome readWithStreamedElementTexts(std::string_view utf8, std::span<const std::string_view> streamedKeys,
                                          Json &rest, const std::function<void(std::size_t)> &onMemberStart,
                                          const std::function<void(std::size_t, std::string_view)> &onElementText);

} // namespace nimbral::json
