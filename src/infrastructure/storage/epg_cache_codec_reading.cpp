#include "infrastructure/storage/epg_cache_codec.h"

#include "core/async/operation_token.h"
#include "core/async/parallel_for.h"
#include "core/io/gzip.h"
#include "core/json/flat_json.h"
#include "core/json/json_event_reader.h"
#include "domain/models/ordered_map.h"
#include "infrastructure/storage/vault_json.h"

#include <QUtf8StringView>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace nimbral {

namespace {

using json::Json;

const char *const kGuideNotJson = "the content is not valid JSON";
constexpr std::string_view kGuideProgramsKey = "xmltvProgramsByChannelId";
constexpr std::string_view kGuideSchedulesKey = "channelSchedulesByChannelId";

// Keys come from the file, so their hash is seeded as the ordered maps' own.
struct GuideKeyHash {
    std::size_t operator()(const std::string &key) const {
        return qHash(QByteArrayView(key.data(), static_cast<qsizetype>(key.size())), QHashSeed::globalSeed());
    }
};

// One member of the programmes object: a list of programme objects, or something else, which the reader skips.
struct ProgrammeList {
    bool isList = false;
    std::vector<std::string_view> objects;
    EpgProgramListPtr built;
};

// The programme lists in the order the text shows them. The reading of the text opens each and hands it over
// once it is closed, so builders read the lists already cut while the text is still being read. Stopped when
// either side fails, so the other stops early.
class ProgrammeLists {
public:
    ProgrammeList *open() {
        const std::lock_guard lock(m_mutex);
        return &m_lists.emplace_back();
    }
    void close(ProgrammeList *list) {
        {
            const std::lock_guard lock(m_mutex);
            m_ready.push_back(list);
        }
        m_wake.notify_one();
    }
    // No list comes after this.
    void finish() {
        {
            const std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_wake.notify_all();
    }
    // The next list to build; null once the reading finished and every list was taken, or after a stop.
    ProgrammeList *next() {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] { return stopped() || m_finished || !m_ready.empty(); });
        if (stopped() || m_ready.empty()) return nullptr;
        ProgrammeList *list = m_ready.front();
        m_ready.pop_front();
        return list;
    }
    void stop() {
        m_stopped.store(true, std::memory_order_release);
        const std::lock_guard lock(m_mutex);
        m_wake.notify_all();
    }
    bool stopped() const { return m_stopped.load(std::memory_order_acquire); }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<ProgrammeList> m_lists; // a deque, so the lists handed out stay where they are
    std::deque<ProgrammeList *> m_ready;
    bool m_finished = false;
    std::atomic<bool> m_stopped{false};
};

// The two members that hold programmes, as texts of their objects in place, each read later on its own thread;
// the rest of the cache into a small tree. What a parse of the whole text builds is kept exactly: the last of a
// repeated key wins, at the place of its first, and a member of the wrong shape reads as empty.
class GuideCacheEvents {
public:
    GuideCacheEvents(Json &rest, ProgrammeLists &lists) : m_rest(rest, /*allow_exceptions=*/false), m_lists(lists) {}

    OrderedMap<std::string, ProgrammeList *, GuideKeyHash> programmes;
    OrderedMap<std::string, std::optional<std::string_view>, GuideKeyHash> schedules;

    bool failed() const { return m_rest.is_errored(); }

    bool defersObject() const {
        if (m_member == Member::programmes) return m_depth == 3 && m_memberIsObject && m_listOpen;
        if (m_member == Member::schedules) return m_depth == 2 && m_memberIsObject;
        return false;
    }
    bool deferredObject(std::string_view text) {
        if (m_member == Member::programmes)
            m_list->objects.push_back(text);
        else
            schedules.insertOrAssign(m_key, text);
        // A builder that failed has found text that is no JSON: the reading ends there too.
        return !m_lists.stopped();
    }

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
    // The texts inside the two members end up nowhere.
    bool wantsString() const { return m_member == Member::none; }

    bool key(Json::string_t &key) {
        if (m_depth == 1 && m_topIsObject) {
            m_member = key == kGuideProgramsKey    ? Member::programmes
                       : key == kGuideSchedulesKey ? Member::schedules
                                                   : Member::none;
            if (m_member == Member::none) return m_rest.key(key);
            // A repeat replaces what came before it.
            m_memberIsObject = false;
            if (m_member == Member::programmes) programmes = {};
            if (m_member == Member::schedules) schedules = {};
            return true;
        }
        if (m_member == Member::none) return m_rest.key(key);
        if (m_depth == 2 && m_memberIsObject) {
            m_key = key;
            if (m_member == Member::programmes) {
                m_list = m_lists.open();
                programmes.insertOrAssign(m_key, m_list);
            }
            if (m_member == Member::schedules) schedules.insertOrAssign(m_key, std::nullopt);
        }
        return true;
    }

    bool start_object(std::size_t size) { return open(true, size); }
    bool start_array(std::size_t size) { return open(false, size); }
    bool end_object() { return close(true); }
    bool end_array() { return close(false); }

    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

private:
    enum class Member { none, programmes, schedules };

    template <typename Event> bool scalar(Event event) {
        if (m_member == Member::none) return event(m_rest);
        if (m_depth == 1) m_member = Member::none; // the member's value is a scalar
        return true;
    }

