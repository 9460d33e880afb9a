// SPDX-License-Identifier: MIT
#include "engine/batch/stamp_batch.h"
#include "libjpeg_files.h"
#include "pdf_reader.h"
#include "test_images.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <optional>

namespace {
using Kind = OutputFormat::Kind;

// An ICC profile header's and tags' numbers are big-endian.
void putBigEndian(QByteArray &bytes, qsizetype at, quint32 value) { qToBigEndian(value, bytes.data() + at); }

QByteArray xyzTag(double x, double y, double z)
{
    QByteArray tag("XYZ \0\0\0\0", 8);
    for (const double value : { x, y, z }) {
        QByteArray number(4, '\0');
        putBigEndian(number, 0, quint32(qint32(std::lround(value * 65536))));
        tag += number;
    }
    return tag;
}

// The smallest grey display profile colour-managed readers take: a header of class
// "GRAY", the D50 white point and a grey curve that is linear (gamma 1.0), so that the
// grey's meaning differs plainly from sRGB's.
QByteArray linearGreyProfile()
{
    QByteArray header(128, '\0');
    putBigEndian(header, 8, 0x02100000); // version 2.1
    header.replace(12, 4, "mntr");
    header.replace(16, 4, "GRAY");
    header.replace(20, 4, "XYZ ");
    header.replace(36, 4, "acsp");
    header.replace(68, 12, xyzTag(0.9642, 1.0, 0.8249).mid(8)); // the D50 illuminant

    const QByteArray whitePoint = xyzTag(0.9642, 1.0, 0.8249);
    QByteArray curve("curv\0\0\0\0\0\0\0\x01\x01\x00\0\0", 16); // one entry: gamma 1.0 (u8Fixed8), padded
    constexpr int kTags = 2;
    constexpr int kTableBytes = 4 + kTags * 12;
    QByteArray table(kTableBytes, '\0');
    putBigEndian(table, 0, kTags);
    const qsizetype whitePointAt = header.size() + kTableBytes;
    table.replace(4, 4, "wtpt");
    putBigEndian(table, 8, quint32(whitePointAt));
    putBigEndian(table, 12, quint32(whitePoint.size()));
    table.replace(16, 4, "kTRC");
    putBigEndian(table, 20, quint32(whitePointAt + whitePoint.size()));
    putBigEndian(table, 24, 14);

    QByteArray profile = header + table + whitePoint + curve;
    putBigEndian(profile, 0, quint32(profile.size()));
    return profile;
}

constexpr int kWidth = 200;
constexpr int kHeight = 150;

QByteArray greyJpeg(int level, const QByteArray &profile)
{
    QImage grey(kWidth, kHeight, QImage::Format_Grayscale8);
    grey.fill(QColor(level, level, level));
    return libjpegFile(
        grey, [](jpeg_compress_struct &) {},
        [&](jpeg_compress_struct &info) {
            jpeg_write_icc_profile(
                &info, reinterpret_cast<const JOCTET *>(profile.constData()), unsigned(profile.size()));
        });
}

QByteArray colourJpegOf(QRgb colour, const QByteArray &profile)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(colour);
    return colourJpeg(image, { 1, 1, 0, false, profile });
}

// The sRGB value of a linear light level of `level` / 255.
int srgbOfLinear(int level)
{
    const double linear = level / 255.0;
    return int(std::lround(255 * (1.055 * std::pow(linear, 1 / 2.4) - 0.055)));
}

QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The data of a PNG's first chunk of `type`, or nothing.
std::optional<QByteArray> pngChunk(const QByteArray &png, const QByteArray &type)
{
    for (qsizetype pos = 8; pos + 12 <= png.size();) {
        const auto length = qsizetype(qFromBigEndian<quint32>(png.constData() + pos));
        if (png.mid(pos + 4, 4) == type)
            return png.mid(pos + 8, length);
        pos += 12 + length;
    }
    return std::nullopt;
}

// The profile a PNG declares, taken from its chunks: libpng drops a profile of the wrong
// class for the pixels, and Qt's reader with it, where other viewers may not.
QByteArray pngProfile(const QByteArray &png)
{
    if (pngChunk(png, "sRGB"))
        return QColorSpace(QColorSpace::SRgb).iccProfile();
    const std::optional<QByteArray> chunk = pngChunk(png, "iCCP");
    if (!chunk)
        return {};
    // The profile's name, its terminator and the compression method, then a zlib stream.
    QByteArray sizeHint(4, '\0');
    qToBigEndian(quint32(1 << 16), sizeHint.data());
    return qUncompress(sizeHint + chunk->mid(chunk->indexOf('\0') + 2));
}

