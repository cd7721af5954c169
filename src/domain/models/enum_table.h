#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

// Enumerations are persisted and shown by their own names, never by C++ identifiers, so each
// enumeration keeps one constexpr table of its values in declaration order. An entry is any struct
// whose first two members are `value` and `name`; further members (labels, metrics) ride along.
//
//   inline constexpr EnumTable<LabeledEnumEntry<ContentSection>, 4> kContentSections{
//       u"ContentSection", {{{ContentSection::liveTv, u"liveTv", u"Live TV"}, ...}}};
//   kContentSections.name(ContentSection::liveTv)        -> "liveTv"
//   kContentSections.textForm(ContentSection::liveTv)    -> "ContentSection.liveTv"
//   kContentSections.fromName(u"movies", fallback)       -> ContentSection::movies (exact match only)
//
// An enumeration that also declares `constexpr const auto &enumTable(ContentSection) { return kContentSections; }`
// next to its table gets the generic enumName / enumTextForm / enumIndex / enumFromName below.
namespace nimbral {

template <typename E> struct EnumEntry {
    E value;
    std::u16string_view name;
};

template <typename E> struct LabeledEnumEntry {
    E value;
    std::u16string_view name;
    std::u16string_view label;
};

inline QString toQString(std::u16string_view text) {
    return QStringView(text.data(), static_cast<qsizetype>(text.size())).toString();
}

template <typename Entry, std::size_t N> struct EnumTable {
    using Enum = decltype(Entry::value);

    std::u16string_view typeName;
    std::array<Entry, N> entries;

    // True when entry i holds the value whose underlying number is i; tables assert it so that
    // lookups by value can index directly and `index` equals the declaration position.
    constexpr bool isInDeclarationOrder() const {
        for (std::size_t i = 0; i < N; ++i) {
            if (static_cast<std::size_t>(entries[i].value) != i) return false;
        }
        return true;
    }

    constexpr const Entry &entry(Enum value) const { return entries[static_cast<std::size_t>(value)]; }
    constexpr int index(Enum value) const { return static_cast<int>(value); }
    QString name(Enum value) const { return toQString(entry(value).name); }
    QString textForm(Enum value) const { return toQString(typeName) + QLatin1Char('.') + toQString(entry(value).name); }

    // Exact match, letter case included.
    std::optional<Enum> find(QStringView name) const {
        for (const Entry &candidate : entries) {
            if (QStringView(candidate.name.data(), static_cast<qsizetype>(candidate.name.size())) == name) {
                return candidate.value;
            }
        }
        return std::nullopt;
    }
    Enum fromName(QStringView name, Enum fallback) const { return find(name).value_or(fallback); }
};

template <typename E> int enumIndex(E value) {
    return enumTable(E{}).index(value);
}
template <typename E> QString enumName(E value) {
    return enumTable(E{}).name(value);
}
template <typename E> QString enumTextForm(E value) {
    return enumTable(E{}).textForm(value);
}
template <typename E> std::optional<E> enumFromName(QStringView name) {
    return enumTable(E{}).find(name);
}
template <typename E> E enumFromName(QStringView name, E fallback) {
    return enumTable(E{}).fromName(name, fallback);
}

} // namespace nimbral