    bool open(bool isObject, std::size_t size) {
        const int depth = m_depth++;
        if (depth == 0) m_topIsObject = isObject;
        if (m_member == Member::none) return isObject ? m_rest.start_object(size) : m_rest.start_array(size);
        if (depth == 1) m_memberIsObject = isObject;
        if (depth == 2 && m_member == Member::programmes && m_memberIsObject && !isObject) {
            m_list->isList = true;
            m_listOpen = true;
        }
        return true;
    }

    bool close(bool isObject) {
        const int depth = --m_depth;
        if (m_member == Member::none) return isObject ? m_rest.end_object() : m_rest.end_array();
        if (depth == 2 && m_listOpen) {
            m_listOpen = false;
            m_lists.close(m_list);
        }
        if (depth == 1) m_member = Member::none;
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<Json> m_rest;
    ProgrammeLists &m_lists;
    ProgrammeList *m_list = nullptr; // the list of the programmes member being read
    int m_depth = 0;
    bool m_topIsObject = false;
    Member m_member = Member::none;
    bool m_memberIsObject = false;
    bool m_listOpen = false;
    std::string m_key;
};

// Reads each object in its place: programmes sit inside the top-level object, theirs and a list; schedules
// inside the top-level object and theirs.
class GuideBuilder {
public:
    EpgProgramListPtr programmes(const ProgrammeList &list) {
        auto programs = std::make_shared<EpgProgramList>();
        programs->reserve(list.objects.size());
        for (const std::string_view text : list.objects)
            programs->push_back(EpgProgram::fromJson(read(text, 3), m_shared));
        return programs;
    }

    ChannelEpgSchedulePtr schedule(std::string_view text) {
        return std::make_shared<const ChannelEpgSchedule>(ChannelEpgSchedule::fromJson(read(text, 2), m_shared));
    }

private:
    json::FlatJson::Value read(std::string_view text, int depth) {
        if (!m_flat.read(text, depth)) throw VaultContentError(kGuideNotJson);
        return m_flat.root();
    }

    json::FlatJson m_flat;
    EpgProgram::SharedTexts m_shared;
};

} // namespace

SourceEpgCacheSnapshot EpgCacheCodec::_decompressAndDeserializeEpgCacheSync(QByteArrayView bytes,
                                                                            const QString &sourceId,
                                                                            std::stop_token stop) {
    const auto throwIfStopped = [&stop] {
        if (stop.stop_requested()) throw OperationCanceledException();
    };
    throwIfStopped();
    // libdeflate inflates a whole buffer several times faster than a stream; the failures are zlib's either way.
    const QByteArray utf8 = io::gzipDecompressWhole(bytes);
    throwIfStopped();
    if (!QUtf8StringView(utf8).isValidUtf8()) throw VaultContentError("the content is not valid UTF-8");
    // One lane reads the text; the others build the programme lists it has cut meanwhile, and, once it is done,
    // the rest. Lanes beyond the threads there are run after the first ones, so the reading never waits.
    constexpr std::size_t kLanes = 64;
    Json rest;
    ProgrammeLists lists;
    GuideCacheEvents events(rest, lists);
    // Stops the reading and the builders alike; they see it at their next object or list.
    const std::stop_callback stopReading(stop, [&lists] { lists.stop(); });
    bool read = false;
    parallelFor(kLanes, [&](std::size_t lane) {
        if (lane == 0) {
            const std::string_view text(utf8.constData(), static_cast<std::size_t>(utf8.size()));
            struct Finished {
                ProgrammeLists &lists;
                ~Finished() { lists.finish(); }
            } finished{lists};
            read = json::readJsonEvents(text, events) && !events.failed();
            return;
        }
        thread_local GuideBuilder builder;
        try {
            while (ProgrammeList *list = lists.next())
                list->built = builder.programmes(*list);
        } catch (...) {
            lists.stop();
            throw;
        }
    });
    throwIfStopped();
    if (!read) throw VaultContentError(kGuideNotJson);
    if (!rest.is_object()) return SourceEpgCacheSnapshot::empty(sourceId);

    std::vector<std::string_view> scheduleTexts;
    for (const auto &[key, text] : events.schedules)
        if (text) scheduleTexts.push_back(*text);
    std::vector<ChannelEpgSchedulePtr> schedules(scheduleTexts.size());
    parallelFor(scheduleTexts.size(), [&](std::size_t i) {
        if (stop.stop_requested()) return;
        thread_local GuideBuilder builder;
        schedules[i] = builder.schedule(scheduleTexts[i]);
    });
    throwIfStopped();

    auto programmesById = std::make_shared<EpgProgramsByChannelId>();
    auto schedulesById = std::make_shared<ChannelEpgScheduleMap>();
    for (const auto &[key, list] : events.programmes)
        if (list->isList && !list->objects.empty()) programmesById->insertOrAssign(json::keyText(key), list->built);
    std::size_t next = 0;
    for (const auto &[key, text] : events.schedules)
        if (text) schedulesById->insertOrAssign(json::keyText(key), std::move(schedules[next++]));

    const SourceEpgCacheSnapshot head = SourceEpgCacheSnapshot::fromJson(rest, sourceId);
    return SourceEpgCacheSnapshot(
        {head.sourceId(), head.xmltvFetchedAtUtc(), head.xmltvChannels(), programmesById, schedulesById});
}

} // namespace nimbral
