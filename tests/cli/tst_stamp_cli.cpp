// SPDX-License-Identifier: MIT
#include "base/runtime/app_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// Runs the real executable, as a user would.
class TestStampCli : public QObject {
    Q_OBJECT

private:
    // Shared by all tests and rows of the class, so photos and output folders stay from one test
    // to the next. A test that counts its results therefore needs an output folder of its own.
    QTemporaryDir m_dir;

    // What one run of the tool left behind. The -1 stays when the run gave no result; a process
    // that exits normally reports 0 to 255, so no expected status can match it by chance.
    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };

    // In English unless `lang` names another language (the tool follows LC_ALL, LC_MESSAGES
    // and LANG, so the first two are cleared).
    Run stamp(const QStringList &arguments, const QString &lang = QStringLiteral("C.UTF-8"))
    {
        // Lives only as long as this call: should the tool still run when the function returns,
        // the destructor of QProcess kills it, and no stray process goes on writing into m_dir.
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("LC_ALL"));
        environment.remove(QStringLiteral("LC_MESSAGES"));
        environment.remove(QStringLiteral("LC_PAPER")); // a PDF's paper follows LANG too
        environment.insert(QStringLiteral("LANG"), lang);
        // As under cron or in a container: no runtime folder, about which Qt would warn.
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        process.setProcessEnvironment(environment);
        // Relative names in the arguments, such as "missing.png" or the folder after --out, are
        // looked up in m_dir, which is where outputs() reads.
        process.setWorkingDirectory(m_dir.path());
        process.start(QStringLiteral(QUILLMAR_STAMP_EXE), arguments);
        // False when the tool could not be started as well as after 60 seconds. Both give a Run
        // with exitCode -1, so the caller's comparison of the exit code fails instead of the test
        // hanging.
        if (!process.waitForFinished(60'000))
            return {};
        return { process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError()) };
    }

    // Writes a plain light photo of the given size into m_dir and returns its full path. A photo
    // of the same name from an earlier test is replaced.
    QString writePhoto(const QString &name, QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(200, 220, 240));
        QString path = m_dir.filePath(name);
        // The format is named, so the content is JPEG whatever the name says: formatOption() asks
        // for "card.png" and for "scan" without extension, which QImage could not save by their
        // names as JPEG.
        image.save(path, "jpeg");
        return path;
    }

    // The names of the files directly in a folder of m_dir, sorted; subfolders are left out. A
    // folder that does not exist gives an empty list, just as an empty one does.
    QStringList outputs(const QString &folder) const
    {
        return QDir(m_dir.filePath(folder)).entryList(QDir::Files, QDir::Name);
    }

