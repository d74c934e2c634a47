#pragma once

#include <stdexcept>

#include <QString>

// The exception kinds the system raises and catches by kind. They carry the
// user-facing text; an operation boundary turns any of them into E_FAIL.
class Exception : public std::runtime_error {
public:
    explicit Exception(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A text that is not a valid number, date or GUID.
class EConvertError : public Exception {
    using Exception::Exception;
};
// A variant that cannot take the requested type (Null to a number, say).
class EVariantError : public Exception {
    using Exception::Exception;
};
// Freeing an object that is still referenced.
class EInvalidPointer : public Exception {
    using Exception::Exception;
};
// A programming error caught by an assertion ("%s不支持ISqlCollection").
class EAssertionFailed : public Exception {
    using Exception::Exception;
};
// Stopped by the user or a failed database step: the generic failure.
class EAbort : public Exception {
    using Exception::Exception;
};
