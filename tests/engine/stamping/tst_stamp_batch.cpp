// SPDX-License-Identifier: MIT
#include "engine/batch/save_destination.h"
#include "engine/batch/stamp_batch.h"
#include "engine/concurrency/background_work.h"
#include "engine/watermark_error.h"
#include "engine/write/file_name_parts.h"
#include "pdf_reader.h"
#include "test_images.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>

namespace {
using Kind = BatchOutput::Kind;

StampStyle style() { return TestImages::leaseStyle(); }

QByteArray photo(int width, int height) { return TestImages::encode(TestImages::noise(width, height), "PNG"); }

// The batch's outcomes, in list order.
QList<PhotoOutcome> run(
    const QList<BatchPhoto> &photos, const StampStyle &stampStyle, const BatchOutput &output, int workers = 2)
{
    QList<PhotoOutcome> outcomes(photos.size());
    runStampBatch(photos, stampStyle, output, workers,
        [&](PhotoOutcome &&outcome) { outcomes[outcome.index] = std::move(outcome); });
    return outcomes;
}

// Results handed over by a batch, in the order they came.
struct DeliveredResults {
    QMutex lock;
    QList<ReturnWrapper> results;

    BatchOutput output(std::function<bool()> stopped = {})
    {
        return BatchOutput::deliveredTo(
            [this](ReturnWrapper &&result) {
                const QMutexLocker locked(&lock);
                results << result;
                return result.name;
            },
            {}, std::move(stopped));
    }
};

BatchOutput outputOf(Kind kind, const QString &folder, DeliveredResults &delivered)
{
    switch (kind) {
    case Kind::Picture:
        return BatchOutput::pictures(QSize(50, 50));
    case Kind::Delivered:
        return delivered.output();
    case Kind::Stored:
        break;
    }
    return BatchOutput::storedIn(folder, {});
}

// How many results of each output kind the outcome carries.
int resultsIn(const PhotoOutcome &outcome)
{
    return int(!outcome.picture.isNull()) + int(!outcome.storedPath.isEmpty());
}
} // namespace

class TestStampBatch : public QObject {
    Q_OBJECT

private slots:
    // Whatever the output, a photo ends either with that output's result or with a reason,
    // never both and never neither; and the result is the pipeline's own for that photo.
    void everyPhotoEndsWithItsResultOrItsReason_data()
    {
        QTest::addColumn<int>("kindValue");
        QTest::newRow("pictures for a preview") << int(Kind::Picture);
        QTest::newRow("encoded and handed over") << int(Kind::Delivered);
        QTest::newRow("stored in a folder") << int(Kind::Stored);
    }
    void everyPhotoEndsWithItsResultOrItsReason()
    {
        QFETCH(int, kindValue);
        const auto kind = Kind(kindValue);
        QTemporaryDir folder;
        const QByteArray good = photo(120, 80);
        const QList<BatchPhoto> photos {
            BatchPhoto::fromBytes(QStringLiteral("id.png"), good),
            BatchPhoto::fromBytes(QStringLiteral("notes.png"), QByteArray("not a picture at all")),
            BatchPhoto { QStringLiteral("gone.png"),
                [] {
                    return FileReadResult { FileReadStatus::Missing, {}, QStringLiteral("No such file") };
                } },
        };
        DeliveredResults delivered;
        const QList<PhotoOutcome> outcomes = run(photos, style(), outputOf(kind, folder.path(), delivered));

        for (int index = 0; index < outcomes.size(); ++index) {
            QCOMPARE(outcomes[index].index, index);
            QCOMPARE(resultsIn(outcomes[index]), outcomes[index].ok() ? 1 : 0);
        }
        QVERIFY2(outcomes[0].ok(), qPrintable(outcomes[0].error));
        QVERIFY(!outcomes[1].ok());
        QCOMPARE(outcomes[2].error, QStringLiteral("No such file"));

        WatermarkParams params;
        static_cast<StampStyle &>(params) = style();
        params.bytes = good;
        const QImage stamped = stampWatermark(params);
        switch (kind) {
        case Kind::Picture:
            QCOMPARE(outcomes[0].picture.size(), QSize(50, 33));
            break;
        case Kind::Delivered:
            QCOMPARE(delivered.results.size(), 1);
            QCOMPARE(delivered.results[0].bytes, encodeStamped(stamped, QStringLiteral("id.png"))->bytes);
            QVERIFY(delivered.results[0].name.startsWith(QStringLiteral("id_")));
            QCOMPARE(outcomes[0].storedPath, delivered.results[0].name);
            break;
        case Kind::Stored: {
            QFile stored(outcomes[0].storedPath);
            QVERIFY(stored.open(QIODevice::ReadOnly));
            QCOMPARE(QFileInfo(stored).absolutePath(), QDir(folder.path()).absolutePath());
            QCOMPARE(stored.readAll(), encodeStamped(stamped, QStringLiteral("id.png"))->bytes);
            // Nothing of the failed photos reached the folder.
            QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
            break;
        }
        }
    }

