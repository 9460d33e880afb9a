// SPDX-License-Identifier: MIT
#include "core/platform/mailer_arguments.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {
// Checks how file names, paths and subjects are made fit to hand to a mail program. The rows of a
// _data slot feed the slot of the same name, which runs once per row. Names, the pass test and
// subjects are checked as strings; the last two tests call plainPath on real files, since it may
// have to create a link. Those two work in separate subfolders of one temporary folder, so the
// order they run in does not matter.
bool makeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Device and inode number together identify a file, so a link to it passes while a copy with the
// same bytes fails. stat follows symbolic links, so either kind of link counts. False also when
// one of the paths does not exist.
bool sameFile(const QString &a, const QString &b)
{
    // The word struct is needed here: the plain name stat means the function.
    struct stat first { };
    struct stat second { };
    return ::stat(QFile::encodeName(a).constData(), &first) == 0
        && ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
}
} // namespace

// What xdg-email is given: names and a subject its shell code and the mail clients'
// syntax cannot misread.
class TestMailerArguments : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    // A failure here makes Qt Test skip the test slots, which could not create their files.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void fileNamesArePlain_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("plain");

        QTest::newRow("plain already") << QStringLiteral("ID-card_2024.png") << QStringLiteral("ID-card_2024.png");
        QTest::newRow("spaces") << QStringLiteral("my photo 2.png") << QStringLiteral("my_photo_2.png");
        QTest::newRow("a comma and quotes") << QStringLiteral("c,d'e\"f.jpg") << QStringLiteral("c_d_e_f.jpg");
        // One underscore stands for each replaced character and runs are not merged: the seven
        // characters between y and z become seven underscores. The hyphen in -rf stays.
        QTest::newRow("shell characters")
            << QStringLiteral("$(rm -rf x)`y`;&|*?[z]\\w.png") << QStringLiteral("__rm_-rf_x__y_______z__w.png");
        // The escape is not decoded: the percent sign alone is replaced and the digits 20 stay.
        QTest::newRow("percent escapes") << QStringLiteral("a%20b.png") << QStringLiteral("a_20b.png");
        QTest::newRow("letters of other scripts kept")
            << QStringLiteral("carta d'identità 身份证.jpg") << QStringLiteral("carta_d_identità_身份证.jpg");
        // This letter takes two UTF-16 units in a QString. A check made unit by unit would see two
        // surrogates, neither of them a letter, and replace both.
        QTest::newRow("letters beyond the first plane kept")
            << QStringLiteral("𠀀 x.png") << QStringLiteral("𠀀_x.png");
        // The last dot stays as the start of the extension; earlier ones become underscores.
        QTest::newRow("dots inside the stem") << QStringLiteral("a.b.c.webp") << QStringLiteral("a_b_c.webp");
        // The space disqualifies "p g" as an extension, so its dot is replaced like the rest.
        QTest::newRow("an extension that is not plain") << QStringLiteral("a.p g") << QStringLiteral("a_p_g");
        // With nothing before the dot there is no extension to keep, and the result does not
        // become a hidden file.
        QTest::newRow("no stem") << QStringLiteral(".png") << QStringLiteral("_png");
        QTest::newRow("nothing plain") << QStringLiteral("'',,.png") << QStringLiteral("____.png");
    }

    void fileNamesArePlain()
    {
        QFETCH(QString, name);
        QFETCH(QString, plain);
        QCOMPARE(MailerArguments::plainFileName(name), plain);
        // Ties the two functions together: a name made plain, in a plain folder, must also satisfy
        // the check on whole paths.
        QVERIFY(MailerArguments::passesUnchanged(QStringLiteral("/tmp/") + plain));
    }

    void pathsThatPassUnchanged_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("passes");
        QTest::newRow("plain") << QStringLiteral("/run/user/1000/Quillmar/hand-out/12-aB3dE6/a_b.png") << true;
        QTest::newRow("other scripts") << QStringLiteral("/tmp/身份证è.png") << true;
        QTest::newRow("a space in the folder") << QStringLiteral("/home/my photos/a.png") << false;
        QTest::newRow("a comma") << QStringLiteral("/tmp/a,b.png") << false;
        QTest::newRow("a quote") << QStringLiteral("/tmp/a'b.png") << false;
        // The path holds a backslash followed by c, which an echo that interprets escapes takes as
        // the end of its output.
        QTest::newRow("a backslash") << QStringLiteral("/tmp/a\\cb.png") << false;
        // Decoded as a URL escape, %41 is the letter A, and the path would name another file.
        QTest::newRow("a percent sign") << QStringLiteral("/tmp/a%41.png") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void pathsThatPassUnchanged()
    {
        QFETCH(QString, path);
        QFETCH(bool, passes);
        QCOMPARE(MailerArguments::passesUnchanged(path), passes);
    }

    void subjectsArePassable_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("passed"); // empty: no subject

        QTest::newRow("plain") << QStringLiteral("ID photos") << QStringLiteral("ID photos");
        // The backslash becomes U+2216, a sign that looks like it but starts no escape, so the
        // words after it survive.
        QTest::newRow("a backslash") << QStringLiteral("Only for ACME \\c rental")
                                     << QStringLiteral("Only for ACME \u2216c rental");
        // Subjects are treated more leniently than file names, where quotes, commas, percent and
        // dollar signs are replaced.
        QTest::newRow("quotes, commas, percent, dollar") << QStringLiteral("Rental, 'ACME' \"Ltd\" 100% $HOME")
                                                         << QStringLiteral("Rental, 'ACME' \"Ltd\" 100% $HOME");
        QTest::newRow("control characters") << QStringLiteral("a\tb\rc") << QStringLiteral("a b c");
        QTest::newRow("other scripts") << QStringLiteral("Solo per noleggio 身份证")
                                       << QStringLiteral("Solo per noleggio 身份证");
        // echo would take this whole argument as an option and print nothing of it, so no subject
        // is passed.
        QTest::newRow("an option of echo") << QStringLiteral("-n") << QString();
        QTest::newRow("options of echo") << QStringLiteral("-neE") << QString();
        // The space and the word make the argument something other than a bare option, so it
        // stays.
        QTest::newRow("a dash before words") << QStringLiteral("-n copy") << QStringLiteral("-n copy");
        QTest::newRow("empty") << QString() << QString();
        // The tab turns into a space, which leaves a blank subject, and that counts as none.
        QTest::newRow("blank") << QStringLiteral("\t") << QString();
    }

    void subjectsArePassable()
    {
        QFETCH(QString, subject);
        QFETCH(QString, passed);
        QCOMPARE(MailerArguments::subject(subject), passed);
    }

    void aPathThatWouldBeMisreadIsLinkedUnderAPlainName()
    {
        const QString folder = m_dir.filePath(QStringLiteral("files"));
        QVERIFY(QDir().mkdir(folder));
        const QString original = folder + QStringLiteral("/my photo, 'a'.png");
        QVERIFY(makeFile(original, "photo"));
        QVERIFY(makeFile(folder + QStringLiteral("/plain.png"), "plain"));

        QString error;
        const QString first = MailerArguments::plainPath(original, error);
        // The comma, the space and the opening quote give the three underscores in a row. The link
        // lies in the original's own folder.
        QCOMPARE(first, folder + QStringLiteral("/my_photo___a_.png"));
        QVERIFY(sameFile(first, original));
        // A second hand-out of it, or of another file of the same plain name, gets its own.
        const QString second = MailerArguments::plainPath(original, error);
        // The first link already holds the plain name, so the number goes in before the extension,
        // even though both names lead to the same file.
        QCOMPARE(second, folder + QStringLiteral("/my_photo___a__2.png"));
        QVERIFY(sameFile(second, original));
        QVERIFY(error.isEmpty());
        // A plain path is handed on as it is.
        QCOMPARE(MailerArguments::plainPath(folder + QStringLiteral("/plain.png"), error),
            folder + QStringLiteral("/plain.png"));
        // The two files made above and the two links: the call for plain.png added nothing.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 4);
    }

    // A link is made beside its original, so a plain file name cannot help when the folder's own
    // name has a space. The call returns an empty path and names the folder in the error.
    void aFolderThatWouldBeMisreadIsRefused()
    {
        const QString folder = m_dir.filePath(QStringLiteral("my photos"));
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(makeFile(folder + QStringLiteral("/a.png"), "photo"));
        QString error;
        QVERIFY(MailerArguments::plainPath(folder + QStringLiteral("/a.png"), error).isEmpty());
        QVERIFY2(error.contains(folder), qPrintable(error));
        // The refusal must leave no link behind.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList { QStringLiteral("a.png") });
    }
};

QTEST_GUILESS_MAIN(TestMailerArguments)
#include "tst_mailer_arguments.moc"
