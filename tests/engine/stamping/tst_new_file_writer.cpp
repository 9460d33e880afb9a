// SPDX-License-Identifier: MIT
#include "engine/write/new_file_writer.h"

#include "engine/write/file_name_parts.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
const char *const kWriterChildVariable = "QUILLMAR_WRITER_CHILD";

// Large enough that writing it takes a while, so kills land in the middle.
QByteArray killedWriterBytes() { return QByteArray(64 * 1024 * 1024, 'k'); }

// The child of killedAtEveryStep: the folder, the ways it may use, and the step it dies in.
const char *const kStepChildFolder = "QUILLMAR_STEP_CHILD_FOLDER";
const char *const kStepChildWays = "QUILLMAR_STEP_CHILD_WAYS";
const char *const kStepChildKillAt = "QUILLMAR_STEP_CHILD_KILL_AT";

// A few write() calls' worth, each byte telling where it belongs.
QByteArray stepChildBytes()
{
    QByteArray bytes(3 * 1024 * 1024 + 123, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 / 5);
    return bytes;
}
const QByteArray kEarlierFile = "a photo saved earlier";

QStringList visibleNames(const QString &folder) { return QDir(folder).entryList(QDir::Files); }

// Hidden files, but for libfuse's own ".fuse_hidden…": a file removed while still open
// takes that name until it is closed, and the FUSE driver then removes it.
QStringList hiddenNames(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.removeIf([](const QString &name) {
        return !name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1String(".fuse_hidden"));
    });
    return names;
}

// A folder of a given kind: "disk" (the temporary folder's file system), "tmpfs", "fuse"
// (a bindfs mount of a disk folder, standing in for network shares) or "fat" (a FAT image
// through fusefat, standing in for a phone: no hard links, no rename without replacing) or
// "read-only" (a read-only bindfs mount).
class TestFolder {
public:
    explicit TestFolder(const QString &kind)
    {
        if (kind == QLatin1String("tmpfs")) {
            m_backing = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/quillmar-test-XXXXXX"));
            if (!m_backing->isValid())
                m_skipReason = QStringLiteral("no tmpfs at /dev/shm");
            return;
        }
        m_backing = std::make_unique<QTemporaryDir>();
        if (kind == QLatin1String("disk"))
            return;
        const bool fat = kind == QLatin1String("fat");
        const QString mounter
            = QStandardPaths::findExecutable(fat ? QStringLiteral("fusefat") : QStringLiteral("bindfs"));
        const QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.vfat"), { "/usr/sbin", "/sbin" });
        if (mounter.isEmpty() || (fat && mkfs.isEmpty()) || !QFile::exists(QStringLiteral("/dev/fuse"))) {
            m_skipReason = QStringLiteral("bindfs, fusefat, mkfs.vfat or /dev/fuse missing");
            return;
        }
        QStringList arguments { m_backing->path() };
        if (kind == QLatin1String("read-only"))
            arguments.prepend(QStringLiteral("-r"));
        if (fat) {
            // A FAT image: what a memory card or a phone's storage offers, through FUSE.
            const QString image = m_backing->filePath(QStringLiteral("fat.img"));
            QFile file(image);
            if (!file.open(QIODevice::WriteOnly) || !file.resize(64 * 1024 * 1024)
                || QProcess::execute(mkfs, { image }) != 0) {
                m_skipReason = QStringLiteral("no FAT image could be made");
                return;
            }
            // Single-threaded: fusefat's FAT library is not safe for concurrent calls and
            // answers a lookup racing a create with a spurious "No such file or directory".
            arguments = QStringList { QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("rw+"), image };
        }
        m_mountPoint = std::make_unique<QTemporaryDir>();
        QProcess mount;
        mount.start(mounter, arguments << m_mountPoint->path());
        if (!mount.waitForFinished(20'000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0) {
            m_skipReason = QStringLiteral("FUSE cannot be mounted here: ")
                + QString::fromLocal8Bit(mount.readAllStandardError());
            return;
        }
        m_mounted = true;
        struct stat backing { };
        struct stat mounted { };
        if (::stat(QFile::encodeName(m_backing->path()).constData(), &backing) != 0
            || ::stat(QFile::encodeName(m_mountPoint->path()).constData(), &mounted) != 0
            || backing.st_dev == mounted.st_dev)
            m_skipReason = QStringLiteral("bindfs did not mount");
    }
    ~TestFolder()
    {
        if (m_mounted) {
            QProcess::execute(QStringLiteral("fusermount3"), { QStringLiteral("-u"), m_mountPoint->path() });
            m_mountPoint->setAutoRemove(false); // an unmount that failed must not let it delete through the mount
            QDir().rmdir(m_mountPoint->path());
        }
    }
    QString path() const { return m_mountPoint ? m_mountPoint->path() : m_backing->path(); }
    QString skipReason() const { return m_skipReason; }

private:
    std::unique_ptr<QTemporaryDir> m_backing;
    std::unique_ptr<QTemporaryDir> m_mountPoint;
    bool m_mounted = false;
    QString m_skipReason;
};

void addFolderAndWaysRows()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("ways");
    const std::pair<const char *, NewFileWriterTesting::Ways> ways[] = {
        { "any way", NewFileWriterTesting::Ways::Any },
        { "hidden then link", NewFileWriterTesting::Ways::HiddenThenLink },
        { "hidden, lock, rename", NewFileWriterTesting::Ways::HiddenLockThenRename },
    };
    for (const char *kind : { "disk", "tmpfs", "fuse", "fat" }) {
        for (const auto &[label, way] : ways)
            QTest::addRow("%s, %s", kind, label) << QString::fromLatin1(kind) << int(way);
    }
}