    void aStyleThatFailsItsCheckFailsEveryPhotoWithItsReason()
    {
        StampStyle blank = style();
        blank.text = QStringLiteral("  \nsecond line");
        const QList<BatchPhoto> photos { BatchPhoto::fromBytes(QStringLiteral("a.png"), photo(30, 20)),
            BatchPhoto::fromBytes(QStringLiteral("b.png"), photo(20, 30)) };
        const auto problem = blank.validate();
        QVERIFY(problem);
        QCOMPARE(problem->field, StyleProblem::Field::Text);
        DeliveredResults delivered;
        for (const PhotoOutcome &outcome : run(photos, blank, delivered.output()))
            QCOMPARE(outcome.error, problem->message);
    }

    void aFolderThatCannotTakeFilesFailsEachPhoto()
    {
        QTemporaryDir parent;
        const QString missing = parent.filePath(QStringLiteral("not-there"));
        const QList<BatchPhoto> photos { BatchPhoto::fromBytes(QStringLiteral("a.png"), photo(30, 20)),
            BatchPhoto::fromBytes(QStringLiteral("b.png"), photo(20, 30)) };
        for (const PhotoOutcome &outcome : run(photos, style(), BatchOutput::storedIn(missing, {}))) {
            QVERIFY(!outcome.ok());
            QVERIFY(outcome.storedPath.isEmpty());
        }
        QVERIFY(!QFileInfo::exists(missing));
    }

    // Each photo is reported once, one report at a time, and the end once after them all,
    // whether there are fewer workers than photos, more, or no photos at all.
    void reportsEachPhotoOnceAndTheEndOnce_data()
    {
        QTest::addColumn<int>("photos");
        QTest::addColumn<int>("workers");
        QTest::newRow("one worker") << 5 << 1;
        QTest::newRow("two workers") << 5 << 2;
        QTest::newRow("more workers than photos") << 3 << 9;
        QTest::newRow("no photos") << 0 << 2;
    }
    void reportsEachPhotoOnceAndTheEndOnce()
    {
        QFETCH(int, photos);
        QFETCH(int, workers);
        QList<BatchPhoto> list;
        for (int i = 0; i < photos; ++i)
            list << BatchPhoto::fromBytes(QStringLiteral("p%1.png").arg(i), photo(40 + i, 30));

        QMutex seenLock;
        QList<int> seen;
        std::atomic<int> inside { 0 };
        std::atomic<bool> overlapped { false };
        std::atomic<bool> failed { false };
        std::atomic<int> ends { 0 };
        std::atomic<int> reportsAtEnd { -1 };
        startStampBatch(
            list, style(), BatchOutput::pictures(QSize(16, 16)), workers,
            [&](PhotoOutcome &&outcome) {
                if (inside.fetch_add(1) != 0)
                    overlapped = true;
                if (!outcome.ok())
                    failed = true;
                {
                    const QMutexLocker lock(&seenLock);
                    seen << outcome.index;
                }
                QThread::msleep(5); // widens the window in which a second report would overlap
                inside.fetch_sub(1);
            },
            [&] {
                const QMutexLocker lock(&seenLock);
                reportsAtEnd = int(seen.size());
                ++ends;
            });
        QTRY_COMPARE(ends.load(), 1);
        QCOMPARE(reportsAtEnd.load(), photos);
        QVERIFY(!overlapped);
        QVERIFY(!failed);
        std::sort(seen.begin(), seen.end());
        QList<int> expected;
        for (int i = 0; i < photos; ++i)
            expected << i;
        QCOMPARE(seen, expected);
        QTest::qWait(20);
        QCOMPARE(ends.load(), 1);
    }

