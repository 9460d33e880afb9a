// SPDX-License-Identifier: MIT
#include "core/i18n/locale_settings.h"
#include "core/runtime/app_config.h"
#include "engine/stamp/qm_color.h"
#include "fakes.h"
#include "pdf_pages.h"
#include "ui/dialogs/gallery_actions.h"
#include "ui/dialogs/stamped_detail_provider.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The preview gallery's ways out for its photos: the clipboard, a dragged file, a new mail.
// Everything is made from the set as previewed, at the size and in the format chosen now.
class TestGalleryActions : public QObject {
    Q_OBJECT

private:
    // Replaced by init() before each test function, so a test may change the format or the mail
    // answer without putting it back. The GalleryActions made from its services are locals of the
    // tests and are gone by then.
    std::unique_ptr<FakeJobServices> m_fakes;
    // Filled once in initTestCase() and only read afterwards, so the tests stamp with the same
    // text, colour and opacity.
    StampStyle m_style;

    // A photo as the list holds it, flat grey so that any stamp changes it.
    static FileWrapper photo(const QString &name, QSize size, const char *format = "PNG")
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(128, 128, 128));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        // The path is made up. The bytes travel in the wrapper, so no file has to exist under it.
        return { QStringLiteral("/photos/") + name, buffer.data(), name };
    }

    // Tells a stamped picture from the plain grey of photo() by its red channel. Grey has 128
    // there and the opaque red stamp close to 255, so a limit of 160 leaves room for the small
    // shifts of JPEG compression. Looking at each third pixel of each third row is enough to meet
    // the strokes of the text.
    static bool isStamped(const QImage &image)
    {
        // Decoders may hand back other pixel layouts. Reading a scan line as QRgb is valid only
        // for a 32-bit format, so the conversion has to come first.
        const QImage plain = image.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < plain.height(); y += 3) {
            const auto *row = reinterpret_cast<const QRgb *>(plain.constScanLine(y));
            for (int x = 0; x < plain.width(); x += 3) {
                if (qRed(row[x]) > 160) // the red stamp over grey
                    return true;
            }
        }
        return false;
    }

    // A file that cannot be opened gives an empty array, which then fails the format or content
    // comparison in the calling test.
    static QByteArray contentOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Names the format found in the bytes themselves, in lower case as "png" or "jpeg"; no file
    // name is involved that could suggest one. Bytes that no image plugin recognises give an empty
    // array.
    static QByteArray formatOf(const QByteArray &bytes)
    {
        QBuffer buffer;
        // The data must be set while the buffer is closed, since an open QBuffer refuses it. The
        // reader opens the buffer itself.
        buffer.setData(bytes);
        QImageReader reader(&buffer);
        return reader.format();
    }

