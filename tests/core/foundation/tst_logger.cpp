// SPDX-License-Identifier: MIT
#include "base/logger/logger.h"

#include <QRegularExpression>
#include <QTest>

// Checks which records the log threshold lets through and how a record is rendered as a developer
// line. For every test, init attaches a listener that formats each record it receives into
// m_lines, and cleanup detaches it again. The print tests then read their outcome from m_lines,
// while the last test formats a hand-built record directly. Neither init nor cleanup touches the
// threshold, so a test that prints has to set its own first.
class TestLogger : public QObject {
    Q_OBJECT

private:
    QStringList m_lines;
    int m_listener = 0;

private slots:
    void init()
    {
        // One test object serves all the test functions, so lines left by the previous test would
        // spoil the counts.
        m_lines.clear();
        m_listener
            = Logger::subscribe([this](const LogRecord &record) { m_lines << Logger::formatDeveloperLine(record); });
    }
    // Without this, each test would leave one more listener behind and later lines would be
    // collected several times.
    void cleanup() { Logger::unsubscribe(m_listener); }

    void offThresholdSilencesEveryOperation()
    {
        Logger::setThreshold(LogLevel::Off);
        printDebugLog(QStringLiteral("abc"));
        printWarningLog(QStringLiteral("careful"));
        printErrorLog(QStringLiteral("boom"), QStringLiteral("trace"));
        QVERIFY(m_lines.isEmpty());
    }

    void thresholdBetweenLevelsFiltersByValue()
    {
        // Errors are logged as SEVERE and debug output as SHOUT, which ranks above it. So the
        // warning is dropped here while the debug line passes.
        Logger::setThreshold(LogLevel::Severe);
        printWarningLog(QStringLiteral("dropped"));
        printErrorLog(QStringLiteral("kept"), {});
        printDebugLog(QStringLiteral("kept too"));
        QCOMPARE(m_lines.size(), 2);
        QVERIFY(m_lines[0].startsWith(QStringLiteral("SEVERE: ")));
        QVERIFY(m_lines[1].startsWith(QStringLiteral("SHOUT: ")));
    }

    void lowestThresholdWritesEveryLineInTheDeveloperFormat()
    {
        Logger::setThreshold(LogLevel::All);
        printDebugLog(QStringLiteral("abc"));
        printWarningLog(QStringLiteral("sentry is not enabled, please check the .env file"));
        printErrorLog(QStringLiteral("boom"), QStringLiteral("trace"));
        QCOMPARE(m_lines.size(), 3);

        // These lines carry the current time, so only their shape can be checked: three fraction
        // digits, or six when microseconds follow.
        const QRegularExpression shape(
            QStringLiteral(R"(^(SHOUT|WARNING|SEVERE): \d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}(\d{3})?: (.*)$)"));
        for (const QString &line : m_lines)
            QVERIFY2(shape.match(line).hasMatch(), qPrintable(line));
        QVERIFY(m_lines[0].startsWith(QStringLiteral("SHOUT: ")) && m_lines[0].endsWith(QStringLiteral(": abc")));
        QVERIFY(m_lines[1].startsWith(QStringLiteral("WARNING: ")));
        // An error record carries no message; its error and trace are not written.
        QVERIFY(m_lines[2].startsWith(QStringLiteral("SEVERE: ")) && m_lines[2].endsWith(QStringLiteral(": null")));
        QVERIFY(!m_lines[2].contains(QStringLiteral("boom")));
    }

    void microsecondsAppearOnlyWhenNotZero_data()
    {
        QTest::addColumn<int>("microsecond");
        QTest::addColumn<QString>("expectedTime");
        QTest::newRow("zero") << 0 << QStringLiteral("2026-12-15 10:00:00.042");
        // 42 ms and 5 µs give .042005: the microseconds are padded to three digits.
        QTest::newRow("five") << 5 << QStringLiteral("2026-12-15 10:00:00.042005");
        QTest::newRow("max") << 999 << QStringLiteral("2026-12-15 10:00:00.042999");
    }
    void microsecondsAppearOnlyWhenNotZero()
    {
        QFETCH(int, microsecond);
        QFETCH(QString, expectedTime);
        LogRecord record;
        record.level = LogLevel::Shout;
        record.message = QStringLiteral("x");
        // QTime stops at milliseconds, so the microseconds travel in a field of their own.
        record.time = QDateTime(QDate(2026, 12, 15), QTime(10, 0, 0, 42));
        record.microsecond = microsecond;
        QCOMPARE(Logger::formatDeveloperLine(record), QStringLiteral("SHOUT: ") + expectedTime + QStringLiteral(": x"));
    }
};

QTEST_GUILESS_MAIN(TestLogger)
#include "tst_logger.moc"
