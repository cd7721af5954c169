/*
 * Writes the hash value as text through one digit loop; hex() is the case with an empty prefix.
 */
#include "infrastructure/playlist/stable_content_hash.h"

namespace nimbral {

QString StableContentHash::hex() const {
    return hexWithPrefix({});
}

QString StableContentHash::hexWithPrefix(QStringView prefix) const {
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    constexpr int kDigitCount = 16;
    QString out(prefix.size() + kDigitCount, Qt::Uninitialized);
    QChar *data = out.data();
    for (qsizetype i = 0; i < prefix.size(); ++i)
        data[i] = prefix[i];
    uint64_t rest = m_value;
    // Filled from the last digit back, lowest four bits first, so small values keep their leading
    // zeros.
    for (int i = kDigitCount - 1; i >= 0; --i) {
        data[prefix.size() + i] = QChar(kDigits[rest & 0xF]);
        rest >>= 4;
    }
    return out;
}

} // namespace nimbral
