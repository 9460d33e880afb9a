// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QList>
#include <QQuickImageProvider>
#include <QUrl>

// Serves the stamped pictures of the latest preview to QML ("image://stamped/<run>/<index>"),
// so the gallery shows pixels that exist only in memory, already at the size it shows them.
class StampedImageProvider : public QQuickImageProvider {
public:
    static constexpr const char *kProviderId = "stamped";

    StampedImageProvider();

    // Replaces the pictures of the previous preview and answers one URL per picture.
    static QList<QUrl> publish(const QList<QImage> &images);
    // Drops the pictures of the given preview run (its gallery closed); a newer run's stay.
    static void release(const QUrl &anyPageOfTheRun);

    // Called by QML on its image loading thread.
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
