#pragma once

#include "domain/models/saved_source_record.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQmlIntegration>
#include <functional>

namespace nimbral {

class DialogRouter;

// The question asked before a saved source and everything stored for it are deleted, in English in every
// language. Shared by the manage dialog and the settings window's sources page.
class RemoveSourceConfirmation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("RemoveSourceConfirmation::ask builds the question.")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(QString removeLabel READ removeLabel CONSTANT)

public:
    RemoveSourceConfirmation(const SavedSourceRecord &record, std::function<void(QVariant)> close,
                             QObject *parent = nullptr);

    // Shows the question over whatever is open and answers true only when Remove Source was pressed;
    // Cancel, Escape and a press outside answer false. A failure to show reaches the caller.
    static QCoro::Task<bool> ask(DialogRouter &router, SavedSourceRecord record);

    static QString title() { return QStringLiteral("Remove Saved Source?"); }
    QString message() const { return m_message; }
    static QString cancelLabel() { return QStringLiteral("Cancel"); }
    static QString removeLabel() { return QStringLiteral("Remove Source"); }

    Q_INVOKABLE void cancel();
    Q_INVOKABLE void confirm();

private:
    std::function<void(QVariant)> m_close;
    QString m_message;
};

} // namespace nimbral
