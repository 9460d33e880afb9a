// SPDX-License-Identifier: MIT
#include "ui/dialogs/stamped_image_provider.h"

#include "engine/decode/display_image.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
struct Published {
    QMutex mutex;
    int run = 0;
    QList<QImage> images;
};

Published &published()
{
    static Published store;
    return store;
}

// "<run>/<index>" as published; -1 for anything else.
std::pair<int, int> parseId(const QString &id)
{
    const QStringList parts = id.split(QLatin1Char('/'));
    bool runOk = false;
    bool indexOk = false;
    const int run = parts.value(0).toInt(&runOk);
    const int index = parts.value(1).toInt(&indexOk);
    if (parts.size() != 2 || !runOk || !indexOk)
        return { -1, -1 };
    return { run, index };
}
} // namespace

StampedImageProvider::StampedImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QList<QUrl> StampedImageProvider::publish(const QList<QImage> &images)
{
    auto &store = published();
    QMutexLocker lock(&store.mutex);
    // A new run number keeps QML's image cache from showing an older preview's picture.
    ++store.run;
    store.images = images;
    QList<QUrl> urls;
    for (int index = 0; index < images.size(); ++index)
        urls << QUrl(QStringLiteral("image://%1/%2/%3").arg(QLatin1String(kProviderId)).arg(store.run).arg(index));
    return urls;
}

void StampedImageProvider::release(const QUrl &anyPageOfTheRun)
{
    const int run = parseId(anyPageOfTheRun.path().mid(1)).first;
    auto &store = published();
    QMutexLocker lock(&store.mutex);
    if (run == store.run)
        store.images.clear();
}

QImage StampedImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const auto [run, index] = parseId(id);
    QImage image;
    {
        auto &store = published();
        QMutexLocker lock(&store.mutex);
        if (run == store.run && index >= 0 && index < store.images.size())
            image = store.images[index];
    }
    if (size)
        *size = image.size();
    return fitWithin(image, requestedSize);
}
