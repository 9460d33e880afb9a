// SPDX-License-Identifier: MIT
#include "base/runtime/app_manager.h"
#include "engine/batch/pdf_set.h"
#include "engine/encode/jpeg_writer.h"
#include "engine/encode/pdf_document.h"
#include "engine/watermark_error.h"
#include "pdf_reader.h"
#include "test_images.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
using TestImages::psnr;

// Points per millimetre are 72 / 25.4, so 10 mm comes to about 28.35 points. placement() takes it
// off each of the four sides.
constexpr double kMarginPoints = 10 * 72 / 25.4;
// Both papers are kept upright, width first. The tests get a landscape sheet with transposed().
const QSizeF kA4(595.276, 841.89);
const QSizeF kLetter(612, 792);

// A page whose picture differs from any other's: noise from its own seed.
PdfPage page(QSize pixels, quint32 seed = 1)
{
    // The size handed over beside the JPEG has to be the size encoded in it, because the tests
    // read it back as the picture's dimensions. Pages that a test must tell apart need different
    // seeds or sizes.
    return { encodeJpeg(TestImages::noise(pixels.width(), pixels.height(), QImage::Format_RGB32, seed), 90), pixels };
}

// An absolute tolerance in points, to allow for the rounding of decimals written in a PDF: a width
// of 595.2765 passes for 595.276, while 595.278 does not.
bool near(const QSizeF &a, const QSizeF &b)
{
    return qAbs(a.width() - b.width()) < 0.001 && qAbs(a.height() - b.height()) < 0.001;
}

// Where a picture belongs on a sheet: as large as 10 mm margins allow, centred.
QRectF placement(const QSizeF &sheet, const QSize &pixels)
{
    // The tighter side decides, and small pictures are enlarged too. For 300 x 200 on landscape
    // A4, the width allows 785.2 / 300 = 2.617 points per pixel and the height 538.6 / 200 =
    // 2.693, so 2.617 wins and the picture is 785.2 x 523.5 points. Neither side of `pixels` may
    // be zero.
    const double scale = std::min(
        (sheet.width() - 2 * kMarginPoints) / pixels.width(), (sheet.height() - 2 * kMarginPoints) / pixels.height());
    const QSizeF size = QSizeF(pixels) * scale;
    // Centring makes opposite margins equal, so the same y holds whether it is counted from the
    // sheet's bottom, as in PDF, or from its top, as in a rendered image.
    return { QPointF((sheet.width() - size.width()) / 2, (sheet.height() - size.height()) / 2), size };
}

// An unreadable file gives empty bytes, so a comparison with real content fails at the caller
// instead of here.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns the full path, or an empty string if the file can't be opened or takes fewer bytes than
// given; callers check for that. The file is closed on return, so another process can then read
// it.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return file.fileName();
}
} // namespace

