// SPDX-License-Identifier: MIT
#include "engine/decode/display_image.h"
#include "engine/decode/image_loader.h"
#include "engine/decode/png_text_chunks.h"
#include "test_images.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <exception>

using namespace TestImages;

namespace {
const QByteArray kSignature("\x89PNG\r\n\x1a\n", 8);

// A zlib stream, as compressed text chunks hold it (qCompress puts the length first).
QByteArray deflated(const QByteArray &text) { return qCompress(text, 9).mid(4); }

QByteArray zTXt(const QByteArray &keyword, const QByteArray &stream)
{
    return pngChunk("zTXt", keyword + QByteArray(2, '\0') + stream);
}

// Compressed, with no language and no translated keyword.
QByteArray compressedITXt(const QByteArray &keyword, const QByteArray &stream)
{
    return pngChunk("iTXt", keyword + QByteArray("\0\x01\0\0\0", 5) + stream);
}

// The 32 x 32 noise() picture as a PNG with `before` put after its header and `after`
// after its image data.
QByteArray photoWithText(const QByteArray &before, const QByteArray &after)
{
    const QByteArray png = encode(noise(32, 32), "PNG");
    constexpr qsizetype kHeaderEnd = 8 + 12 + 13;
    constexpr qsizetype kEndChunk = 12;
    return png.left(kHeaderEnd) + before + png.mid(kHeaderEnd, png.size() - kHeaderEnd - kEndChunk) + after
        + png.right(kEndChunk);
}

// Each reader of a photo's bytes that hands back pixels, for the whole photo.
struct PhotoReader {
    const char *name;
    QImage (*decode)(const QByteArray &bytes);
};
const PhotoReader kPhotoReaders[] = {
    { "loadImage", [](const QByteArray &bytes) { return loadImage(bytes); } },
    { "decodeFitted", [](const QByteArray &bytes) { return decodeFitted(bytes, QSize(64, 64)); } },
    { "decodeRegion", [](const QByteArray &bytes) { return decodeRegion(bytes, QRect(0, 0, 32, 32)); } },
    { "decodeCheckedRegion", [](const QByteArray &bytes) { return decodeCheckedRegion(bytes, QRect(0, 0, 32, 32)); } },
};

// libpng inflates no text chunk beyond 8,000,000 bytes (a larger one is dropped whole), but
// a thousand of them: eighty just under that cap, in 600 KB of file, inflate to 600 MB, which
// Qt's reader then copies again into the image's text.
QByteArray photoWithTextFarBeyondItsSize()
{
    const QByteArray compressed = deflated(QByteArray(7'500'000, 'a'));
    QByteArray chunks;
    for (int i = 0; i < 80; ++i) {
        const QByteArray keyword = "Comment" + QByteArray::number(i);
        chunks += i % 2 ? compressedITXt(keyword, compressed) : zTXt(keyword, compressed);
    }
    return photoWithText(chunks, {});
}

// Run as a child under a limit set by the shell: every reader takes that photo, and the
// child prints what each gave.
constexpr char kChildVariable[] = "QUILLMAR_PNG_TEXT_CHILD";

int runAsChild()
{
    const QByteArray photo = photoWithTextFarBeyondItsSize();
    const QImage expected = noise(32, 32);
    const auto report = [](const char *name, bool right) {
        std::printf("%s: %s\n", name, right ? "right" : "wrong");
        std::fflush(stdout);
    };
    try {
        report("uprightImageSize", uprightImageSize(photo) == expected.size());
        for (const PhotoReader &reader : kPhotoReaders)
            report(reader.name, reader.decode(photo).convertToFormat(expected.format()) == expected);
    } catch (const std::exception &error) {
        std::printf("failed: %s\n", error.what());
    }
    return 0;
}
} // namespace

Q_DECLARE_METATYPE(const PhotoReader *)

