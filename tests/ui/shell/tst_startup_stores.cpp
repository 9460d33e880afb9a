// SPDX-License-Identifier: MIT
// Start-up against a home folder whose stores are damaged in every way a user's disk can
// damage them. Each case runs the real start-up in a child process, so that an abort
// shows as what it is instead of ending the whole test.
#include "core/utils/sp_util.h"
#include "startup/main_common.h"
#include "startup/quillmar_application.h"
#include "ui/settings/settings_controller.h"
#include "ui/shell/app_navigator.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace {
const char *const kProbeVariable = "QUILLMAR_STARTUP_PROBE";

QQuickItem *findItem(QQuickItem *item, const QString &objectName)
{
    if (!item || item->objectName() == objectName)
        return item;
    const auto children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, objectName))
            return found;
    }
    return nullptr;
}

// The child's side: the app's own start-up with the default stores of $HOME, then a
// report of what the user would see.
int runStartupProbe(int argc, char **argv)
{
    QuillmarApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quillmar"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillmar"));
    StartupSequence startup({ Flavor::free, {}, true });
    startup.run();
    const auto *window = qobject_cast<QQuickWindow *>(startup.engine()->rootObjects().value(0));
    const bool home = window && findItem(window->contentItem(), QStringLiteral("homePage"))
        && AppNavigator::key().routeNames() == QStringList { QStringLiteral("home") };
    std::printf("home screen: %s\n", home ? "yes" : "no");
    std::printf("consent given: %s\n", SpUtil::containsKey(kLicenseBoolKey).value_or(false) ? "yes" : "no");
    std::printf("theme mode: %s\n",
        QMetaEnum::fromType<ThemeMode::Value>().valueToKey(SettingsController::instance().themeMode()));
    return 0;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// What is at a path, as far as the user could tell: its kind and, for a file, its bytes.
QByteArray fingerprint(const QString &path)
{
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return "missing";
    if (S_ISDIR(info.st_mode))
        return "folder";
    if (S_ISFIFO(info.st_mode))
        return "pipe";
    QFile file(path);
    if (info.st_size > 1024 * 1024)
        return "large file of " + QByteArray::number(qint64(info.st_size));
    if (!file.open(QIODevice::ReadOnly))
        return "unreadable file";
    return "file " + QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

enum class Damage {
    Malformed, // bytes that do not parse
    Binary, // not text at all
    WrongType, // parses, but is not what the store holds
    Folder,
    Pipe,
    Sparse, // a huge file that is mostly holes
    Unreadable, // no read permission (not for root, who reads anyway)
};
} // namespace

class TestStartupStores : public QObject {
    Q_OBJECT

private:
    QString m_home;

    QString preferencesPath() const { return m_home + QStringLiteral("/.config/Quillmar/Quillmar.conf"); }
    QString documentsPath() const { return m_home + QStringLiteral("/Documents"); }

    void inflict(const QString &path, Damage kind, const QByteArray &malformed)
    {
        QDir().mkpath(QFileInfo(path).path());
        switch (kind) {
        case Damage::Malformed:
            writeFile(path, malformed);
            break;
        case Damage::Binary:
            writeFile(path, QByteArray("\x00\xff\xfe[\x01\x02]\x00=\x7f\x80", 11));
            break;
        case Damage::WrongType:
            writeFile(path,
                path.endsWith(QLatin1String(".conf"))
                    ? QByteArray("[General]\nLICENSE_BOOL_KEY=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x10QString)\n")
                    : QByteArray("{\"themeMode\": [5, {\"x\": null}]}"));
            break;
        case Damage::Folder:
            QVERIFY(QDir().mkpath(path));
            QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
            break;
        case Damage::Pipe:
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            break;
        case Damage::Sparse: {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(qint64(8) * 1024 * 1024 * 1024));
            break;
        }
        case Damage::Unreadable:
            writeFile(path, "{\"themeMode\":\"dark\"}");
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
            break;
        }
    }