// Checks the PDF writer from the outside: pages made by page() go through pdfDocument(), PdfReader
// takes the bytes apart, and the parts are compared with expectations worked out here, such as
// placement(). readersAgree() puts the same output before two independent programs, and
// setStoresOneNewDocument() covers PdfSet, which collects pages and writes them to a folder. Each
// slot ending in _data supplies the rows for the test of the same name, whose QFETCH names and
// types must match the columns.
class TestPdfDocument : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once, ahead of all the other slots.
    void initTestCase() { initApp(); }

    // Letter where the shops sell it, whatever the units; A4 everywhere else.
    void paperFollowsTheCountry_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<PaperSize>("paper");
        QTest::newRow("United States") << "en_US" << PaperSize::Letter;
        QTest::newRow("Canada, English") << "en_CA" << PaperSize::Letter;
        QTest::newRow("Canada, French") << "fr_CA" << PaperSize::Letter;
        QTest::newRow("Mexico") << "es_MX" << PaperSize::Letter;
        QTest::newRow("Philippines") << "fil_PH" << PaperSize::Letter;
        QTest::newRow("United Kingdom") << "en_GB" << PaperSize::A4;
        QTest::newRow("Italy") << "it_IT" << PaperSize::A4;
        QTest::newRow("China") << "zh_CN" << PaperSize::A4;
        QTest::newRow("Spain") << "es_ES" << PaperSize::A4;
        // The C locale names no territory, which has to end in A4 and not in an error.
        QTest::newRow("no country") << "C" << PaperSize::A4;
    }
    void paperFollowsTheCountry()
    {
        QFETCH(QString, locale);
        QFETCH(PaperSize, paper);
        QCOMPARE(paperSizeFor(QLocale(locale)), paper);
    }

    // The environment's locale for paper wins over the system's language: LC_ALL, then
    // LC_PAPER.
    void paperFollowsTheEnvironment_data()
    {
        // An empty value in this column means LC_ALL is removed from the environment, not set to
        // an empty string.
        QTest::addColumn<QByteArray>("all");
        QTest::addColumn<QByteArray>("paper");
        QTest::addColumn<PaperSize>("expected");
        QTest::newRow("LC_PAPER American") << QByteArray() << QByteArray("en_US.UTF-8") << PaperSize::Letter;
        QTest::newRow("LC_PAPER German") << QByteArray() << QByteArray("de_DE.UTF-8") << PaperSize::A4;
        // The encoding and the modifier after the territory must not hide the MX that decides the
        // paper.
        QTest::newRow("LC_PAPER with a modifier")
            << QByteArray() << QByteArray("es_MX.UTF-8@euro") << PaperSize::Letter;
        // The two variables ask for different papers, so the result shows which one was followed.
        // The rows below do the same.
        QTest::newRow("LC_ALL over LC_PAPER")
            << QByteArray("fr_FR.UTF-8") << QByteArray("en_CA.UTF-8") << PaperSize::A4;
        QTest::newRow("LC_ALL American") << QByteArray("en_US") << QByteArray("it_IT.UTF-8") << PaperSize::Letter;
        QTest::newRow("LC_ALL=C") << QByteArray("C") << QByteArray("en_US.UTF-8") << PaperSize::A4;
    }
    void paperFollowsTheEnvironment()
    {
        QFETCH(QByteArray, all);
        QFETCH(QByteArray, paper);
        QFETCH(PaperSize, expected);
        const QByteArray savedAll = qgetenv("LC_ALL");
        const QByteArray savedPaper = qgetenv("LC_PAPER");
        // Set up before the environment is touched, because a failing QCOMPARE returns early and
        // later tests must still find the old values. A null value means the variable was unset
        // and is unset again; one that was set but empty is put back as empty.
        const auto restore = qScopeGuard([&] {
            savedAll.isNull() ? qunsetenv("LC_ALL") : qputenv("LC_ALL", savedAll);
            savedPaper.isNull() ? qunsetenv("LC_PAPER") : qputenv("LC_PAPER", savedPaper);
        });
        // An LC_ALL inherited from the shell would win over LC_PAPER and spoil the rows that test
        // LC_PAPER alone, so it is removed for them.
        all.isEmpty() ? qunsetenv("LC_ALL") : qputenv("LC_ALL", all);
        qputenv("LC_PAPER", paper);
        QCOMPARE(systemPaperSize(), expected);
    }

    // A page per picture in order, each the paper turned to its picture, which is drawn
    // as large as 10 mm margins allow, centred, and stored as the very JPEG it was given.
    void pagesFollowTheirPictures_data()
    {
        QTest::addColumn<PaperSize>("paper");
        QTest::addColumn<QList<QSize>>("pictures");
        QTest::addColumn<QList<QSizeF>>("media");
        // Only a picture wider than tall turns the sheet; the square stays on upright paper. The
        // width limits the square's scale, while the height limits the 40 x 600 strip's, leaving
        // it about 52 points wide on A4.
        const QList<QSize> shapes { QSize(300, 200), QSize(200, 300), QSize(250, 250), QSize(40, 600) };
        QTest::newRow("A4") << PaperSize::A4 << shapes << QList<QSizeF> { kA4.transposed(), kA4, kA4, kA4 };
        QTest::newRow("Letter") << PaperSize::Letter << shapes
                                << QList<QSizeF> { kLetter.transposed(), kLetter, kLetter, kLetter };
        // This one is shrunk, to about 0.49 points per pixel, where the shapes above are all
        // enlarged.
        QTest::newRow("one landscape page")
            << PaperSize::A4 << QList<QSize> { QSize(1600, 1067) } << QList<QSizeF> { kA4.transposed() };
    }
    void pagesFollowTheirPictures()
    {
        QFETCH(PaperSize, paper);
        QFETCH(QList<QSize>, pictures);
        QFETCH(QList<QSizeF>, media);
        QList<PdfPage> pages;
        for (qsizetype i = 0; i < pictures.size(); ++i)
            pages.append(page(pictures.at(i), quint32(i + 1)));
        const PdfReader::Document read = PdfReader::read(pdfDocument(pages, QStringLiteral("set"), paper));
        // A mismatch ends the test here, which keeps the indexing below within both lists.
        QCOMPARE(read.pages.size(), pages.size());
        for (qsizetype i = 0; i < pages.size(); ++i) {
            const PdfReader::Page &got = read.pages.at(i);
            QVERIFY2(near(got.media, media.at(i)),
                qPrintable(QStringLiteral("page %1: %2 x %3").arg(i).arg(got.media.width()).arg(got.media.height())));
            // Computed from the expected sheet, not the one read back, so an error in the page
            // size can't carry over into the expected placement.
            const QRectF placed = placement(media.at(i), pictures.at(i));
            QVERIFY2(qAbs(got.placed.x() - placed.x()) < 0.002 && qAbs(got.placed.y() - placed.y()) < 0.002
                    && near(got.placed.size(), placed.size()),
                qPrintable(QStringLiteral("page %1 at %2, %3, %4 x %5")
                               .arg(i)
                               .arg(got.placed.x())
                               .arg(got.placed.y())
                               .arg(got.placed.width())
                               .arg(got.placed.height())));
            QCOMPARE(got.images.size(), 1);
            const PdfReader::Image &image = got.images.first();
            // DCTDecode is PDF's filter for JPEG data. With it as the only filter, the stream's
            // raw bytes are the JPEG file itself and can be compared directly below.
            QCOMPARE(image.filter, QStringLiteral("/DCTDecode"));
            QCOMPARE(image.colorSpace, QStringLiteral("/DeviceRGB"));
            QCOMPARE(image.bitsPerComponent, 8);
            QCOMPARE(image.pixels, pictures.at(i));
            // The sizes come first because QCOMPARE prints both numbers on failure, which the
            // plain check of the bytes doesn't.
            QCOMPARE(image.data.size(), pages.at(i).jpeg.size());
            QVERIFY(image.data == pages.at(i).jpeg);
        }
    }

    // A page keeps its picture's colour profile, as a JPEG or PNG result does; a picture
    // without one is plain RGB.
    void keepsTheColourProfile_data()
    {
        QTest::addColumn<QColorSpace>("colorSpace");
        QTest::addColumn<QString>("family");
        QTest::newRow("Display P3") << QColorSpace(QColorSpace::DisplayP3) << "/ICCBased";
        QTest::newRow("sRGB") << QColorSpace(QColorSpace::SRgb) << "/ICCBased";
        QTest::newRow("untagged") << QColorSpace() << "/DeviceRGB";
    }
    void keepsTheColourProfile()
    {
        QFETCH(QColorSpace, colorSpace);
        QFETCH(QString, family);
        QImage picture = TestImages::photoLike(64, 48);
        // This only tags the picture and leaves its pixel values alone; the invalid colour space
        // of the last row leaves it untagged.
        picture.setColorSpace(colorSpace);
        const QByteArray jpeg = encodeJpeg(picture, 90);
        const PdfReader::Document read
            = PdfReader::read(pdfDocument({ { jpeg, picture.size() } }, QStringLiteral("x"), PaperSize::A4));
        QCOMPARE(read.pages.size(), 1);
        // value(0) yields a default-constructed image if the page has none, so the comparisons
        // below fail instead of reading past the list.
        const PdfReader::Image image = read.pages.first().images.value(0);
        QCOMPARE(image.colorSpace, family);
        QCOMPARE(image.iccProfile, colorSpace.isValid() ? colorSpace.iccProfile() : QByteArray());
        QVERIFY(image.data == jpeg);
    }

    // The document tells its title and what made it, nothing of the photos or the machine.
    void informationIsTitleAndProducerOnly_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << "passport_2026-12-15_10-00-00";
        QTest::newRow("beyond Latin-1") << QString::fromUtf8("身份证 – copia_2026-12-15_10-00-00");
    }
    void informationIsTitleAndProducerOnly()
    {
        QFETCH(QString, title);
        const QByteArray pdf = pdfDocument({ page(QSize(64, 48)) }, title, PaperSize::A4);
        const PdfReader::Document read = PdfReader::read(pdf);
        // The whole list is compared, so one more key, a creation date for example, fails the
        // test.
        QCOMPARE(read.infoKeys, QStringList({ "/Producer", "/Title" }));
        QCOMPARE(read.title, title);
        QCOMPARE(read.producer, QStringLiteral("Quillmar ") + appVersion());
        QVERIFY(!read.hasMetadataStream);
        // Searches the file's raw bytes, independently of what PdfReader recognises; it finds an
        // XMP packet only where it is stored uncompressed.
        QVERIFY(!pdf.contains("xmpmeta"));
    }

    // Guards against anything in the output that varies between runs, such as a random identifier.
    // setStoresOneNewDocument() depends on this when it compares a stored file with a freshly
    // built document.
    void sameInputGivesTheSameBytes()
    {
        const QList<PdfPage> pages { page(QSize(80, 60), 1), page(QSize(60, 80), 2) };
        const QByteArray first = pdfDocument(pages, QStringLiteral("a"), PaperSize::Letter);
        QCOMPARE(pdfDocument(pages, QStringLiteral("a"), PaperSize::Letter), first);
        QVERIFY(pdfDocument(pages, QStringLiteral("b"), PaperSize::Letter) != first);
    }

    void refusesWhatIsNoPage_data()
    {
        QTest::addColumn<QList<PdfPage>>("pages");
        QTest::newRow("no page") << QList<PdfPage> {};
        // The bad page comes second, so checking only the first page would not be enough to refuse
        // the document.
        QTest::newRow("not a JPEG") << QList<PdfPage> { page(QSize(8, 8)), { QByteArray("\x89PNG\r\n"), QSize(8, 8) } };
        // The JPEG itself is good; a default QSize is -1 x -1, which is no valid size.
        QTest::newRow("no size") << QList<PdfPage> { { page(QSize(8, 8)).jpeg, QSize() } };
    }
    void refusesWhatIsNoPage()
    {
        QFETCH(QList<PdfPage>, pages);
        QVERIFY_THROWS_EXCEPTION(WatermarkError, pdfDocument(pages, QStringLiteral("x"), PaperSize::A4));
    }

    // qpdf's own structural check, and poppler's rendering of each kind of page: where the
    // picture belongs (the placement is checked exactly from the page's content above), the
    // page shows the JPEG decoded, white around it. Rendered at one pixel per picture pixel,
    // the two differ by the decoders' rounding and where the picture's edge falls within
    // half a pixel: 49.5-51.8 dB here, so 40 leaves room for another poppler's resampling.
    void readersAgree_data()
    {
        QTest::addColumn<PaperSize>("paper");
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("A4 landscape") << PaperSize::A4 << QSize(600, 400);
        QTest::newRow("Letter portrait") << PaperSize::Letter << QSize(300, 520);
        QTest::newRow("A4 strip") << PaperSize::A4 << QSize(90, 700);
    }
    void readersAgree()
    {
        QFETCH(PaperSize, paper);
        QFETCH(QSize, pixels);
        const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
        const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        // Either tool missing skips the row as a whole, the qpdf check included.
        if (qpdf.isEmpty() || pdftoppm.isEmpty())
            QSKIP("qpdf and pdftoppm (scripts/install-deps.sh) are not installed");
        const QImage photo = TestImages::photoLike(pixels.width(), pixels.height());
        const QByteArray jpeg = encodeJpeg(photo, 90);
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("set.pdf"), pdfDocument({ { jpeg, pixels } }, "set", paper));
        QVERIFY(!path.isEmpty());

        QProcess check;
        check.start(qpdf, { QStringLiteral("--check"), path });
        QVERIFY(check.waitForFinished(60'000));
        // qpdf exits with 0 only if it found neither errors nor warnings.
        QCOMPARE(check.exitCode(), 0);

        // Repeats the rule for turning the sheet: strictly wider than tall, so a square stays
        // upright.
        const QSizeF sheet = pixels.width() > pixels.height() ? paperPoints(paper).transposed() : paperPoints(paper);
        const QRectF points = placement(sheet, pixels);
        const double scale = points.width() / pixels.width(); // points per picture pixel
        // Chosen so that one picture pixel becomes one rendered pixel. For 600 x 400 on A4, the
        // scale is 785.2 / 600 = 1.309 points per pixel, which gives about 55.02 dpi.
        const double dpi = 72 / scale;
        QProcess render;
        // With -singlefile, pdftoppm adds no page number to the name, so the root "page" becomes
        // page.png.
        render.start(pdftoppm,
            { QStringLiteral("-r"), QString::number(dpi, 'f', 6), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                path, dir.filePath(QStringLiteral("page")) });
        QVERIFY(render.waitForFinished(60'000));
        QCOMPARE(render.exitCode(), 0);
        // From here on this image hides the page() helper of the same name.
        const QImage page(dir.filePath(QStringLiteral("page.png")));
        QVERIFY(!page.isNull());
        // Rendered top down; the picture is centred, so its top margin is its bottom one.
        const QRect placed(QPointF(points.x() / scale, points.y() / scale).toPoint(), pixels);
        const int inset = 2; // the edge pixels blend the picture with the page
        const double ratio = psnr(page.copy(placed.adjusted(inset, inset, -inset, -inset)),
            QImage::fromData(jpeg).copy(QRect(QPoint(), pixels).adjusted(inset, inset, -inset, -inset)));
        QVERIFY2(ratio >= 40, qPrintable(QStringLiteral("%1 dB").arg(ratio)));
        // Around the picture, the page is white.
        for (const QPoint corner : { QPoint(3, 3), QPoint(page.width() - 4, page.height() - 4),
                 placed.topLeft() - QPoint(3, 3), placed.bottomRight() + QPoint(3, 3) })
            QCOMPARE(page.pixel(corner), qRgb(255, 255, 255));
    }

    // The set's document: named after the first photo's page, written beside, never over,
    // a file of that name.
    void setStoresOneNewDocument()
    {
        QTemporaryDir dir;
        const QString name = QStringLiteral("passport_2026-12-15_10-00-00.pdf");
        QVERIFY(!writeFile(dir, name, "mine").isEmpty());
        PdfSet set(PaperSize::Letter);
        // A set without pages refuses to store, and can still be added to afterwards.
        QVERIFY(!set.store(dir.path()).ok());
        const QList<PdfPage> pages { page(QSize(90, 60), 1), page(QSize(60, 90), 2) };
        // add() returns the document's name, which the first page fixes: the second call gets that
        // name back, not its own.
        QCOMPARE(set.add({ pages.at(0).jpeg, name, pages.at(0).pixels }), name);
        QCOMPARE(
            set.add({ pages.at(1).jpeg, QStringLiteral("visa_2026-12-15_10-00-01.pdf"), pages.at(1).pixels }), name);
        QCOMPARE(set.pageCount(), 2);

        const NewFileResult first = set.store(dir.path());
        QVERIFY2(first.ok(), qPrintable(first.error));
        QCOMPARE(QFileInfo(first.path).fileName(), QStringLiteral("passport_2026-12-15_10-00-00 (2).pdf"));
        QCOMPARE(readFile(dir.filePath(name)), QByteArray("mine"));
        const QByteArray stored = readFile(first.path);
        // The title is the first page's name without its extension, and without the " (2)" that
        // the file on disk received.
        QCOMPARE(stored, pdfDocument(pages, QStringLiteral("passport_2026-12-15_10-00-00"), PaperSize::Letter));
        // Storing doesn't empty the set: a second call writes the same pages again under the next
        // free number and leaves the first file untouched.
        const NewFileResult again = set.store(dir.path());
        QVERIFY(again.ok());
        QCOMPARE(QFileInfo(again.path).fileName(), QStringLiteral("passport_2026-12-15_10-00-00 (3).pdf"));
        QCOMPARE(readFile(first.path), stored);
        // The file that was there before and the two stored ones; the refused store at the start
        // left nothing behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3);
    }
};

// The class is declared in a .cpp file, so moc's output for it has to be included below, after the
// declaration.
QTEST_MAIN(TestPdfDocument)
#include "tst_pdf_document.moc"
