// SPDX-License-Identifier: MIT
#include "stamped_image_provider.h"

#include <QImage>
#include <QMutex>
#include <QMutexLocker>

namespace {
struct Published {
    QMutex mutex;
    int run = 0;
    QList<QByteArray> pngs;
};

Published &published()
{
    static Published store;
    return store;
}
} // namespace

StampedImageProvider::StampedImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QList<QUrl> StampedImageProvider::publish(const QList<QByteArray> &pngs)
{
    auto &store = published();
    QMutexLocker lock(&store.mutex);
    // A new run number keeps QML's image cache from showing an older preview's picture.
    ++store.run;
    store.pngs = pngs;
    QList<QUrl> urls;
    for (int index = 0; index < pngs.size(); ++index)
        urls << QUrl(QStringLiteral("image://%1/%2/%3").arg(QLatin1String(kProviderId)).arg(store.run).arg(index));
    return urls;
}

QImage StampedImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const QStringList parts = id.split(QLatin1Char('/'));
    QByteArray png;
    {
        auto &store = published();
        QMutexLocker lock(&store.mutex);
        const int index = parts.value(1).toInt();
        if (parts.size() == 2 && parts[0].toInt() == store.run && index >= 0 && index < store.pngs.size())
            png = store.pngs[index];
    }
    QImage image = QImage::fromData(png, "PNG");
    if (size)
        *size = image.size();
    if (!image.isNull() && requestedSize.isValid())
        image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}