private slots:
    void initTestCase()
    {
        AppConfig::create(Flavor::free);
        LocaleSettings::instance().setLocaleRaw(QStringLiteral("en"));
        // Two lines on purpose for the mail test, which expects only the first of them as the
        // subject.
        m_style.text = QStringLiteral("Only for ACME\nsecond line");
        // With the full opacity below, this red lifts the stamped pixels above the limit
        // isStamped() looks for.
        m_style.color = 0xFFFF0000u;
        m_style.opacity = 1.0;
    }
    // Also called before each data row, so counters such as mail.calls start again for every row.
    void init() { m_fakes = std::make_unique<FakeJobServices>(); }

    void copyPutsThePhotoStampedAtTheChosenSizeOnTheClipboard_data()
    {
        QTest::addColumn<QSize>("photoSize");
        QTest::addColumn<int>("longEdge");
        QTest::addColumn<QSize>("copied");
        // A long edge of 0 means no scaling: the copy keeps the size of its source.
        QTest::newRow("original") << QSize(2000, 1200) << 0 << QSize(2000, 1200);
        // The longer side goes from 2000 to 1600, a factor of 0.8, and the shorter one follows:
        // 1200 * 0.8 = 960. The portrait row below is the same sum with the sides exchanged.
        QTest::newRow("for e-mail, landscape") << QSize(2000, 1200) << kEmailLongEdge << QSize(1600, 960);
        QTest::newRow("for e-mail, portrait") << QSize(1200, 2000) << kEmailLongEdge << QSize(960, 1600);
        // The longer side, 900, is already within the limit, so the size stays as it is.
        QTest::newRow("never enlarged") << QSize(900, 600) << kLargeLongEdge << QSize(900, 600);
    }
    void copyPutsThePhotoStampedAtTheChosenSizeOnTheClipboard()
    {
        QFETCH(QSize, photoSize);
        QFETCH(int, longEdge);
        QFETCH(QSize, copied);
        m_fakes->format.longEdge = longEdge;
        GalleryActions actions(m_fakes->services());
        // Two photos of different sizes, and the second is the one copied. Work done on the wrong
        // entry would show as a wrong picture size.
        actions.showSet(
            { photo(QStringLiteral("a.png"), QSize(300, 200)), photo(QStringLiteral("b.png"), photoSize) }, m_style);
        // An image left from an earlier row could otherwise pass the checks below.
        QGuiApplication::clipboard()->clear();
        QSignalSpy ended(&actions, &GalleryActions::copyEnded);
        actions.copy(1);
        // copy() returns while the work is still under way. The end is told by copyEnded, once the
        // event loop runs inside wait().
        QVERIFY(actions.busy());
        QVERIFY(ended.wait(20000));
        QCOMPARE(ended.first().at(0).toBool(), true);
        QVERIFY(!actions.busy());
        // PNG bytes, nothing Qt would encode at paste time on the GUI thread: the very file
        // a PNG of the photo at that size is.
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        // Exactly one format is offered. A further entry would mean that an image object went
        // along with the PNG bytes.
        QCOMPARE(data->formats(), QStringList { QStringLiteral("image/png") });
        const QByteArray png = data->data(QStringLiteral("image/png"));
        QCOMPARE(formatOf(png), QByteArray("png"));
        const QImage image = QImage::fromData(png);
        QCOMPARE(image.size(), copied);
        QVERIFY(isStamped(image));
        // The same photo is now asked for as a dragged file. Its content has to equal the
        // clipboard's PNG byte for byte, not just look the same.
        QSignalSpy dragged(&actions, &GalleryActions::dragReady);
        actions.prepareDrag(1);
        QVERIFY(dragged.wait(20000));
        QCOMPARE(contentOf(QUrl(dragged.first().at(1).toString()).toLocalFile()), png);
    }

    // A zoomed page asks for the saved pixels under the part of the picture on screen,
    // widened to whole pixels, never beyond the result.
    void detailRegionIsThePartOnScreenInSavedPixels_data()
    {
        QTest::addColumn<QSize>("result");
        QTest::addColumn<QRectF>("visible");
        QTest::addColumn<QSizeF>("drawn");
        QTest::addColumn<QRect>("region");
        QTest::newRow("drawn at the saved size")
            << QSize(4000, 3000) << QRectF(1000, 500, 1280, 900) << QSizeF(4000, 3000) << QRect(1000, 500, 1280, 900);
        // The picture is drawn at twice its saved size, so each number is halved: 2000, 1000,
        // 1280, 900 on screen become 1000, 500, 640, 450 in saved pixels.
        QTest::newRow("drawn larger: fewer saved pixels")
            << QSize(4000, 3000) << QRectF(2000, 1000, 1280, 900) << QSizeF(8000, 6000) << QRect(1000, 500, 640, 450);
        // Halving gives x from 5.25 to 55.5 and y from 10.125 to 35.375. The near edges round down
        // and the far edges up, to 5..56 and 10..36, which makes a region of 51 by 26 pixels.
        QTest::newRow("fractions widen to whole pixels")
            << QSize(4000, 3000) << QRectF(10.5, 20.25, 100.5, 50.5) << QSizeF(8000, 6000) << QRect(5, 10, 51, 26);
        // The factor is 4000 / 5000 = 0.8. Across, the view covers -240 to 4560 and is cut to
        // 0..4000; down, it starts at 2000 * 0.8 = 1600 and is 900 * 0.8 = 720 high.
        QTest::newRow("view wider than the picture: clipped to it")
            << QSize(4000, 3000) << QRectF(-300, 2000, 6000, 900) << QSizeF(5000, 3750) << QRect(0, 1600, 4000, 720);
        // The view begins exactly at the right edge of a picture drawn 5000 wide, so they share no
        // pixel. The result must equal QRect() itself, as QCOMPARE tells different empty
        // rectangles apart.
        QTest::newRow("picture off screen")
            << QSize(4000, 3000) << QRectF(5000, 0, 100, 100) << QSizeF(5000, 3750) << QRect();
        // Without a result size, or without a drawn size in the next row, there is no scale to
        // compute, and the answer is again the default rectangle.
        QTest::newRow("no result size") << QSize() << QRectF(0, 0, 100, 100) << QSizeF(5000, 3750) << QRect();
        QTest::newRow("nothing drawn") << QSize(4000, 3000) << QRectF(0, 0, 100, 100) << QSizeF() << QRect();
    }
    void detailRegionIsThePartOnScreenInSavedPixels()
    {
        QFETCH(QSize, result);
        QFETCH(QRectF, visible);
        QFETCH(QSizeF, drawn);
        QFETCH(QRect, region);
        QCOMPARE(resultRegionShown(result, visible, drawn), region);
    }

    // Each row pairs a kind and a long edge with the content, extension and size of the file. The
    // 1800 by 900 photo keeps its size for 0 and for the large edge. For e-mail the longer side
    // becomes 1600, a factor of 8/9, so the height is 900 * 8 / 9 = 800.
    void aDraggedPhotoIsACompleteFileOfTheHandOutFolder_data()
    {
        QTest::addColumn<OutputFormat::Kind>("kind");
        QTest::addColumn<int>("longEdge");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QSize>("size");
        QTest::newRow("png, original") << OutputFormat::Kind::Png << 0 << QByteArray("png") << ".png"
                                       << QSize(1800, 900);
        QTest::newRow("jpeg, large") << OutputFormat::Kind::Jpeg << kLargeLongEdge << QByteArray("jpeg") << ".jpg"
                                     << QSize(1800, 900);
        // One photo of a PDF set goes out as the JPEG its page holds.
        QTest::newRow("pdf, for e-mail") << OutputFormat::Kind::Pdf << kEmailLongEdge << QByteArray("jpeg") << ".jpg"
                                         << QSize(1600, 800);
    }
    void aDraggedPhotoIsACompleteFileOfTheHandOutFolder()
    {
        QFETCH(OutputFormat::Kind, kind);
        QFETCH(int, longEdge);
        QFETCH(QByteArray, content);
        QFETCH(QString, extension);
        QFETCH(QSize, size);
        m_fakes->format.kind = kind;
        m_fakes->format.longEdge = longEdge;
        GalleryActions actions(m_fakes->services());
        actions.showSet({ photo(QStringLiteral("passport.png"), QSize(1800, 900)) }, m_style);
        QSignalSpy ready(&actions, &GalleryActions::dragReady);
        actions.prepareDrag(0);
        QVERIFY(ready.wait(20000));
        // The signal carries the index it was asked for, so a receiver can match the answer to its
        // photo.
        QCOMPARE(ready.first().at(0).toInt(), 0);
        const QUrl url(ready.first().at(1).toString());
        QVERIFY(url.isLocalFile());
        const QFileInfo file(url.toLocalFile());
        // Both sides go through QFileInfo, so the comparison is between absolute paths, however
        // the folder was written.
        QCOMPARE(file.absolutePath(), QFileInfo(m_fakes->handOut->path()).absoluteFilePath());
        // The name starts with the source's stem, and its extension follows the chosen format:
        // passport.png dragged as a JPEG ends in ".jpg".
        QVERIFY2(file.fileName().startsWith(QStringLiteral("passport_")) && file.fileName().endsWith(extension),
            qPrintable(file.fileName()));
        const QByteArray bytes = contentOf(file.filePath());
        QCOMPARE(formatOf(bytes), content);
        const QImage image = QImage::fromData(bytes);
        QCOMPARE(image.size(), size);
        QVERIFY(isStamped(image));

        // The same photo dragged again is handed the same file, not a new one.
        actions.prepareDrag(0);
        // Counts signals instead of calling wait(), because a file that is already made may be
        // answered before prepareDrag() returns, and wait() would miss that signal.
        QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 2, 20000);
        QCOMPARE(QUrl(ready.last().at(1).toString()), url);
        // One file in the folder shows that the second drag did not write another copy beside the
        // first.
        QCOMPARE(QDir(m_fakes->handOut->path()).entryList(QDir::Files).size(), 1);
    }

    // Three photos go out as three attachments in the image formats. As a PDF they become the
    // pages of a single one.
    void sendAttachesEveryPhotoOrTheOnePdf_data()
    {
        QTest::addColumn<OutputFormat::Kind>("kind");
        QTest::addColumn<int>("attachments");
        QTest::newRow("png") << OutputFormat::Kind::Png << 3;
        QTest::newRow("jpeg") << OutputFormat::Kind::Jpeg << 3;
        QTest::newRow("pdf") << OutputFormat::Kind::Pdf << 1;
    }
    void sendAttachesEveryPhotoOrTheOnePdf()
    {
        QFETCH(OutputFormat::Kind, kind);
        QFETCH(int, attachments);
        m_fakes->format.kind = kind;
        m_fakes->format.longEdge = kEmailLongEdge;
        GalleryActions actions(m_fakes->services());
        // Names, sizes and source formats all differ, so the checks by position below would notice
        // exchanged attachments.
        const QList<FileWrapper> set { photo(QStringLiteral("front.png"), QSize(400, 300)),
            photo(QStringLiteral("back.jpg"), QSize(300, 400), "JPG"),
            photo(QStringLiteral("selfie.png"), QSize(200, 200)) };
        actions.showSet(set, m_style);
        QSignalSpy ended(&actions, &GalleryActions::sendEnded);
        QSignalSpy progress(&actions, &GalleryActions::progress);
        actions.send(nullptr);
        QVERIFY(ended.wait(20000));
        // An empty text is how sendEnded reports success.
        QCOMPARE(ended.first().at(0).toString(), QString());
        QVERIFY(!actions.busy());
        // Progress counts photos, not attachments: it ends at 3 of 3 for the single PDF too.
        QCOMPARE(progress.last(), (QList<QVariant> { 3, 3 }));

        const FakeEmailComposer &mail = m_fakes->mail;
        QCOMPARE(mail.calls, 1);
        QCOMPARE(mail.subject, QStringLiteral("Only for ACME"));
        QCOMPARE(mail.attachments.size(), attachments);
        // Every attachment was whole when the mail was asked for, in the set's order.
        for (int index = 0; index < attachments; ++index) {
            const QString path = mail.attachments[index];
            QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(m_fakes->handOut->path()).absoluteFilePath());
            // The fake keeps the bytes it saw when it was called. Comparing them with the file as
            // it is now shows that nothing was written to it afterwards.
            QCOMPARE(mail.contents[index], contentOf(path));
            if (kind == OutputFormat::Kind::Pdf) {
                QVERIFY(path.endsWith(QStringLiteral(".pdf")));
                // The document takes its name from the first photo of the set, front.png.
                QVERIFY2(QFileInfo(path).fileName().startsWith(QStringLiteral("front_")), qPrintable(path));
                QCOMPARE(pdfPageCount(mail.contents[index]), 3);
            } else {
                // The part before the first dot, such as "back" of back.jpg, must open the name at
                // the same position, which checks the order as well as the naming.
                QVERIFY2(QFileInfo(path).fileName().startsWith(set[index].name.section(QLatin1Char('.'), 0, 0)),
                    qPrintable(path));
                QVERIFY(isStamped(QImage::fromData(mail.contents[index])));
            }
        }
    }

    // The mail program's answer: a failure is reported, a chooser the user closed is not.
    void theComposerAnswerDecidesWhatIsReported_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reported");
        QTest::newRow("opened") << int(ComposeOutcome::Status::opened) << QString();
        // The user's own closing of the chooser is expected to stay silent, although the answer
        // built below carries a text for it.
        QTest::newRow("cancelled") << int(ComposeOutcome::Status::cancelled) << QString();
        QTest::newRow("no mail client") << int(ComposeOutcome::Status::noMailClient) << QStringLiteral("no mail");
        QTest::newRow("failed") << int(ComposeOutcome::Status::failed) << QStringLiteral("no mail");
    }
    void theComposerAnswerDecidesWhatIsReported()
    {
        QFETCH(int, status);
        QFETCH(QString, reported);
        // All answers but "opened" come with a message. The cancelled row therefore shows that the
        // status decides what is reported, not the presence of a text.
        m_fakes->mail.answer = { ComposeOutcome::Status(status),
            ComposeOutcome::Status(status) == ComposeOutcome::Status::opened ? QString() : QStringLiteral("no mail") };
        GalleryActions actions(m_fakes->services());
        actions.showSet({ photo(QStringLiteral("a.png"), QSize(100, 100)) }, m_style);
        QSignalSpy ended(&actions, &GalleryActions::sendEnded);
        actions.send(nullptr);
        QVERIFY(ended.wait(20000));
        QCOMPARE(ended.first().at(0).toString(), reported);
        QVERIFY(!actions.busy());
    }

    // A photo that cannot be made leaves the mail unasked: half a set is not what was sent.
    void aPhotoThatCannotBeMadeStopsTheMail()
    {
        GalleryActions actions(m_fakes->services());
        // Only the signature that opens a PNG file, with no image data after it: it passes for a
        // PNG at first sight, but there is nothing to decode.
        FileWrapper broken { QStringLiteral("/photos/cut.png"), QByteArray("\x89PNG\r\n\x1a\n"),
            QStringLiteral("cut.png") };
        // The broken photo comes second, so one that can be stamped is not enough to let the mail
        // go out.
        actions.showSet({ photo(QStringLiteral("a.png"), QSize(100, 100)), broken }, m_style);
        QSignalSpy ended(&actions, &GalleryActions::sendEnded);
        actions.send(nullptr);
        QVERIFY(ended.wait(20000));
        QVERIFY(!ended.first().at(0).toString().isEmpty());
        QCOMPARE(m_fakes->mail.calls, 0);
    }
};

// The clipboard belongs to the GUI application object, so the main function without a GUI would
// not do here.
QTEST_MAIN(TestGalleryActions)
#include "tst_gallery_actions.moc"
