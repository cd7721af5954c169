/*
 * Composes one message from an argument's name, its refused value and the reason, for both what()
 * and toString().
 */
#include "infrastructure/storage/argument_error.h"

#include "core/text/text.h"

namespace nimbral {

namespace {

QString describe(const QString &name, const QString &invalidValue, const QString &message) {
    return QStringLiteral("Invalid argument (") + name + QStringLiteral("): ") + message + QStringLiteral(": \"") +
           invalidValue + QLatin1Char('"');
}

} // namespace

// The base is initialised before the members, so describe() reads the three texts before they are
// moved from.
ArgumentError::ArgumentError(QString name, QString invalidValue, QString message)
    : std::invalid_argument(text::toUtf8(describe(name, invalidValue, message)).toStdString()), m_name(std::move(name)),
      m_invalidValue(std::move(invalidValue)), m_message(std::move(message)) {}

QString ArgumentError::toString() const {
    return describe(m_name, m_invalidValue, m_message);
}

} // namespace nimbral