private slots:
    // Qt Test calls this before each test function and each data row, so none of them goes on
    // without a usable folder.
    void init() { QVERIFY(m_dir.isValid()); }

    void stampsEveryPhotoWithoutOverwriting()
    {
        const QString a = writePhoto(QStringLiteral("passport.jpg"), QSize(300, 200));
        const QString b = writePhoto(QStringLiteral("licence.jpeg"), QSize(120, 360));
        // The passport is given twice and two jobs run side by side, so both results of the same
        // source may want the same name in the same second.
        const Run run = stamp({ "--text", QString::fromUtf8("仅供办理业务使用"), "--color", "red", "--jobs", "2",
            "--out", "stamped", a, b, a });
        QCOMPARE(run.exitCode, 0);
        const QStringList files = outputs(QStringLiteral("stamped"));
        // Two sources but three results: the second stamp of the passport must not replace the
        // first.
        QCOMPARE(files.size(), 3);
        // Source name, date, time, then the source's extension, as in
        // "passport_2024-01-31_09-05-07.jpg". The " (2)" is optional because it is needed only
        // when both passport stamps fall in the same second.
        const QRegularExpression stamped(
            QStringLiteral(R"(^(passport|licence)_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d( \(2\))?\.(jpg|jpeg)$)"));
        for (const QString &file : files) {
            QVERIFY2(stamped.match(file).hasMatch(), qPrintable(file));
            QImage image;
            // The names still end in .jpg or .jpeg, but without --format the content is PNG.
            // Naming the format makes the load fail if anything else was written.
            QVERIFY(image.load(m_dir.filePath(QStringLiteral("stamped/") + file), "png"));
            // Stamping keeps the pixel size: 300 x 200 for both passport results, 120 x 360 for
            // the licence.
            QCOMPARE(image.size(), file.startsWith(QLatin1String("passport")) ? QSize(300, 200) : QSize(120, 360));
        }
        // One progress line per photo, such as "[2/3] ... -> ...". The multiline option lets ^
        // match at each line's start. Only the number of lines is checked, as two jobs may finish
        // in either order.
        QCOMPARE(run.err.count(
                     QRegularExpression(QStringLiteral(R"(^\[\d/3\] .+ -> )"), QRegularExpression::MultilineOption)),
            3);
        QVERIFY2(run.err.contains(QLatin1String("Stamped 3 of 3")), qPrintable(run.err));
    }

    void reportsEachFailure()
    {
        const QString good = writePhoto(QStringLiteral("good.jpg"), QSize(50, 50));
        QFile bad(m_dir.filePath(QStringLiteral("bad.jpg")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a photo");
        bad.close();
        // One photo that works, one file whose content is no image and one name that does not
        // exist. The good one comes first, and the two failures after it are each reported with
        // their own reason.
        const Run run = stamp({ "--text", "x", "--quiet", "--out", "mixed", good, bad.fileName(), "missing.png" });
        // One failed photo is enough for status 1, although another was stamped. Status 2 is kept
        // for a refused command line.
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(outputs(QStringLiteral("mixed")).size(), 1);
        QVERIFY2(run.err.contains(QLatin1String("bad.jpg: failed: Not a readable image")), qPrintable(run.err));
        QVERIFY2(run.err.contains(QLatin1String("missing.png: failed: ")), qPrintable(run.err));
        // Quiet: failures only.
        QVERIFY(!run.err.contains(QLatin1String("good.jpg")));
        // --quiet also drops the summary line, not only the progress lines.
        QVERIFY(!run.err.contains(QLatin1String("Stamped")));
    }

    // Inputs that would hang, exhaust memory or abort a whole batch if read blindly: each
    // fails on its own, at once, and the good photo beside it is written.
    void refusesFilesThatAreNotPhotosOnDisk_data()
    {
        // "kind" is either a path used as it is or a word for which the test makes the file:
        // "fifo", "sparse" and "folder".
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("endless device") << "/dev/zero"
                                        << "Not a regular file: a device";
        QTest::newRow("named pipe without writer") << "fifo"
                                                   << "Not a regular file: a named pipe";
        QTest::newRow("sparse file of 50 GB") << "sparse"
                                              << "File too large";
        QTest::newRow("folder") << "folder"
                                << "Not a regular file: a folder";
    }
    void refusesFilesThatAreNotPhotosOnDisk()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        // "/dev/zero" matches none of the branches below and goes to the tool unchanged. The other
        // kinds are replaced by the path of what is made for them.
        QString hostile = kind;
        if (kind == QLatin1String("fifo")) {
            hostile = m_dir.filePath(QStringLiteral("pipe.jpg"));
            // Opening a pipe for reading normally blocks until somebody opens it for writing,
            // which nobody does here. A tool that simply opened it would hang until stamp() gives
            // up, and the exit code would be -1 instead of 1.
            QCOMPARE(::mkfifo(QFile::encodeName(hostile).constData(), 0600), 0);
        } else if (kind == QLatin1String("sparse")) {
            QFile sparse(m_dir.filePath(QStringLiteral("huge.jpg")));
            QVERIFY(sparse.open(QIODevice::WriteOnly));
            // Growing the file without writing to it leaves a hole, which takes hardly any disk
            // space where the file system supports that. The first factor is a qint64 because the
            // product, 53687091200, does not fit in 32 bits.
            QVERIFY(sparse.resize(qint64(50) * 1024 * 1024 * 1024));
            hostile = sparse.fileName();
        } else if (kind == QLatin1String("folder")) {
            // A folder with a photo's extension, so that the name alone does not give it away.
            hostile = m_dir.filePath(QStringLiteral("album.jpg"));
            QVERIFY(QDir().mkpath(hostile));
        }
        const QString good = writePhoto(QStringLiteral("good.jpg"), QSize(40, 30));
        // A folder per row, since the count below must not see the results of earlier rows. The
        // tag "named pipe without writer" gives "out-named-pipe-without-writer".
        const QString folder = QStringLiteral("out-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
        // With a single job and the bad input first, the good photo has to wait for it. Had the
        // bad input blocked or ended the run, the good photo would never be written.
        const Run run = stamp({ "--text", "x", "--jobs", "1", "--out", folder, hostile, good });
        QCOMPARE(run.exitCode, 1);
        // The line must name the path just as it was given and carry the reason for this kind of
        // file, not a general read error.
        QVERIFY2(run.err.contains(hostile + QStringLiteral(": failed: ") + reason), qPrintable(run.err));
        QCOMPARE(outputs(folder).size(), 1);
        QVERIFY(outputs(folder).constFirst().startsWith(QLatin1String("good_")));
    }

    // A file name must not be able to drive the terminal it is printed on.
    void printsControlCharactersInNamesEscaped()
    {
        // Escape followed by "[2J" clears a terminal, and the line feed would let the rest of the
        // name pose as a line of its own. The file is never created: the failure message is enough
        // to get the name printed.
        const QString name = m_dir.filePath(QStringLiteral("evil\x1b[2J\nname.jpg"));
        const Run run = stamp({ "--text", "x", name });
        QCOMPARE(run.exitCode, 1);
        // Each control character comes out as \x and two hexadecimal digits: escape as \x1B, line
        // feed as \x0A. The printable "[2J" between them stays as it is.
        QVERIFY2(
            run.err.contains(QLatin1String("evil\\x1B[2J\\x0Aname.jpg: failed: No such file")), qPrintable(run.err));
        // Checked on the whole error output, so that no other line may carry the raw character
        // either.
        QVERIFY(!run.err.contains(QChar(0x1B)));
    }

    // Where a shell works, the tool works: no display needed whatever the environment
    // says, a reader that goes away ends the output and not the batch, and every file
    // name the file system holds (bytes that are not UTF-8, 255-byte names) is stamped
    // under a name that fits. Each row is a shell line run in a folder holding photo.jpg
    // and p1.jpg … p9.jpg; "status" is the tool's own exit status.
    void runsWhereverAShellDoes_data()
    {
        // "environment" holds NAME=value entries put over the inherited variables, where an empty
        // value removes the variable. "written" is the number of stamped files the script must
        // leave, "printed" a text its output must contain.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("written");
        QTest::addColumn<QString>("printed");
        // The last entry has no value, so QT_QPA_PLATFORM is removed. Otherwise a platform set for
        // the test run itself would reach the tool and hide whether it can do without a display.
        const QStringList staleDisplays { "DISPLAY=:99", "WAYLAND_DISPLAY=wayland-stale", "QT_QPA_PLATFORM=" };
        QTest::newRow("help, displays gone") << R"sh("$STAMP" --help)sh" << staleDisplays << 0 << 0 << "--text";
        QTest::newRow("batch, displays gone")
            << R"sh("$STAMP" --text x photo.jpg)sh" << staleDisplays << 0 << 1 << "Stamped 1 of 1";
        // Here the environment asks outright for the xcb platform on display :99. The tool must
        // stamp the photo all the same, so it cannot depend on that platform loading.
        QTest::newRow("batch, a desktop's platform and theme asked")
            << R"sh("$STAMP" --text x photo.jpg)sh"
            << QStringList { "DISPLAY=:99", "QT_QPA_PLATFORM=xcb", "QT_QPA_PLATFORMTHEME=gtk3" } << 0 << 1
            << "Stamped 1 of 1";
        // A Qt GUI application would take "-platform xcb" for itself. The error shows that the
        // argument reaches the tool's own parser, which reads it as one-letter options. Only the
        // first two unknown letters are matched.
        QTest::newRow("platform asked on the command line") << R"sh("$STAMP" -platform xcb --text x photo.jpg)sh"
                                                            << staleDisplays << 2 << 0 << "Unknown options: -p, -l";
        // The first line ends head; the eight lines after it meet a closed pipe.
        QTest::newRow("output into head -c1")
            << R"sh({ "$STAMP" --text x p1.jpg p2.jpg p3.jpg p4.jpg p5.jpg p6.jpg p7.jpg p8.jpg p9.jpg 2>&1; )sh"
               R"sh(echo $? >status; } | head -c1 >/dev/null; exit $(cat status))sh"
            << QStringList() << 0 << 9 << QString();
        // The pause lets "true" end first, so the help meets a pipe without a reader. A pipeline's
        // status is that of its last command, so the tool's own goes through the file "status".
        // Help that cannot be delivered counts as a failure, 1, while the batch in the row above
        // still ends with 0.
        QTest::newRow("help into a closed pipe")
            << R"sh({ sleep 1; "$STAMP" --help; echo $? >status; } | true; exit $(cat status))sh" << QStringList() << 1
            << 0 << QString();
        // The octal bytes 377 and 376 never occur in UTF-8. They must be printed as \xFF and \xFE,
        // the same form as for control characters. "s" keeps the tool's status, which rm would
        // otherwise replace.
        QTest::newRow("name with bytes that are not UTF-8")
            << R"sh(n=$(printf 'ID\377\376card.jpg'); cp photo.jpg "$n" && "$STAMP" --text x "$n"; s=$?; rm "$n"; exit $s)sh"
            << QStringList() << 0 << 1 << R"sh(ID\xFF\xFEcard.jpg -> )sh";
        // The same bytes in the failure line. The file does not exist, so only the printing of the
        // name is tested.
        QTest::newRow("missing name with bytes that are not UTF-8")
            << R"sh("$STAMP" --text x "$(printf 'gone\377.jpg')")sh" << QStringList() << 1 << 0
            << R"sh(gone\xFF.jpg: failed: No such file)sh";
        // The tool has to create two levels of folders here, the outer one with a byte that is not
        // UTF-8. The result is moved up because the test counts files only at the top of the
        // folder. The && passes on the status of a failing stamp.
        QTest::newRow("output folder with bytes that are not UTF-8")
            << R"sh(o=$(printf 'out\377'); "$STAMP" --text x -o "$o/inner" photo.jpg && mv "$o/inner"/* . && rm -r "$o")sh"
            << QStringList() << 0 << 1 << R"sh(out\xFF/inner/photo_)sh";
        // 251 bytes and ".jpg": the longest name there is, three times in the same second.
        QTest::newRow("255-byte name, three times")
            << R"sh(n=$(printf '%0251d' 0 | tr 0 a).jpg; cp photo.jpg "$n" && "$STAMP" --text x "$n" "$n" "$n")sh"
            << QStringList() << 0 << 3 << "Stamped 3 of 3";
        // 125 letters of two bytes each, and ".jpg". The time takes 20 bytes and the extension 4,
        // which leaves 231 of 255: an odd number, so 115 letters fit and the last byte must stay
        // unused. A cut by bytes alone would split a letter.
        QTest::newRow("250-byte name of two-byte letters")
            << R"sh(n=$(printf '%0125d' 0 | sed 's/0/é/g').jpg; cp photo.jpg "$n" && "$STAMP" --text x "$n" "$n")sh"
            << QStringList() << 0 << 2 << "Stamped 2 of 2";
    }
    void runsWhereverAShellDoes()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, environment);
        QFETCH(int, status);
        QFETCH(int, written);
        QFETCH(QString, printed);
        // A new folder for each row, so that the file "status" and the results of one script
        // cannot be taken for those of the next.
        QTemporaryDir folder;
        QImage photo(QSize(64, 48), QImage::Format_RGB32);
        photo.fill(QColor(120, 140, 160));
        QVERIFY(photo.save(folder.filePath(QStringLiteral("photo.jpg")), "jpeg"));
        for (int i = 1; i <= 9; ++i)
            QVERIFY(QFile::copy(
                folder.filePath(QStringLiteral("photo.jpg")), folder.filePath(QStringLiteral("p%1.jpg").arg(i))));
        // Taken before the script runs, so that the photos made here can be told from what the
        // script adds.
        const QStringList before = QDir(folder.path()).entryList(QDir::Files);

        QProcess shell;
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        // The scripts call the tool as "$STAMP", so its path needs no quoting inside them.
        variables.insert(QStringLiteral("STAMP"), QStringLiteral(QUILLMAR_STAMP_EXE));
        // The lines looked for are the English ones.
        variables.remove(QStringLiteral("LC_ALL"));
        variables.remove(QStringLiteral("LC_MESSAGES"));
        variables.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        for (const QString &variable : environment) {
            // Split at the first "=" only: "DISPLAY=:99" gives DISPLAY and ":99", and any further
            // "=" would stay in the value.
            const QString name = variable.section(QLatin1Char('='), 0, 0);
            const QString value = variable.section(QLatin1Char('='), 1);
            // A variable set to nothing is not the same as one that is not set. The rows that end
            // in "=" want the second.
            if (value.isEmpty())
                variables.remove(name);
            else
                variables.insert(name, value);
        }
        shell.setProcessEnvironment(variables);
        shell.setWorkingDirectory(folder.path());
        // The help goes to standard output and the messages to the error output. With both in one
        // stream, a row can look for its text without saying where it is printed.
        shell.setProcessChannelMode(QProcess::MergedChannels);
        shell.start(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), script });
        QVERIFY(shell.waitForFinished(120'000));
        const QString output = QString::fromUtf8(shell.readAll());
        QCOMPARE(shell.exitStatus(), QProcess::NormalExit);
        // Not a QCOMPARE, so that a failure shows what the script printed beside its exit code.
        QVERIFY2(shell.exitCode() == status, qPrintable(QStringLiteral("exit %1: ").arg(shell.exitCode()) + output));
        QVERIFY2(output.contains(printed), qPrintable(output));

        QStringList results = QDir(folder.path()).entryList(QDir::Files);
        // Leaves only stamped files. Copies the scripts make, such as the long names, are not in
        // "before", but they lack the "_20" with which the year of the stamp's time begins. The
        // file "status" is dropped by name.
        results.removeIf([&before](const QString &name) {
            return before.contains(name) || name == QLatin1String("status") || !name.contains(QLatin1String("_20"));
        });
        QCOMPARE(results.size(), written);
        for (const QString &name : results) {
            // Measured on the encoded name because the file system's limit counts bytes: 130
            // letters "é" are 260 bytes.
            QVERIFY2(QFile::encodeName(name).size() <= 255, qPrintable(name));
            QVERIFY2(name.endsWith(QLatin1String(".jpg")), qPrintable(name));
            // Time, number and extension must survive whole when a long name is shortened, so only
            // the source's own part may be cut. The three stamps of one name need the number
            // whenever they share a second.
            QVERIFY(QRegularExpression(QStringLiteral(R"(_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d( \(\d\))?\.jpg$)"))
                        .match(name)
                        .hasMatch());
            QImage stamped;
            QVERIFY2(stamped.load(folder.filePath(name), "png"), qPrintable(name));
            // A readable PNG of the full size, so a run that met a closed pipe has not left a
            // half-written file behind.
            QCOMPARE(stamped.size(), photo.size());
        }
    }

    // A stamp nobody could see would leave the photos as they were while the run reported
    // them protected: the run is refused before any photo is read, saying why, in the
    // environment's language.
    void refusesAStampThatWouldNotShow_data()
    {
        // Each row is a set of options the tool must refuse, the language of the run and a part of
        // the message expected in it.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("message");
        const QString textShowsNothing
            = QStringLiteral("--text must start with a line that shows something: only the first line is stamped, "
                             "and spaces or invisible characters alone would leave the photos unprotected.");
        QTest::newRow("opacity 0") << QStringList { "--text", "ID", "--opacity", "0" } << "C.UTF-8"
                                   << "--opacity must be a number from 0.05 (fainter text cannot be seen) to 1, got "
                                      "\"0\".";
        QTest::newRow("opacity 0.001") << QStringList { "--text", "ID", "--opacity", "0.001" } << "C.UTF-8"
                                       << "got \"0.001\"";
        // Just under the limit of 0.05, which theFaintestSmallestStampAcceptedShows() uses as an
        // accepted value. The two together pin the border from both sides.
        QTest::newRow("opacity 0.049") << QStringList { "--text", "ID", "--opacity", "0.049" } << "C.UTF-8"
                                       << "got \"0.049\"";
        QTest::newRow("font size 0.01")
            << QStringList { "--text", "ID", "--font-size", "0.01" } << "C.UTF-8"
            << "--font-size must be a number of pixels from 6 (smaller text cannot be read) to 10000, got \"0.01\".";
        // The same for the font size: 5.9 is refused here, 6 is accepted there.
        QTest::newRow("font size 5.9") << QStringList { "--text", "ID", "--font-size", "5.9" } << "C.UTF-8"
                                       << "got \"5.9\"";
        // Unicode counts neither character as a space, so trimming the text would leave it looking
        // as if it had content.
        QTest::newRow("zero-width space and word joiner")
            << QStringList { "--text", QString::fromUtf16(u"\u200B\u2060\u200B") } << "C.UTF-8" << textShowsNothing;
        QTest::newRow("byte order mark and spaces")
            << QStringList { "--text", QString::fromUtf16(u"\uFEFF  \uFEFF") } << "C.UTF-8" << textShowsNothing;
        // These are spaces but not the ASCII one, so a comparison with ' ' would miss them.
        QTest::newRow("no-break and ideographic spaces")
            << QStringList { "--text", QString::fromUtf16(u"\u00A0\u3000\u2003") } << "C.UTF-8" << textShowsNothing;
        // U+3164 is a letter by its Unicode category although it draws nothing. Neither a test for
        // spaces nor one for control and format characters finds it.
        QTest::newRow("Hangul fillers, blank glyphs of a letter")
            << QStringList { "--text", QString::fromUtf16(u"\u3164\u3164") } << "C.UTF-8" << textShowsNothing;
        // The visible "ID" does not help, as only the first line is stamped.
        QTest::newRow("invisible first line, visible second")
            << QStringList { "--text", QString::fromUtf16(u"\u200B\nID") } << "C.UTF-8" << textShowsNothing;
        QTest::newRow("zero-width text, Italian")
            << QStringList { "--text", QString::fromUtf16(u"\u200B") } << "it_IT.UTF-8"
            << "--text deve iniziare con una riga che mostri qualcosa";
        // The Chinese and Italian rows check that these refusals are translated too, with the
        // limit's number kept as it is.
        QTest::newRow("faint, Chinese") << QStringList { "--text", "ID", "--opacity", "0.01" } << "zh_CN.UTF-8"
                                        << QString::fromUtf8("--opacity 必须是 0.05（再淡就看不见）到 1 之间的数");
        QTest::newRow("tiny, Italian")
            << QStringList { "--text", "ID", "--font-size", "1" } << "it_IT.UTF-8"
            << "--font-size deve essere un numero di pixel da 6 (un testo più piccolo non si "
               "legge) a 10000";
    }
    void refusesAStampThatWouldNotShow()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, lang);
        QFETCH(QString, message);
        const QString photo = writePhoto(QStringLiteral("id.jpg"), QSize(400, 300));
        const Run run = stamp(options + QStringList { "--out", "refused", photo }, lang);
        // A valid photo is given, so status 2 can only come from the options.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // Not even the output folder may be made: the options are checked before anything is
        // written. All rows can share the name "refused" because none of them may create it.
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("refused"))));
    }

    // The faintest and smallest stamp accepted still changes the photo.
    void theFaintestSmallestStampAcceptedShows()
    {
        const QString photo = writePhoto(QStringLiteral("id.jpg"), QSize(400, 300));
        // Both values are exactly the limits. Black on the light photo from writePhoto() gives the
        // stamp something to darken: at 0.05 a channel of 200 falls to about 190 where a letter
        // covers the pixel fully.
        const Run run = stamp(
            { "--text", "ID", "--opacity", "0.05", "--font-size", "6", "--color", "black", "--out", "faint", photo });
        QCOMPARE(run.exitCode, 0);
        const QStringList written = outputs(QStringLiteral("faint"));
        QCOMPARE(written.size(), 1);
        QImage stamped;
        QVERIFY(stamped.load(m_dir.filePath(QStringLiteral("faint/") + written.first()), "png"));
        QImage source;
        // Read back from the JPEG instead of using the fill colour, so that what JPEG compression
        // changed is not taken for the stamp.
        QVERIFY(source.load(photo));
        // Both are brought to the same format first. Images in different formats can compare as
        // unequal even with the same picture, and the test would then pass without a visible
        // stamp.
        QVERIFY(stamped.convertToFormat(QImage::Format_RGB32) != source.convertToFormat(QImage::Format_RGB32));
    }

    // The text field of the app stops at the longest text the stamp takes; a longer one is
    // refused here with the limit, before any photo is read.
    void refusesATextLongerThanTheAppTakes_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("message");
        QTest::newRow("English") << "C.UTF-8"
                                 << "--text must be at most 32767 characters long, got 32768.";
        QTest::newRow("Italian") << "it_IT.UTF-8"
                                 << "--text può avere al massimo 32767 caratteri, invece ne ha 32768.";
        QTest::newRow("Chinese") << "zh_CN.UTF-8" << QString::fromUtf8("--text 最多 32767 个字符，实际为 32768 个。");
    }
    void refusesATextLongerThanTheAppTakes()
    {
        QFETCH(QString, lang);
        QFETCH(QString, message);
        const QString photo = writePhoto(QStringLiteral("id.jpg"), QSize(40, 30));
        // 32767 characters, the longest text accepted. The first run adds one more, the second
        // uses it as it is.
        const QString longest = QString(32'767, QLatin1Char('x'));
        // One folder per language, such as "long-it_IT.UTF-8", so that the count at the end sees
        // only this row's result.
        const QString folder = QStringLiteral("long-") + lang;
        const Run over = stamp({ "--text", longest + QLatin1Char('x'), "--out", folder, photo }, lang);
        QCOMPARE(over.exitCode, 2);
        QVERIFY2(over.err.contains(message), qPrintable(over.err));
        // Checked before the second run, which writes into the same folder.
        QVERIFY(!QFileInfo::exists(m_dir.filePath(folder)));
        // The text at the limit must be stamped and not merely pass the check. A text one
        // character shorter or longer than the limit would not show where the border lies.
        const Run atTheLimit = stamp({ "--text", longest, "--out", folder, photo }, lang);
        QCOMPARE(atTheLimit.exitCode, 0);
        QCOMPARE(outputs(folder).size(), 1);
    }

    void usageAndInformation_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // The tool's statuses: 0 when all went well, 1 when a photo or the run failed, 2 when the
        // command line is refused.
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stdoutPart");
        QTest::addColumn<QString>("stderrPart");
        // Run in the test's own process before appVersion() is asked. The expected version is
        // taken from there, so a new version needs no change to this row.
        initApp();
        QTest::newRow("version") << QStringList { "--version" } << 0
                                 << QStringLiteral("quillmar-stamp %1").arg(appVersion()) << QString();
        QTest::newRow("help") << QStringList { "--help" } << 0 << "--text" << QString();
        // No "a.jpg" is made for these rows. The status is still 2 and not 1, because the
        // arguments are refused before any file is looked at.
        QTest::newRow("missing text") << QStringList { "a.jpg" } << 2 << QString() << "--text";
        QTest::newRow("bad colour") << QStringList { "--text", "x", "--color", "teal", "a.jpg" } << 2 << QString()
                                    << "teal";
        QTest::newRow("no files") << QStringList { "--text", "x" } << 2 << QString() << "No photos";
        QTest::newRow("blank text") << QStringList { "--text", "  ", "a.jpg" } << 2 << QString() << "first line";
        // The second line has a visible letter, but the text's first line is empty and only that
        // one would be stamped.
        QTest::newRow("blank first line") << QStringList { "--text", "\nX", "a.jpg" } << 2 << QString() << "first line";
        QTest::newRow("long edge of no pixels") << QStringList { "--text", "x", "--long-edge", "0",
            "a.jpg" } << 2 << QString() << "--long-edge must be a whole number of pixels of at least 1, got \"0\".";
    }
    void usageAndInformation()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, stdoutPart);
        QFETCH(QString, stderrPart);
        const Run run = stamp(arguments);
        QCOMPARE(run.exitCode, exitCode);
        // The two outputs are checked apart: help and version belong on standard output, where a
        // pipe can pick them up, and usage errors on the error output.
        QVERIFY2(run.out.contains(stdoutPart), qPrintable(run.out));
        QVERIFY2(run.err.contains(stderrPart), qPrintable(run.err));
    }

    // Where the whole run fails, the message names the program and gives the system's reason.
    void failingRunNamesProgramAndReason_data()
    {
        // "where" names the kind of unusable folder the test sets up, "reason" the system's
        // English words for the error it causes.
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("reason");
        QTest::newRow("output folder under a file") << "under a file"
                                                    << "Not a directory";
        QTest::newRow("output folder of a name too long") << "long name"
                                                          << "File name too long";
        QTest::newRow("output folder in a read-only folder") << "read-only"
                                                             << "Permission denied";
    }
    void failingRunNamesProgramAndReason()
    {
        QFETCH(QString, where);
        QFETCH(QString, reason);
        const QString photo = writePhoto(QStringLiteral("id.jpg"), QSize(40, 30));
        QString folder;
        if (where == QLatin1String("under a file")) {
            // The photo is a regular file, so no folder can be made below it.
            folder = photo + QStringLiteral("/stamped");
        } else if (where == QLatin1String("long name")) {
            // 300 letters in one path component, while common file systems allow 255 bytes.
            folder = m_dir.filePath(QString(300, QLatin1Char('a')));
        } else {
            // Permission bits do not hold back the superuser: the folder would be created and the
            // run would succeed.
            if (::geteuid() == 0)
                QSKIP("the superuser writes into read-only folders");
            const QString locked = m_dir.filePath(QStringLiteral("locked"));
            QVERIFY(QDir().mkpath(locked));
            // Read and enter, but not write. The tool can reach the folder but cannot create
            // "stamped" in it, which gives this reason and no other.
            QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            folder = locked + QStringLiteral("/stamped");
        }
        const Run run = stamp({ "--text", "x", "--out", folder, photo });
        QCOMPARE(run.exitCode, 1);
        // The whole error output is compared: one line, with no summary and no line per photo. A
        // warning from Qt would break this, which is why stamp() removes XDG_RUNTIME_DIR. Both
        // values go into one arg() call, so a "%1" inside the path would not be replaced.
        QCOMPARE(
            run.err, QStringLiteral("quillmar-stamp: Cannot create the output folder %1: %2\n").arg(folder, reason));

        // The failed run created nothing, so the same folder fails again for the same reason.
        const Run italian = stamp({ "--text", "x", "--out", folder, photo }, QStringLiteral("it_IT.UTF-8"));
        QCOMPARE(italian.exitCode, 1);
        // The reason is the system's, in whatever words its locale data gives.
        QVERIFY2(italian.err.startsWith(
                     QStringLiteral("quillmar-stamp: Impossibile creare la cartella di destinazione %1: ").arg(folder)),
            qPrintable(italian.err));
    }

    // The environment's language: the help's header and descriptions, usage errors and the
    // run's own lines. Option names, value names and colour names stay as they are.
    void speaksTheEnvironmentsLanguage_data()
    {
        // "outStart" is only the beginning of standard output, enough to tell the help's language,
        // while "err" is the whole error output. Leading NAME=value entries in "arguments" are
        // variables for the run and not arguments.
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("outStart");
        QTest::addColumn<QString>("err");
        QTest::newRow("help, Italian") << "it_IT.UTF-8" << QStringList { "--help" } << 0
                                       << "Uso: quillmar-stamp [opzioni] FILE...\nApplica un testo" << QString();
        QTest::newRow("help, Chinese") << "zh_CN.UTF-8" << QStringList { "--help" } << 0
                                       << QString::fromUtf8("用法：quillmar-stamp [选项] FILE...\n将文字") << QString();
        // A usage error is two lines: the program's name with the reason, then the hint to --help.
        // Both must be translated.
        QTest::newRow("missing text, Italian")
            << "it_IT.UTF-8" << QStringList { "a.jpg" } << 2 << QString()
            << "quillmar-stamp: Manca --text: il testo della filigrana è obbligatorio.\n"
               "Usare 'quillmar-stamp --help' per ulteriori informazioni.\n";
        // The colour names and the two number forms stay untranslated inside the Chinese sentence,
        // since they are what the user has to type.
        QTest::newRow("unknown colour, Chinese")
            << "zh_CN.UTF-8" << QStringList { "--text", "x", "--color", "teal", "a.jpg" } << 2 << QString()
            << QString::fromUtf8("quillmar-stamp: 未知颜色“teal”：请使用 White, Grey, Black, Red, Orange, Blue、"
                                 "#RRGGBB 或 0xAARRGGBB。\n请尝试执行“quillmar-stamp --help”以获取更多信息。\n");
        QTest::newRow("value out of range, Italian")
            << "it_IT.UTF-8" << QStringList { "--text", "x", "--opacity", "2", "a.jpg" } << 2 << QString()
            << "quillmar-stamp: --opacity deve essere un numero da 0.05 (un testo più tenue non si vede) a 1, invece "
               "è \"2\".\n"
               "Usare 'quillmar-stamp --help' per ulteriori informazioni.\n";
        QTest::newRow("bad long edge, Italian")
            << "it_IT.UTF-8" << QStringList { "--text", "x", "--long-edge", "big", "a.jpg" } << 2 << QString()
            << "quillmar-stamp: --long-edge deve essere un numero intero di pixel non inferiore a 1, invece è "
               "\"big\".\n"
               "Usare 'quillmar-stamp --help' per ulteriori informazioni.\n";
        QTest::newRow("bad long edge, Chinese")
            << "zh_CN.UTF-8" << QStringList { "--text", "x", "--long-edge", "-5", "a.jpg" } << 2 << QString()
            << QString::fromUtf8("quillmar-stamp: --long-edge 必须是不小于 1 的整数像素，实际为“-5”。\n"
                                 "请尝试执行“quillmar-stamp --help”以获取更多信息。\n");
        // LANG asks for Italian and LC_ALL for Chinese, and the help must come in Chinese. The
        // first entry is taken out of the arguments by the test.
        QTest::newRow("LC_ALL wins over LANG")
            << "it_IT.UTF-8" << QStringList { "LC_ALL=zh_CN.UTF-8", "--help" } << 0
            << QString::fromUtf8("用法：quillmar-stamp [选项] FILE...\n") << QString();
        // A language the tool does not speak falls back to English instead of failing.
        QTest::newRow("German, so English")
            << "de_DE.UTF-8" << QStringList { "--help" } << 0 << "Usage: quillmar-stamp [options] FILE...\n"
            << QString();
    }
    void speaksTheEnvironmentsLanguage()
    {
        QFETCH(QString, lang);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, outStart);
        QFETCH(QString, err);
        // Started here and not through stamp(), which clears LC_ALL and has no way to set it again
        // for the row that needs it.
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("LC_ALL"));
        environment.remove(QStringLiteral("LC_MESSAGES"));
        environment.insert(QStringLiteral("LANG"), lang);
        // Stops at the first argument without "=": from "LC_ALL=zh_CN.UTF-8", "--help" only
        // "--help" is left. A row must therefore not begin with an option written as --name=value,
        // which would end up in the environment.
        while (!arguments.isEmpty() && arguments.first().contains(QLatin1Char('='))) {
            const QString assignment = arguments.takeFirst();
            environment.insert(assignment.section(QLatin1Char('='), 0, 0), assignment.section(QLatin1Char('='), 1));
        }
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_dir.path());
        process.start(QStringLiteral(QUILLMAR_STAMP_EXE), arguments);
        QVERIFY(process.waitForFinished(60'000));
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        QCOMPARE(process.exitCode(), exitCode);
        QVERIFY2(out.startsWith(outStart), qPrintable(out));
        // Compared whole, so an extra line or one left in English fails the row.
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()), err);
    }

    // No line of the English help is left in a translated one: every description is
    // translated, and the option lines carry them.
    void translatedHelpKeepsNoEnglishLine_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::newRow("Italian") << "it_IT.UTF-8";
        QTest::newRow("Chinese") << "zh_CN.UTF-8";
    }
    void translatedHelpKeepsNoEnglishLine()
    {
        QFETCH(QString, lang);
        // Empty lines are dropped because they are the same in every language.
        const QStringList english = stamp({ "--help" }).out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QStringList translated = stamp({ "--help" }, lang).out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Guards the loop below: a run that failed or printed next to nothing would leave no lines
        // to compare, and the test would pass without having checked anything.
        QVERIFY(english.size() > 20);
        QVERIFY(translated.size() > 20);
        // A line of names alone ("AVIF).") may be the same in every language.
        const QRegularExpression words(QStringLiteral("[A-Za-z]+[^A-Za-z]+[A-Za-z]+[^A-Za-z]+[A-Za-z]+"));
        // A line fails only if it also stands in the English help and holds at least three
        // separate runs of Latin letters. "AVIF)." has one run and passes, while an English
        // sentence left over has more.
        for (const QString &line : translated)
            QVERIFY2(!english.contains(line) || !words.match(line).hasMatch(), qPrintable(line));
        // The names scripts and completions rely on are still there.
        for (const char *name :
            { "--text <TEXT>", "--color <COLOR>", "--out <DIR>", "--format <FORMAT>", "--long-edge <PX>", "Grey" })
            QVERIFY2(translated.join(QLatin1Char('\n')).contains(QLatin1String(name)), name);
    }

    // A whole run in Chinese: progress, failure and summary lines.
    void reportsTheRunInTheEnvironmentsLanguage()
    {
        const QString good = writePhoto(QStringLiteral("good.jpg"), QSize(50, 50));
        // One photo that works and one that is missing give a failure line and a summary with both
        // counts in a single run.
        const Run run = stamp({ "--text", "x", "--out", "zh", good, "missing.png" }, QStringLiteral("zh_CN.UTF-8"));
        QCOMPARE(run.exitCode, 1);
        // The colons are the full-width Chinese ones, so the punctuation around the name is
        // translated along with the words.
        QVERIFY2(run.err.contains(QString::fromUtf8("missing.png：失败：")), qPrintable(run.err));
        QVERIFY2(
            run.err.contains(QString::fromUtf8("已为 2 张照片中的 1 张加上水印；1 张失败。")), qPrintable(run.err));
    }

    // --format pdf: one document of the photos that made it, at the long edge asked for, on
    // the paper of the environment's country, named after the first photo; each photo's
    // line and the summary say where it is.
    void storesOnePdfOfTheSet_data()
    {
        // "summary" is a regular expression. Its \S+ relies on a path without spaces, which holds
        // because neither the folder's name nor the document's has one.
        QTest::addColumn<QString>("lang");
        QTest::addColumn<bool>("withMissing");
        QTest::addColumn<QString>("summary"); // its one capture: the document's path
        QTest::addColumn<QString>("paper"); // as pdfinfo names it
        QTest::newRow("English") << "C.UTF-8" << false << R"(Stamped 2 of 2 photo\(s\) into (\S+\.pdf)\.)"
                                 << "A4";
        // The only row with letter paper. It shows that the country is read and not just the
        // language, as the first row is in English too but expects A4.
        QTest::newRow("American English, a photo missing")
            << "en_US.UTF-8" << true << R"(Stamped 2 of 3 photo\(s\) into (\S+\.pdf); 1 failed\.)"
            << "letter";
        QTest::newRow("Italian, a photo missing")
            << "it_IT.UTF-8" << true << R"(Filigrana applicata a 2 foto su 3, raccolte in (\S+\.pdf); 1 non riuscite\.)"
            << "A4";
        QTest::newRow("Chinese, a photo missing")
            << "zh_CN.UTF-8" << true
            << QString::fromUtf8(R"(已为 3 张照片中的 2 张加上水印，并合成 (\S+\.pdf)；1 张失败。)") << "A4";
    }
    void storesOnePdfOfTheSet()
    {
        QFETCH(QString, lang);
        QFETCH(bool, withMissing);
        QFETCH(QString, summary);
        QFETCH(QString, paper);
        // A random number keeps each row's folder apart, so that exactly one file can be expected
        // in it.
        const QString folder = QStringLiteral("pdf-") + QString::number(QRandomGenerator::global()->generate());
        QStringList photos { writePhoto(QStringLiteral("passport.jpg"), QSize(300, 200)),
            writePhoto(QStringLiteral("licence.jpg"), QSize(120, 360)) };
        // Put between the two good photos: the document is still named after the passport, and the
        // missing photo must leave no empty page in the middle.
        if (withMissing)
            photos.insert(1, QStringLiteral("missing.png"));
        const Run run = stamp(
            QStringList { "--text", "ID", "--format", "pdf", "--long-edge", "100", "--jobs", "2", "--out", folder }
                + photos,
            lang);
        // A missing photo gives status 1 even though the document was written with the others.
        QCOMPARE(run.exitCode, withMissing ? 1 : 0);
        const QStringList files = outputs(folder);
        // One file in all: the stamped photos must not lie beside the document as images of their
        // own.
        QCOMPARE(files.size(), 1);
        // The passport's name without its .jpg, then the time and .pdf.
        QVERIFY2(QRegularExpression(QStringLiteral(R"(^passport_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.pdf$)"))
                     .match(files.first())
                     .hasMatch(),
            qPrintable(files.first()));
        // Relative to m_dir, as the tool prints it: --out was given a relative folder.
        const QString path = folder + QLatin1Char('/') + files.first();
        const QRegularExpressionMatch said = QRegularExpression(summary).match(run.err);
        QVERIFY2(said.hasMatch(), qPrintable(run.err));
        QCOMPARE(said.captured(1), path);
        // One progress line for each photo in the document, both pointing to the same path. The
        // missing photo has none, and the summary does not count because it has no arrow before
        // the path.
        QCOMPARE(run.err.count(QStringLiteral(" -> ") + path + QLatin1Char('\n')), 2);

        QFile file(m_dir.filePath(path));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("%PDF-"));
        const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
        // Everything above has been checked by now. Only the look inside the document, its pages
        // and paper, needs this program.
        if (pdfinfo.isEmpty())
            QSKIP("pdfinfo (scripts/install-deps.sh) is not installed");
        QProcess info;
        info.start(pdfinfo, { m_dir.filePath(path) });
        QVERIFY(info.waitForFinished(60'000));
        const QString details = QString::fromUtf8(info.readAllStandardOutput());
        // Two pages, one per stamped photo, in the rows with a missing photo as well.
        QVERIFY2(
            details.contains(QRegularExpression(QStringLiteral(R"(^Pages: +2$)"), QRegularExpression::MultilineOption)),
            qPrintable(details));
        // The first page: the landscape passport on landscape paper.
        const QRegularExpression pageSize(
            QStringLiteral(R"(^Page size: +([\d.]+) x ([\d.]+) pts \((\w+)\)$)"), QRegularExpression::MultilineOption);
        // Takes width, height and paper name from a line such as "Page size: 842 x 595 pts (A4)".
        const QRegularExpressionMatch size = pageSize.match(details);
        QVERIFY2(size.hasMatch(), qPrintable(details));
        QCOMPARE(size.captured(3), paper);
        // Wider than high, as the 300 x 200 photo is: the paper is turned to fit the photo.
        QVERIFY(size.captured(1).toDouble() > size.captured(2).toDouble());
    }

    void writesNoPdfWhenNoPhotoMadeIt()
    {
        const Run run = stamp({ "--text", "ID", "--format", "pdf", "--out", "no-pdf", "missing.png", "gone.jpg" });
        QCOMPARE(run.exitCode, 1);
        // Holds whether the folder was created and left empty or never made, since outputs() gives
        // an empty list for both.
        QVERIFY(outputs(QStringLiteral("no-pdf")).isEmpty());
        // The summary without "into" and a path, as there is no document to point to.
        QVERIFY2(run.err.contains(QLatin1String("Stamped 0 of 2 photo(s); 2 failed.")), qPrintable(run.err));
    }

    // Each format against each kind of source name: the name the result gets and what
    // its bytes are. PNG keeps the source's extension, as it always has.
    void formatOption_data()
    {
        // "expectedName" is a regular expression for the whole name, without the anchors, which
        // the test adds. "magic" is what the file's content must begin with.
        QTest::addColumn<QStringList>("formatArguments");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expectedName");
        QTest::addColumn<QByteArray>("magic");
        // The time as it stands in each result's name, shared by all rows: "id" with it and
        // "\.jpg" matches "id_2024-01-31_09-05-07.jpg".
        const QString time = QStringLiteral(R"(_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d)");
        const QByteArray png("\x89PNG"), jpeg("\xFF\xD8\xFF"), webp("RIFF");
        // No --format at all, so this row pins the default: PNG content under the source's .jpg
        // name.
        QTest::newRow("png, .jpg source") << QStringList {} << "id.jpg"
                                          << "id" + time + R"(\.jpg)" << png;
        // PNG adds no extension where the source has none, while the JPEG row for the same source
        // below expects .jpg.
        QTest::newRow("png, no extension") << QStringList { "--format", "png" } << "scan"
                                           << "scan" + time << png;
        QTest::newRow("jpeg, .png source") << QStringList { "--format", "jpeg" } << "card.png"
                                           << "card" + time + R"(\.jpg)" << jpeg;
        // Only the last part counts as the extension, in capitals or not: "a.b.JPEG" becomes
        // "a.b", the time and ".jpg". A cut at the first dot would lose the "b".
        QTest::newRow("jpeg, .JPEG source, dotted stem")
            << QStringList { "--format", "jpeg", "--quality", "60" } << "a.b.JPEG"
            << R"(a\.b)" + time + R"(\.jpg)" << jpeg;
        QTest::newRow("jpeg, no extension") << QStringList { "--format", "jpeg" } << "scan"
                                            << "scan" + time + R"(\.jpg)" << jpeg;
        QTest::newRow("webp, .jpg source") << QStringList { "--format", "webp" } << "id.jpg"
                                           << "id" + time + R"(\.webp)" << webp;
    }
    void formatOption()
    {
        QFETCH(QStringList, formatArguments);
        QFETCH(QString, source);
        QFETCH(QString, expectedName);
        QFETCH(QByteArray, magic);
        // The content is JPEG in every row, also for "card.png" and "scan", so the tool has to
        // tell the format from the content and not from the name.
        const QString photo = writePhoto(source, QSize(160, 90));
        const QString folder = QStringLiteral("out-") + QString::number(QRandomGenerator::global()->generate());
        const Run run = stamp(
            QStringList { "--text", "ID", "--quiet", "--out", folder } + formatArguments + QStringList { photo });
        QCOMPARE(run.exitCode, 0);
        const QStringList files = outputs(folder);
        QCOMPARE(files.size(), 1);
        // Anchored at both ends, so that an extension kept in front of the new one, as in
        // "id.jpg.webp", does not match.
        QVERIFY2(QRegularExpression(QLatin1Char('^') + expectedName + QLatin1Char('$')).match(files.first()).hasMatch(),
            qPrintable(files.first()));
        QFile file(m_dir.filePath(folder + QLatin1Char('/') + files.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Read from the bytes, because a name ending in .jpg may hold PNG or JPEG depending on the
        // row.
        QVERIFY(bytes.startsWith(magic));
        // The first bytes alone could belong to a damaged file, so the image is also decoded. The
        // format is found from the content here, and the size must still be the source's.
        QCOMPARE(QImage::fromData(bytes).size(), QSize(160, 90));
    }
};

QTEST_MAIN(TestStampCli)
#include "tst_stamp_cli.moc"
