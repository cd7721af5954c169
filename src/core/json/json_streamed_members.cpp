/*
 * Splits one pass over a JSON text three ways: into a builder for the object without its streamed
 * members, into a builder for the list element being read, or nowhere for values that are dropped.
 * Both entry functions hand an event receiver to readJsonEvents. The receiver picks the
 * destination of each event from the depth, the streamed member being read and any skip in
 * progress. With a text callback, the objects of a list are passed on as text instead of being
 * built.
 */
#include "core/json/json_streamed_members.h"

#include "core/json/json_event_reader.h"

#include <optional>
#include <string>

namespace nimbral::json {

namespace {

using DomBuilder = nlohmann::detail::json_sax_dom_parser<Json>;

// Depth counts the containers open: 1 is inside the top-level object, 2 inside a streamed list.
class StreamedMemberEvents {
public:
    // The receiver keeps references to rest and the callbacks and a view of the keys, so all of
    // them must outlive it. A null onElementText means that elements are built as trees.
    StreamedMemberEvents(std::span<const std::string_view> keys, Json &rest,
                         const std::function<void(std::size_t)> &onMemberStart,
                         const std::function<void(std::size_t, Json &)> &onElement,
                         const std::function<void(std::size_t, std::string_view)> *onElementText = nullptr)
        : m_keys(keys), m_rest(rest, /*allow_exceptions=*/false), m_onMemberStart(onMemberStart),
          m_onElement(onElement), m_onElementText(onElementText) {}

    // True where the next object would be an element of a streamed list. The skip test matters
    // when the streamed member is itself an object: in "items":{"a":{}} the depth before the inner
    // object is 2 as well, but m_skipBase is 1.
    bool defersObject() const { return m_onElementText != nullptr && m_member >= 0 && m_depth == 2 && m_skipBase < 0; }
    // m_depth stays at 2, as the object goes by whole; it must not arrive as start_object and
    // end_object too.
    bool deferredObject(std::string_view text) {
        (*m_onElementText)(static_cast<std::size_t>(m_member), text);
        return true;
    }

    bool failed() const { return m_rest.is_errored() || (m_element && m_element->is_errored()); }

    bool null() {
        return scalar([](auto &sink) { return sink.null(); });
    }
    bool boolean(bool value) {
        return scalar([value](auto &sink) { return sink.boolean(value); });
    }
    bool number_integer(Json::number_integer_t value) {
        return scalar([value](auto &sink) { return sink.number_integer(value); });
    }
    bool number_unsigned(Json::number_unsigned_t value) {
        return scalar([value](auto &sink) { return sink.number_unsigned(value); });
    }
    bool number_float(Json::number_float_t value, const Json::string_t &text) {
        return scalar([value, &text](auto &sink) { return sink.number_float(value, text); });
    }
    bool string(Json::string_t &value) {
        return scalar([&value](auto &sink) { return sink.string(value); });
    }
    bool binary(Json::binary_t &) { return false; } // JSON text has none
    // Texts that end up nowhere are not copied.
    bool wantsString() const { return m_skipBase < 0 && !(m_member >= 0 && (m_depth == 1 || m_depth == 2)); }

    bool key(Json::string_t &key) {
        // Inside an element every key belongs to the element, even one spelled like a streamed
        // key.
        if (m_element) return m_element->key(key);
        if (m_skipBase >= 0) return true;
        // Only members of the top-level object are streamed; the same name deeper down is an
        // ordinary key.
        if (m_depth == 1 && m_topIsObject) {
            for (std::size_t k = 0; k < m_keys.size(); ++k) {
                if (m_keys[k] != key) continue;
                // m_rest gets neither this key nor, while m_member is set, the value after it, so
                // the keys and values it sees stay paired.
                m_member = static_cast<std::ptrdiff_t>(k);
                m_onMemberStart(k);
                return true;
            }
        }
        return m_rest.key(key);
    }

    bool start_object(std::size_t size) { return open(true, size); }
    bool start_array(std::size_t size) { return open(false, size); }
    bool end_object() { return close(true); }
    bool end_array() { return close(false); }

    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

private:
    template <typename Event> bool scalar(Event event) {
        if (m_element) return event(*m_element);
        if (m_skipBase >= 0) return true;
        if (m_member >= 0) {
            // A streamed member's scalar value is no list; a scalar inside its list is no object.
            if (m_depth == 1) m_member = -1;
            return true;
        }
        return event(m_rest);
    }

