// SPDX-License-Identifier: MIT
#include "core/utils/sp_util.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtConcurrent>

#include <atomic>

// Checks when the preference store behind SpUtil is opened, how often, and what reads and writes
// answer while it is not open. A test installs a store factory, and getInstance then runs it;
// m_opens counts those runs. Before each test init resets SpUtil and the counter, but the
// temporary directory lives as long as the test object. The ini file therefore carries over from
// test to test, and the order of the slots matters.
class TestSpUtil : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Atomic because the factory may run on a thread pool thread while the test reads the count.
    std::atomic<int> m_opens { 0 };

    QString storePath() const { return m_dir.filePath(QStringLiteral("prefs.ini")); }

    void useCountingStore(int openDelayMs)
    {
        SpUtil::setStoreFactory([this, openDelayMs] {
            // Counted before the delay, so a second caller that enters during the sleep is counted
            // too.
            ++m_opens;
            // Widen the window in which a second caller could slip past the first check.
            QThread::msleep(openDelayMs);
            return std::make_unique<QSettings>(storePath(), QSettings::IniFormat);
        });
    }

private slots:
    void init()
    {
        SpUtil::resetForTesting();
        m_opens = 0;
    }

    void beforeOpeningNothingIsAnsweredOrStored()
    {
        // An empty optional means that no store is open; false, as expected below, means that the
        // store is open but lacks the key.
        QVERIFY(!SpUtil::containsKey(kLicenseBoolKey).has_value());
        QVERIFY(!SpUtil::putBool(kLicenseBoolKey, true).has_value());
        useCountingStore(0);
        SpUtil::getInstance();
        QCOMPARE(SpUtil::containsKey(kLicenseBoolKey), std::optional<bool>(false));
    }

    void concurrentFirstCallsOpenTheStoreOnce()
    {
        useCountingStore(150);
        auto first = QtConcurrent::run([] { return &SpUtil::getInstance(); });
        auto second = QtConcurrent::run([] { return &SpUtil::getInstance(); });
        // result() waits for both calls, so the count below is final.
        QCOMPARE(first.result(), second.result());
        QCOMPARE(m_opens.load(), 1);
        QCOMPARE(&SpUtil::getInstance(), first.result());
        QCOMPARE(m_opens.load(), 1);
    }

    void storedFlagIsSeenAtOnceAndAfterARestart()
    {
        useCountingStore(0);
        SpUtil::getInstance();
        QCOMPARE(SpUtil::containsKey(kLicenseBoolKey), std::optional<bool>(false));
        // The stored value is false on purpose: containsKey must report that the key is present,
        // not what it holds.
        auto pending = SpUtil::putBool(kLicenseBoolKey, false);
        QVERIFY(pending.has_value());
        QCOMPARE(SpUtil::containsKey(kLicenseBoolKey), std::optional<bool>(true));
        // Waits for the write to finish before the reset below stands in for a restart.
        QVERIFY(pending->result());

        SpUtil::resetForTesting(); // a new run of the app
        // The factory is not installed again, so this relies on the reset keeping it.
        SpUtil::getInstance();
        QCOMPARE(SpUtil::containsKey(kLicenseBoolKey), std::optional<bool>(true));
    }

    void aFailedOpenPublishesNothingAndALaterCallRetries()
    {
        bool fail = true;
        // fail is captured by reference, so changing it later alters the factory already
        // installed.
        SpUtil::setStoreFactory([this, &fail]() -> std::unique_ptr<QSettings> {
            ++m_opens;
            if (fail)
                throw std::runtime_error("store unavailable");
            return std::make_unique<QSettings>(storePath(), QSettings::IniFormat);
        });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, SpUtil::getInstance());
        QVERIFY(!SpUtil::containsKey(kLicenseBoolKey).has_value());
        fail = false;
        SpUtil::getInstance();
        // One failed open and one retry make two.
        QCOMPARE(m_opens.load(), 2);
        QVERIFY(SpUtil::containsKey(kLicenseBoolKey).has_value());
    }

    // A file that could not be loaded stays refused: the store Qt would hand a retry holds
    // none of its values, and writing through it would replace the user's file.
    void aFileThatCouldNotBeLoadedIsNotRetried()
    {
        // The section header lacks its closing bracket, so the text is not a valid ini file.
        const QByteArray damaged("[General\nLICENSE_BOOL_KEY=true\nsaveFormat=jpeg\n");
        {
            QFile file(storePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(damaged);
        }
        useCountingStore(0);
        for (int attempt = 0; attempt < 2; ++attempt) {
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, SpUtil::getInstance());
            QVERIFY(!SpUtil::putBool(kLicenseBoolKey, false).has_value());
        }
        // The second attempt throws as well, but without running the factory again.
        QCOMPARE(m_opens.load(), 1);
        QFile file(storePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The bytes are unchanged, so neither the failed open nor the refused putBool calls
        // rewrote the file.
        QCOMPARE(file.readAll(), damaged);
    }
};

QTEST_GUILESS_MAIN(TestSpUtil)
#include "tst_sp_util.moc"
