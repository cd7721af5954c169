#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>

// Regular expressions in the ECMAScript dialect. The pattern is rewritten for PCRE2 so that `$` is the
// end of input only, `\s`/`\S` and `.` use the ECMAScript sets, and `\d`, `\w`, `\b` stay ASCII.
// Nothing else in the project builds a QRegularExpression.
//
// Fixed patterns are compiled once per thread, at their use site, through NIMBRAL_FIXED_REGEX:
//
//     bool isSourceFileName(QStringView name) {
//         NIMBRAL_FIXED_REGEX(sourceFile, "^src_[a-zA-Z0-9_-]+$", Regex::Flag::None);
//         return sourceFile.test(name);
//     }
//
// The macro declares a function-local `thread_local const Regex` (parsers run on workers and no
// QRegularExpression is shared between threads) and registers the pattern at static initialisation,
// so one test can compile every fixed pattern linked into its program. Patterns built from data use
// Regex::escape() and are compiled per call.
namespace nimbral {

struct RegexMatch {
    bool matched = false;
    qsizetype start = -1;
    qsizetype end = -1;
    QStringList groups;           // 0 = whole match; an unmatched group is a null QString
    QList<qsizetype> groupStarts; // -1 for an unmatched group
    QList<qsizetype> groupEnds;   // -1 for an unmatched group

    QString group(int i) const; // null when out of range or unmatched
    bool hasGroup(int i) const; // the group took part in the match (possibly empty)
    qsizetype groupStart(int i) const;
    qsizetype groupEnd(int i) const;
};

class Regex {
public:
    enum class Flag { None = 0, CaseInsensitive = 1 };

    // Throws std::invalid_argument when the pattern does not compile.
    explicit Regex(QStringView ecmaPattern, Flag flags = Flag::None);

    bool test(QStringView subject) const; // a match anywhere, like RegExp.test
    // The first match starting at or after `from`; the text before `from` still counts for \b and lookbehind.
    // Each call scans the subject once for lone surrogates: to walk a long text, use matchAll().
    RegexMatch match(QStringView subject, qsizetype from = 0) const;
    // Every match left to right; after an empty match the search moves on by one code unit.
    QList<RegexMatch> matchAll(QStringView subject) const;
    // Replaces every match by the callback's text, taken literally ("\1" and "$1" are not interpreted).
    QString replace(QStringView subject, const std::function<QString(const RegexMatch &)> &replacement) const;
    // String.prototype.split: captured groups are spliced into the result (null when unmatched).
    QStringList split(QStringView subject) const;

    // A backslash before every unit outside [A-Za-z0-9_]; a lone surrogate becomes U+FFFD.
    static QString escape(QStringView text);

    const QString &pattern() const { return _pattern; } // as written, before the rewrite
    Flag flags() const { return _flags; }

private:
    QString _pattern;
    Flag _flags;
    QRegularExpression _compiled;
};

struct RegexPatternRegistry {
    struct Entry {
        QString pattern;
        Regex::Flag flags;
    };
    // Thread-safe; a repeated (pattern, flags) pair is kept once.
    static void add(const char *utf8Pattern, Regex::Flag flags);
    static QList<Entry> all(); // in registration order
};

namespace detail {
// Instantiated once per use site (Tag is a local type); its initialiser runs at static initialisation.
template <typename Tag> struct FixedRegexRegistration {
    static inline const bool registered = (RegexPatternRegistry::add(Tag::pattern(), Tag::flags()), true);
};
} // namespace detail

} // namespace nimbral

// Declares `name`, a function-local `thread_local const nimbral::Regex`, and registers its pattern.
// Use it inside a function body; `patternLiteral` must be a string literal (UTF-8).
#define NIMBRAL_FIXED_REGEX(name, patternLiteral, flagsValue)                                                          \
    struct name##_FixedRegexTag {                                                                                      \
        static constexpr const char *pattern() { return patternLiteral; }                                              \
        static constexpr ::nimbral::Regex::Flag flags() { return flagsValue; }                                         \
    };                                                                                                                 \
    (void)::nimbral::detail::FixedRegexRegistration<name##_FixedRegexTag>::registered;                                 \
    thread_local const ::nimbral::Regex name(QStringView(u"" patternLiteral), flagsValue)
