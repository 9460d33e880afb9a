// SPDX-License-Identifier: MIT
#include "engine/concurrency/work_cancellation.h"
#include "engine/decode/image_loader.h"
#include "ui/home/image_list_model.h"
#include "ui/home/source_images.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

namespace {
// Makes entries numbered from 1, so entries(2) gives "/photos/1.jpg" with the bytes "1" and
// "/photos/2.jpg" with "2". The bytes are no image. They serve to tell the entries apart, in tests
// that do not look at the error role.
QList<FileWrapper> entries(int count)
{
    QList<FileWrapper> list;
    for (int i = 1; i <= count; ++i)
        list << FileWrapper { QStringLiteral("/photos/%1.jpg").arg(i), QByteArray::number(i),
            QStringLiteral("%1.jpg").arg(i) };
    return list;
}

// Gives the order of the list in short form: the last four characters, ".jpg", are cut off, which
// leaves the numbers entries() gave out.
QStringList names(const ImageListModel &model)
{
    QStringList list;
    for (const FileWrapper &image : model.images())
        list << image.name.chopped(4);
    return list;
}
} // namespace

class TestImageListModel : public QObject {
    Q_OBJECT

private slots:
    void appendingAPickIsOneChange()
    {
        ImageListModel model;
        // The tester checks the model's answers and signals against the rules of
        // QAbstractItemModel during each change, and fails the test on a breach. It has to be
        // attached before the first change.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        model.append(entries(3));
        QCOMPARE(inserts.count(), 1);
        // An empty pick must not announce an insertion, as there is no valid row range for it. The
        // count therefore stays at 1.
        model.append({});
        QCOMPARE(inserts.count(), 1);
        QCOMPARE(model.count(), 3);
        QCOMPARE(model.data(model.index(1), ImageListModel::PathRole).toString(), QStringLiteral("/photos/2.jpg"));
    }

