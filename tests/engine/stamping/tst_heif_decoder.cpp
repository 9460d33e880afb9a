// SPDX-License-Identifier: MIT
// Phone photos in HEIF containers, through the same loader as every other photo. The
// fixtures come from tests/data/engine/make_heif_fixtures.sh and, for the grids,
// make_heif_grid_fixtures.py.
#include "engine/decode/heif_decoder.h"
#include "engine/decode/image_loader.h"
#include "engine/watermark_error.h"

#include <QFile>
#include <QTest>
#include <QtEndian>

namespace {
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(QUILLMAR_TEST_DATA "/engine/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The fixture with its stored sizes (every "ispe" box) changed, pixels untouched.
QByteArray withDeclaredSize(QByteArray bytes, quint32 width, quint32 height)
{
    qsizetype box = bytes.indexOf("ispe");
    if (box < 0)
        return {};
    for (; box >= 0; box = bytes.indexOf("ispe", box + 4)) {
        qToBigEndian(width, bytes.data() + box + 8); // after the type and the version/flags word
        qToBigEndian(height, bytes.data() + box + 12);
    }
    return bytes;
}
} // namespace

class TestHeifDecoder : public QObject {
    Q_OBJECT

private slots:
    // Stored sideways with a rotation box, as phones store portrait photos: the result
    // is upright, red above blue.
    void decodesUpright_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("HEIC") << fixture("sideways_rot90.heic");
        QTest::newRow("AVIF") << fixture("sideways_rot90.avif");
    }
    void decodesUpright()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!bytes.isEmpty());
        QVERIFY(isHeif(bytes));
        const QImage image = loadImage(bytes);
        QCOMPARE(image.size(), QSize(20, 40));
        const QRgb top = image.pixel(10, 5);
        const QRgb bottom = image.pixel(10, 35);
        QVERIFY2(qRed(top) > 180 && qBlue(top) < 70, qPrintable(QString::number(top, 16)));
        QVERIFY2(qBlue(bottom) > 180 && qRed(bottom) < 70, qPrintable(QString::number(bottom, 16)));
    }

    void refuses_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("truncated") << fixture("truncated.heic") << QStringLiteral("Cannot decode the HEIF image");
        QTest::newRow("header only") << fixture("sideways_rot90.heic").left(40)
                                     << QStringLiteral("Cannot decode the HEIF image");
        // Refused from the boxes alone: decoding 400 megapixels would be attempted otherwise.
        QTest::newRow("declares 400 megapixels")
            << withDeclaredSize(fixture("sideways_rot90.heic"), 20000, 20000) << QStringLiteral("Image too large");
        // Grids whose tiles cannot make up the picture: decoded, they would be mostly
        // black, or cost the full size for the data of one tile.
        QTest::newRow("grid of 4000 x 2000 with one 64 x 64 tile")
            << fixture("grid_one_tile_of_many.heic")
            << QStringLiteral("its tiles cover 64 x 64 of the 4000 x 2000 pixels it declares");
        QTest::newRow("grid naming one tile four times")
            << fixture("grid_reused_tile.heic") << QStringLiteral("the grid uses tile 1 more than once");
    }
    void refuses()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QVERIFY(isHeif(bytes));
        try {
            loadImage(bytes);
            QFAIL("a broken HEIF file was decoded");
        } catch (const WatermarkError &error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(message), error.what());
        }
    }

    void otherFormatsAreNotHeif()
    {
        QVERIFY(!isHeif(QByteArray("\xFF\xD8\xFF\xE0", 4)));
        QVERIFY(!isHeif(QByteArray("\x89PNG\r\n\x1a\n", 8)));
        QVERIFY(!isHeif(QByteArray()));
    }
};

QTEST_MAIN(TestHeifDecoder)
#include "tst_heif_decoder.moc"
