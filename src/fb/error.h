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
    QString message() const { return m_message; }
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

    // An attach that failed, told in Turkish with Firebird's text kept after it.
    static Error connectFailure(const Error &cause);

private:
    QString m_message;
    QByteArray m_utf8;
    int m_sqlCode;
    long m_gdsCode;
    QString m_sqlState;
    QList<long> m_gdsCodes;
    bool m_connectFailure = false;
};

}