class TestPngTextChunks : public QObject {
    Q_OBJECT

private slots:
    // Text goes wherever it sits; every other chunk, and whatever the walk cannot follow,
    // stays byte for byte.
    void removesTextChunksOnly_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray header = pngChunk("IHDR", QByteArray(13, '\x01'));
        const QByteArray data = pngChunk("IDAT", "pixels");
        const QByteArray end = pngChunk("IEND", {});
        const QByteArray text = pngChunk("tEXt", QByteArray("Title\0Passport", 14));
        const QByteArray zText = zTXt("Comment", deflated(QByteArray(4096, '\0')));
        const QByteArray iText = compressedITXt("Description", deflated(QByteArray(4096, 'x')));
        QByteArray hugeLength = pngChunk("zTXt", "Comment");
        hugeLength.replace(0, 4, QByteArray("\xFF\xFF\xFF\xF0", 4));
        const QByteArray cut = zText.left(zText.size() / 2);

        QTest::newRow("tEXt, zTXt and iTXt before the image data")
            << kSignature + header + text + zText + iText + data + end << kSignature + header + data + end;
        QTest::newRow("text after the image data")
            << kSignature + header + data + zText + iText + end << kSignature + header + data + end;
        QTest::newRow("text between two image data chunks")
            << kSignature + header + data + text + data + end << kSignature + header + data + data + end;
        QTest::newRow("other chunks kept") << kSignature + header + pngChunk("gAMA", QByteArray(4, '\x02'))
                + pngChunk("iCCP", "profile") + data + pngChunk("eXIf", "exif") + end
                                           << kSignature + header + pngChunk("gAMA", QByteArray(4, '\x02'))
                + pngChunk("iCCP", "profile") + data + pngChunk("eXIf", "exif") + end;
        QTest::newRow("text chunk cut short at the end")
            << kSignature + header + text + data + cut << kSignature + header + data + cut;
        QTest::newRow("length past the end of the file") << kSignature + header + text + hugeLength + iText + data + end
                                                         << kSignature + header + hugeLength + iText + data + end;
        QTest::newRow("nothing but text after the signature") << kSignature + text + zText << kSignature;
        QTest::newRow("no text") << kSignature + header + data + end << kSignature + header + data + end;
        QTest::newRow("signature only") << kSignature << kSignature;
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("not a PNG") << QByteArray("\xFF\xD8\xFF\xE0") + text << QByteArray("\xFF\xD8\xFF\xE0") + text;
    }
    void removesTextChunksOnly()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, expected);
        QCOMPARE(withoutPngTextChunks(bytes), expected);
    }

    // The decoders read the photo without its text: its pixels, and no text at all.
    void everyReaderIsHandedThePhotoWithoutItsText_data()
    {
        QTest::addColumn<const PhotoReader *>("reader");
        for (const PhotoReader &reader : kPhotoReaders)
            QTest::newRow(reader.name) << &reader;
    }
    void everyReaderIsHandedThePhotoWithoutItsText()
    {
        QFETCH(const PhotoReader *, reader);
        const QByteArray photo = photoWithText(
            pngChunk("tEXt", QByteArray("Title\0Passport", 14)) + zTXt("Comment", deflated("Only for ACME")),
            compressedITXt("Description", deflated("Scanned")));
        const QImage expected = noise(32, 32);
        const QImage decoded = reader->decode(photo);
        QCOMPARE(decoded.convertToFormat(expected.format()), expected);
        QVERIFY2(decoded.textKeys().isEmpty(), qPrintable(decoded.textKeys().join(QLatin1Char(' '))));
    }

    // A photo whose text inflates to many times the memory the process may have is read
    // by every reader within it, pixels right.
    void textBeyondTheMemoryLimitCostsNothing()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer's shadow memory does not fit under ulimit -v");
#endif
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(kChildVariable), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral("/bin/sh"),
            { QStringLiteral("-c"), QStringLiteral("ulimit -v 800000 && exec \"$0\""),
                QCoreApplication::applicationFilePath() });
        QVERIFY(child.waitForFinished(120'000));
        const QString report = QString::fromUtf8(child.readAll());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(report));
        QVERIFY2(report.contains(QLatin1String("uprightImageSize: right\n")), qPrintable(report));
        for (const PhotoReader &reader : kPhotoReaders)
            QVERIFY2(report.contains(QLatin1String(reader.name) + QLatin1String(": right\n")), qPrintable(report));
    }
};

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kChildVariable))
        return runAsChild();
    TestPngTextChunks test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_png_text_chunks.moc"
