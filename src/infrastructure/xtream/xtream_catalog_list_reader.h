#pragma once

#include "core/json/json.h"

#include <QByteArray>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace nimbral {

// One element of a catalogue list as the library builder reads it: whether it is an object, and the values
// of the members it asks for (a repeated member gives its last value, as parsing into a value does).
class XtreamCatalogEntry {
public:
    explicit XtreamCatalogEntry(std::vector<std::string_view> keys);

    bool isObject() const { return m_isObject; }
    // The member's value, or nullptr when it is not there (or was not asked for).
    const json::Json *member(std::string_view key) const;

    // Filling, as the list is read: the position of a key asked for (or -1), a fresh element, and the value
    // of the member at that position, now present.
    std::ptrdiff_t indexOf(std::string_view key) const;
    void reset(bool isObject);
    json::Json &valueAt(std::size_t index);

private:
    std::vector<std::string_view> m_keys;
    std::vector<std::vector<std::size_t>> m_keysOfLength; // positions of the keys of each length
    std::vector<json::Json> m_values;
    std::vector<bool> m_present;
    std::vector<std::size_t> m_set; // positions given a value since the last reset
    bool m_isObject = false;
};

// Reads a catalogue reply that is a JSON list element by element, keeping of each element only the members
// asked for, so a list of a hundred thousand items never exists as a parsed value. It accepts and rejects
// exactly the texts json::parseLenient does. Pure; safe on workers.
class XtreamCatalogListReader {
public:
    enum class Outcome {
        list,    // a list, whose elements were all handed over in order
        notList, // blank, broken, or a value other than a list: nothing that was handed over counts
    };

    // `utf8` is the reply as xtream_reading::preparedReplyUtf8 gives it; `onEntry` gets each element in turn.
    static Outcome read(QByteArray utf8, XtreamCatalogEntry &entry,
                        const std::function<void(const XtreamCatalogEntry &)> &onEntry);
};

} // namespace nimbral
