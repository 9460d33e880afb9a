// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QQuickImageProvider>
#include <QUrl>

// Serves the stamped PNGs of the latest preview to QML ("image://stamped/<run>/<index>"),
// so the gallery shows images that exist only in memory.
class StampedImageProvider : public QQuickImageProvider {
public:
    static constexpr const char *kProviderId = "stamped";

    StampedImageProvider();

    // Replaces the images of the previous preview and answers one URL per image.
    static QList<QUrl> publish(const QList<QByteArray> &pngs);

    // Called by QML on its image loading thread.
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
