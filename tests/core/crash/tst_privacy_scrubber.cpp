// SPDX-License-Identifier: MIT
#include "core/crash/privacy_scrubber.h"

#include <QTest>

class TestPrivacyScrubber : public QObject {
    Q_OBJECT

private:
    static ScrubContext mariasContext()
    {
        return { { QStringLiteral("Only for ACME Bank"), QStringLiteral("Nur für Vermieter \"Schulz\"") },
            QStringLiteral("/home/maria"), QStringLiteral("maria") };
    }

private slots:
    void scrubsWhatIsPersonalAndKeepsTheRest_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");

        // Paths, with the file's extension kept.
        QTest::newRow("unix file path") << "cannot read /home/maria/Pictures/passport_Maria_Rossi.jpg: No such file"
                                        << "cannot read [path].jpg: No such file";
        QTest::newRow("unix path with blanks")
            << "cannot write /media/usb/My Photos/passport Maria Rossi.png, disk full"
            << "cannot write [path].png, disk full";
        QTest::newRow("folder path") << "selectedDirectory: /srv/scans 2024/Rossi family"
                                     << "selectedDirectory: [path]";
        QTest::newRow("folder with trailing slash") << "mkdir /home/maria/Out/ failed"
                                                    << "mkdir [path] failed";
        QTest::newRow("home shorthand") << "open ~/Pictures/scan.JPG"
                                        << "open [path].JPG";
        QTest::newRow("two paths in one line") << "copy /tmp/a.png to /home/maria/b.png"
                                               << "copy [path].png to [path].png";
        QTest::newRow("windows path") << "C:\\Users\\Maria Rossi\\Documents\\passport.jpeg failed"
                                      << "[path].jpeg failed";
        QTest::newRow("windows forward slashes") << "saved D:/Scans/ID card.PNG"
                                                 << "saved [path].PNG";
        QTest::newRow("network share") << "\\\\nas\\family\\Rossi\\passport.jpg is offline"
                                       << "[path].jpg is offline";
        QTest::newRow("file url") << "QML Image: Cannot open: file:///home/maria/Pictures/passport_Maria_Rossi.jpg"
                                  << "QML Image: Cannot open: [path].jpg";
        QTest::newRow("file url with blanks") << "Cannot open: file:///home/maria/ID scans/passport Maria.jpg"
                                              << "Cannot open: [path].jpg";
        QTest::newRow("windows file url") << "file:///C:/Users/Maria/Pictures/passport.png not found"
                                          << "[path].png not found";
        QTest::newRow("cyrillic path") << "cannot read /home/maria/Документы/паспорт Иванов.jpg"
                                       << "cannot read [path].jpg";
        QTest::newRow("chinese folder and name") << "保存失败: /home/maria/图片/护照_张伟.png"
                                                 << "保存失败: [path].png";

        // File names without a folder.
        QTest::newRow("bare file name") << "cannot decode passport_Maria_Rossi.jpg (unknown format)"
                                        << "cannot decode [file].jpg (unknown format)";
        QTest::newRow("bare chinese name") << "无法读取 护照_张伟.webp"
                                           << "无法读取 [file].webp";
        QTest::newRow("quoted name with blanks") << "could not open \"passport Maria Rossi.jpg\""
                                                 << "could not open \"[file].jpg\"";
        QTest::newRow("name in a json value") << "{\"name\":\"passport_Maria_Rossi.jpg\",\"ok\":false}"
                                              << "{\"name\":\"[file].jpg\",\"ok\":false}";

        // The watermark text, wherever it appears.
        QTest::newRow("watermark inside a debug line") << "text: Only for ACME Bank, color: 4278190080, opacity: 0.5"
                                                       << "text: [text], color: 4278190080, opacity: 0.5";
        QTest::newRow("watermark in other case") << "stamping ONLY FOR ACME BANK on 3 photos"
                                                 << "stamping [text] on 3 photos";
        QTest::newRow("watermark in json with escaped quotes") << "{\"text\":\"Nur für Vermieter \\\"Schulz\\\"\"}"
                                                               << "{\"text\":\"[text]\"}";
        QTest::newRow("watermark as a file name") << "/home/maria/Only for ACME Bank.png exists"
                                                  << "[path].png exists";

        // URLs: the host stays, credentials, path and query go.
        QTest::newRow("url with a query") << "GET https://example.com/search?q=Maria+Rossi&id=42 failed"
                                          << "GET https://example.com/[redacted] failed";
        QTest::newRow("url with credentials") << "POST http://maria:secret@10.0.0.2:8080/upload refused"
                                              << "POST http://10.0.0.2:8080/[redacted] refused";
        QTest::newRow("bare host url") << "cannot reach https://quillmar.app/"
                                       << "cannot reach https://quillmar.app/";

        // The user's name outside a path.
        QTest::newRow("login name") << "permission denied for user Maria"
                                    << "permission denied for user [user]";
        QTest::newRow("login name inside a word stays") << "mariachi band"
                                                        << "mariachi band";

        // Diagnostics that hold nothing personal are left as they are.
        QTest::newRow("sizes") << "image: 1200, 800"
                               << "image: 1200, 800";
        QTest::newRow("fraction and slash words") << "1/2 done, and/or later"
                                                  << "1/2 done, and/or later";
        QTest::newRow("own qml resource") << "qrc:/Quillmar/qml/Main.qml:15: TypeError: x is undefined"
                                          << "qrc:/Quillmar/qml/Main.qml:15: TypeError: x is undefined";
        QTest::newRow("toolkit source file") << "HomePage.qml:31: binding loop"
                                             << "HomePage.qml:31: binding loop";
        QTest::newRow("version") << "Quillmar 1.0.0+1"
                                 << "Quillmar 1.0.0+1";
    }
    void scrubsWhatIsPersonalAndKeepsTheRest()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(scrubPersonalData(input, mariasContext()), expected);
    }

    void shortTextsAndSharedAccountNamesAreNotBlankedEverywhere_data()
    {
        QTest::addColumn<QString>("watermark");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("input");
        QTest::newRow("two-letter text and name") << "OK"
                                                  << "/home/al"
                                                  << "al"
                                                  << "OK, all good";
        QTest::newRow("root account") << "COPY"
                                      << "/root"
                                      << "root"
                                      << "the root window could not be loaded";
        QTest::newRow("account named user") << "COPY"
                                            << "/home/user"
                                            << "user"
                                            << "user cancelled the picker";
    }
    void shortTextsAndSharedAccountNamesAreNotBlankedEverywhere()
    {
        QFETCH(QString, watermark);
        QFETCH(QString, home);
        QFETCH(QString, user);
        QFETCH(QString, input);
        QCOMPARE(scrubPersonalData(input, ScrubContext { { watermark }, home, user }), input);
    }

    void rememberedTextsReachTheContext()
    {
        forgetWatermarkTextsForTesting();
        rememberWatermarkText(QStringLiteral("For the landlord only"));
        rememberWatermarkText(QStringLiteral("   "));
        const ScrubContext context = currentScrubContext();
        QCOMPARE(context.watermarkTexts, QStringList { QStringLiteral("For the landlord only") });
        QCOMPARE(
            scrubPersonalData(QStringLiteral("text: For the landlord only"), context), QStringLiteral("text: [text]"));
        forgetWatermarkTextsForTesting();
    }
};

QTEST_GUILESS_MAIN(TestPrivacyScrubber)
#include "tst_privacy_scrubber.moc"
