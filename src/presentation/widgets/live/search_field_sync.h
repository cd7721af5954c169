#pragma once

#include <QString>
#include <optional>

namespace nimbral {

// Keeps a search field and the controller's search text in step without fighting the user's typing:
// the field reports its edits, and a text the controller holds is taken into the field only when it
// changed somewhere else, or when the field is not focused and shows something else. Pure state.
class SearchFieldSync {
public:
    explicit SearchFieldSync(QString initialQuery = {});

    // An edit or Enter: the text to report.
    QString edited(const QString &fieldText);
    // An edit whose report is held back for now.
    void typed(const QString &fieldText) { m_fieldText = fieldText; }
    // The clear button or "Reset Search": the field empties; the empty text is reported.
    QString cleared();
    void setFocused(bool focused) { m_focused = focused; }

    // The controller's query as it stands now. The text the field must take, when it must change. An idle
    // field with a report still to come keeps its text.
    std::optional<QString> receive(const QString &query, bool reportPending = false);
    // The query differs from the one received last and from the text reported last.
    bool isChangedElsewhere(const QString &query) const { return query != m_previousQuery && query != m_lastReported; }

    const QString &lastReportedQuery() const { return m_lastReported; }
    const QString &fieldText() const { return m_fieldText; }

private:
    QString m_previousQuery;
    QString m_lastReported;
    QString m_fieldText;
    bool m_focused = false;
};

} // namespace nimbral
