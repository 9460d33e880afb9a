// SPDX-License-Identifier: MIT
#include "core/platform/hand_out_folder.h"
#include "environment_guard.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// An unopenable file gives the same empty result as an empty file, so a comparison with this
// proves something only when the expected bytes are not empty.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An existing file is truncated first, and a short write counts as failure. The file is closed as
// `file` goes out of scope, so its bytes can be read back once this returns.
bool makeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What sits beside a new start's folder before it is made.
enum class Neighbour {
    endedProcess, // a folder of a process that ended, its lock gone with it
    otherStart, // the folder of another start, held
    otherProcess, // a folder held by another running process
    notOurs, // a folder named unlike ours
};

// A runtime folder, or a part of the way from it to the hand-out base, that another user
// can change: what is in it is theirs.
enum class Hostile {
    none, // the session's own runtime folder
    runtimeIsLink, // XDG_RUNTIME_DIR names a symbolic link to their folder
    appFolderIsLink, // the app's folder in it is a link to theirs
    baseIsLink, // the hand-out base is a link to theirs
    baseIsShared, // the hand-out base may be read by everyone (0755)
    runtimeOfAnotherUser, // the runtime folder is theirs (the app run with sudo -E)
    appFolderOfAnotherUser, // the app's folder in it is theirs
    baseOfAnotherUser, // the hand-out base is theirs
};

// What is swapped for a link to another user's files while our folder holds files.
enum class Swapped {
    file, // a file of ours
    folder, // our folder
    base, // the base our folder is in
};

// Another user's account, for folders made to look like theirs.
constexpr uid_t kOtherUser = 65534;

// Every path under `folder` (not following links), with what each file holds.
QMap<QString, QByteArray> treeOf(const QString &folder)
{
    // The map records names and contents, not permissions or owners. A folder that is missing or
    // empty gives an empty map, so two empty maps can compare equal without showing anything.
    QMap<QString, QByteArray> tree;
    // Hidden and System bring in dot files, broken links and special files, so an odd entry added
    // to the tree also shows up as a difference.
    QDirIterator it(
        folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are relative and keep the leading slash: under `/tmp/t/theirs`, the file
        // `/tmp/t/theirs/passport.jpg` gets the key `/passport.jpg`. A link to a file counts as a
        // file here and is stored with its target's bytes.
        tree.insert(path.mid(folder.size()), it.fileInfo().isFile() ? contentsOf(path) : QByteArray("<folder>"));
    }
    return tree;
}

// Uses lstat, so a link to a private folder fails the S_ISDIR check instead of being judged by its
// target. The mask 07777 also covers the setuid, setgid and sticky bits, so the mode must be
// exactly 0700.
bool isPrivateFolder(const QString &path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && (info.st_mode & 07777) == 0700 && info.st_uid == ::geteuid();
}
} // namespace

// The test tables store their cells as QVariant, so the enums are registered as metatypes for
// addColumn and QFETCH. The macro has to stand outside the unnamed namespace because it
// specialises a Qt template.
Q_DECLARE_METATYPE(Neighbour)
Q_DECLARE_METATYPE(Hostile)
Q_DECLARE_METATYPE(Swapped)

// The private folder for files handed to other apps: complete files under free names,
// only its owner may enter it, gone with its owner, and leftovers of ended processes cleared.
class TestHandOutFolder : public QObject {
    Q_OBJECT

private:
    // Shared by the tests and deleted with this object. Tests stay apart only by using different
    // names inside it.
    QTemporaryDir m_dir;
    // Numbers the folders made in m_dir. It is never reset, because one object runs all the tests
    // and their data rows, and a reused number would let a row find the files of an earlier one.
    int m_bases = 0;

    // Returns a path only and creates nothing. A test that needs the base to exist beforehand has
    // to make it itself.
    QString newBase() { return m_dir.filePath(QStringLiteral("base-%1").arg(++m_bases)); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Sends QStandardPaths to separate test locations, so the fallback to the cache folder
        // does not write into the user's real cache.
        QStandardPaths::setTestModeEnabled(true);
    }

