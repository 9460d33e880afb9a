// SPDX-License-Identifier: MIT
// Bench helper, built by run.sh against the project's build tree.
//   qt_png_helper plain IN OUT     decode with Qt, write with Qt's own PNG writer
//   qt_png_helper stamp IN OUT     stamp with the engine, then write with Qt's own PNG writer
//   qt_png_helper levels IN        stamp, then our PNG writer with each forced compressor and row mode: seconds, bytes
#include "engine/png_writer.h"
#include "engine/watermark_renderer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    QFile in(args.at(2));
    if (!in.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = in.readAll();

    WatermarkParams params;
    params.bytes = bytes;
    params.name = args.at(2);
    params.text = QStringLiteral("Only for ID check");
    params.color = 0xFF9E9E9E;
    if (args.at(1) == QLatin1String("levels")) {
        const QImage image = stampWatermark(params);
        const struct {
            const char *name;
            PngEncoding encoding;
        } variants[] = {
            { "chosen per band", {} },
            { "fast, filtered", { DeflateEffort::Fast, PngRows::Filtered } },
            { "fast, unfiltered", { DeflateEffort::Fast, PngRows::Unfiltered } },
            { "thorough, filtered", { DeflateEffort::Thorough, PngRows::Filtered } },
            { "thorough, unfiltered", { DeflateEffort::Thorough, PngRows::Unfiltered } },
        };
        for (const auto &variant : variants) {
            QElapsedTimer timer;
            timer.start();
            const QByteArray png = encodePng(image, variant.encoding);
            std::printf("%-22s\t%.3f\t%lld\n", variant.name, timer.nsecsElapsed() / 1e9, qint64(png.size()));
        }
        return 0;
    }
    if (args.size() < 4)
        return 2;
    QImage image;
    if (args.at(1) == QLatin1String("plain")) {
        image = QImage::fromData(bytes);
    } else {
        const auto result = addWatermarkV2(params);
        if (!result)
            return 1;
        image = QImage::fromData(result->bytes, "png");
    }
    return image.save(args.at(3), "png") ? 0 : 1;
}
