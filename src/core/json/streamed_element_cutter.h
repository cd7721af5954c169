#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nimbral::json {

// Cuts the objects of the top-level lists named by `keys` out of a JSON text that arrives in pieces, so each can
// be read while the rest still arrives and no piece is kept. What remains, with "{}" in place of each object cut,
// is the skeleton: readWithStreamedElementTexts hands those "{}" over at the places the objects were cut from,
// which is how a reader checks the cuts (on valid JSON they always match; on anything else a mismatch only
// means the text must be read whole). Objects are found by matching brackets outside strings, unchecked.
class StreamedElementCutter {
public:
    StreamedElementCutter(std::span<const std::string_view> keys, std::function<void(std::size_t)> onListStart,
                          std::function<void(std::string_view)> onObject);

    void feed(std::string_view piece);

    // Complete once the whole text was fed.
    const std::string &skeleton() const { return m_skeleton; }
    // Where each "{}" put for an object cut starts in the skeleton, in order.
    const std::vector<std::size_t> &cutPlaces() const { return m_cutPlaces; }

private:
    void feedSkeleton(const char *&at, const char *end);
    void feedObject(const char *&at, const char *end);
    // Hands over the object that ends at `end`, of which this piece holds the text from `start`.
    void finishObject(const char *start, const char *end);
    std::ptrdiff_t listKeyOf(const std::string &rawKey) const;

    std::span<const std::string_view> m_keys;
    std::function<void(std::size_t)> m_onListStart;
    std::function<void(std::string_view)> m_onObject;

    std::string m_skeleton;
    std::vector<std::size_t> m_cutPlaces;
    std::string m_object;  // the object being cut
    int m_depth = 0;       // outside the object being cut
    int m_objectDepth = 0; // inside it
    bool m_cutting = false;
    bool m_inString = false;
    bool m_escaped = false;
    bool m_topClosed = false;
    char m_outer[2] = {};     // the brackets that opened the top level and the one inside it
    std::string m_lastString; // the last string read at the top level, raw: a list's key when the list opens
    bool m_capturing = false;
    std::ptrdiff_t m_listKey = -1; // the key of the list open at the second level, when it is one of `keys`
};

} // namespace nimbral::json
