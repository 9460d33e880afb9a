// SPDX-License-Identifier: MIT
#include "core/runtime/error_reporting.h"

#include <QCoreApplication>
#include <QTest>

namespace {
// Counts what reaches the handler that was installed before the toolkit hook.
int g_previousHandlerCalls = 0;
void countingHandler(QtMsgType, const QMessageLogContext &, const QString &) { ++g_previousHandlerCalls; }
} // namespace

class TestErrorHooks : public QObject {
    Q_OBJECT

private:
    // Filled by the observer from initTestCase() and emptied by init() before each test, so the
    // expected sizes start from zero.
    QList<ErrorDetails> m_reported;

private slots:
    void initTestCase()
    {
        setErrorReportObserverForTesting([this](const ErrorDetails &details) { m_reported << details; });
    }
    void init() { m_reported.clear(); }

    void errorInUnawaitedWorkIsReportedOnceAndHandled()
    {
        installPlatformErrorHook();
        runUnawaited([] { throw std::runtime_error("disk on fire"); });
        QVERIFY(m_reported.isEmpty()); // the hook does not wait for the report
        // The report arrives later, so this runs the event loop until it does or the time is up.
        QTRY_COMPARE(m_reported.size(), 1);
        QCOMPARE(m_reported[0].error, QStringLiteral("disk on fire"));
        QVERIFY(reportUncaughtError(QStringLiteral("again"), QString()));
        QTRY_COMPARE(m_reported.size(), 2);
    }

    void toolkitHookChainsToThePreviousHandler()
    {
        // This must be installed first, so that the hook finds it as the previous handler.
        qInstallMessageHandler(countingHandler);
        installToolkitErrorHook();
        g_previousHandlerCalls = 0;
        qCritical("a toolkit error");
        qDebug("an ordinary line");
        // Both lines are passed on, but just the critical one becomes a report.
        QCOMPARE(g_previousHandlerCalls, 2);
        QTRY_COMPARE(m_reported.size(), 1);
        QCOMPARE(m_reported[0].error, QStringLiteral("a toolkit error"));
        qInstallMessageHandler(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestErrorHooks)
#include "tst_error_hooks.moc"
