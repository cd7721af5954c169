#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>

namespace nimbral {

// 64-bit FNV-1a over UTF-16 code units with the top bit cleared after every step, so entry ids stay the
// same across runs and builds (qHash and std::hash are seeded or unspecified). Parts of one id are fed
// one after another, so no joined text is built.
class StableContentHash {
public:
    StableContentHash &add(char16_t unit) {
        m_value = ((m_value ^ unit) * kPrime) & kMask;
        return *this;
    }
    // The top bit of a factor reaches only the top bit of the product (the prime is odd), so clearing it
    // once after the loop gives the same value and keeps the mask off the loop's chain of dependent steps.
    StableContentHash &add(QStringView text) {
        if (text.isEmpty()) return *this; // the offset basis keeps its top bit until the first unit
        uint64_t value = m_value;
        for (const QChar unit : text)
            value = (value ^ unit.unicode()) * kPrime;
        m_value = value & kMask;
        return *this;
    }

    uint64_t value() const { return m_value; }
    // Exactly 16 lower-case hexadecimal digits.
    QString hex() const;
    // prefix + hex(), in one allocation.
    QString hexWithPrefix(QStringView prefix) const;

    static QString hexOf(QStringView text) { return StableContentHash().add(text).hex(); }

private:
    static constexpr uint64_t kOffsetBasis = 0xcbf29ce484222325ULL;
    static constexpr uint64_t kPrime = 0x100000001b3ULL;
    static constexpr uint64_t kMask = 0x7fffffffffffffffULL;

    uint64_t m_value = kOffsetBasis;
};

} // namespace nimbral
