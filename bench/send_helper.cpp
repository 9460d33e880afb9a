// SPDX-License-Identifier: MIT
// Bench helper for results meant to be sent, built by send.sh against the project's build tree.
//   send_helper photo SEED OUT.jpg      a 4000 x 3000 photo with strong sensor-like noise, JPEG quality 92
//   send_helper pdf RUNS OUT.pdf IN.jpg...
//                                       the JPEGs as the pages of one PDF: libqpdf's assembly alone,
//                                       median wall seconds of RUNS runs, then the bytes
#include "base/runtime/app_manager.h"
#include "engine/encode/jpeg_writer.h"
#include "engine/encode/pdf_document.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cstdio>

namespace {
// The noise's spread: a sum of four uniform draws (close to Gaussian, a standard
// deviation of 148 levels) divided by this.
constexpr int kNoiseDivisor = 3;

// Gradients and a card-like shape, then noise of about 50 levels on every channel
// (clipped at black and white): a phone's photo of a document in poor light, nearly as
// hard on a compressor as gui/make_photos.sh's (9.3 MB at JPEG quality 92, against 10.7).
QImage noisyPhoto(quint32 seed)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient light(0, 0, 4000, 3000);
    light.setColorAt(0, QColor(0x2f, 0x5d, 0x8a));
    light.setColorAt(1, QColor(0xe9, 0xcf, 0xa4));
    painter.fillRect(image.rect(), light);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xf4, 0xf1, 0xea));
    painter.drawRoundedRect(QRectF(600 + seed % 7 * 40, 500, 2800, 2000), 80, 80);
    painter.setBrush(QColor(0x7a, 0xa3, 0xc8));
    painter.drawRect(QRectF(800, 800 + seed % 5 * 30, 800, 1300));
    painter.end();
    quint32 state = seed * 2654435761u + 1;
    const auto draw = [&] {
        state = state * 1664525u + 1013904223u;
        return int(state >> 24);
    };
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const auto noisy = [&](int value) {
                return std::clamp(value + (draw() + draw() + draw() + draw() - 510) / kNoiseDivisor, 0, 255);
            };
            row[x] = qRgb(noisy(qRed(row[x])), noisy(qGreen(row[x])), noisy(qBlue(row[x])));
        }
    }
    return image;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    initApp();
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("photo"))
        return writeFile(args.at(3), encodeJpeg(noisyPhoto(args.at(2).toUInt()), 92)) ? 0 : 1;
    if (args.size() < 5 || args.at(1) != QLatin1String("pdf"))
        return 2;
    QList<PdfPage> pages;
    for (const QString &path : args.mid(4)) {
        const QByteArray jpeg = readFile(path);
        pages.append({ jpeg, QImageReader(path).size() });
    }
    QList<double> seconds;
    QByteArray pdf;
    for (int run = 0; run < std::max(1, args.at(2).toInt()); ++run) {
        QElapsedTimer timer;
        timer.start();
        pdf = pdfDocument(pages, QStringLiteral("bench"), PaperSize::A4);
        seconds.append(double(timer.nsecsElapsed()) / 1e9);
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("%.4f\t%lld\n", seconds.at(seconds.size() / 2), qint64(pdf.size()));
    return writeFile(args.at(3), pdf) ? 0 : 1;
}