    void writesCompleteFilesUnderFreeNames_data()
    {
        // The two columns are matched by index: `written` must hold at least as many entries as
        // `names`, since the loop over `names` reads both.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("written");

        QTest::newRow("one file") << QStringList { "a.png" } << QStringList { "a.png" };
        // A taken name gets a number before its extension, starting at 2: the second `x.png`
        // becomes `x (2).png` and the third `x (3).png`.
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
        // Constructing the object must leave the disk alone; the folder is made on the first write
        // or the first call to path().
        QVERIFY2(!QFileInfo::exists(base), "made before it was used");
        // For three names the contents are 1000 times `a`, 1001 times `b` and 1002 times `c`, so
        // both length and bytes tell them apart.
        for (int i = 0; i < names.size(); ++i) {
            // Each file differs, so that a file written over another would show.
            const QByteArray bytes = QByteArray(1000 + i, char('a' + i));
            const NewFileResult result = folder.write(names.at(i), bytes);
            QVERIFY2(result.ok(), qPrintable(result.error));
            QCOMPARE(QFileInfo(result.path).absolutePath(), folder.path());
            QCOMPARE(QFileInfo(result.path).fileName(), written.at(i));
            QCOMPARE(contentsOf(result.path), bytes);
        }
        // Hidden files are counted too, so a temporary file left behind by a write would make the
        // number too high, even under a dot name.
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
        // The hand-out folder lies directly in the base, so `../a.png` taken literally would land
        // exactly here.
        QVERIFY(!QFile::exists(base + QStringLiteral("/a.png")));
    }

