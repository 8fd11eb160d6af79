#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <exception>

namespace fb {

// Every failure of the data layers: Firebird's own status, or a refusal of ours (codes then 0).
class Error : public std::exception
{
public:
    explicit Error(const QString &message, int sqlCode = 0, long gdsCode = 0, const QString &sqlState = {});

    const char *what() const noexcept override;
    // What the user reads: one sentence of ours, or the engine's own text when it is all we have.
    QString message() const { return m_message; }
    // The engine's lines behind a message of ours, for support; empty when there are none.
    QString details() const { return m_details; }
    void setDetails(const QString &details) { m_details = details; }
    // The operating system's error number the engine reported (ENOENT, EACCES ...), or 0.
    int osError() const { return m_osError; }
    void setOsError(int code) { m_osError = code; }
    int sqlCode() const { return m_sqlCode; }
    long gdsCode() const { return m_gdsCode; }
    QString sqlState() const { return m_sqlState; }
    bool hasGdsCode(long code) const;

    bool isLockConflict() const;
    // A connection that was up and went away; a refused attach is a connect failure instead.
    bool isConnectionLost() const;
    bool isConnectFailure() const { return m_connectFailure; }
    // True when the text is Firebird's own (English), not one of ours.
    bool isFromServer() const { return !m_gdsCodes.isEmpty(); }

    void setGdsCodes(const QList<long> &codes) { m_gdsCodes = codes; }
    QList<long> gdsCodes() const { return m_gdsCodes; }

    // An attach that failed, told in Turkish; Firebird's text becomes the details.
    static Error connectFailure(const Error &cause);
    // Why an attach failed, in Turkish: "kitap bu bilgisayarda başka bir program tarafından açık".
    QString reason() const { return m_reason; }

private:
    QString m_message;
    QString m_details;
    QString m_reason;
    QByteArray m_utf8;
    int m_osError = 0;
    int m_sqlCode;
    long m_gdsCode;
    QString m_sqlState;
    QList<long> m_gdsCodes;
    bool m_connectFailure = false;
};

}