// Sets the ways for one test function and back to any way at its end.
struct WaysForTest {
    explicit WaysForTest(int ways) { NewFileWriterTesting::setWays(NewFileWriterTesting::Ways(ways)); }
    ~WaysForTest() { NewFileWriterTesting::setWays(NewFileWriterTesting::Ways::Any); }
};
} // namespace

class TestNewFileWriter : public QObject {
    Q_OBJECT

private slots:
    void picksFreeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("extension") << "x.png" << QStringList { "x.png", "x (2).png", "x (3).png" };
        QTest::newRow("several dots") << "a.b.jpg" << QStringList { "a.b.jpg", "a.b (2).jpg", "a.b (3).jpg" };
        QTest::newRow("no extension") << "scan" << QStringList { "scan", "scan (2)", "scan (3)" };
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
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), expected.size());
    }

    // On the FAT image too, where a lock taken through one handle is not seen through
    // another: there only the writer's process tells a live temporary from a leftover.
    void concurrentWritersNeverShareAFile_data() { addFolderAndWaysRows(); }
    void concurrentWritersNeverShareAFile()
    {
        QFETCH(QString, kind);
        QFETCH(int, ways);
        const TestFolder dir(kind);
        if (!dir.skipReason().isEmpty())
            QSKIP(qPrintable(dir.skipReason()));
        const WaysForTest forced(ways);
        QList<int> writers(16);
        std::iota(writers.begin(), writers.end(), 0);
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
        QVERIFY2(visibleNames(dir.path()).size() == writers.size(),
            qPrintable(visibleNames(dir.path()).join(QLatin1Char(','))));
        QCOMPARE(hiddenNames(dir.path()), QStringList());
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
            child.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(child.waitForStarted());
            QTest::qSleep(delayMs);
            child.kill();
            QVERIFY(child.waitForFinished());
            const QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
            for (const QString &name : names) {
                QVERIFY2(!name.startsWith(QLatin1String("big")) || contentOf(dir.filePath(name)) == killedWriterBytes(),
                    qPrintable(QStringLiteral("partial %1 after %2 ms").arg(name).arg(delayMs)));
            }
        }
    }

    // A save killed after any step of its sequence leaves the earlier file as it was, its
    // own result whole or absent, and nothing but hidden files of ours; the next save
    // into the folder removes those and names its file without replacing any.
    void killedAtEveryStep_data() { addFolderAndWaysRows(); }
    void killedAtEveryStep()
    {
        QFETCH(QString, kind);
        QFETCH(int, ways);
        const TestFolder dir(kind);
        if (!dir.skipReason().isEmpty())
            QSKIP(qPrintable(dir.skipReason()));
        const WaysForTest forced(ways);
        const QByteArray whole = stepChildBytes();
        bool finished = false;
        int killAt = 1;
        for (; !finished; ++killAt) {
            QVERIFY2(killAt < 100, "the save never finished");
            const QString folder = QDir(dir.path()).filePath(QString::number(killAt));
            QVERIFY(QDir().mkpath(folder));
            QFile earlier(QDir(folder).filePath(QStringLiteral("photo.png")));
            QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write(kEarlierFile) == kEarlierFile.size());
            earlier.close();

            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(kStepChildFolder), folder);
            environment.insert(QString::fromLatin1(kStepChildWays), QString::number(ways));
            environment.insert(QString::fromLatin1(kStepChildKillAt), QString::number(killAt));
            child.setProcessEnvironment(environment);
            child.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(child.waitForFinished(60'000));
            finished = child.exitStatus() == QProcess::NormalExit;
            QVERIFY2(finished || child.error() == QProcess::Crashed, qPrintable(child.errorString()));
            if (finished)
                QCOMPARE(child.exitCode(), 0);

            const auto checkVisible = [&](const QStringList &names) {
                QVERIFY(names.contains(QStringLiteral("photo.png")));
                for (const QString &name : names) {
                    const QByteArray expected = name == QLatin1String("photo.png") ? kEarlierFile : whole;
                    QVERIFY2(contentOf(QDir(folder).filePath(name)) == expected,
                        qPrintable(name + QStringLiteral(" is not whole")));
                }
            };
            const QStringList visible = visibleNames(folder);
            QVERIFY2(visible.size() <= 2, qPrintable(visible.join(QLatin1Char(','))));
            checkVisible(visible);
            for (const QString &name : hiddenNames(folder)) {
                QVERIFY2(name.startsWith(QLatin1String(".quillmar-")), qPrintable(name));
            }
            if (finished)
                QCOMPARE(hiddenNames(folder), QStringList());

            const NewFileResult next = writeNewFile(folder, QStringLiteral("photo.png"), whole);
            QVERIFY2(next.ok(), qPrintable(next.error));
            QVERIFY(!visible.contains(QFileInfo(next.path).fileName()));
            QVERIFY2(hiddenNames(folder).isEmpty(),
                qPrintable(QStringLiteral("killed at step %1, left: %2 (%3 bytes)")
                               .arg(killAt)
                               .arg(hiddenNames(folder).join(QLatin1Char(',')))
                               .arg(hiddenNames(folder).isEmpty()
                                       ? 0
                                       : QFileInfo(QDir(folder).filePath(hiddenNames(folder).first())).size())));
            checkVisible(visibleNames(folder));
            QCOMPARE(visibleNames(folder).size(), visible.size() + 1);
        }
        qInfo("%d kill points", killAt - 2);
        QVERIFY(killAt > 3);
    }

    // Every name fits the folder's limit, " (n)" included: the stem gives way, the time
    // stamp and the extension stay, and no character is cut in half.
    void longNamesAreShortenedToFit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stamp"); // kept at the end of the stem
        QTest::addColumn<QString>("extension");
        const QString stamp = QStringLiteral("_2026-12-15_22-30-00");
        const QString png = QStringLiteral(".png");
        QTest::newRow("ascii") << QString(250, QLatin1Char('a')) + stamp + png << stamp << png;
        QTest::newRow("two-byte letters") << QString(200, QChar(0x00e9)) + stamp + png << stamp << png;
        QTest::newRow("emoji") << QString::fromUtf8("\xf0\x9f\x93\xb7").repeated(70) + stamp + png << stamp << png;
        QTest::newRow("letters with accents")
            << QString::fromUtf8("e\xcc\x81").repeated(120) + stamp + png << stamp << png;
        QTest::newRow("no time stamp") << QString(300, QLatin1Char('b')) + QStringLiteral(".jpg") << QString()
                                       << QStringLiteral(".jpg");
        QTest::newRow("all extension") << QStringLiteral("x.") + QString(300, QLatin1Char('c')) << QString()
                                       << QString();
    }
    void longNamesAreShortenedToFit()
    {
        QFETCH(QString, name);
        QFETCH(QString, stamp);
        QFETCH(QString, extension);
        QTemporaryDir dir;
        for (int i = 0; i < 3; ++i) {
            const NewFileResult result = writeNewFile(dir.path(), name, QByteArray::number(i));
            QVERIFY2(result.ok(), qPrintable(result.error));
            const QString fileName = QFileInfo(result.path).fileName();
            QVERIFY2(QFile::encodeName(fileName).size() <= 255, qPrintable(fileName));
            const QString ending = stamp + (i == 0 ? QString() : QStringLiteral(" (%1)").arg(i + 1)) + extension;
            QVERIFY2(fileName.endsWith(ending), qPrintable(fileName));
            QCOMPARE(contentOf(result.path), QByteArray::number(i));
            // What is left of the stem is the start of the original one, ending between
            // characters: no half of a surrogate pair, no accent cut from its letter.
            const QString head = fileName.chopped(ending.size());
            QVERIFY2(name.startsWith(head) && head.size() > 100, qPrintable(head));
            QVERIFY(!head.back().isHighSurrogate());
            QVERIFY(name.at(head.size()).category() != QChar::Mark_NonSpacing);
            QCOMPARE(QString::fromUtf8(QFile::encodeName(fileName)), fileName);
        }
        QCOMPARE(visibleNames(dir.path()).size(), 3);
    }

    // The system's own words, not "Unknown error".
    void aFailedWriteSaysWhyAndLeavesNothing()
    {
        QTemporaryDir dir;
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit previous {};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &previous), 0);
        rlimit small = previous;
        small.rlim_cur = 1000;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const NewFileResult result = writeNewFile(dir.path(), QStringLiteral("x.png"), QByteArray(5000, 'x'));
        ::setrlimit(RLIMIT_FSIZE, &previous);
        QVERIFY(!result.ok());
        QVERIFY2(result.error.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(result.error));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    // A folder nothing can be written to says so at once and is left as it was.
    void aReadOnlyFolderSaysSo()
    {
        const TestFolder dir(QStringLiteral("read-only"));
        if (!dir.skipReason().isEmpty())
            QSKIP(qPrintable(dir.skipReason()));
        const NewFileResult result = writeNewFile(dir.path(), QStringLiteral("x.png"), QByteArray(5000, 'x'));
        QVERIFY(!result.ok());
        QVERIFY2(result.error.contains(QString::fromLocal8Bit(std::strerror(EROFS))), qPrintable(result.error));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    // A name keeps every character Linux allows in one, whatever other systems make of
    // it: only '/' and NUL are refused (see refuses()).
    void keepsEveryCharacterLinuxAllows_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("backslash") << QStringLiteral("scan\\2024.jpg");
        QTest::newRow("colon") << QStringLiteral("10:30 passport.jpg");
        QTest::newRow("leading dash") << QStringLiteral("-rf.jpg");
        QTest::newRow("quotes") << QStringLiteral("\"id\" 'card'.jpg");
        QTest::newRow("characters Windows refuses") << QStringLiteral("a*b?c|d<e>.png");
        QTest::newRow("leading and trailing spaces") << QStringLiteral(" card .png");
        QTest::newRow("tab and newline") << QStringLiteral("a\tb\nc.png");
        QTest::newRow("unicode") << QStringLiteral("carta d'identità 身份证 🪪.jpg");
        QTest::newRow("dots only beyond two") << QStringLiteral("...");
    }
    void keepsEveryCharacterLinuxAllows()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const NewFileResult result = writeNewFile(dir.path(), name, "bytes");
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(result.path, QDir(dir.path()).filePath(name));
        QCOMPARE(visibleNames(dir.path()) + hiddenNames(dir.path()), QStringList { name });
        QCOMPARE(contentOf(result.path), QByteArray("bytes"));
    }

    void refuses_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing folder") << "missing"
                                        << "x.png"
                                        << "No such folder";
        QTest::newRow("name with a directory") << ""
                                               << "../x.png"
                                               << "Not a plain file name";
        QTest::newRow("empty name") << ""
                                    << ""
                                    << "Not a plain file name";
        QTest::newRow("dot-dot") << ""
                                 << ".."
                                 << "Not a plain file name";
        QTest::newRow("slash") << ""
                               << "scan/2024.jpg"
                               << "Not a plain file name";
        QTest::newRow("NUL") << "" << QStringLiteral("scan") + QChar(u'\0') + QStringLiteral(".jpg")
                             << "Not a plain file name";
    }
    // A refused or failed write leaves the folder as it was.
    void refuses()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken")));
        const QString target = QDir(dir.path()).filePath(folder);
        const NewFileResult result = writeNewFile(target, name, "bytes");
        QVERIFY(!result.ok());
        QVERIFY2(result.error.contains(reason), qPrintable(result.error));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList { QStringLiteral("taken") });
    }
};

