// SPDX-License-Identifier: MIT
#include "engine/io/bounded_file_reader.h"
#include "engine/memory/memory_budget.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Checks reading files under a size cap, recognising photos by their first bytes, and charging
// reads to the memory budget. Test files are made on demand in a temporary folder, while special
// cases come from /dev and /proc, so the tests need a Linux-like system. The table test runs the
// check without opening and the real read on the same path and compares both with one expected
// status. The budget is shared by the whole process, so the test that shrinks it must put it back.
// The declaration below lets the status enum be a column of a test table.
Q_DECLARE_METATYPE(FileReadStatus)

class TestBoundedFileReader : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // The kind is both the recipe and the file's name. A kind with no recipe, such as
    // "nothing-here", gives a path where nothing exists, and an absolute path is returned
    // untouched.
    QString make(const QString &kind)
    {
        const QString path = m_dir.filePath(kind);
        if (kind.startsWith(QLatin1Char('/')))
            return kind;
        if (kind == QLatin1String("folder")) {
            QDir().mkpath(path);
        } else if (kind == QLatin1String("pipe")) {
            // Table rows may ask for the same kind again, and mkfifo fails on a name that exists.
            // Opening a pipe without a writer for reading normally blocks, so a reader that did so
            // before looking at the file type would hang the test.
            if (!QFile::exists(path))
                ::mkfifo(QFile::encodeName(path).constData(), 0600);
        } else if (kind.startsWith(QLatin1String("bytes-"))) {
            QFile file(path);
            // The number after "bytes-" is the length: "bytes-11" gives eleven letters q. For
            // "bytes-1/child" the open fails, because the parent is a file, and nothing is
            // written.
            if (file.open(QIODevice::WriteOnly))
                file.write(QByteArray(kind.mid(6).toInt(), 'q'));
        } else if (kind == QLatin1String("sparse")) {
            QFile file(path);
            // Setting the length without writing leaves a hole, so the 4 GB take up almost no disk
            // space where the file system supports sparse files.
            if (file.open(QIODevice::WriteOnly))
                file.resize(qint64(4) * 1024 * 1024 * 1024);
        }
        return path;
    }