    // A preview asked for at a long edge shows what saving at that edge gives.
    void picturesShowWhatASizedSaveGives()
    {
        const QByteArray bytes = photo(300, 200);
        const QList<PhotoOutcome> outcomes = run({ BatchPhoto::fromBytes(QStringLiteral("id.png"), bytes) }, style(),
            BatchOutput::pictures(QSize(100, 100), 150));
        QCOMPARE(outcomes.size(), 1);
        WatermarkParams params;
        static_cast<StampStyle &>(params) = style();
        params.bytes = bytes;
        params.name = QStringLiteral("id.png");
        params.longEdge = 150;
        QCOMPARE(outcomes.first().picture.size(), QSize(100, 66)); // as QImage::scaled() sizes it
        QVERIFY(outcomes.first().picture == stampWatermark(params, QSize(100, 100)));
    }

    // One PDF of a set, stored by the batch in a folder given at the start or asked for
    // once the pages are made (a folder the user is still choosing): the photos that made
    // it, in list order, at the long edge asked for, the document named after the first of
    // them. A photo that failed is reported as such and left out; when none made it there
    // is no document at all, and no folder is asked for.
    void makesOnePdfOfThePhotosThatMadeIt_data()
    {
        QTest::addColumn<bool>("folderAskedFor");
        QTest::addColumn<QList<QSize>>("photos"); // an empty size: a file that is no photo
        QTest::addColumn<QList<QSize>>("pages");
        const QList<QSize> every { QSize(300, 200), QSize(120, 240), QSize(200, 200), QSize(90, 60) };
        const QList<QSize> everyPage { QSize(150, 100), QSize(75, 150), QSize(150, 150), QSize(90, 60) };
        const QList<QSize> some { QSize(), QSize(300, 200), QSize(), QSize(60, 90) };
        const QList<QSize> somePages { QSize(150, 100), QSize(60, 90) };
        for (const bool askedFor : { false, true }) {
            const char *way = askedFor ? "folder asked for" : "folder given";
            QTest::addRow("%s: every photo", way) << askedFor << every << everyPage;
            QTest::addRow("%s: some are no photos", way) << askedFor << some << somePages;
            QTest::addRow("%s: none is a photo", way)
                << askedFor << QList<QSize> { QSize(), QSize() } << QList<QSize> {};
        }
    }
    void makesOnePdfOfThePhotosThatMadeIt()
    {
        QFETCH(bool, folderAskedFor);
        QFETCH(QList<QSize>, photos);
        QFETCH(QList<QSize>, pages);
        QTemporaryDir folder;
        QList<BatchPhoto> list;
        for (qsizetype i = 0; i < photos.size(); ++i) {
            const QSize size = photos.at(i);
            list << BatchPhoto::fromBytes(QStringLiteral("p%1.png").arg(i),
                size.isEmpty() ? QByteArray("no photo") : photo(size.width(), size.height()));
        }
        const OutputFormat pdf { OutputFormat::Kind::Pdf, 80, 150 };
        std::atomic<int> asked { 0 };
        const BatchOutput output = folderAskedFor ? BatchOutput::storedIn(
                                       [&] {
                                           ++asked;
                                           return folder.path();
                                       },
                                       pdf)
                                                  : BatchOutput::storedIn(folder.path(), pdf);
        const QList<PhotoOutcome> outcomes = run(list, style(), output, 3);
        if (folderAskedFor)
            QCOMPARE(asked.load(), pages.isEmpty() ? 0 : 1);

        const QStringList files = QDir(folder.path()).entryList(QDir::Files);
        QCOMPARE(files.size(), pages.isEmpty() ? 0 : 1);
        const auto first = std::find_if(photos.begin(), photos.end(), [](QSize size) { return !size.isEmpty(); });
        for (qsizetype i = 0; i < photos.size(); ++i) {
            const PhotoOutcome &outcome = outcomes.at(i);
            QCOMPARE(outcome.ok(), !photos.at(i).isEmpty());
            if (!outcome.ok())
                continue;
            const QString document = QFileInfo(outcome.storedPath).fileName();
            QCOMPARE(document, files.first());
            QVERIFY2(
                document.startsWith(QStringLiteral("p%1_").arg(first - photos.begin())) && document.endsWith(".pdf"),
                qPrintable(document));
        }
        if (pages.isEmpty())
            return;
        QFile file(QDir(folder.path()).filePath(files.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const PdfReader::Document read = PdfReader::read(file.readAll());
        QList<QSize> got;
        for (const PdfReader::Page &page : read.pages)
            got << (page.images.size() == 1 ? page.images.first().pixels : QSize());
        QCOMPARE(got, pages);
    }

    // A source's name may hold any character Linux allows: its result, and a PDF named
    // after it, keep them and are stored with the other photos.
    void storesResultsNamedAfterAnyLinuxName_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        const QString names[] = { QStringLiteral("scan\\2024.jpg"), QStringLiteral("10:30 id.png"),
            QStringLiteral("-card.png"), QStringLiteral("\"carta\" d'identità.png") };
        for (const QString &name : names) {
            QTest::addRow("PNG: %s", qPrintable(name)) << int(OutputFormat::Kind::Png) << name;
            QTest::addRow("PDF: %s", qPrintable(name)) << int(OutputFormat::Kind::Pdf) << name;
        }
    }
    void storesResultsNamedAfterAnyLinuxName()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QTemporaryDir folder;
        const QList<BatchPhoto> list { BatchPhoto::fromBytes(name, photo(60, 40)),
            BatchPhoto::fromBytes(QStringLiteral("second.png"), photo(40, 60)) };
        const QList<PhotoOutcome> outcomes
            = run(list, style(), BatchOutput::storedIn(folder.path(), { OutputFormat::Kind(kind), 80, 0 }));
        for (const PhotoOutcome &outcome : outcomes)
            QVERIFY2(outcome.ok(), qPrintable(outcome.error));
        const QString stem = splitFileName(name).stem + QLatin1Char('_');
        const QString stored = QFileInfo(outcomes.first().storedPath).fileName();
        QVERIFY2(stored.startsWith(stem), qPrintable(stored));
        QVERIFY(QFileInfo(outcomes.first().storedPath).isFile());
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), kind == int(OutputFormat::Kind::Pdf) ? 1 : 2);
        if (kind == int(OutputFormat::Kind::Pdf)) {
            QFile file(outcomes.first().storedPath);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(PdfReader::read(file.readAll()).pages.size(), 2);
        }
    }

    // When the folder asked for is not there, the document's pages fail with the reason, a
    // photo that failed before keeps its own; when the batch stopped meanwhile (the user
    // closed the folder chooser), the pages are not reported at all.
    void aPdfWithoutAFolderFailsItsPages_data()
    {
        QTest::addColumn<bool>("stopped");
        QTest::newRow("no folder") << false;
        QTest::newRow("stopped while the folder was asked for") << true;
    }
    void aPdfWithoutAFolderFailsItsPages()
    {
        QFETCH(bool, stopped);
        const QList<BatchPhoto> list { BatchPhoto::fromBytes(QStringLiteral("a.png"), photo(120, 80)),
            BatchPhoto::fromBytes(QStringLiteral("b.png"), QByteArray("no photo")),
            BatchPhoto::fromBytes(QStringLiteral("c.png"), photo(80, 120)) };
        std::atomic<bool> stop { false };
        const BatchOutput output = BatchOutput::storedIn(
            [&]() -> QString {
                stop = stopped;
                throw WatermarkError(QStringLiteral("the save was cancelled"));
            },
            OutputFormat { OutputFormat::Kind::Pdf, 80, 0 }, [&] { return stop.load(); });
        QList<PhotoOutcome> reported;
        runStampBatch(list, style(), output, 2, [&](PhotoOutcome &&outcome) { reported << outcome; });
        std::ranges::sort(reported, {}, &PhotoOutcome::index);
        QList<int> indexes;
        for (const PhotoOutcome &outcome : reported)
            indexes << outcome.index;
        const QList<int> expected = stopped ? QList<int> { 1 } : QList<int> { 0, 1, 2 };
        QCOMPARE(indexes, expected);
        QVERIFY(!reported.at(stopped ? 0 : 1).error.isEmpty());
        QVERIFY(!reported.at(stopped ? 0 : 1).error.contains(QStringLiteral("cancelled")));
        if (!stopped) {
            QCOMPARE(reported.at(0).error, QStringLiteral("the save was cancelled"));
            QCOMPARE(reported.at(2).error, QStringLiteral("the save was cancelled"));
        }
    }

    // While the user is still choosing where results go, a save stamps as many photos as it
    // has workers and holds their results without holding a thread: on a pool of one thread,
    // other work runs meanwhile. Once the folder is chosen every photo is delivered, in list
    // order; closed instead, nothing is delivered and the batch still ends.
    void resultsWaitForTheChoiceWithoutAThread_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::newRow("folder chosen") << true;
        QTest::newRow("chooser closed") << false;
    }

    void resultsWaitForTheChoiceWithoutAThread()
    {
        QFETCH(bool, chosen);
        QThreadPool &pool = workPool();
        const int threads = pool.maxThreadCount();
        pool.setMaxThreadCount(1);
        const auto restore = qScopeGuard([&] { pool.setMaxThreadCount(threads); });
        constexpr int kWorkers = 4;
        std::atomic<int> started { 0 };
        QList<BatchPhoto> photos;
        for (int i = 0; i < 7; ++i) {
            const QByteArray bytes = photo(160, 120);
            photos << BatchPhoto { QStringLiteral("p%1.png").arg(i), [&started, bytes] {
                                      ++started;
                                      return FileReadResult { FileReadStatus::Ok, bytes, {} };
                                  } };
        }
        auto destination = std::make_shared<SaveDestination>();
        QStringList order; // delivered one at a time: no lock needed
        BatchOutput output = BatchOutput::deliveredTo(
            [&](ReturnWrapper &&result) {
                order << result.name.left(2);
                return result.name;
            },
            {}, [destination] { return destination->abandoned(); });
        output.destination = destination;
        QSemaphore ended;
        std::atomic<int> reported { 0 };
        // A failed check must not leave the batch holding results: the pool is waited for at exit.
        const auto answer = qScopeGuard([&] { destination->abandon(); });
        startStampBatch(
            photos, style(), output, kWorkers, [&](PhotoOutcome &&outcome) { reported += int(outcome.ok()); },
            [&] { ended.release(); });
        QTRY_COMPARE_WITH_TIMEOUT(started.load(), kWorkers, 20000);
        // The held results leave the only thread free for other work.
        QSemaphore otherWork;
        pool.start([&otherWork] { otherWork.release(); });
        QVERIFY(otherWork.tryAcquire(1, 20000));
        QCOMPARE(started.load(), kWorkers); // no photo beyond those that can be held
        QVERIFY(order.isEmpty());
        QVERIFY(!ended.tryAcquire());
        if (chosen)
            destination->choose(QStringLiteral("/folder"));
        else
            destination->abandon();
        QVERIFY(ended.tryAcquire(1, 20000));
        if (chosen) {
            QCOMPARE(order, (QStringList { "p0", "p1", "p2", "p3", "p4", "p5", "p6" }));
            QCOMPARE(reported.load(), int(photos.size()));
        } else {
            QVERIFY(order.isEmpty());
            QCOMPARE(reported.load(), 0);
            QCOMPARE(started.load(), kWorkers); // nothing more was read
        }
        QTRY_COMPARE(pool.activeThreadCount(), 0);
    }

    // Results are handed over in list order, whichever photo is done first, and a
    // delivery that fails costs only its own photo, named by the result it was to store.
    void deliversInListOrderAndAFailedDeliveryCostsItsPhoto()
    {
        // The first photos are the largest, so that later ones are stamped first.
        QList<BatchPhoto> photos;
        for (int i = 0; i < 5; ++i)
            photos << BatchPhoto::fromBytes(QStringLiteral("p%1.png").arg(i), photo(600 - i * 110, 400));
        QStringList order;
        const BatchOutput output = BatchOutput::deliveredTo(
            [&order](ReturnWrapper &&result) {
                order << result.name.left(2); // one at a time: no lock needed
                QThread::msleep(order.size() == 1 ? 60 : 0);
                if (order.size() == 3)
                    throw WatermarkError(QStringLiteral("disk full"));
                return result.name;
            },
            {});
        const QList<PhotoOutcome> outcomes = run(photos, style(), output, 3);
        QCOMPARE(order, (QStringList { "p0", "p1", "p2", "p3", "p4" }));
        for (int index = 0; index < outcomes.size(); ++index)
            QCOMPARE(outcomes[index].ok(), index != 2);
        QCOMPARE(outcomes[2].error, QStringLiteral("disk full"));
        QVERIFY(outcomes[2].resultName.startsWith(QStringLiteral("p2_")));
    }

    // Once the results are no longer wanted, no photo is read any more, a photo under way
    // is not handed over, and nothing after the stop is reported.
    void aStoppedBatchReadsAndReportsNoMore()
    {
        std::atomic<bool> stop { false };
        std::atomic<int> reads { 0 };
        QList<BatchPhoto> photos;
        const QByteArray bytes = photo(200, 150);
        for (int i = 0; i < 8; ++i) {
            photos << BatchPhoto { QStringLiteral("p%1.png").arg(i), [&, i] {
                                      ++reads;
                                      if (i == 2)
                                          stop = true;
                                      return FileReadResult { FileReadStatus::Ok, bytes, {} };
                                  } };
        }
        DeliveredResults delivered;
        QList<int> reported;
        runStampBatch(photos, style(), delivered.output([&stop] { return stop.load(); }), 2,
            [&reported](PhotoOutcome &&outcome) { reported << outcome.index; });
        // Photo 2 stopped the batch while being read; at most the other worker's photo
        // had been read beside it.
        QVERIFY2(reads.load() <= 4, qPrintable(QString::number(reads.load())));
        for (const ReturnWrapper &result : delivered.results)
            QVERIFY2(result.name.startsWith(QStringLiteral("p0_")) || result.name.startsWith(QStringLiteral("p1_")),
                qPrintable(result.name));
        for (int index : reported)
            QVERIFY(index < 2);
    }
};

QTEST_MAIN(TestStampBatch)
#include "tst_stamp_batch.moc"
