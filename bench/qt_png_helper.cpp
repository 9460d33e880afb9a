// SPDX-License-Identifier: MIT
// Bench helper, built by run.sh against the project's build tree.
//   qt_png_helper plain IN OUT     decode with Qt, write with Qt's own PNG writer
//   qt_png_helper stamp IN OUT     stamp with the engine, then write with Qt's own PNG writer
//   qt_png_helper levels IN        stamp, then our PNG writer with each forced compressor, level and row mode:
//                                  wall seconds, CPU seconds of the process (both cores), bytes
#include "engine/batch/stamp_batch.h"
#include "engine/encode/png_writer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <sys/resource.h>

#include <cstdio>

namespace {
double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
} // namespace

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
        using Library = DeflateMethod::Library;
        const DeflateMethod methods[] = { { Library::IsaL, 1 }, { Library::IsaL, 2 }, { Library::IsaL, 3 },
            { Library::Zlib, 1 }, { Library::Zlib, 3 }, { Library::Zlib, 4 }, { Library::Zlib, 5 },
            { Library::Zlib, 6 }, { Library::Zlib, 7 }, { Library::Libdeflate, 4 }, { Library::Libdeflate, 6 },
            { Library::Libdeflate, 7 } };
        const auto measure = [&](const char *name, const PngEncoding &encoding) {
            QElapsedTimer timer;
            timer.start();
            const double cpuBefore = cpuSeconds();
            const QByteArray png = encodePng(image, encoding);
            std::printf("%-28s\t%.3f\t%.3f\t%lld\n", name, double(timer.nsecsElapsed()) / 1e9, cpuSeconds() - cpuBefore,
                qint64(png.size()));
        };
        measure("chosen per band", {});
        // The encoding of the single-threaded writer before bands: libdeflate 4, filtered rows.
        measure("libdeflate 4, filtered, whole",
            { DeflateMethod { Library::Libdeflate, 4 }, PngRows::Filtered, image.height() });
        for (const DeflateMethod &method : methods) {
            for (const PngRows rows : { PngRows::Filtered, PngRows::Unfiltered }) {
                const char *library = method.library == Library::IsaL ? "ISA-L "
                    : method.library == Library::Zlib                 ? "zlib "
                                                                      : "libdeflate (one thread) ";
                const QByteArray name = library + QByteArray::number(method.level)
                    + (rows == PngRows::Filtered ? ", filtered" : ", unfiltered");
                // libdeflate cannot be split into bands: one band of the whole image.
                measure(name.constData(), { method, rows, method.library == Library::Libdeflate ? image.height() : 0 });
            }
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
