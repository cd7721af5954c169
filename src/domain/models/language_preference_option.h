#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace nimbral {

// A language the user can prefer for audio or subtitles, with the lower-case codes and names that
// tracks use for it.
class LanguagePreferenceOption {
public:
    LanguagePreferenceOption(QString code, QString label, QStringList aliases)
        : m_code(std::move(code)), m_label(std::move(label)), m_aliases(std::move(aliases)) {}

    const QString &code() const { return m_code; }
    const QString &label() const { return m_label; }
    const QStringList &aliases() const { return m_aliases; }

    // The fixed choices in display order; the first is the stream default ("") and has no aliases.
    static const QList<LanguagePreferenceOption> &all();

private:
    QString m_code;
    QString m_label;
    QStringList m_aliases;
};

} // namespace nimbral