    void exchangeSwapsOnlyTheTwoEntries_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("expected");
        // A swap, not a move: "1" and "4" change places and the rest stay. Moving the first entry
        // to row 3 would give 2, 3, 4, 1, 5 instead.
        QTest::newRow("0 to 3 of five") << 5 << 0 << 3 << QStringList { "4", "2", "3", "1", "5" };
        QTest::newRow("0 to 1 of two") << 2 << 0 << 1 << QStringList { "2", "1" };
        QTest::newRow("1 to 0 of two") << 2 << 1 << 0 << QStringList { "2", "1" };
        // The add tile sits one past the last photo, at row 3 of three. That is no entry, so the
        // order must not change, whichever side of the exchange it is on.
        QTest::newRow("onto the add tile") << 3 << 1 << 3 << QStringList { "1", "2", "3" };
        QTest::newRow("the add tile itself") << 3 << 3 << 0 << QStringList { "1", "2", "3" };
        QTest::newRow("negative") << 3 << -1 << 0 << QStringList { "1", "2", "3" };
        QTest::newRow("onto itself") << 3 << 2 << 2 << QStringList { "1", "2", "3" };
    }
    void exchangeSwapsOnlyTheTwoEntries()
    {
        QFETCH(int, count);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, expected);
        ImageListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.append(entries(count));
        model.exchange(from, to);
        QCOMPARE(names(model), expected);
    }

    void removeShiftsLaterEntriesUp()
    {
        ImageListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.append(entries(3));
        model.remove(0);
        QCOMPARE(names(model), (QStringList { "2", "3" }));
        model.remove(5); // outside: nothing happens
        QCOMPARE(model.count(), 2);
        // The last row goes first, so that row 0 still names the remaining entry afterwards.
        model.remove(1);
        model.remove(0);
        QCOMPARE(model.count(), 0);
    }

    void aFailureMarksOnlyItsOwnEntryEvenForTheSameFile()
    {
        ImageListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Real photo bytes: a file that is no photo is marked as soon as it joins.
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        // Two entries share path, name and bytes. Their key is then the one thing that separates
        // them, and the failure below has to be matched by it.
        const FileWrapper same { QStringLiteral("/photos/id.jpg"), png, QStringLiteral("id.jpg") };
        model.append({ same, same });
        QCOMPARE(model.data(model.index(0), ImageListModel::ErrorRole).toString(), QString());
        // Made after the append, so it counts only the changes a failure causes: one for the first
        // report, and none for the same reason given again.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // A decode failure found on a worker thread reaches the model by its key.
        SourceImages::instance().reportUndecodable(model.keys()[1], QStringLiteral("cut short"));
        QCOMPARE(model.data(model.index(1), ImageListModel::ErrorRole).toString(), QStringLiteral("cut short"));
        QCOMPARE(model.data(model.index(0), ImageListModel::ErrorRole).toString(), QString());
        QCOMPARE(changed.count(), 1);
        model.markFailed(model.keys()[1], QStringLiteral("cut short")); // nothing new
        QCOMPARE(changed.count(), 1);
    }

    // A file whose size cannot even be read says why on its tile from the start.
    void aFileThatIsNoPhotoIsMarkedWhenItJoins()
    {
        ImageListModel model;
        model.append({ FileWrapper {
            QStringLiteral("/photos/notes.png"), QByteArray("some text"), QStringLiteral("notes.png") } });
        QVERIFY(!model.data(model.index(0), ImageListModel::ErrorRole).toString().isEmpty());
    }

    void bytesAreServedUntilTheEntryIsRemoved()
    {
        // Held by pointer so that the test can end the model's life halfway and still ask the
        // shared SourceImages about its keys.
        auto model = std::make_unique<ImageListModel>();
        model->append(entries(2));
        // Both keys are taken before the removal, because the rows shift afterwards and keys()[0]
        // would then name the second entry.
        const QString first = model->keys()[0];
        const QString second = model->keys()[1];
        QCOMPARE(SourceImages::instance().bytes(first), std::optional<QByteArray>(QByteArray("1")));
        model->remove(0);
        QCOMPARE(SourceImages::instance().bytes(first), std::nullopt);
        QCOMPARE(SourceImages::instance().bytes(second), std::optional<QByteArray>(QByteArray("2")));
        // The model's end releases the rest.
        model.reset();
        QCOMPARE(SourceImages::instance().bytes(second), std::nullopt);
    }

    // Removing a photo asks the work still running on it to stop, and only on it.
    void removingAnEntryStopsItsDecodeOnly()
    {
        // A whole, decodable JPEG, so that a failing load further down can come only from the stop
        // request.
        QImage white(64, 48, QImage::Format_RGB32);
        white.fill(Qt::white);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(white.save(&buffer, "jpeg"));
        ImageListModel model;
        model.append({ FileWrapper { QStringLiteral("/a.jpg"), jpeg, QStringLiteral("a.jpg") },
            FileWrapper { QStringLiteral("/b.jpg"), jpeg, QStringLiteral("b.jpg") } });
        // The tokens are fetched while both entries are in the list. A stop_token keeps its state
        // alive by itself, so it can still be asked after its entry is gone.
        const std::stop_token removed = SourceImages::instance().stopToken(model.keys()[0]);
        const std::stop_token kept = SourceImages::instance().stopToken(model.keys()[1]);
        QVERIFY(!removed.stop_requested());
        model.remove(0);
        QVERIFY(removed.stop_requested());
        QVERIFY(!kept.stop_requested());
        {
            // loadImage() takes no token; it learns of the stop through the scope that is active
            // around it. The braces end this scope before the one for the kept entry begins.
            const CancellationScope scope(removed);
            QVERIFY_THROWS_EXCEPTION(WorkCancelled, loadImage(jpeg));
        }
        const CancellationScope scope(kept);
        // The same bytes load completely under the other token, so the removal reached one entry
        // and not its twin.
        QCOMPARE(loadImage(jpeg).size(), QSize(64, 48));
    }
};

// The model and QImage work without a GUI application, so the core one is enough.
QTEST_GUILESS_MAIN(TestImageListModel)
#include "tst_image_list_model.moc"
