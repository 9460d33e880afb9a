// SPDX-License-Identifier: MIT
#include "base/runtime/app_manager.h"
#include "base/utils/argument_bytes.h"
#include "base/utils/local_file_url.h"
#include "core/runtime/error_reporting.h"
#include "startup/app_command_line.h"
#include "test_harness.h"
#include "ui/home/home_page_state.h"

#include <QDirIterator>
#include <QProcess>
#include <QScopeGuard>

#include <fcntl.h>
#include <unistd.h>

// quillmar [--help] [--version] [FILE...]: answers that need no window, and files that
// arrive on the command line as if picked.
class TestAppCommandLine : public QObject {
    Q_OBJECT

private:
    // Shared by all the tests and rows of this object, and deleted with it. A helper that writes a
    // name again replaces the file.
    QTemporaryDir m_dir;

    // Writes a small one-colour image and returns its path. QImage::save takes the format from the
    // suffix, so the name also decides between JPEG, PNG and BMP. A failed write ends the program,
    // since a function that returns a value cannot use QVERIFY.
    QString photo(const QString &name, const QColor &colour)
    {
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = m_dir.filePath(name);
        if (!image.save(path))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    QString textFile(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("not a photo\n") < 0)
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // The app run as from a terminal in `lang`, with `home` as its only home and no
    // display but what `platform` and the caller set.
    static QProcessEnvironment environmentAt(const QString &home, const QString &lang, const QString &platform)
    {
        // Starts from the caller's environment, so that settings such as PATH stay, and takes out
        // what would disturb a test.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        // The XDG directories would lead the app away from `home`, where the tests look for files;
        // LC_ALL and LC_MESSAGES outrank LANG; logging rules could add lines to the stderr that
        // the tests compare.
        for (const char *name :
            { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR",
                "XDG_DOCUMENTS_DIR", "DISPLAY", "WAYLAND_DISPLAY", "LC_ALL", "LC_MESSAGES", "QT_LOGGING_RULES" })
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        environment.insert(QStringLiteral("LANG"), lang);
        return environment;
    }

    // Lists directories and hidden entries too, at every depth, so that even an empty
    // configuration folder counts as a trace.
    static QStringList filesUnder(const QString &directory)
    {
        QStringList found;
        QDirIterator it(directory, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found;
    }

private slots:
    // Each row gives the arguments after the program name and what they must parse to: the action
    // as an int, the start of the message and the absolute paths.
    void parses_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("messageStart");
        QTest::addColumn<QStringList>("files");

        const auto run = int(AppCommandLine::Action::Run);
        const QString here = QDir::currentPath();
        QTest::newRow("nothing") << QStringList {} << run << QString() << QStringList {};
        // Parsing only makes the paths absolute; whether a file exists or is a photo is left to
        // sortCommandLineFiles().
        QTest::newRow("paths in order, made absolute") << QStringList { "b.png", "/tmp/a.jpg",
            "sub/c.gif" } << run << QString() << QStringList { here + "/b.png", "/tmp/a.jpg", here + "/sub/c.gif" };
        QTest::newRow("file URL from a launcher") << QStringList { "file:///tmp/with%20space.png" } << run << QString()
                                                  << QStringList { "/tmp/with space.png" };
        // Bytes that are not UTF-8 stay in the path, to open the file by.
        QTest::newRow("name that is not UTF-8") << QStringList { decodeArgument("caf\xe9.png") } << run << QString()
                                                << QStringList { here + decodeArgument("/caf\xe9.png") };
        // %E9 and %FF stand for single bytes that are not valid UTF-8 here; the URL has to give
        // the same string as a plain argument with those bytes.
        QTest::newRow("file URL of a name that is not UTF-8")
            << QStringList { "file:///tmp/caf%E9-%FF.png" } << run << QString()
            << QStringList { decodeArgument("/tmp/caf\xe9-\xff.png") };
        // After a bare -- nothing is an option any more, so --version becomes a relative file
        // name.
        QTest::newRow("after --, a name that looks like an option")
            << QStringList { "--", "--version" } << run << QString() << QStringList { here + "/--version" };
        QTest::newRow("--help") << QStringList { "--help" } << int(AppCommandLine::Action::Help)
                                << QString("Usage: quillmar [options] [FILE...]\n") << QStringList {};
        QTest::newRow("-h wins over files") << QStringList { "a.png", "-h" } << int(AppCommandLine::Action::Help)
                                            << QString("Usage: quillmar [options] [FILE...]\n") << QStringList {};
        // Qt's own options are never parsed here, so no option offers to list them.
        QTest::newRow("--help-all") << QStringList { "--help-all" } << int(AppCommandLine::Action::UsageError)
                                    << QString("Unknown option '--help-all'.") << QStringList {};
        QTest::newRow("--version") << QStringList { "--version" } << int(AppCommandLine::Action::Version)
                                   << QString("quillmar ") << QStringList {};
        QTest::newRow("-v") << QStringList { "-v" } << int(AppCommandLine::Action::Version) << QString("quillmar ")
                            << QStringList {};
        // The message names the option without its value, --text and not --text=x, and the file
        // after it is not kept either.
        QTest::newRow("unknown option") << QStringList { "--text=x", "a.png" }
                                        << int(AppCommandLine::Action::UsageError)
                                        << QString("Unknown option '--text'.") << QStringList {};
        // --version is known but takes no value, so this is a usage error and not a version
        // answer.
        QTest::newRow("value for a flag") << QStringList { "--version=2" } << int(AppCommandLine::Action::UsageError)
                                          << QString("Unexpected value after '--version'.") << QStringList {};
    }

    void parses()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(QString, messageStart);
        QFETCH(QStringList, files);

        // The program name goes first, as in argv, and must not turn up among the files. The
        // English texts are passed in, so the machine's locale does not affect the messages.
        const AppCommandLine parsed = parseAppCommandLine(
            QStringList { QStringLiteral("quillmar") } + arguments, commandLineTexts(AppLocale::en));
        QCOMPARE(int(parsed.action), action);
        QVERIFY2(parsed.message.startsWith(messageStart), qPrintable(parsed.message));
        QCOMPARE(parsed.files, files);
        // The rows hold only the prefix; the version is known at run time, so the whole line is
        // checked here.
        if (parsed.action == AppCommandLine::Action::Version)
            QCOMPARE(parsed.message, QStringLiteral("quillmar ") + appVersion());
    }