// The picture a result holds and the colour profile it declares for it (empty for none),
// a PDF's from its page's picture.
struct ReadResult {
    QImage picture;
    QByteArray profile;
};

ReadResult readResult(const QByteArray &bytes, Kind kind)
{
    if (kind == Kind::Pdf) {
        const PdfReader::Document document = PdfReader::read(bytes);
        if (document.pages.size() != 1 || document.pages.first().images.size() != 1)
            return {};
        const PdfReader::Image &image = document.pages.first().images.first();
        return { QImage::fromData(image.data), image.iccProfile };
    }
    const QImage picture = QImage::fromData(bytes);
    if (kind == Kind::Png)
        return { picture, pngProfile(bytes) };
    return { picture, picture.colorSpace().isValid() ? picture.colorSpace().iccProfile() : QByteArray() };
}

// The colour most of the picture has: the photo's own, where the stamp left it.
QRgb mostCommonColour(const QImage &picture)
{
    QHash<QRgb, int> counts;
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            ++counts[row[x]];
    }
    QRgb most = 0;
    int mostCount = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > mostCount) {
            most = it.key();
            mostCount = it.value();
        }
    }
    return most;
}
} // namespace

// Every result's pixels are RGB, so the profile it carries must be an RGB one: a grey photo
// tagged with a grey profile comes out converted through it to sRGB and tagged so, a
// colour photo wrongly tagged with a grey profile comes out untagged, and a colour photo's
// own RGB profile is kept, in every output format.
class TestOutputColourProfile : public QObject {
    Q_OBJECT

private slots:
    void resultsCarryOnlyAnRgbProfile_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArray>("profile"); // the result's, empty for none
        QTest::addColumn<QColor>("background"); // the result's colour where the stamp is not

        const QByteArray grey = linearGreyProfile();
        const QByteArray srgb = QColorSpace(QColorSpace::SRgb).iccProfile();
        const QByteArray displayP3 = QColorSpace(QColorSpace::DisplayP3).iccProfile();
        const int greyInSrgb = srgbOfLinear(100);
        const std::pair<const char *, Kind> kinds[]
            = { { "PNG", Kind::Png }, { "JPEG", Kind::Jpeg }, { "WebP", Kind::WebP }, { "PDF", Kind::Pdf } };
        for (const auto &[label, kind] : kinds) {
            QTest::addRow("%s: grey JPEG with a grey profile", label)
                << int(kind) << greyJpeg(100, grey) << srgb << QColor(greyInSrgb, greyInSrgb, greyInSrgb);
            QTest::addRow("%s: colour JPEG with a grey profile", label)
                << int(kind) << colourJpegOf(qRgb(40, 120, 200), grey) << QByteArray() << QColor(40, 120, 200);
            QTest::addRow("%s: colour JPEG with a Display P3 profile", label)
                << int(kind) << colourJpegOf(qRgb(40, 120, 200), displayP3) << displayP3 << QColor(40, 120, 200);
        }
    }
    void resultsCarryOnlyAnRgbProfile()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, profile);
        QFETCH(QColor, background);

        const StampStyle style = TestImages::leaseStyle(0xFFFF0000, 12.0);
        QTemporaryDir folder;
        QString stored;
        runStampBatch({ BatchPhoto::fromBytes(QStringLiteral("scan.jpg"), source) }, style,
            BatchOutput::storedIn(folder.path(), OutputFormat { Kind(kind), 95, 0 }), 1, [&](PhotoOutcome &&outcome) {
                QVERIFY2(outcome.ok(), qPrintable(outcome.error));
                stored = outcome.storedPath;
            });
        QVERIFY(!stored.isEmpty());

        const ReadResult result = readResult(fileContent(stored), Kind(kind));
        QVERIFY(!result.picture.isNull());
        QCOMPARE(result.profile.mid(16, 4), profile.mid(16, 4));
        QCOMPARE(result.profile, profile);
        const QColor most = QColor::fromRgb(mostCommonColour(result.picture));
        const auto near = [](int a, int b) { return std::abs(a - b) <= 3; };
        QVERIFY2(near(most.red(), background.red()) && near(most.green(), background.green())
                && near(most.blue(), background.blue()),
            qPrintable(QStringLiteral("%1 where %2 was expected").arg(most.name(), background.name())));
    }
};

QTEST_MAIN(TestOutputColourProfile)
#include "tst_output_colour_profile.moc"
