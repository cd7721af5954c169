#pragma once

#include <QString>
#include <stdexcept>

namespace nimbral {

// A caller passed a value that the operation refuses outright; nothing was read or written.
class ArgumentError : public std::invalid_argument {
public:
    ArgumentError(QString name, QString invalidValue, QString message);

    const QString &name() const { return m_name; }
    const QString &invalidValue() const { return m_invalidValue; }
    const QString &message() const { return m_message; }

    // "Invalid argument (<name>): <message>: "<value>"", also what() in UTF-8.
    QString toString() const;

private:
    QString m_name;
    QString m_invalidValue;
    QString m_message;
};

} // namespace nimbral