namespace {
int g_stepsLeft = 0;

void dieAtTheChosenStep()
{
    if (--g_stepsLeft == 0)
        ::raise(SIGKILL);
}
} // namespace

int main(int argc, char **argv)
{
    // The child of killedAtEveryStep: one save, killed at the chosen step.
    if (qEnvironmentVariableIsSet(kStepChildFolder)) {
        NewFileWriterTesting::setWays(NewFileWriterTesting::Ways(qEnvironmentVariableIntValue(kStepChildWays)));
        g_stepsLeft = qEnvironmentVariableIntValue(kStepChildKillAt);
        NewFileWriterTesting::setStepHook(dieAtTheChosenStep);
        const NewFileResult result
            = writeNewFile(qEnvironmentVariable(kStepChildFolder), QStringLiteral("photo.png"), stepChildBytes());
        return result.ok() ? 0 : 1;
    }
    // The child of aWriterKilledAtAnyMomentLeavesNoPartialFile: writes until killed.
    if (qEnvironmentVariableIsSet(kWriterChildVariable)) {
        const QString folder = qEnvironmentVariable(kWriterChildVariable);
        const QByteArray bytes = killedWriterBytes();
        for (;;)
            writeNewFile(folder, QStringLiteral("big.png"), bytes);
    }
    QCoreApplication app(argc, argv);
    TestNewFileWriter test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_new_file_writer.moc"