private slots:
    void readsOrRefuses_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<FileReadStatus>("status");
        QTest::addColumn<QString>("errorPart");
        QTest::newRow("empty file") << "bytes-0" << qint64(10) << FileReadStatus::Ok << QString();
        // The cap is inclusive: ten bytes pass a cap of ten, and the next row's eleven do not.
        QTest::newRow("exactly the cap") << "bytes-10" << qint64(10) << FileReadStatus::Ok << QString();
        QTest::newRow("one byte above the cap")
            << "bytes-11" << qint64(10) << FileReadStatus::TooLarge << "File too large";
        QTest::newRow("sparse 4 GB") << "sparse" << kMaxPhotoFileBytes << FileReadStatus::TooLarge
                                     << "at most 256.0 MB";
        QTest::newRow("missing") << "nothing-here" << qint64(10) << FileReadStatus::Missing << "No such file";
        QTest::newRow("folder") << "folder" << qint64(10) << FileReadStatus::NotRegular << "a folder";
        QTest::newRow("named pipe") << "pipe" << qint64(10) << FileReadStatus::NotRegular << "a named pipe";
        // Reading this device to its end would never finish, so it has to be refused by its type.
        QTest::newRow("endless device") << "/dev/zero" << qint64(10) << FileReadStatus::NotRegular << "a device";
        // The kernel reports size 0 for this file although it has content: the cap holds
        // while reading, not only before.
        QTest::newRow("size unknown before reading")
            << "/proc/self/maps" << qint64(64) << FileReadStatus::TooLarge << "File too large";
        // The parent in this path is a regular file. That is reported apart from a missing file,
        // although neither path exists.
        QTest::newRow("below a file") << "bytes-1/child" << qint64(10) << FileReadStatus::Unreadable
                                      << "Not a directory";
    }
    void readsOrRefuses()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, cap);
        QFETCH(FileReadStatus, status);
        QFETCH(QString, errorPart);
        // Creates the parent first: "bytes-1/child" is cut at the slash and "bytes-1" becomes a
        // one-byte file.
        if (kind.endsWith(QLatin1String("/child")))
            make(kind.section(QLatin1Char('/'), 0, 0));
        const QString path = make(kind);
        const FileReadResult probe = checkBoundedFile(path, cap);
        const FileReadResult read = readBoundedFile(path, cap);
        QCOMPARE(read.status, status);
        // Rows that succeed expect an empty part, which any text contains; the next line is what
        // demands that their error is empty.
        QVERIFY2(read.error.contains(errorPart), qPrintable(read.error));
        QCOMPARE(read.error.isEmpty(), read.ok());
        // Rows expected to succeed must be of the "bytes-" kind, since the expected content is
        // rebuilt from the number in the name.
        if (read.ok())
            QCOMPARE(read.bytes, QByteArray(kind.mid(6).toInt(), 'q'));
        else
            QVERIFY(read.bytes.isEmpty());
        // The check without opening agrees wherever it can know.
        if (kind != QLatin1String("/proc/self/maps"))
            QCOMPARE(probe.status, status);
    }

    // The kernel reports size 0 for this file too, but its content fits the cap, so the reader has
    // to go on until the end of the file instead of relying on the size. VmRSS stands well after
    // the first line and shows that the read did not stop early.
    void readsAWholeFileOfUnknownSizeWithinTheCap()
    {
        const FileReadResult read = readBoundedFile(QStringLiteral("/proc/self/status"), 1024 * 1024);
        QVERIFY2(read.ok(), qPrintable(read.error));
        QVERIFY(read.bytes.startsWith("Name:"));
        QVERIFY(read.bytes.contains("VmRSS"));
    }

    // A photo's format is known from its first bytes: of anything else nothing more is
    // read (the loader refuses those bytes), and the whole file never counts against memory.
    void readsOnlyPhotos_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("photo");
        QTest::newRow("jpeg") << QByteArray("\xFF\xD8\xFF\xE0", 4) << true;
        QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1A\n", 8) << true;
        QTest::newRow("gif") << QByteArray("GIF89a") << true;
        QTest::newRow("bmp") << QByteArray("BM") << true;
        // The explicit length matters: without it the byte array would end at the first zero byte,
        // before WEBP.
        QTest::newRow("webp") << QByteArray("RIFF\x10\0\0\0WEBP", 12) << true;
        QTest::newRow("tiff, little-endian") << QByteArray("II*\0", 4) << true;
        QTest::newRow("tiff, big-endian") << QByteArray("MM\0*", 4) << true;
        // The literal is split because the f of ftyp is a hexadecimal digit and would otherwise be
        // read as part of the \x18 escape.
        QTest::newRow("heic") << QByteArray("\0\0\0\x18"
                                            "ftypheic",
            12) << true;
        QTest::newRow("text") << QByteArray("hello, world") << false;
        // Starts like the WebP row and differs in bytes 8 to 11, so the first four bytes alone
        // must not decide.
        QTest::newRow("riff, not webp") << QByteArray("RIFF\x10\0\0\0WAVE", 12) << false;
        QTest::newRow("zip") << QByteArray("PK\x03\x04", 4) << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void readsOnlyPhotos()
    {
        QFETCH(QByteArray, head);
        QFETCH(bool, photo);
        const QString path = m_dir.filePath(QStringLiteral("photo-%1").arg(QTest::currentDataTag()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray content = head + QByteArray(100'000, 'x');
        // The empty row must give a file of no bytes, so the filler is left out there.
        file.write(head.isEmpty() ? QByteArray() : content);
        // Flushes the buffered bytes to disk; the file is read by its path while this object still
        // exists.
        file.close();
        const FileReadResult read = readPhotoFile(path);
        QCOMPARE(read.status, FileReadStatus::Ok);
        // Three outcomes: nothing for an empty file, the whole content for a photo, and just the
        // signature bytes for anything else. The status is Ok in all three.
        QCOMPARE(read.bytes, head.isEmpty() ? QByteArray() : photo ? content : content.left(kPhotoSignatureBytes));
    }

    // Reading counts against the memory budget: a file larger than the whole budget is
    // refused with the words for memory, and the budget is whole again after any read.
    void readingCountsAgainstTheMemoryBudget()
    {
        MemoryBudget &budget = MemoryBudget::global();
        const qint64 capacity = budget.capacity();
        // A failing check returns from the function at once; the guard restores the capacity even
        // then, so later tests do not run with the small budget.
        const auto restore = qScopeGuard([&] { budget.setCapacity(capacity); });
        const QString path = m_dir.filePath(QStringLiteral("two-megabytes.jpg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(2 * 1024 * 1024, 'x'));
        file.close();
        budget.setCapacity(1024 * 1024);
        const FileReadResult refused = readPhotoFile(path);
        QCOMPARE(refused.status, FileReadStatus::OutOfMemory);
        // The file is four bytes over 2 MB, and the message speaks of 3 MB.
        QVERIFY2(refused.error.startsWith(QLatin1String("Not enough memory for this photo (3 MB needed)")),
            qPrintable(refused.error));
        budget.setCapacity(capacity);
        QVERIFY(readPhotoFile(path).ok());
        // Neither the refused read nor the successful one may leave a reservation behind.
        QCOMPARE(budget.available(), budget.capacity());
    }
};

QTEST_GUILESS_MAIN(TestBoundedFileReader)
#include "tst_bounded_file_reader.moc"
