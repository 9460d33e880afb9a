// SPDX-License-Identifier: MIT
// A save stamps its photos while the user is still choosing the folder: results are held
// until the choice, then handed over in list order, while other work (thumbnails) comes
// and goes on the same pool. These rounds run those paths thousands of times, on pools of
// one and two threads, with random delays, cancels and a busy pool, and fail on the first
// round that does not end or delivers out of order.
#include "engine/batch/save_destination.h"
#include "engine/batch/stamp_batch.h"
#include "engine/concurrency/background_work.h"
#include "engine/watermark_error.h"
#include "test_images.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>

namespace {
StampStyle style() { return TestImages::leaseStyle(0xFF1E90FF, 8.0); }

// Random pauses of up to `maxMicroseconds`, most of them none, so that every interleaving
// of the choice, the stamping and the waits comes up.
void pause(QRandomGenerator &random, int maxMicroseconds)
{
    if (random.bounded(3) == 0)
        return;
    QThread::usleep(random.bounded(maxMicroseconds + 1));
}

// One save: `count` photos, up to four workers, the folder chosen (or the chooser closed)
// from this thread after a random delay, other pool work started meanwhile. Answers whether
// it ended within the time allowed; what it delivered is checked against what was chosen.
bool saveEnds(quint32 seed, const QByteArray &bytes, const QString &folder, QString *what)
{
    QRandomGenerator random(seed);
    const int count = 1 + int(random.bounded(9));
    const bool pdf = random.bounded(4) == 0; // the whole set, once the folder is known
    const int workers = pdf ? count : 1 + int(random.bounded(4));
    const bool cancelled = random.bounded(5) == 0;
    QList<BatchPhoto> photos;
    for (int index = 0; index < count; ++index) {
        const quint32 photoSeed = random.generate();
        photos << BatchPhoto { QStringLiteral("p%1.png").arg(index), [bytes, photoSeed] {
                                  QRandomGenerator delays(photoSeed);
                                  pause(delays, 2000);
                                  return FileReadResult { FileReadStatus::Ok, bytes, {} };
                              } };
    }
    auto destination = std::make_shared<SaveDestination>();
    auto delivered = std::make_shared<QStringList>(); // one delivery at a time: no lock
    const quint32 deliverySeed = random.generate();
    BatchOutput output = BatchOutput::deliveredTo(
        [destination, delivered, deliverySeed](ReturnWrapper &&result) {
            QRandomGenerator delays(deliverySeed + quint32(delivered->size()));
            if (!destination->chosen())
                throw WatermarkError(QStringLiteral("delivered before the folder was chosen"));
            pause(delays, 1000);
            *delivered << result.name.left(2);
            return result.name;
        },
        {}, [destination] { return destination->abandoned(); });
    if (pdf) {
        output = BatchOutput::storedIn(
            [destination] {
                const auto choice = destination->chosen();
                if (!choice)
                    throw WatermarkError(QStringLiteral("the save was cancelled"));
                return **choice;
            },
            { OutputFormat::Kind::Pdf, 80, 0 }, [destination] { return destination->abandoned(); });
    }
    output.destination = destination;

    auto ended = std::make_shared<QSemaphore>();
    auto reported = std::make_shared<std::atomic<int>>(0);
    startStampBatch(
        photos, style(), output, workers, [reported](PhotoOutcome &&) { ++*reported; }, [ended] { ended->release(); });
    // Thumbnails of the photos being added, as the window asks for them while a save runs.
    const int extra = int(random.bounded(4));
    for (int task = 0; task < extra; ++task) {
        const quint32 taskSeed = random.generate();
        workPool().start([taskSeed] {
            QRandomGenerator delays(taskSeed);
            pause(delays, 3000);
        });
    }
    pause(random, 4000);
    if (cancelled)
        destination->abandon();
    else
        destination->choose(folder);

    if (!ended->tryAcquire(1, 20000)) {
        *what = QStringLiteral("seed %1: %2 photos, %3 workers, %4 pool threads, %5: did not end (%6 reported)")
                    .arg(seed)
                    .arg(count)
                    .arg(workers)
                    .arg(workPool().maxThreadCount())
                    .arg(cancelled ? QStringLiteral("cancelled") : QStringLiteral("chosen"))
                    .arg(reported->load());
        // Let the stuck workers go, so that the pool can be waited for at exit.
        destination->abandon();
        return false;
    }
    if (!cancelled && pdf) {
        const QStringList documents = QDir(folder).entryList({ QStringLiteral("*.pdf") }, QDir::Files);
        if (documents.size() != 1 || reported->load() != count) {
            *what = QStringLiteral("seed %1: %2 documents, %3 of %4 pages reported")
                        .arg(seed)
                        .arg(documents.size())
                        .arg(reported->load())
                        .arg(count);
            return false;
        }
        QFile::remove(QDir(folder).filePath(documents.first()));
    } else if (!cancelled) {
        QStringList expected;
        for (int index = 0; index < count; ++index)
            expected << QStringLiteral("p%1").arg(index);
        if (*delivered != expected || reported->load() != count) {
            *what = QStringLiteral("seed %1: delivered %2 of %3, reported %4")
                        .arg(seed)
                        .arg(delivered->join(u','))
                        .arg(count)
                        .arg(reported->load());
            return false;
        }
    }
    return true;
}
} // namespace

class TestSaveWaitStress : public QObject {
    Q_OBJECT

private slots:
    void everySaveEnds_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<quint32>("firstSeed");
        QTest::newRow("one thread") << 1 << 1u;
        QTest::newRow("two threads") << 2 << 100001u;
    }

    void everySaveEnds()
    {
        QFETCH(int, threads);
        QFETCH(quint32, firstSeed);
        QThreadPool &pool = workPool();
        const int before = pool.maxThreadCount();
        pool.setMaxThreadCount(threads);
        const auto restore = qScopeGuard([&] {
            pool.waitForDone();
            pool.setMaxThreadCount(before);
        });
        const QByteArray bytes = TestImages::encode(TestImages::noise(48, 32), "PNG");
        QTemporaryDir folder;
        // Bounded in time rather than in rounds, so that a slow (sanitized) build still
        // ends; a quick one runs thousands.
        QElapsedTimer clock;
        clock.start();
        int rounds = 0;
        for (quint32 seed = firstSeed; rounds < 3000 && clock.elapsed() < 30000; ++seed, ++rounds) {
            QString what;
            QVERIFY2(saveEnds(seed, bytes, folder.path(), &what), qPrintable(what));
        }
        qInfo("%d saves ended", rounds);
        QVERIFY(rounds >= 200);
    }
};

QTEST_MAIN(TestSaveWaitStress)
#include "tst_save_wait_stress.moc"
