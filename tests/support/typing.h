#pragma once

#include <QString>
#include <QtTest>

namespace testing {

// Types text key by key, Turkish letters included (QTest's own typing knows ASCII only).
inline void type(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        const auto key = Qt::Key(c.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Press, widget, key, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, key, QString(c), Qt::NoModifier);
    }
}

}
