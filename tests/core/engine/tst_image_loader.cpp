// SPDX-License-Identifier: MIT
#include "engine/image_loader.h"
#include "engine/watermark_error.h"
#include "test_images.h"

#include <QFile>
#include <QTest>
#include <QtEndian>

namespace {
using TestImages::encode;
using TestImages::noise;

// Works bit by bit through the reflected CRC-32 that PNG chunks carry. pngChunk() needs it so that
// a hand-built file is refused for the size it declares and not for a bad checksum.
quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFF;
    for (char byte : data) {
        // Without the cast a signed char such as 0x89 would be sign-extended to 0xFFFFFF89 and
        // disturb the upper bytes.
        crc ^= uchar(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
    }
    return ~crc;
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(data.size()), chunk.data());
    // The CRC covers the type and the data, while the length field above counts the data alone.
    const QByteArray body = QByteArray(type) + data;
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(body), crc.data());
    return chunk + body + crc;
}

// A valid PNG header announcing a huge RGBA image, with a few bytes of image data.
QByteArray pngDeclaring(quint32 width, quint32 height)
{
    // Width fills bytes 0 to 3 and height bytes 4 to 7, big-endian. Bit depth 8 and colour type 6
    // (RGBA) follow, and the last three bytes stay zero.
    QByteArray ihdr(13, '\0');
    qToBigEndian(width, ihdr.data());
    qToBigEndian(height, ihdr.data() + 4);
    ihdr[8] = 8;
    ihdr[9] = 6;
    // The explicit lengths matter: the IDAT bytes contain zeros, at which a plain C string would
    // end.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr)
        + pngChunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + pngChunk("IEND", {});
}
} // namespace

class TestImageLoader : public QObject {
    Q_OBJECT

private slots:
    void refuses_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QByteArray png = encode(noise(64, 64), "png");
        const QByteArray jpeg = encode(noise(64, 64), "jpeg");
        QTest::newRow("text") << QByteArray("hello, world") << "Not a readable image";
        QTest::newRow("empty") << QByteArray() << "Not a readable image";
        QTest::newRow("not a photo format") << QByteArray("P1\n2 2\n0 1\n1 0\n") << "Unsupported image format: pbm";
        QTest::newRow("truncated png") << png.left(png.size() / 2) << "Cannot decode the image";
        QTest::newRow("truncated jpeg") << jpeg.left(jpeg.size() / 2) << "truncated";
        // The signature (8 bytes) and the IHDR chunk (25) end at byte 33, so 40 bytes keep a good
        // header and break off inside the next chunk.
        QTest::newRow("corrupt png") << png.left(40) + QByteArray(200, 'x') << "Cannot decode the image";
        // At four bytes a pixel this would take 1.6 GB, so the refusal has to come from the
        // declared size.
        QTest::newRow("tiny file, 400 megapixels declared") << pngDeclaring(20000, 20000) << "Image too large";
        QTest::newRow("tiny file, maximum dimensions declared")
            << pngDeclaring(0x7FFFFFFF, 0x7FFFFFFF) << "Cannot decode the image";
    }
    void refuses()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        try {
            loadImage(bytes);
            QFAIL("decoded");
        } catch (const WatermarkError &error) {
            QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
        }
    }

    void decodesLosslessFormats_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("png") << QByteArray("png");
        QTest::newRow("bmp") << QByteArray("bmp");
        QTest::newRow("tiff") << QByteArray("tiff");
    }
    void decodesLosslessFormats()
    {
        QFETCH(QByteArray, format);
        const QImage source = noise(33, 17);
        // QImage equality also compares the pixel format, and a decoder may pick another one,
        // hence the conversion.
        QCOMPARE(loadImage(encode(source, format)).convertToFormat(QImage::Format_RGB32), source);
    }

    // 36 megapixels of 32-bit pixels exceed Qt's default allocation limit of 128 MB.
    void decodesAboveQtDefaultLimit()
    {
        // 6000 x 6000 x 4 is 144,000,000 bytes, against a limit of 134,217,728.
        QImage white(6000, 6000, QImage::Format_RGB32);
        white.fill(Qt::white);
        const QByteArray jpeg = encode(white, "jpeg");
        // Frees the source pixels before decoding, so that two buffers of this size are not held
        // at once.
        white = QImage();
        QCOMPARE(loadImage(jpeg).size(), QSize(6000, 6000));
    }

    void firstFrameOfAnimation()
    {
        QFile file(QStringLiteral(QUILLMAR_TEST_DATA "/engine/two_frames.gif"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QImage image = loadImage(file.readAll());
        QCOMPARE(image.size(), QSize(4, 4));
        QCOMPARE(QColor(image.pixel(2, 2)), QColor(Qt::red));
    }
};

QTEST_MAIN(TestImageLoader)
#include "tst_image_loader.moc"