    bool open(bool isObject, std::size_t size) {
        // The depth before opening. close reaches the same number by decrementing first, so one
        // value names both ends of a container.
        const int depth = m_depth++;
        if (m_element) return isObject ? m_element->start_object(size) : m_element->start_array(size);
        if (m_skipBase >= 0) return true;
        if (depth == 0) m_topIsObject = isObject;
        if (m_member >= 0 && depth == 1) {
            if (isObject) m_skipBase = depth; // a streamed member that is no list
            return true;
        }
        if (m_member >= 0 && depth == 2) {
            // An array inside the list is dropped whole, with any objects in it. m_member stays
            // set, so the list goes on after it.
            if (!isObject) {
                m_skipBase = depth;
                return true;
            }
            // The callback may have moved from the previous element, so each one starts from a
            // fresh value.
            m_elementValue = Json();
            m_element.emplace(m_elementValue, /*allow_exceptions=*/false);
            return m_element->start_object(size);
        }
        return isObject ? m_rest.start_object(size) : m_rest.start_array(size);
    }

    bool close(bool isObject) {
        const int depth = --m_depth;
        if (m_element) {
            if (!(isObject ? m_element->end_object() : m_element->end_array())) return false;
            // Depth 2 after closing means the element itself has ended; deeper ends belong to
            // values nested in it.
            if (depth == 2) {
                if (m_element->is_errored()) return false;
                // The builder refers to m_elementValue, so it goes before the callback, which may
                // move the value away.
                m_element.reset();
                m_onElement(static_cast<std::size_t>(m_member), m_elementValue);
            }
            return true;
        }
        if (m_skipBase >= 0) {
            if (depth == m_skipBase) {
                // A skip from depth 1 was the streamed member itself, which ends here. A skip from
                // depth 2 was an array in its list, and more elements may follow.
                if (depth == 1) m_member = -1;
                m_skipBase = -1;
            }
            return true;
        }
        if (m_member >= 0 && depth == 1) {
            m_member = -1; // the end of a streamed list
            return true;
        }
        return isObject ? m_rest.end_object() : m_rest.end_array();
    }

    std::span<const std::string_view> m_keys;
    DomBuilder m_rest;
    const std::function<void(std::size_t)> &m_onMemberStart;
    const std::function<void(std::size_t, Json &)> &m_onElement;
    const std::function<void(std::size_t, std::string_view)> *m_onElementText;
    int m_depth = 0;
    bool m_topIsObject = false;
    std::ptrdiff_t m_member = -1; // the streamed member whose value is being read
    int m_skipBase = -1;          // the depth at which a skipped value ends, or -1
    // Declared before m_element, whose builder refers to it, so that it is destroyed after the
    // builder.
    Json m_elementValue;
    std::optional<DomBuilder> m_element; // builds the list element being read
};

} // namespace

ParseOutcome readWithStreamedElementTexts(std::string_view utf8, std::span<const std::string_view> streamedKeys,
                                          Json &rest, const std::function<void(std::size_t)> &onMemberStart,
                                          const std::function<void(std::size_t, std::string_view)> &onElementText) {
    rest = Json();
    // A named local because events keeps a reference to it. It is empty and would throw if called,
    // so the reader has to ask defersObject before each object and use deferredObject where that
    // is true.
    const std::function<void(std::size_t, Json &)> noElement;
    StreamedMemberEvents events(streamedKeys, rest, onMemberStart, noElement, &onElementText);
    const bool read = readJsonEvents(utf8, events);
    return read && !events.failed() ? ParseOutcome::Ok : ParseOutcome::Broken;
}

ParseOutcome readWithStreamedMembers(std::string_view utf8, std::span<const std::string_view> streamedKeys, Json &rest,
                                     const std::function<void(std::size_t)> &onMemberStart,
                                     const std::function<void(std::size_t, Json &)> &onElement) {
    rest = Json();
    StreamedMemberEvents events(streamedKeys, rest, onMemberStart, onElement);
    const bool read = readJsonEvents(utf8, events);
    return read && !events.failed() ? ParseOutcome::Ok : ParseOutcome::Broken;
}

} // namespace nimbral::json
