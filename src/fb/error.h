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
    bool isConnectionLost() const;

    void setGdsCodes(const QList<long> &codes) { m_gdsCodes = codes; }

private:
    QString m_message;
    QByteArray m_utf8;
    int m_sqlCode;
    long m_gdsCode;
    QString m_sqlState;
    QList<long> m_gdsCodes;
};

}
