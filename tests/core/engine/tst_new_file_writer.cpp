// SPDX-License-Identifier: MIT
#include "core/engine/new_file_writer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace {
// A file that cannot be opened reads as empty, so a missing file and an empty one look the same to
// the callers.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
// When set, main() acts as the writer to be killed instead of running the tests. The value is the
// folder to write into.
const char *const kWriterChildVariable = "QUILLMAR_WRITER_CHILD";

// Large enough that writing it takes a while, so kills land in the middle.
QByteArray killedWriterBytes() { return QByteArray(64 * 1024 * 1024, 'k'); }
} // namespace

// The tests call writeNewFile() on temporary folders and check its result, the file's bytes and
// the folder listing. The kill test also starts this same executable as a child process, which is
// why the file has its own main().
class TestNewFileWriter : public QObject {
    Q_OBJECT

private slots:
    void picksFreeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("expected");
        // The n-th entry is the name expected when the same name is written for the n-th time. The
        // number goes before the last dot, so a.b.jpg becomes a.b (2).jpg.
        QTest::newRow("extension") << "x.png" << QStringList { "x.png", "x (2).png", "x (3).png" };
        QTest::newRow("several dots") << "a.b.jpg" << QStringList { "a.b.jpg", "a.b (2).jpg", "a.b (3).jpg" };
        QTest::newRow("no extension") << "scan" << QStringList { "scan", "scan (2)", "scan (3)" };
        // A dot at the very start does not begin an extension, so the number goes at the end.
        QTest::newRow("leading dot") << ".card" << QStringList { ".card", ".card (2)", ".card (3)" };
    }
    void picksFreeNames()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        for (int i = 0; i < expected.size(); ++i) {
            const QByteArray bytes = QByteArray::number(i);
            const NewFileResult result = writeNewFile(dir.path(), name, bytes);
            QVERIFY2(result.ok(), qPrintable(result.error));
            QCOMPARE(result.path, QDir(dir.path()).filePath(expected.at(i)));
            QCOMPARE(contentOf(result.path), bytes);
        }
        // Hidden files are listed for the sake of .card, and a leftover temporary file would raise
        // the count.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), expected.size());
    }

    void concurrentWritersNeverShareAFile()
    {
        QTemporaryDir dir;
        QList<int> writers(16);
        // The list starts as sixteen zeros. Numbering them gives each writer its own letter, 'a'
        // to 'p', so mixed content would show.
        std::iota(writers.begin(), writers.end(), 0);
        // blockingMapped keeps the input order, so result i belongs to writer i even though the
        // writers finish in any order.
        const QList<NewFileResult> results = QtConcurrent::blockingMapped(writers, [&dir](int i) {
            return writeNewFile(dir.path(), QStringLiteral("same.png"), QByteArray(100'000, char('a' + i)));
        });
        QSet<QString> paths;
        for (int i = 0; i < results.size(); ++i) {
            QVERIFY2(results.at(i).ok(), qPrintable(results.at(i).error));
            paths.insert(results.at(i).path);
            QCOMPARE(contentOf(results.at(i).path), QByteArray(100'000, char('a' + i)));
        }
        QCOMPARE(paths.size(), writers.size());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), writers.size());
    }

    // Whenever the writer dies, the folder holds either nothing or the whole file, never
    // an empty or partial one under the final name.
    void aWriterKilledAtAnyMomentLeavesNoPartialFile()
    {
        for (int delayMs : { 0, 5, 20, 60, 150 }) {
            QTemporaryDir dir;
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(kWriterChildVariable), dir.path());
            child.setProcessEnvironment(environment);
            // The child is this test program again, sent into the endless write loop of main() by
            // the variable set above.
            child.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(child.waitForStarted());
            QTest::qSleep(delayMs);
            // On Unix this is SIGKILL, which the child cannot catch, so it gets no chance to clean
            // up.
            child.kill();
            // The listing below is meaningful only once the child has ended and can no longer
            // change the folder.
            QVERIFY(child.waitForFinished());
            const QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
            for (const QString &name : names) {
                // The child keeps writing the same name, so the prefix also takes in big (2).png
                // and later ones. A leftover under a different name is tolerated.
                QVERIFY2(!name.startsWith(QLatin1String("big")) || contentOf(dir.filePath(name)) == killedWriterBytes(),
                    qPrintable(QStringLiteral("partial %1 after %2 ms").arg(name).arg(delayMs)));
            }
        }
    }

    // The system's own words, not "Unknown error".
    void aFailedWriteSaysWhyAndLeavesNothing()
    {
        QTemporaryDir dir;
        ::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG; the signal's default
        // action would end the whole test process.
        rlimit previous {};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &previous), 0);
        rlimit small = previous;
        // Lowering the soft limit alone lets the process raise it again afterwards. At 1000 bytes
        // the 5000-byte write cannot complete.
        small.rlim_cur = 1000;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // The old limit is put back before any check, because a failing check returns from the
        // test and would leave later tests limited.
        const NewFileResult result = writeNewFile(dir.path(), QStringLiteral("x.png"), QByteArray(5000, 'x'));
        ::setrlimit(RLIMIT_FSIZE, &previous);
        QVERIFY(!result.ok());
        QVERIFY2(result.error.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(result.error));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    void refuses_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing folder") << "missing"
                                        << "x.png"
                                        << "No such folder";
        // An empty folder stands for the temporary folder itself, so in these rows the name is
        // what gets refused.
        QTest::newRow("name with a directory") << ""
                                               << "../x.png"
                                               << "Not a plain file name";
        QTest::newRow("empty name") << ""
                                    << ""
                                    << "Not a plain file name";
        QTest::newRow("dot-dot") << ""
                                 << ".."
                                 << "Not a plain file name";
    }
    // A refused or failed write leaves the folder as it was.
    void refuses()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        // An entry that is there beforehand lets the final listing show both that nothing was
        // added and that nothing was removed.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken")));
        const QString target = QDir(dir.path()).filePath(folder);
        const NewFileResult result = writeNewFile(target, name, "bytes");
        QVERIFY(!result.ok());
        QVERIFY2(result.error.contains(reason), qPrintable(result.error));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList { QStringLiteral("taken") });
    }
};

int main(int argc, char **argv)
{
    // The child of aWriterKilledAtAnyMomentLeavesNoPartialFile: writes until killed.
    if (qEnvironmentVariableIsSet(kWriterChildVariable)) {
        const QString folder = qEnvironmentVariable(kWriterChildVariable);
        const QByteArray bytes = killedWriterBytes();
        for (;;)
            writeNewFile(folder, QStringLiteral("big.png"), bytes);
    }
    // The child branch never gets here. The tests need the application object, since
    // applicationFilePath() depends on it.
    QCoreApplication app(argc, argv);
    TestNewFileWriter test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_new_file_writer.moc"
