/*
 * Runs ECMAScript patterns on Qt's PCRE2 engine by rewriting them first, and builds searching,
 * replacing and splitting on one search routine. The constructor rewrites and compiles the
 * pattern. A search then swaps lone surrogates in the subject for U+FFFD in a copy of equal
 * length, matches on that copy, and cuts the captured text from the caller's subject at the same
 * offsets. The rewrite makes the same swap, so a lone surrogate in a pattern matches any lone
 * surrogate as well as a real U+FFFD. Apart from matching, a process-wide list of registered
 * patterns is kept behind a mutex.
 */
#include "core/regex/regex.h"

#include "core/text/ascii.h"
#include "core/text/text.h"

#include <QMutex>
#include <QMutexLocker>
#include <optional>
#include <stdexcept>

namespace nimbral {

namespace {

// ECMAScript white space and line terminators (U+0085 is neither).
constexpr QStringView kSpaceMembers =
    u"\\t\\n\\x{0B}\\f\\r\\x{20}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}"
    u"\\x{FEFF}";
// The ECMAScript line terminators are spelled out so that the dot does not depend on the engine's
// newline setting.
constexpr QStringView kDot = u"[^\\n\\r\\x{2028}\\x{2029}]";
constexpr char16_t kReplacementCharacter = 0xFFFD;

bool startsPairAt(QStringView text, qsizetype i) {
    return i + 1 < text.size() && QChar::isHighSurrogate(text[i].unicode()) &&
           QChar::isLowSurrogate(text[i + 1].unicode());
}

// True when `i` sits between the two halves of a surrogate pair; PCRE2 cannot start a search there.
bool splitsPairAt(QStringView text, qsizetype i) {
    return i > 0 && i < text.size() && startsPairAt(text, i - 1);
}

// All `digits` units must be present and hexadecimal, otherwise there is no value and the caller
// chooses a fallback. For "41" the loop gives 4 * 16 + 1 = 65.
std::optional<int> hexValue(QStringView text, qsizetype from, qsizetype digits) {
    if (from + digits > text.size()) return std::nullopt;
    int value = 0;
    for (qsizetype k = from; k < from + digits; ++k) {
        const int digit = text::hexDigitValue(text[k].unicode());
        if (digit < 0) return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

// The braces end the number, so a literal digit after it is not absorbed: U+0041 followed by "1"
// becomes `\x{41}1`.
void appendCodePoint(QString &out, char32_t codePoint) {
    out += u"\\x{";
    out += QString::number(static_cast<uint>(codePoint), 16).toUpper();
    out += u'}';
}

// Copies the character at `i` (a whole surrogate pair, or U+FFFD for a lone surrogate) and returns the
// index after it.
qsizetype appendLiteralCharacter(QStringView pattern, qsizetype i, QString &out) {
    if (startsPairAt(pattern, i)) {
        out += pattern.mid(i, 2);
        return i + 2;
    }
    const char16_t c = pattern[i].unicode();
    out += QChar::isSurrogate(c) ? QChar(kReplacementCharacter) : QChar(c);
    return i + 1;
}

// `\u` escapes: a high and a low surrogate escape in a row form one code point; a lone surrogate
// becomes U+FFFD, as it does in subjects.
qsizetype appendUnicodeEscape(QStringView pattern, qsizetype i, int unit, QString &out) {
    if (QChar::isHighSurrogate(static_cast<char32_t>(unit)) && pattern.mid(i, 2) == u"\\u") {
        if (const auto low = hexValue(pattern, i + 2, 4); low && QChar::isLowSurrogate(static_cast<char32_t>(*low))) {
            appendCodePoint(out, QChar::surrogateToUcs4(static_cast<char16_t>(unit), static_cast<char16_t>(*low)));
            return i + 6;
        }
    }
    appendCodePoint(out, QChar::isSurrogate(static_cast<char32_t>(unit)) ? kReplacementCharacter
                                                                         : static_cast<char32_t>(unit));
    return i;
}

// Rewrites the escape whose backslash is at `i - 1`; returns the index after it.
qsizetype rewriteEscape(QStringView pattern, qsizetype i, bool inClass, QString &out) {
    const char16_t e = pattern[i].unicode();
    switch (e) {
    case u's':
        // Inside a class the members join the brackets that are already open; outside they need
        // their own.
        if (!inClass) out += u'[';
        out += kSpaceMembers;
        if (!inClass) out += u']';
        return i + 1;
    case u'S':
        // A negated set has no member list to splice into an open class. The Regex constructor
        // catches this and adds the pattern to the message.
        if (inClass) throw std::invalid_argument("\\S inside a character class is not supported");
        out += u"[^";
        out += kSpaceMembers;
        out += u']';
        return i + 1;
    case u'd':
    case u'D':
    case u'w':
    case u'W':
    case u'f':
    case u'n':
    case u'r':
    case u't':
        // These pass through unchanged. `\d` and `\w` stay ASCII because the constructor does not
        // set UseUnicodePropertiesOption.
        out += u'\\';
        out += QChar(e);
        return i + 1;
    case u'b':
        // Inside a class \b is a backspace in both dialects; spelled out to leave no doubt.
        out += inClass ? u"\\x{8}" : u"\\b";
        return i + 1;
    case u'B': out += inClass ? u"B" : u"\\B"; return i + 1;
    case u'v': // PCRE2 reads \v as "any vertical space"
        out += u"\\x{B}";
        return i + 1;
    case u'c':
        if (i + 1 < pattern.size() && text::isAsciiLetter(pattern[i + 1].unicode())) {
            out += u"\\c";
            out += pattern[i + 1];
            return i + 2;
        }
        // Without a letter after it the backslash stands for itself: `\c1` becomes `\\c1`, which
        // matches a backslash, "c" and "1".
        out += u"\\\\c";
        return i + 1;
    case u'x':
        if (const auto value = hexValue(pattern, i + 1, 2)) {
            appendCodePoint(out, static_cast<char32_t>(*value));
            return i + 3;
        }
        // With fewer than two hex digits this is a plain "x", and whatever follows is read as
        // ordinary pattern text.
        out += u'x';
        return i + 1;
    case u'u':
        if (const auto value = hexValue(pattern, i + 1, 4)) return appendUnicodeEscape(pattern, i + 5, *value, out);
        out += u'u';
        return i + 1;
    // Only `\k<` outside a class is kept as a named reference; the main loop then copies the name.
    // Anywhere else it is the letter "k".
    case u'k': out += !inClass && i + 1 < pattern.size() && pattern[i + 1] == u'<' ? u"\\k" : u"k"; return i + 1;
    case u'0':
        // `\0` is NUL only when no digit follows; otherwise it leaves the switch and is handled
        // like the other digits below.
        if (i + 1 >= pattern.size() || !text::isAsciiDigit(pattern[i + 1].unicode())) {
            out += u"\\x{0}";
            return i + 1;
        }
        break;
    default: break;
    }
    // Only the first digit is consumed here. The main loop copies the rest, so `\12` reaches PCRE2
    // as `\12`.
    if (text::isAsciiDigit(e)) {
        out += u'\\';
        out += QChar(e);
        return i + 1;
    }
    // Any other letter is an identity escape in ECMAScript but may mean something to PCRE2 (\a, \h, \z).
    if (text::isAsciiLetter(e)) {
        out += QChar(e);
        return i + 1;
    }
    // PCRE2 reads a backslash before ASCII punctuation as a literal, so the escape can stay and
    // keeps characters such as `.` or `[` from being rewritten.
    if (e < 0x80) {
        out += u'\\';
        out += QChar(e);
        return i + 1;
    }
    // Beyond ASCII nothing is special; the backslash goes so a split surrogate pair joins up again.
    return appendLiteralCharacter(pattern, i, out);
}

// Walks the pattern once, with `inClass` as the only context, because `.`, `$` and `[` mean
// something else between brackets. Every step must move `i` forward. Syntax errors such as an
// unclosed group are left for PCRE2 to report.
QString rewriteForPcre(QStringView pattern) {
    QString out;
    out.reserve(pattern.size() * 2);
    bool inClass = false;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const char16_t c = pattern[i].unicode();
        if (c == u'\\') {
            // rewriteEscape reads the unit after the backslash without a bounds check, so a
            // trailing backslash has to stop here.
            if (i + 1 >= pattern.size()) throw std::invalid_argument("pattern ends with a backslash");
            i = rewriteEscape(pattern, i + 1, inClass, out);
            continue;
        }
        if (inClass) {
            if (c == u']') {
                inClass = false;
                out += u']';
                ++i;
            } else if (c == u'[') { // PCRE2 would start a POSIX class at "[:"
                out += u"\\[";
                ++i;
            } else {
                i = appendLiteralCharacter(pattern, i, out);
            }
            continue;
        }
        switch (c) {
        case u'[':
            if (pattern.mid(i, 2) == u"[]") { // matches nothing; PCRE2 would read "]" as a member
                out += u"(?!)";
                i += 2;
            } else if (pattern.mid(i, 3) == u"[^]") { // matches any unit
                out += u"[\\x{0}-\\x{10FFFF}]";
                i += 3;
            } else {
                out += u'[';
                ++i;
                if (i < pattern.size() && pattern[i] == u'^') {
                    out += u'^';
                    ++i;
                }
                // The two cases above have taken out a `]` in first position, so the next
                // unescaped `]` closes the class in both dialects.
                inClass = true;
            }
            break;
        case u'.':
            out += kDot;
            ++i;
            break;
        case u'$':
            // PCRE2's own `$` also matches before a final line feed, so "a\n" would pass `a$`;
            // `\z` accepts the very end only.
            out += u"\\z";
            ++i;
            break;
        default: i = appendLiteralCharacter(pattern, i, out); break;
        }
    }
    return out;
}

// QRegularExpression refuses a subject with a lone surrogate; the copy keeps every offset.
std::optional<QString> subjectWithoutLoneSurrogates(QStringView subject) {
    // Stays empty when there is nothing to replace, so the usual subject is searched in place
    // without a copy.
    std::optional<QString> copy;
    for (qsizetype i = 0; i < subject.size(); ++i) {
        if (startsPairAt(subject, i)) {
            // Steps over the low half too, which would otherwise be taken for a lone surrogate on
            // the next round.
            ++i;
            continue;
        }
        if (QChar::isSurrogate(subject[i].unicode())) {
            if (!copy) copy = subject.toString();
            (*copy)[i] = QChar(kReplacementCharacter);
        }
    }
    return copy;
}

QString cut(QStringView subject, qsizetype start, qsizetype end) {
    if (start == end) return QStringLiteral(""); // empty but not null: the group took part
    return subject.sliced(start, end - start).toString();
}

// Runs the search on `searchable` (same length as `original`) and cuts every capture from `original`.
RegexMatch runMatch(const QRegularExpression &compiled, QStringView original, QStringView searchable, qsizetype from) {
    RegexMatch result;
    // `from` equal to the size is allowed, since an empty match can sit at the very end.
    if (from < 0 || from > searchable.size()) return result;
    if (splitsPairAt(searchable, from)) ++from;
    // `searchable` holds no lone surrogate, so PCRE2's own UTF check (a pass over the subject) is skipped.
    const QRegularExpressionMatch found = compiled.match(searchable, from, QRegularExpression::NormalMatch,
                                                         QRegularExpression::DontCheckSubjectStringMatchOption);
    if (!found.hasMatch()) return result;
    result.matched = true;
    result.start = found.capturedStart(0);
    result.end = found.capturedEnd(0);
    // captureCount() leaves out the whole match, hence the extra one: `(a)(b)` gives three
    // entries. Counting from the pattern gives trailing groups that took no part an entry as well.
    const int groupCount = compiled.captureCount() + 1;
    result.groups.reserve(groupCount);
    result.groupStarts.reserve(groupCount);
    result.groupEnds.reserve(groupCount);
    for (int g = 0; g < groupCount; ++g) {
        const qsizetype start = found.capturedStart(g);
        const qsizetype end = found.capturedEnd(g);
        // An unmatched group reports -1 as its start. It still gets an entry in each list, so the
        // same index fits all three.
        const bool took = start >= 0 && end >= start;
        result.groups.append(took ? cut(original, start, end) : QString());
        result.groupStarts.append(took ? start : -1);
        result.groupEnds.append(took ? end : -1);
    }
    return result;
}

// Where the next search starts after `match`: an empty match moves on by one unit (runMatch steps off
// the middle of a pair).
qsizetype nextSearchStart(const RegexMatch &match) {
    // After a match from 3 to 5 the search resumes at 5; after an empty match at 3 it resumes at
    // 4, since searching from 3 again would find the same match forever.
    return match.end == match.start ? match.end + 1 : match.end;
}

struct RegistryState {
    QMutex mutex;
    QList<RegexPatternRegistry::Entry> entries;
};

// The state is built on the first call, so patterns can be registered during static initialisation
// whatever order the source files are initialised in.
RegistryState &registryState() {
    static RegistryState state;
    return state;
}

} // namespace

QString RegexMatch::group(int i) const {
    return i >= 0 && i < groups.size() ? groups[i] : QString();
}

// Relies on cut() returning an empty but non-null string for a group that matched nothing, which
// isEmpty() could not tell from an unmatched one.
bool RegexMatch::hasGroup(int i) const {
    return i >= 0 && i < groups.size() && !groups[i].isNull();
}

qsizetype RegexMatch::groupStart(int i) const {
    return i >= 0 && i < groupStarts.size() ? groupStarts[i] : -1;
}

qsizetype RegexMatch::groupEnd(int i) const {
    return i >= 0 && i < groupEnds.size() ? groupEnds[i] : -1;
}

// A refused rewrite and a failed compilation both end in std::invalid_argument, with a message
// that quotes the pattern as written.
Regex::Regex(QStringView ecmaPattern, Flag flags) : _pattern(ecmaPattern.toString()), _flags(flags) {
    QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
    if (flags == Flag::CaseInsensitive) options |= QRegularExpression::CaseInsensitiveOption;
    try {
        _compiled = QRegularExpression(rewriteForPcre(ecmaPattern), options);
    } catch (const std::invalid_argument &error) {
        throw std::invalid_argument("Invalid regular expression /" + text::toUtf8(_pattern).toStdString() +
                                    "/: " + error.what());
    }
    // QRegularExpression reports a syntax error through its state instead of throwing, so it has
    // to be asked.
    if (!_compiled.isValid())
        throw std::invalid_argument("Invalid regular expression /" + text::toUtf8(_pattern).toStdString() +
                                    "/: " + _compiled.errorString().toStdString());
}

bool Regex::test(QStringView subject) const {
    return match(subject).matched;
}

RegexMatch Regex::match(QStringView subject, qsizetype from) const {
    const std::optional<QString> copy = subjectWithoutLoneSurrogates(subject);
    // The copy must outlive the search, which only views it. The result owns its strings and
    // depends on neither text.
    return runMatch(_compiled, subject, copy ? QStringView(*copy) : subject, from);
}

QList<RegexMatch> Regex::matchAll(QStringView subject) const {
    // The surrogate scan is done once here and shared by all the searches below.
    const std::optional<QString> copy = subjectWithoutLoneSurrogates(subject);
    const QStringView searchable = copy ? QStringView(*copy) : subject;
    QList<RegexMatch> matches;
    qsizetype from = 0;
    // The end itself is searched too: `a*` on "ba" gives an empty match at 0, "a" at 1 and an
    // empty match at 2.
    while (from <= searchable.size()) {
        RegexMatch found = runMatch(_compiled, subject, searchable, from);
        if (!found.matched) break;
        from = nextSearchStart(found);
        matches.append(std::move(found));
    }
    return matches;
}

QString Regex::replace(QStringView subject, const std::function<QString(const RegexMatch &)> &replacement) const {
    QString result;
    qsizetype copied = 0;
    for (const RegexMatch &found : matchAll(subject)) {
        // Matches come in ascending order and do not overlap, so this length is never negative.
        // Replacing `\d` by "#" in "a1b2" copies "a" and "b" and gives "a#b#".
        result += subject.sliced(copied, found.start - copied);
        result += replacement(found);
        copied = found.end;
    }
    result += subject.sliced(copied);
    return result;
}

QStringList Regex::split(QStringView subject) const {
    const std::optional<QString> copy = subjectWithoutLoneSurrogates(subject);
    const QStringView searchable = copy ? QStringView(*copy) : subject;
    // An empty subject has no pieces to cut: a pattern that matches it gives an empty list, any
    // other gives one empty string.
    if (subject.isEmpty())
        return runMatch(_compiled, subject, searchable, 0).matched ? QStringList() : QStringList{QStringLiteral("")};

    QStringList parts;
    qsizetype pieceStart = 0;
    qsizetype from = 0;
    // Unlike in matchAll, the end is not searched, because a match there separates nothing. An
    // empty pattern on "ab" gives "a" and "b".
    while (from < searchable.size()) {
        const RegexMatch found = runMatch(_compiled, subject, searchable, from);
        if (!found.matched || found.start >= searchable.size()) break;
        // A match that ends where the current piece starts would give an empty piece: move on.
        if (found.end == pieceStart) {
            from = nextSearchStart(found);
            continue;
        }
        parts.append(subject.sliced(pieceStart, found.start - pieceStart).toString());
        // Group 0 is the separator itself and is left out: `(\d)` on "a1b" gives "a", "1", "b".
        for (qsizetype g = 1; g < found.groups.size(); ++g)
            parts.append(found.groups[g]);
        pieceStart = found.end;
        from = pieceStart;
    }
    // The last piece is added even when empty, so "a," split at the comma gives "a" and "".
    parts.append(subject.sliced(pieceStart).toString());
    return parts;
}

QString Regex::escape(QStringView text) {
    QString out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (text::isAsciiLetter(c) || text::isAsciiDigit(c) || c == u'_') {
            out += QChar(c);
            continue;
        }
        // The rewrite understands this backslash: it keeps it before ASCII and drops it before
        // anything else. "a.b" becomes `a\.b`.
        out += u'\\';
        if (startsPairAt(text, i)) {
            out += text.mid(i, 2);
            ++i;
        } else {
            out += QChar::isSurrogate(c) ? QChar(kReplacementCharacter) : QChar(c);
        }
    }
    return out;
}

// Compares against every known entry under the lock, so two threads adding the same pair still
// leave one.
void RegexPatternRegistry::add(const char *utf8Pattern, Regex::Flag flags) {
    Entry entry{QString::fromUtf8(utf8Pattern), flags};
    RegistryState &state = registryState();
    const QMutexLocker lock(&state.mutex);
    for (const Entry &known : state.entries) {
        if (known.pattern == entry.pattern && known.flags == entry.flags) return;
    }
    state.entries.append(std::move(entry));
}

QList<RegexPatternRegistry::Entry> RegexPatternRegistry::all() {
    RegistryState &state = registryState();
    const QMutexLocker lock(&state.mutex);
    // The list is copied while the lock is held, so the caller can walk it freely and later
    // additions do not show up in it.
    return state.entries;
}

} // namespace nimbral
