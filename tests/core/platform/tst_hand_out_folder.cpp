// SPDX-License-Identifier: MIT
#include "core/platform/hand_out_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

#include <memory>
#include <optional>
#include <sys/stat.h>

namespace {
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool makeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Restores an environment variable when the test ends, whatever it set.
class EnvironmentGuard {
public:
    explicit EnvironmentGuard(const char *name)
        : m_name(name)
        , m_value(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
    }
    ~EnvironmentGuard()
    {
        if (m_value)
            qputenv(m_name, *m_value);
        else
            qunsetenv(m_name);
    }
    EnvironmentGuard(const EnvironmentGuard &) = delete;
    EnvironmentGuard &operator=(const EnvironmentGuard &) = delete;

private:
    const char *m_name;
    std::optional<QByteArray> m_value;
};

// What sits beside a new start's folder before it is made.
enum class Neighbour {
    endedProcess, // a folder of a process that ended, its lock gone with it
    otherStart, // the folder of another start, held
    otherProcess, // a folder held by another running process
    notOurs, // a folder named unlike ours
};
} // namespace

Q_DECLARE_METATYPE(Neighbour)

// The private folder for files handed to other apps: complete files under free names,
// only its owner may enter it, gone with its owner, and leftovers of ended processes cleared.
class TestHandOutFolder : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_bases = 0;

    QString newBase() { return m_dir.filePath(QStringLiteral("base-%1").arg(++m_bases)); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QStandardPaths::setTestModeEnabled(true);
    }

    void writesCompleteFilesUnderFreeNames_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("written");

        QTest::newRow("one file") << QStringList { "a.png" } << QStringList { "a.png" };
        QTest::newRow("the same name thrice")
            << QStringList { "x.png", "x.png", "x.png" } << QStringList { "x.png", "x (2).png", "x (3).png" };
        QTest::newRow("spaces, a leading dash, non-ASCII") << QStringList { "-carta d'identità 身份证.jpg",
            "b c.webp" } << QStringList { "-carta d'identità 身份证.jpg", "b c.webp" };
    }

    void writesCompleteFilesUnderFreeNames()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, written);

        const QString base = newBase();
        HandOutFolder folder(base);
        QVERIFY2(!QFileInfo::exists(base), "made before it was used");
        for (int i = 0; i < names.size(); ++i) {
            // Each file differs, so that a file written over another would show.
            const QByteArray bytes = QByteArray(1000 + i, char('a' + i));
            const NewFileResult result = folder.write(names.at(i), bytes);
            QVERIFY2(result.ok(), qPrintable(result.error));
            QCOMPARE(QFileInfo(result.path).absolutePath(), folder.path());
            QCOMPARE(QFileInfo(result.path).fileName(), written.at(i));
            QCOMPARE(contentsOf(result.path), bytes);
        }
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), names.size());
    }

    void aNameThatIsNoPlainFileNameIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("a folder in it") << QStringLiteral("sub/a.png");
        QTest::newRow("up") << QStringLiteral("../a.png");
        QTest::newRow("empty") << QString();
    }

    void aNameThatIsNoPlainFileNameIsRefused()
    {
        QFETCH(QString, name);
        const QString base = newBase();
        HandOutFolder folder(base);
        const NewFileResult result = folder.write(name, "bytes");
        QVERIFY(!result.ok());
        QVERIFY(result.path.isEmpty());
        QVERIFY(!QFile::exists(base + QStringLiteral("/a.png")));
    }

    void onlyItsOwnerMayEnterIt_data()
    {
        QTest::addColumn<bool>("byWrite");
        QTest::newRow("made by a write") << true;
        QTest::newRow("made when its path is asked for") << false;
    }

    void onlyItsOwnerMayEnterIt()
    {
        QFETCH(bool, byWrite);
        HandOutFolder folder(newBase());
        if (byWrite)
            QVERIFY(folder.write(QStringLiteral("a.png"), "bytes").ok());
        const QString path = folder.path();
        QVERIFY(!path.isEmpty());
        struct stat info { };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QVERIFY(S_ISDIR(info.st_mode));
        QCOMPARE(info.st_mode & 07777, 0700u);
        QCOMPARE(info.st_uid, ::getuid());
        // Files written there by others' writers and by write() share it.
        const NewFileResult viaWriter = writeNewFile(path, QStringLiteral("a.png"), "other");
        const NewFileResult viaFolder = folder.write(QStringLiteral("a.png"), "own");
        QVERIFY(viaWriter.ok() && viaFolder.ok());
        QCOMPARE(QFileInfo(viaFolder.path).absolutePath(), path);
        QVERIFY(viaFolder.path != viaWriter.path);
    }

    void writesFromManyThreadsShareOneFolder()
    {
        HandOutFolder folder(newBase());
        constexpr int kThreads = 8;
        constexpr int kFilesEach = 5;
        QList<QFuture<QStringList>> writers;
        for (int thread = 0; thread < kThreads; ++thread) {
            writers << QtConcurrent::run([&folder, thread] {
                QStringList paths;
                for (int i = 0; i < kFilesEach; ++i) {
                    const NewFileResult result
                        = folder.write(QStringLiteral("a.png"), QByteArray::number(thread * kFilesEach + i));
                    paths << (result.ok() ? result.path : QString());
                }
                return paths;
            });
        }
        QSet<QString> paths;
        for (int thread = 0; thread < kThreads; ++thread) {
            const QStringList written = writers[thread].result();
            for (int i = 0; i < kFilesEach; ++i) {
                QVERIFY(!written.at(i).isEmpty());
                QCOMPARE(QFileInfo(written.at(i)).absolutePath(), folder.path());
                QCOMPARE(contentsOf(written.at(i)), QByteArray::number(thread * kFilesEach + i));
                paths.insert(written.at(i));
            }
        }
        QCOMPARE(paths.size(), kThreads * kFilesEach);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), kThreads * kFilesEach);
    }

    void twoFoldersUnderOneBaseAreApart()
    {
        const QString base = newBase();
        HandOutFolder first(base);
        HandOutFolder second(base);
        const NewFileResult a = first.write(QStringLiteral("a.png"), "first");
        const NewFileResult b = second.write(QStringLiteral("a.png"), "second");
        QVERIFY(a.ok() && b.ok());
        QVERIFY(first.path() != second.path());
        QCOMPARE(contentsOf(a.path), QByteArray("first"));
        QCOMPARE(contentsOf(b.path), QByteArray("second"));
    }

    void goesWithItsOwner_data()
    {
        QTest::addColumn<bool>("byRemove");
        QTest::newRow("destroyed") << false;
        QTest::newRow("removed on quit") << true;
    }

    void goesWithItsOwner()
    {
        QFETCH(bool, byRemove);
        const QString base = newBase();
        auto folder = std::make_unique<HandOutFolder>(base);
        QVERIFY(folder->write(QStringLiteral("a.png"), "bytes").ok());
        QVERIFY(folder->write(QStringLiteral("b.png"), "bytes").ok());
        const QString path = folder->path();
        QVERIFY(QFileInfo(path).isDir());

        if (byRemove) {
            folder->remove();
            QVERIFY(!QFileInfo::exists(path));
            // A later hand-out still works, in a folder of its own.
            const NewFileResult again = folder->write(QStringLiteral("c.png"), "again");
            QVERIFY2(again.ok(), qPrintable(again.error));
            QCOMPARE(contentsOf(again.path), QByteArray("again"));
            const QString newPath = folder->path();
            QCOMPARE(QFileInfo(again.path).absolutePath(), newPath);
            folder.reset();
            QVERIFY(!QFileInfo::exists(newPath));
        } else {
            folder.reset();
        }
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(QDir(base).isEmpty());
    }

    void aFolderTakenAwayIsMadeAgain()
    {
        HandOutFolder folder(newBase());
        QVERIFY(folder.write(QStringLiteral("a.png"), "bytes").ok());
        QVERIFY(QDir(folder.path()).removeRecursively());
        const NewFileResult result = folder.write(QStringLiteral("a.png"), "again");
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(contentsOf(result.path), QByteArray("again"));
    }

    void foldersOfEndedProcessesAreCleared_data()
    {
        QTest::addColumn<Neighbour>("neighbour");
        QTest::addColumn<bool>("kept");
        QTest::newRow("a process that ended") << Neighbour::endedProcess << false;
        QTest::newRow("another start of this process") << Neighbour::otherStart << true;
        QTest::newRow("another running process") << Neighbour::otherProcess << true;
        QTest::newRow("a folder not ours") << Neighbour::notOurs << true;
    }

    void foldersOfEndedProcessesAreCleared()
    {
        QFETCH(Neighbour, neighbour);
        QFETCH(bool, kept);

        const QString base = newBase();
        QVERIFY(QDir().mkpath(base));
        std::unique_ptr<HandOutFolder> otherStart;
        QProcess holder;
        QString other;
        switch (neighbour) {
        case Neighbour::endedProcess: {
            QProcess ended;
            ended.start(QStringLiteral("true"));
            QVERIFY(ended.waitForStarted());
            const qint64 pid = ended.processId();
            QVERIFY(ended.waitForFinished());
            other = QStringLiteral("%1/%2-a1B2c3").arg(base).arg(pid);
            QVERIFY(QDir().mkdir(other));
            break;
        }
        case Neighbour::otherStart:
            otherStart = std::make_unique<HandOutFolder>(base);
            QVERIFY(otherStart->write(QStringLiteral("a.png"), "bytes").ok());
            other = otherStart->path();
            break;
        case Neighbour::otherProcess:
            other = base + QStringLiteral("/1-a1B2c3");
            QVERIFY(QDir().mkdir(other));
            // A shell that opens the folder, locks it with flock(1) and sleeps in its own
            // process, so that killing that one process ends the hold.
            holder.start(QStringLiteral("sh"),
                { QStringLiteral("-c"), QStringLiteral("exec 9<\"$1\" && flock 9 && echo held && exec sleep 600"),
                    QStringLiteral("sh"), other });
            QVERIFY(holder.waitForStarted());
            QVERIFY(holder.waitForReadyRead(20000));
            break;
        case Neighbour::notOurs:
            other = base + QStringLiteral("/notes");
            QVERIFY(QDir().mkdir(other));
            break;
        }
        QVERIFY(makeFile(other + QStringLiteral("/left.png"), "left"));

        HandOutFolder folder(base);
        QVERIFY(folder.write(QStringLiteral("a.png"), "bytes").ok());
        QCOMPARE(QFileInfo::exists(other), kept);
        if (kept)
            QCOMPARE(contentsOf(other + QStringLiteral("/left.png")), QByteArray("left"));

        if (holder.state() != QProcess::NotRunning) {
            holder.kill();
            holder.waitForFinished();
        }
    }

    void defaultBaseIsTheRuntimeFolderWhenThereIsOne_data()
    {
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<QString>("flatpakId");
        QTest::addColumn<QString>("under"); // empty: the cache folder

        const QString runtime = m_dir.path();
        QTest::newRow("runtime folder") << runtime << QString()
                                        << runtime + QLatin1Char('/') + QCoreApplication::applicationName() + '/';
        QTest::newRow("runtime folder in a sandbox")
            << runtime << QStringLiteral("org.example.App") << runtime + QStringLiteral("/app/org.example.App/");
        QTest::newRow("none") << QString() << QString() << QString();
        QTest::newRow("named but missing") << m_dir.filePath(QStringLiteral("missing")) << QString() << QString();
    }

    void defaultBaseIsTheRuntimeFolderWhenThereIsOne()
    {
        QFETCH(QString, runtime);
        QFETCH(QString, flatpakId);
        QFETCH(QString, under);
        const EnvironmentGuard runtimeGuard("XDG_RUNTIME_DIR");
        const EnvironmentGuard flatpakGuard("FLATPAK_ID");
        const auto set = [](const char *name, const QString &value) {
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, QFile::encodeName(value));
        };
        set("XDG_RUNTIME_DIR", runtime);
        set("FLATPAK_ID", flatpakId);

        const QString base = HandOutFolder::defaultBase();
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        QVERIFY(!cache.isEmpty());
        QVERIFY2(base.startsWith(under.isEmpty() ? cache + QLatin1Char('/') : under), qPrintable(base));
    }
};

QTEST_GUILESS_MAIN(TestHandOutFolder)
#include "tst_hand_out_folder.moc"