private slots:
    void startsWithDefaultsAndLeavesTheDamagedStoreAlone_data()
    {
        QTest::addColumn<QString>("store"); // relative to $HOME
        QTest::addColumn<int>("damage");
        QTest::addColumn<QByteArray>("malformed");

        const QString preferences = QStringLiteral(".config/Quillmar/Quillmar.conf");
        const QString theme = QStringLiteral("Documents/Quillmar.gs");
        const QString backup = QStringLiteral("Documents/Quillmar.bak");
        QTest::newRow("preferences: unclosed section")
            << preferences << int(Damage::Malformed) << QByteArray("[General");
        QTest::newRow("preferences: binary") << preferences << int(Damage::Binary) << QByteArray();
        QTest::newRow("preferences: wrongly typed value") << preferences << int(Damage::WrongType) << QByteArray();
        QTest::newRow("preferences: folder") << preferences << int(Damage::Folder) << QByteArray();
        QTest::newRow("preferences: named pipe") << preferences << int(Damage::Pipe) << QByteArray();
        QTest::newRow("preferences: sparse 8 GB") << preferences << int(Damage::Sparse) << QByteArray();
        QTest::newRow("preferences: unreadable") << preferences << int(Damage::Unreadable) << QByteArray();
        QTest::newRow("theme file: cut JSON") << theme << int(Damage::Malformed) << QByteArray("{\"themeMode\": \"li");
        QTest::newRow("theme file: not an object") << theme << int(Damage::Malformed) << QByteArray("[\"dark\"]");
        QTest::newRow("theme file: binary") << theme << int(Damage::Binary) << QByteArray();
        QTest::newRow("theme file: wrongly typed value") << theme << int(Damage::WrongType) << QByteArray();
        QTest::newRow("theme file: folder") << theme << int(Damage::Folder) << QByteArray();
        QTest::newRow("theme file: named pipe") << theme << int(Damage::Pipe) << QByteArray();
        QTest::newRow("theme file: sparse 8 GB") << theme << int(Damage::Sparse) << QByteArray();
        QTest::newRow("theme file: unreadable") << theme << int(Damage::Unreadable) << QByteArray();
        QTest::newRow("backup: folder") << backup << int(Damage::Folder) << QByteArray();
        QTest::newRow("backup: named pipe") << backup << int(Damage::Pipe) << QByteArray();
        QTest::newRow("Documents: a file")
            << QStringLiteral("Documents") << int(Damage::Malformed) << QByteArray("notes");
        QTest::newRow(".config: a file") << QStringLiteral(".config") << int(Damage::Malformed) << QByteArray("x");
    }
    void startsWithDefaultsAndLeavesTheDamagedStoreAlone()
    {
        QFETCH(QString, store);
        QFETCH(int, damage);
        QFETCH(QByteArray, malformed);
        const auto kind = Damage(damage);
        if (kind == Damage::Unreadable && ::geteuid() == 0)
            QSKIP("root reads files without read permission");

        QTemporaryDir root;
        m_home = root.filePath(QStringLiteral("home"));
        const QString path = QDir(m_home).filePath(store);
        // A backup is only consulted when the theme file is damaged too.
        if (store.endsWith(QLatin1String(".bak")))
            writeFile(documentsPath() + QStringLiteral("/Quillmar.gs"), "{\"themeMode\": ");
        inflict(path, kind, malformed);
        if (QTest::currentTestFailed())
            return;
        const QByteArray before = fingerprint(path);

        const QByteArray output = runProbe(m_home);
        QVERIFY2(output.contains("home screen: yes"), output.constData());
        QVERIFY2(output.contains("theme mode: System"), output.constData());
        // Whatever could not be read cannot hold an answer.
        if (store == QLatin1String(".config/Quillmar/Quillmar.conf") || store == QLatin1String(".config"))
            QVERIFY2(output.contains("consent given: no"), output.constData());
        QCOMPARE(fingerprint(path), before);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // A home folder nothing can be written to: every store is missing and cannot be made.
    void startsInAHomeThatCannotBeWritten()
    {
        QTemporaryDir root;
        // Below a regular file nothing can be created, not even by root.
        writeFile(root.filePath(QStringLiteral("home")), "a file, not a folder");
        const QByteArray output = runProbe(root.filePath(QStringLiteral("home/user")));
        QVERIFY2(output.contains("home screen: yes"), output.constData());
        QVERIFY2(output.contains("consent given: no"), output.constData());
    }

    // The theme file holds the user's choice, so a damaged one wins over the backup
    // only once the user changes the mode; until then both stay as they are.
    void aDamagedThemeFileFallsBackToItsBackupUntouched()
    {
        QTemporaryDir root;
        m_home = root.filePath(QStringLiteral("home"));
        writeFile(documentsPath() + QStringLiteral("/Quillmar.gs"), "{\"themeMode\": \"da");
        writeFile(documentsPath() + QStringLiteral("/Quillmar.bak"), "{\"themeMode\":\"dark\"}");
        const QByteArray mainBefore = fingerprint(documentsPath() + QStringLiteral("/Quillmar.gs"));
        const QByteArray output = runProbe(m_home);
        QVERIFY2(output.contains("home screen: yes"), output.constData());
        QVERIFY2(output.contains("theme mode: Dark"), output.constData());
        QCOMPARE(fingerprint(documentsPath() + QStringLiteral("/Quillmar.gs")), mainBefore);
    }

private:
    static QByteArray runProbe(const QString &home)
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kProbeVariable), QStringLiteral("1"));
        environment.insert(QStringLiteral("HOME"), home);
        for (const char *variable : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" })
            environment.remove(QString::fromLatin1(variable));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {});
        // A start-up that hangs on a store fails here instead of stalling the suite.
        if (!child.waitForFinished(60'000)) {
            child.kill();
            child.waitForFinished();
            return "start-up did not finish: " + child.readAll();
        }
        const QByteArray output = child.readAll();
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            return "start-up failed with " + QByteArray::number(child.exitCode()) + ": " + output;
        return output;
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(kProbeVariable))
        return runStartupProbe(argc, argv);
    QCoreApplication app(argc, argv);
    TestStartupStores test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup_stores.moc"
