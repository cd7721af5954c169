/*
 * Splits JSON text that arrives in pieces between two loops that share one read position. The
 * skeleton loop copies what lies outside the cut objects and follows depth, strings and the list
 * key; the object loop matches brackets until the object closes. feed picks the loop by m_cutting,
 * which the skeleton loop sets at an object's opening bracket and finishObject clears. String and
 * escape state lives in members, so a piece may end anywhere, even right after a backslash.
 */
#include "core/json/streamed_element_cutter.h"

#include "core/json/json.h"
#include "core/json/json_scan.h"

#include <algorithm>
#include <utility>

namespace nimbral::json {

// The keys are held as a span, so the array and the characters its views point at must outlive
// this object.
StreamedElementCutter::StreamedElementCutter(std::span<const std::string_view> keys,
                                             std::function<void(std::size_t)> onListStart,
                                             std::function<void(std::string_view)> onObject)
    : m_keys(keys), m_onListStart(std::move(onListStart)), m_onObject(std::move(onObject)) {}

void StreamedElementCutter::feed(std::string_view piece) {
    const char *at = piece.data();
    const char *const end = at + piece.size();
    while (at < end) {
        if (m_cutting) {
            feedObject(at, end);
        } else {
            feedSkeleton(at, end);
        }
    }
}

std::ptrdiff_t StreamedElementCutter::listKeyOf(const std::string &rawKey) const {
    std::string key = rawKey;
    if (rawKey.find('\\') != std::string::npos) {
        const Json unescaped = Json::parse('"' + rawKey + '"', nullptr, /*allow_exceptions=*/false);
        if (!unescaped.is_string()) return -1;
        key = unescaped.get<std::string>();
    }
    for (std::size_t k = 0; k < m_keys.size(); ++k) {
        if (m_keys[k] == key) return static_cast<std::ptrdiff_t>(k);
    }
    return -1;
}

// Byte by byte: outside the objects cut there are only the few other members and the separators.
void StreamedElementCutter::feedSkeleton(const char *&at, const char *end) {
    while (at < end && !m_cutting) {
        const char c = *at++;
        if (m_inString) {
            m_skeleton += c;
            if (m_escaped) {
                m_escaped = false;
            } else if (c == '\\') {
                m_escaped = true;
            } else if (c == '"') {
                // The continue skips the append below, so the closing quote stays out of
                // m_lastString.
                m_inString = false;
                m_capturing = false;
                continue;
            }
            if (m_capturing) m_lastString += c;
            continue;
        }
        // In {"k":[{ the first two brackets bring the depth to 2, so the third starts a cut. An
        // object in a list nested deeper stays in the skeleton.
        if (c == '{' && m_depth == 2 && m_listKey >= 0 && !m_topClosed) {
            --at; // the object's text starts with its bracket
            m_object.clear();
            m_objectDepth = 0;
            m_cutting = true;
            return;
        }
        m_skeleton += c;
        switch (c) {
        case '"':
            m_inString = true;
            m_capturing = m_depth == 1;
            if (m_capturing) m_lastString.clear();
            break;
        case '{':
        case '[':
            // Stray closing brackets can take the depth below zero, hence the lower bound on the
            // index.
            if (m_depth >= 0 && m_depth < 2) m_outer[m_depth] = c;
            if (m_depth == 1) {
                // Only a list directly inside a top-level object has a key, and the last string
                // read at depth 1 is then that key.
                m_listKey = c == '[' && m_outer[0] == '{' && !m_topClosed ? listKeyOf(m_lastString) : -1;
                if (m_listKey >= 0) m_onListStart(static_cast<std::size_t>(m_listKey));
            }
            ++m_depth;
            break;
        case '}':
        case ']':
            --m_depth;
            if (m_depth == 1) m_listKey = -1;
            // Once the top value has closed, nothing after it is cut, whatever brackets follow.
            if (m_depth <= 0) m_topClosed = true;
            break;
        default: break;
        }
    }
}

// An object that ends in the piece where it starts is handed over from the piece itself; only one that spans
// pieces is gathered.
void StreamedElementCutter::feedObject(const char *&at, const char *end) {
    const char *const start = at;
    const char *bytewiseUntil = at; // past a block the blocks could not take
    while (at < end) {
        // The block scan is not told of a pending escape, so the escaped byte must be used up
        // below first; otherwise an escaped quote at the start of a piece would count as a real
        // one.
        if (!m_escaped && at >= bytewiseUntil) {
            bool closed = false;
            at = scan::blocksOfContainer(at, end, m_objectDepth, m_inString, closed);
            if (closed) {
                finishObject(start, at);
                return;
            }
            if (at == end) break;
            bytewiseUntil = at + std::min<std::ptrdiff_t>(64, end - at);
        }
        if (m_escaped) {
            ++at;
            m_escaped = false;
            continue;
        }
        if (m_inString) {
            at = scan::endOfPlainRun(at, end);
            if (at < end) {
                const char c = *at++;
                if (c == '"') m_inString = false;
                if (c == '\\') m_escaped = true;
            }
            continue;
        }
        at = scan::nextBracketOrQuote(at, end);
        if (at == end) break;
        const char c = *at++;
        if (c == '"') m_inString = true;
        if (c == '{' || c == '[') ++m_objectDepth;
        if ((c == '}' || c == ']') && --m_objectDepth == 0) {
            finishObject(start, at);
            return;
        }
    }
    // The piece ended inside the object, so its share is copied now; the next piece goes on with
    // the depth and string state as they stand.
    m_object.append(start, static_cast<std::size_t>(at - start));
}

void StreamedElementCutter::finishObject(const char *start, const char *end) {
    // Only a whole object leaves its mark: a text that ends inside one leaves its skeleton cut short too.
    m_cutPlaces.push_back(m_skeleton.size());
    // With the skeleton at {"k":[ the place just recorded is 6; after "{}" and a comma, the next
    // object's place is 9.
    m_skeleton += "{}";
    m_cutting = false;
    const std::string_view text(start, static_cast<std::size_t>(end - start));
    // Empty means the object started in this piece, since an earlier piece would have left at
    // least its bracket here.
    if (m_object.empty()) {
        m_onObject(text);
    } else {
        m_object.append(text);
        m_onObject(m_object);
        m_object.clear();
    }
}

} // namespace nimbral::json
