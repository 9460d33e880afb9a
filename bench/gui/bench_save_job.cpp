// SPDX-License-Identifier: MIT
// Measures the save job as the user meets it: from pressing Save to the success message
// for nine 12-megapixel photos, and the longest time the GUI event loop went without
// running while the job worked. Usage: bench_save_job [PHOTO...] (default: nine generated
// photo-like JPEGs).

#include "app/app_config.h"
#include "home/home_page_state.h"
#include "home/watermark_jobs.h"
#include "i18n/locale_settings.h"
#include "overlay/loading_overlay.h"
#include "platform/platform_services.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {
class FixedFolderPicker final : public FolderPicker {
public:
    explicit FixedFolderPicker(QString folder)
        : m_folder(std::move(folder))
    {
    }
    void pickFolder(std::function<void(const FolderOutcome &)> done) override { done({ m_folder, QString() }); }

private:
    QString m_folder;
};

// A card-like photo: smooth gradients with sensor noise, 4000 × 3000.
QByteArray photoLikeJpeg(int seed)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = int(random.bounded(24)) - 12;
            line[x] = qRgb(qBound(0, 60 + x / 25 + noise, 255), qBound(0, 90 + y / 20 + noise, 255),
                qBound(0, 150 + noise, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    AppConfig::create(Flavor::free);
    LocaleSettings::instance().setLocaleRaw(QStringLiteral("en"));

    QList<FileWrapper> photos;
    const QStringList arguments = app.arguments().mid(1);
    for (const QString &path : arguments) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 2;
        }
        photos << FileWrapper { path, file.readAll(), QFileInfo(path).fileName() };
    }
    while (photos.size() < 9 && arguments.isEmpty())
        photos << FileWrapper { QString(), photoLikeJpeg(int(photos.size())), QStringLiteral("card%1.jpg").arg(photos.size()) };

    QTemporaryDir out;
    PlatformServices::setFolderPicker(std::make_unique<FixedFolderPicker>(out.path()));

    HomePageState state;
    state.images()->append(photos);
    state.textField()->didChange(QStringLiteral("Only for the rental agreement with ACME"));

    // A tick every millisecond; the widest gap between ticks is the longest stall.
    QElapsedTimer sinceTick;
    qint64 longestStall = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestStall = std::max(longestStall, sinceTick.restart());
    });

    QElapsedTimer clock;
    qint64 toMessage = -1;
    QObject::connect(&state.jobs(), &WatermarkJobs::saveFinished, [&] {
        toMessage = clock.elapsed();
        ticker.stop();
        app.quit();
    });
    QTimer::singleShot(0, [&] {
        sinceTick.start();
        ticker.start();
        clock.start();
        state.save(); // what the Save button runs
    });
    app.exec();

    const QString message = LoadingOverlay::instance().message();
    std::printf("photos: %lld\nsave to message: %lld ms\nmessage: %s\nlongest GUI stall: %lld ms\n",
        static_cast<long long>(photos.size()), static_cast<long long>(toMessage), qPrintable(message),
        static_cast<long long>(longestStall));
    return message == QStringLiteral("Saved successfully") ? 0 : 1;
}