    void onlyItsOwnerMayEnterIt_data()
    {
        // The folder can come into being in two ways, through write() or through path(), and both
        // must give it the same permissions.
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
        // In the row without a write this call is what creates the folder, so it has to come
        // before the stat.
        const QString path = folder.path();
        QVERIFY(!path.isEmpty());
        struct stat info { };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QVERIFY(S_ISDIR(info.st_mode));
        // The mask drops the file type bits and keeps the permission and special bits; 0700 means
        // read, write and enter for the owner and nothing for group or others.
        QCOMPARE(info.st_mode & 07777, 0700u);
        QCOMPARE(info.st_uid, ::getuid());
        // Files written there by others' writers and by write() share it.
        const NewFileResult viaWriter = writeNewFile(path, QStringLiteral("a.png"), "other");
        // `a.png` was just put there without going through the object, so write() has to find the
        // name taken on disk; names remembered from its own writes would not be enough.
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
        // Each future yields the paths one thread wrote, in order, so the path at index i can be
        // matched with the bytes written in round i.
        QList<QFuture<QStringList>> writers;
        for (int thread = 0; thread < kThreads; ++thread) {
            // `folder` is captured by reference because all threads must use the one object, while
            // `thread` is copied because the loop goes on changing it.
            writers << QtConcurrent::run([&folder, thread] {
                QStringList paths;
                for (int i = 0; i < kFilesEach; ++i) {
                    const NewFileResult result
                        = folder.write(QStringLiteral("a.png"), QByteArray::number(thread * kFilesEach + i));
                    // A failed write is stored as an empty string, which keeps the list at five
                    // entries. The check waits for the main thread because QVERIFY leaves its
                    // function with a plain `return`, which does not fit a lambda that returns a
                    // list.
                    paths << (result.ok() ? result.path : QString());
                }
                return paths;
            });
        }
        QSet<QString> paths;
        for (int thread = 0; thread < kThreads; ++thread) {
            // result() blocks until that thread's writes are done. The expected content is unique
            // per file: thread 2, round 3 wrote 2 * 5 + 3 = 13, and the numbers run from 0 to 39.
            const QStringList written = writers[thread].result();
            for (int i = 0; i < kFilesEach; ++i) {
                QVERIFY(!written.at(i).isEmpty());
                QCOMPARE(QFileInfo(written.at(i)).absolutePath(), folder.path());
                QCOMPARE(contentsOf(written.at(i)), QByteArray::number(thread * kFilesEach + i));
                paths.insert(written.at(i));
            }
        }
        // 8 * 5 = 40 different paths show that no two writes were given the same name, and the
        // count on disk then shows that nothing else was left there.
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
        // Both objects write `a.png` under the same base, and neither file replaces the other
        // because each object has its own folder.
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
        // Held by pointer so that the test can destroy the object at a chosen moment and look at
        // the disk afterwards.
        auto folder = std::make_unique<HandOutFolder>(base);
        QVERIFY(folder->write(QStringLiteral("a.png"), "bytes").ok());
        QVERIFY(folder->write(QStringLiteral("b.png"), "bytes").ok());
        const QString path = folder->path();
        QVERIFY(QFileInfo(path).isDir());

        if (byRemove) {
            // remove() ends the folder but not the object: the next write makes a new folder,
            // which the destructor must then clear as well.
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
        // Also checked after the later write and the destruction, so the first folder must not
        // have come back in the meantime.
        QVERIFY(!QFileInfo::exists(path));
        // isEmpty() is also true for a folder that does not exist, so this holds whether the base
        // itself stays or goes.
        QVERIFY(QDir(base).isEmpty());
    }

    void aFolderTakenAwayIsMadeAgain()
    {
        HandOutFolder folder(newBase());
        QVERIFY(folder.write(QStringLiteral("a.png"), "bytes").ok());
        // The folder is deleted behind the object's back while the object still counts on it. The
        // next write has to notice this and make a folder again instead of failing.
        QVERIFY(QDir(folder.path()).removeRecursively());
        const NewFileResult result = folder.write(QStringLiteral("a.png"), "again");
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(contentsOf(result.path), QByteArray("again"));
    }

    void foldersOfEndedProcessesAreCleared_data()
    {
        // `kept` says whether the neighbour must still exist after a new start has written its
        // first file.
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
        // The neighbour has to be in place before the new start, so the base is made here, open to
        // its owner only.
        QVERIFY(QDir().mkdir(base, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // This and `holder` are declared outside the switch so that their holds last until the
        // checks; inside a case they would end before the new start looks.
        std::unique_ptr<HandOutFolder> otherStart;
        QProcess holder;
        QString other;
        switch (neighbour) {
        case Neighbour::endedProcess: {
            // Running `true` to its end gives a process number that was really in use and whose
            // process has ended. The number is read before waitForFinished() because QProcess
            // reports 0 once the process is gone.
            QProcess ended;
            ended.start(QStringLiteral("true"));
            QVERIFY(ended.waitForStarted());
            const qint64 pid = ended.processId();
            QVERIFY(ended.waitForFinished());
            // The name is the process number, a dash and six characters: process 4242 gives
            // `4242-a1B2c3`. Nothing locks this folder.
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
            // The name carries process number 1, while the lock is held by the shell started
            // below, which has another number.
            other = base + QStringLiteral("/1-a1B2c3");
            QVERIFY(QDir().mkdir(other));
            // A shell that opens the folder, locks it with flock(1) and sleeps in its own
            // process, so that killing that one process ends the hold.
            holder.start(QStringLiteral("sh"),
                { QStringLiteral("-c"), QStringLiteral("exec 9<\"$1\" && flock 9 && echo held && exec sleep 600"),
                    QStringLiteral("sh"), other });
            QVERIFY(holder.waitForStarted());
            // `held` is printed only after flock has succeeded, so waiting for this output makes
            // sure the lock is in place before the new start looks. Waiting for the process to
            // start would not be enough.
            QVERIFY(holder.waitForReadyRead(20000));
            break;
        case Neighbour::notOurs:
            // No lock protects this folder; only its name, which lacks the number and dash, sets
            // it apart from a leftover.
            other = base + QStringLiteral("/notes");
            QVERIFY(QDir().mkdir(other));
            break;
        }
        // With a file inside, clearing has to remove contents as well as the folder, and a kept
        // neighbour can be checked for lost contents.
        QVERIFY(makeFile(other + QStringLiteral("/left.png"), "left"));

        HandOutFolder folder(base);
        // Clearing must have happened by the time the first write returns, as the next check looks
        // at once.
        QVERIFY(folder.write(QStringLiteral("a.png"), "bytes").ok());
        QCOMPARE(QFileInfo::exists(other), kept);
        if (kept)
            QCOMPARE(contentsOf(other + QStringLiteral("/left.png")), QByteArray("left"));

        // Only the otherProcess row started the holder. Without the kill its sleep would go on for
        // up to ten minutes, and the wait lets it end before the QProcess is destroyed.
        if (holder.state() != QProcess::NotRunning) {
            holder.kill();
            holder.waitForFinished();
        }
    }

    void aBaseOthersCanChangeIsNotUsed_data()
    {
        QTest::addColumn<Hostile>("hostile");
        QTest::newRow("the session's own runtime folder") << Hostile::none;
        QTest::newRow("the runtime folder is a link") << Hostile::runtimeIsLink;
        QTest::newRow("the app's folder is a link") << Hostile::appFolderIsLink;
        QTest::newRow("the hand-out base is a link") << Hostile::baseIsLink;
        QTest::newRow("the hand-out base is readable by all") << Hostile::baseIsShared;
        QTest::newRow("the runtime folder is another user's") << Hostile::runtimeOfAnotherUser;
        QTest::newRow("the app's folder is another user's") << Hostile::appFolderOfAnotherUser;
        QTest::newRow("the hand-out base is another user's") << Hostile::baseOfAnotherUser;
    }

    // Files handed out go to a private folder of ours, never into a folder another user can
    // change; what is in theirs is left as it was, also when ours is removed.
    void aBaseOthersCanChangeIsNotUsed()
    {
        QFETCH(Hostile, hostile);
        // These three rows give a folder to another account with chown, which needs root; the link
        // and permission rows run for any user.
        const bool chowning = hostile == Hostile::runtimeOfAnotherUser || hostile == Hostile::appFolderOfAnotherUser
            || hostile == Hostile::baseOfAnotherUser;
        if (chowning && ::geteuid() != 0)
            QSKIP("making a folder another user's needs root");

        const QString root = m_dir.filePath(QStringLiteral("hostile-%1").arg(++m_bases));
        const QString app = QCoreApplication::applicationName();
        const auto makePrivate = [](const QString &path) {
            return QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        };
        QVERIFY(makePrivate(root));
        const QString theirs = root + QStringLiteral("/theirs");
        QVERIFY(makePrivate(theirs));
        // This file is the witness: its name and bytes must be the same at the end of the test.
        QVERIFY(makeFile(theirs + QStringLiteral("/passport.jpg"), "their passport"));
        // Not const, because the runtimeIsLink row points it at a link instead of the folder made
        // here.
        QString runtime = root + QStringLiteral("/runtime");
        QVERIFY(makePrivate(runtime));
        const QString appFolder = runtime + QLatin1Char('/') + app;
        // The layout expected of the default base is runtime folder, application name, `hand-out`.
        // The rows put the hostile part at one of these three levels.
        const QString base = appFolder + QStringLiteral("/hand-out");
        // Their folder: linked to, or in the place of one of ours.
        QString victim = theirs;
        switch (hostile) {
        case Hostile::none:
            break;
        case Hostile::runtimeIsLink:
            // The link gets a name of its own, so the real runtime folder stays where it is but is
            // not the one named in the environment.
            runtime = root + QStringLiteral("/runtime-link");
            QVERIFY(QFile::link(theirs, runtime));
            break;
        case Hostile::appFolderIsLink:
            QVERIFY(QFile::link(theirs, appFolder));
            break;
        case Hostile::baseIsLink:
            QVERIFY(makePrivate(appFolder));
            QVERIFY(QFile::link(theirs, base));
            break;
        // Only the parent is made, because their folder is renamed into the place of the base
        // below. The two rows then differ in what is done to it: wider permissions or another
        // owner.
        case Hostile::baseIsShared:
        case Hostile::baseOfAnotherUser:
            QVERIFY(makePrivate(appFolder));
            victim = base;
            break;
        case Hostile::runtimeOfAnotherUser:
            // The runtime folder made above is removed to free its name for the rename.
            QVERIFY(QDir().rmdir(runtime));
            victim = runtime;
            break;
        case Hostile::appFolderOfAnotherUser:
            victim = appFolder;
            break;
        }
        // Renaming moves the passport file along, so whichever folder is the victim contains it.
        // In the link rows and the `none` row their folder stays where it was made.
        if (victim != theirs)
            QVERIFY(QDir().rename(theirs, victim));
        // Adds read and enter for group and others: 0700 | 0055 = 0755. The owner is still this
        // user, so the permissions are the only thing wrong with the folder.
        if (hostile == Hostile::baseIsShared)
            QVERIFY(QFile::setPermissions(victim,
                QFile::permissions(victim) | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        if (chowning)
            QCOMPARE(::chown(QFile::encodeName(victim).constData(), kOtherUser, kOtherUser), 0);
        // Taken after all the setup, so that any later difference comes from the HandOutFolder.
        const QMap<QString, QByteArray> before = treeOf(victim);
        // Makes sure the snapshot really holds their file; two empty snapshots would compare equal
        // and prove nothing.
        QCOMPARE(before.value(QStringLiteral("/passport.jpg")), QByteArray("their passport"));

        // Both guards are declared before the variables are changed and before `folder`, so they
        // are destroyed after it.
        const EnvironmentGuard runtimeGuard("XDG_RUNTIME_DIR");
        const EnvironmentGuard flatpakGuard("FLATPAK_ID");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        // With this variable set the default base follows the sandbox layout, and the paths
        // prepared above would not be the ones tried.
        qunsetenv("FLATPAK_ID");
        // Without an argument the base comes from the environment, so this must follow the two
        // changes above.
        HandOutFolder folder;
        const NewFileResult written = folder.write(QStringLiteral("a.png"), "ours");
        QVERIFY2(written.ok(), qPrintable(written.error));
        const QString ours = folder.path();
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        // Only the session's own runtime folder is accepted. In every other row the write must
        // still succeed, with its file under the cache folder instead.
        const QString expectedBase = hostile == Hostile::none ? base : cache + QStringLiteral("/hand-out");
        QCOMPARE(QFileInfo(ours).absolutePath(), expectedBase);
        QVERIFY(isPrivateFolder(ours));
        // The base is checked as well as the folder in it, since anyone able to change the base
        // could replace the folder.
        QVERIFY(isPrivateFolder(expectedBase));
        QCOMPARE(contentsOf(written.path), QByteArray("ours"));
        QCOMPARE(treeOf(victim), before);

        folder.remove();
        QVERIFY(!QFileInfo::exists(ours));
        // Compared a second time because removal is a separate chance to follow a link into their
        // folder and delete there.
        QCOMPARE(treeOf(victim), before);
    }

    void removalStaysInsideItsFolder_data()
    {
        QTest::addColumn<Swapped>("swapped");
        QTest::newRow("a file swapped for a link to theirs") << Swapped::file;
        QTest::newRow("the folder swapped for a link to theirs") << Swapped::folder;
        QTest::newRow("the base swapped for a link to theirs") << Swapped::base;
    }

    // Removing our folder removes what is in it through its descriptor: a link found in its
    // place, or in the place of a file or of the base, leads nowhere.
    void removalStaysInsideItsFolder()
    {
        QFETCH(Swapped, swapped);
        const QString base = newBase();
        HandOutFolder folder(base);
        const NewFileResult written = folder.write(QStringLiteral("a.png"), "ours");
        QVERIFY2(written.ok(), qPrintable(written.error));
        const QString ours = folder.path();
        const QString name = QFileInfo(ours).fileName();

        // Their folder holds what a path through the link would reach.
        const QString theirs = m_dir.filePath(QStringLiteral("theirs-%1").arg(m_bases));
        // If the base is swapped, the old path `<base>/<name>/a.png` leads to
        // `<theirs>/<name>/a.png`, so their files have to lie one level deeper. In the other rows
        // they lie directly in their folder.
        const QString reached = swapped == Swapped::base ? theirs + QLatin1Char('/') + name : theirs;
        QVERIFY(QDir().mkpath(reached));
        // Has the same name as our file, so a removal that goes by path through the link would
        // delete it and change the snapshot.
        QVERIFY(makeFile(reached + QStringLiteral("/a.png"), "their a"));
        QVERIFY(makeFile(reached + QStringLiteral("/passport.jpg"), "their passport"));
        const QMap<QString, QByteArray> before = treeOf(theirs);

        const QString aside = m_dir.filePath(QStringLiteral("aside-%1").arg(m_bases));
        switch (swapped) {
        case Swapped::file:
            // Our file makes room for a link of the same name to their passport. Removal must take
            // away the link and leave its target alone.
            QVERIFY(QFile::remove(written.path));
            QVERIFY(QFile::link(reached + QStringLiteral("/passport.jpg"), written.path));
            break;
        case Swapped::folder:
            // Our real folder lives on under another name while its old path now leads to theirs,
            // so the path and the folder the object made are no longer the same thing.
            QVERIFY(QDir().rename(ours, aside));
            QVERIFY(QFile::link(theirs, ours));
            break;
        case Swapped::base:
            // Here the last part of the path is not a link itself; the link sits one level up,
            // where a check of the folder's own name alone would miss it.
            QVERIFY(QDir().rename(base, aside));
            QVERIFY(QFile::link(theirs, base));
            break;
        }
        folder.remove();
        QCOMPARE(treeOf(theirs), before);
        // Only in this row is the path still our real folder, so only here must it be gone. In the
        // folder row the path is a link to theirs, and in the base row it passes through one.
        if (swapped == Swapped::file)
            QVERIFY(!QFileInfo::exists(ours));
    }

    void defaultBaseIsTheRuntimeFolderWhenThereIsOne_data()
    {
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<QString>("flatpakId");
        QTest::addColumn<QString>("under"); // empty: the cache folder

        const QString runtime = m_dir.path();
        // The expected prefix ends in a slash, so a folder whose name merely begins with the
        // application name does not match.
        QTest::newRow("runtime folder") << runtime << QString()
                                        << runtime + QLatin1Char('/') + QCoreApplication::applicationName() + '/';
        // In a sandbox the base lies under `app/` and the sandbox id instead of under the
        // application name.
        QTest::newRow("runtime folder in a sandbox")
            << runtime << QStringLiteral("org.example.App") << runtime + QStringLiteral("/app/org.example.App/");
        QTest::newRow("none") << QString() << QString() << QString();
        // The variable being set is not enough: if the folder it names does not exist, the cache
        // folder is used.
        QTest::newRow("named but missing") << m_dir.filePath(QStringLiteral("missing")) << QString() << QString();
    }

    void defaultBaseIsTheRuntimeFolderWhenThereIsOne()
    {
        QFETCH(QString, runtime);
        QFETCH(QString, flatpakId);
        QFETCH(QString, under);
        const EnvironmentGuard runtimeGuard("XDG_RUNTIME_DIR");
        const EnvironmentGuard flatpakGuard("FLATPAK_ID");
        // An empty value removes the variable instead of setting it to an empty string, so the
        // `none` row runs with no runtime folder named at all.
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
        // With an empty cache path the prefix below would be just `/`, which every absolute path
        // begins with, and the check would pass for any base.
        QVERIFY(!cache.isEmpty());
        QVERIFY2(base.startsWith(under.isEmpty() ? cache + QLatin1Char('/') : under), qPrintable(base));
    }
};

// Runs the tests under a QCoreApplication, which provides the application name used in the
// expected paths and needs no display. The moc file is included below because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestHandOutFolder)
#include "tst_hand_out_folder.moc"