    // The real program, in a fresh home, with a display platform that does not exist: had
    // it made a window (or even an application object that could), it would have aborted.
    void answersWithoutWindowOrFiles_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");

        const QString english = QStringLiteral("C.UTF-8");
        // %1 marks the one output that is compared whole, once the version is filled in; the other
        // rows give only the start of stdout.
        QTest::newRow("--version") << QStringList { "--version" } << english << 0 << QString("quillmar %1\n")
                                   << QString();
        QTest::newRow("--help") << QStringList { "--help" } << english << 0
                                << QString("Usage: quillmar [options] [FILE...]\n") << QString();
        QTest::newRow("usage error") << QStringList { "--colour", "red" } << english << 2 << QString()
                                     << QString("quillmar: Unknown option '--colour'.\n"
                                                "Try 'quillmar --help' for more information.\n");
        // Before the window, the environment's language, as a shell's tools speak it.
        QTest::newRow("--help in Italian")
            << QStringList { "--help" } << "it_IT.UTF-8" << 0
            << QString("Uso: quillmar [opzioni] [FILE...]\nApplica un testo") << QString();
        QTest::newRow("--help in Chinese") << QStringList { "--help" } << "zh_CN.UTF-8" << 0
                                           << QString::fromUtf8("用法：quillmar [选项] [FILE...]\n将文字") << QString();
        QTest::newRow("usage error in Italian") << QStringList { "--colour", "red" } << "it_IT.UTF-8" << 2 << QString()
                                                << QString("quillmar: Opzione sconosciuta '--colour'.\n"
                                                           "Usare 'quillmar --help' per ulteriori informazioni.\n");
        QTest::newRow("value for a flag, in Chinese")
            << QStringList { "--version=1" } << "zh_CN.UTF-8" << 2 << QString()
            << QString::fromUtf8("quillmar: “--version”后出现意外的值。\n"
                                 "请尝试执行“quillmar --help”以获取更多信息。\n");
    }

    // Runs the built program once per row in an empty home of its own, then checks how it ended,
    // what it printed and that the home is still empty.
    void answersWithoutWindowOrFiles()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, lang);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);

        QTemporaryDir home;
        QProcess app;
        app.setProcessEnvironment(environmentAt(home.path(), lang, QStringLiteral("no-such-platform")));
        // Also the working directory, so that a file written to a relative path would be found
        // below.
        app.setWorkingDirectory(home.path());
        app.start(QStringLiteral(QUILLMAR_APP_BINARY), arguments);
        // Waits for the end before anything is read, at most 30 seconds, so that a program that
        // stays open fails the test instead of hanging it.
        QVERIFY(app.waitForFinished(30000));

        const QString stdOut = QString::fromUtf8(app.readAllStandardOutput());
        const QString stdErr = QString::fromUtf8(app.readAllStandardError());
        // An abort would show here as CrashExit. This comes before the exit code, which means
        // nothing after a crash.
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), exitCode);
        if (out.contains(QLatin1String("%1")))
            QCOMPARE(stdOut, out.arg(appVersion()));
        else
            QVERIFY2(stdOut.startsWith(out), qPrintable(stdOut));
        QCOMPARE(stdErr, err);
        // Settings, caches and logs all count, as do empty folders: a question answered in the
        // terminal must leave nothing behind.
        QCOMPARE(filesUnder(home.path()), QStringList());
    }

    // With no display to open a window on, the app says so in the terminal's language and
    // ends with status 1, not with Qt's abort and its advice to reinstall.
    void saysWhyNoWindowOpens_data()
    {
        // `display` goes into DISPLAY only when the row has one; the message then names it next to
        // QT_QPA_PLATFORM.
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("err");
        QTest::newRow("X11 display that is gone")
            << "xcb"
            << ":97"
            << "en_US.UTF-8"
            << "quillmar: Cannot open a window: no display answered (QT_QPA_PLATFORM=xcb, DISPLAY=:97). Start "
               "Quillmar from a desktop session; quillmar-stamp stamps photos without one.\n";
        QTest::newRow("no display at all, in Italian")
            << "xcb" << QString() << "it_IT.UTF-8"
            << "quillmar: Impossibile aprire una finestra: nessuno schermo ha risposto (QT_QPA_PLATFORM=xcb). "
               "Avviare Quillmar da una sessione desktop; quillmar-stamp applica il testo alle foto anche senza.\n";
        QTest::newRow("unknown platform, in Chinese")
            << "no-such-platform" << QString() << "zh_CN.UTF-8"
            << QString::fromUtf8("quillmar: 无法打开窗口：没有显示器响应（QT_QPA_PLATFORM=no-such-platform）。"
                                 "请在桌面会话中启动 Quillmar；quillmar-stamp 无需显示器也能为照片加水印。\n");
    }
    // The same set-up as answersWithoutWindowOrFiles(), but with no arguments, so the app goes on
    // to open its window and must fail there.
    void saysWhyNoWindowOpens()
    {
        QFETCH(QString, platform);
        QFETCH(QString, display);
        QFETCH(QString, lang);
        QFETCH(QString, err);
        QTemporaryDir home;
        QProcess app;
        QProcessEnvironment environment = environmentAt(home.path(), lang, platform);
        if (!display.isEmpty())
            environment.insert(QStringLiteral("DISPLAY"), display);
        app.setProcessEnvironment(environment);
        app.setWorkingDirectory(home.path());
        app.start(QStringLiteral(QUILLMAR_APP_BINARY), {});
        QVERIFY(app.waitForFinished(30000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 1);
        // Qt's own lines about the plugin come first; the app's reason is the last line.
        const QString stdErr = QString::fromUtf8(app.readAllStandardError());
        QVERIFY2(stdErr.endsWith(err), qPrintable(stdErr));
        QVERIFY2(!stdErr.contains(QLatin1String("Reinstalling")), qPrintable(stdErr));
    }

    // `room` is how many photos may still be added. `photos` and `refusals` start with names
    // relative to the test folder; sortsFiles() puts the folder in front.
    void sortsFiles_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("room");
        QTest::addColumn<QStringList>("photos");
        QTest::addColumn<QStringList>("refusals");

        // Photos keep the order of the arguments, not that of the alphabet, and a refused file
        // between them does not stop the rest.
        QTest::newRow("text file between photos")
            << QStringList { "b.png", "notes.txt", "a.jpg" } << 9 << QStringList { "b.png", "a.jpg" }
            << QStringList { "notes.txt: not an image this app can open" };
        QTest::newRow("missing file") << QStringList { "gone.png", "a.jpg" } << 9 << QStringList { "a.jpg" }
                                      << QStringList { "gone.png: no such file" };
        QTest::newRow("folder") << QStringList { "folder" } << 9 << QStringList {}
                                << QStringList { "folder: not a regular file" };
        QTest::newRow("photo named like text")
            << QStringList { "photo.txt" } << 9 << QStringList { "photo.txt" } << QStringList {};
        QTest::newRow("iPhone and AVIF photos") << QStringList { "iphone.heic", "notes.txt", "phone.avif" } << 9
                                                << QStringList { "iphone.heic", "phone.avif" }
                                                << QStringList { "notes.txt: not an image this app can open" };
        // Being of a known image format is enough to be sorted among the photos; damage further
        // into the file does not refuse it here.
        QTest::newRow("truncated HEIC is still offered, as a damaged JPEG is")
            << QStringList { "truncated.heic" } << 9 << QStringList { "truncated.heic" } << QStringList {};
        QTest::newRow("name that is not UTF-8, found by its bytes")
            << QStringList { decodeArgument("caf\xe9-\xff.jpg") } << 9
            << QStringList { decodeArgument("caf\xe9-\xff.jpg") } << QStringList {};
        // Room for two: a.jpg and b.png take it, notes.txt is refused for what it is and uses no
        // place, and c.bmp finds none left. The message names the total limit of 9, not the 2 that
        // were left.
        QTest::newRow("beyond the room left")
            << QStringList { "a.jpg", "notes.txt", "b.png", "c.bmp" } << 2 << QStringList { "a.jpg", "b.png" }
            << QStringList { "notes.txt: not an image this app can open",
                   "c.bmp: left out, at most 9 photos can be selected" };
    }

    // Writes the full set of files for each row, whichever names the row uses, then sorts the
    // row's names and compares both lists in order.
    void sortsFiles()
    {
        QFETCH(QStringList, names);
        QFETCH(int, room);
        QFETCH(QStringList, photos);
        QFETCH(QStringList, refusals);

        photo(QStringLiteral("a.jpg"), Qt::red);
        photo(QStringLiteral("b.png"), Qt::blue);
        photo(QStringLiteral("c.bmp"), Qt::green);
        // The content decides, not the name.
        QVERIFY(
            QImage(m_dir.filePath(QStringLiteral("a.jpg"))).save(m_dir.filePath(QStringLiteral("photo.txt")), "PNG"));
        textFile(QStringLiteral("notes.txt"));
        QDir(m_dir.path()).mkpath(QStringLiteral("folder"));
        const QDir fixtures(QStringLiteral(QUILLMAR_TEST_DATA "/engine"));
        // QFile::copy does not overwrite: from the second row on, these three names keep the
        // copies that the first row made.
        QFile::copy(
            fixtures.filePath(QStringLiteral("sideways_rot90.heic")), m_dir.filePath(QStringLiteral("iphone.heic")));
        QFile::copy(
            fixtures.filePath(QStringLiteral("sideways_rot90.avif")), m_dir.filePath(QStringLiteral("phone.avif")));
        QFile::copy(
            fixtures.filePath(QStringLiteral("truncated.heic")), m_dir.filePath(QStringLiteral("truncated.heic")));
        // Qt's file classes would write the name as UTF-8.
        QFile red(m_dir.filePath(QStringLiteral("a.jpg")));
        QVERIFY(red.open(QIODevice::ReadOnly));
        const QByteArray redPhoto = red.readAll();
        // encodeArgument() turns the string back into the raw bytes for open(). O_TRUNC matters
        // because each row writes the file anew.
        const int fd = ::open(encodeArgument(m_dir.filePath(decodeArgument("caf\xe9-\xff.jpg"))).constData(),
            O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        const ssize_t written = ::write(fd, redPhoto.constData(), size_t(redPhoto.size()));
        ::close(fd);
        // Checked only after close(), because a failing QCOMPARE returns from the function and
        // would leave the descriptor open.
        QCOMPARE(written, ssize_t(redPhoto.size()));

        QStringList paths;
        for (const QString &name : names)
            paths << m_dir.filePath(name);
        const CommandLineFiles sorted = sortCommandLineFiles(paths, room);

        QStringList photoPaths;
        for (const QString &name : photos)
            photoPaths << m_dir.filePath(name);
        QStringList sortedPaths;
        // The sorter returns URLs; as local paths they can be compared with the expected ones, the
        // name with raw bytes included.
        for (const QUrl &url : sorted.photos)
            sortedPaths << localFilePath(url);
        QCOMPARE(sortedPaths, photoPaths);
        QStringList refusalLines;
        // filePath() only joins strings: with the folder /tmp/t, "gone.png: no such file" becomes
        // "/tmp/t/gone.png: no such file", the form that refusalLine() gives.
        for (const QString &refusal : refusals)
            refusalLines << m_dir.filePath(refusal);
        QStringList sortedRefusals;
        for (const RefusedFile &file : sorted.refused)
            sortedRefusals << refusalLine(file, commandLineTexts(AppLocale::en));
        QCOMPARE(sortedRefusals, refusalLines);
    }

    // Two photos, a text file and a missing file on the command line: two thumbnails, in
    // argument order, then the two files that are no photos shown as a picked file that cannot
    // be decoded is (the error mark and the reason), and reported like a failed pick.
    void showsThumbnailsInArgumentOrder()
    {
        UiHarness ui;
        ui.show();
        HomePageState *home = findHomePageState(*ui.startup().engine());
        QVERIFY(home);

        QStringList reported;
        setErrorReportObserverForTesting([&reported](const ErrorDetails &details) { reported << details.error; });
        // The observer holds a reference to `reported`. The guard is declared after that list, so
        // it clears the observer before the list is gone, also when a failing check returns early.
        const auto stopObserving = qScopeGuard([] { setErrorReportObserverForTesting({}); });
        QStringList printed;
        const QString second = photo(QStringLiteral("second.png"), Qt::darkGreen);
        const QString text = textFile(QStringLiteral("readme.txt"));
        const QString first = photo(QStringLiteral("first.jpg"), Qt::darkRed);
        const QString missing = m_dir.filePath(QStringLiteral("gone.png"));
        // Printed in the terminal's language (Italian here), shown in the app's, reported in English.
        addCommandLineFiles(*home, { second, text, missing, first }, commandLineTexts(AppLocale::it),
            [&printed](const QString &line) { printed << line; });

        // Two photos and two refused files. Tiles may arrive later through the event loop, so this
        // polls instead of comparing once.
        QTRY_COMPARE(home->images()->count(), 4);
        const QStringList expected { second, first };
        // The arguments were second, text, missing, first: tiles 0 and 1 hold the photos in that
        // order, 2 and 3 the refused files.
        for (int index = 0; index < expected.size(); ++index) {
            QQuickItem *tile = ui.find(QStringLiteral("imageTile%1").arg(index));
            QTRY_VERIFY(tile);
            QCOMPARE(tile->property("imagePath").toString(), expected.at(index));
            QTRY_VERIFY(tile->isVisible() && !tile->property("failed").toBool());
        }
        const QList<std::pair<QString, QString>> unusable { { text, QStringLiteral("not an image this app can open") },
            { missing, QStringLiteral("no such file") } };
        for (int index = 0; index < unusable.size(); ++index) {
            QQuickItem *tile = nullptr;
            // The lookup is inside the macro, so it is repeated until the tile exists. The extra
            // parentheses mark the assignment as meant.
            QTRY_VERIFY((tile = ui.find(QStringLiteral("imageTile%1").arg(index + 2))));
            QCOMPARE(tile->property("imagePath").toString(), unusable.at(index).first);
            QTRY_VERIFY(tile->property("failed").toBool());
            // The tile shows the reason alone, in the app's English, while the line printed for
            // the same file is Italian.
            QCOMPARE(tile->property("errorText").toString(), unusable.at(index).second);
            QVERIFY(UiHarness::findIn(tile, QStringLiteral("thumbnailError"))->isVisible());
        }
        // The outer parentheses keep the comma inside the braces from splitting the macro's
        // arguments. Only the refused files are printed, in argument order.
        QCOMPARE(printed,
            (QStringList { text + QStringLiteral(": non è un'immagine che questa app sa aprire"),
                missing + QStringLiteral(": file inesistente") }));
        const QString refusal = text + QStringLiteral(": not an image this app can open");
        // Reports are started without waiting for them, like every uncaught error's.
        QTRY_VERIFY2(reported.contains(refusal), qPrintable(reported.join(QLatin1Char('\n'))));
    }
};

// Writes main(), which runs the private slots in the order declared; a slot ending in _data
// supplies the rows for the test of the same name.
QTEST_MAIN(TestAppCommandLine)
#include "tst_app_command_line.moc"
