// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QList>
#include <QQuickAsyncImageProvider>
#include <QString>
#include <QUrl>

// Serves the stamped pictures of the latest preview to QML ("image://stamped/<run>/<index>"),
// so the gallery shows pixels that exist only in memory, already at the size it shows them.
// A preview's pages are opened before they are all made: the gallery shows the first as soon
// as it is there, and a page asked for earlier is answered once its picture is made (the
// page shows its busy sign meanwhile), or with the reason it could not be.
class StampedImageProvider : public QQuickAsyncImageProvider {
public:
    static constexpr const char *kProviderId = "stamped";

    // Replaces the pages of the previous preview with `count` pages still to be made, and
    // answers one URL per page.
    static QList<QUrl> open(int count);
    // The picture of one page (of the preview it belongs to) is made, or, with `failure`,
    // cannot be: pending requests are answered.
    static void fill(const QUrl &page, const QImage &picture, const QString &failure = {});
    // Drops the pictures of the given preview run (its gallery closed); a newer run's stay.
    // Pending requests of that run are answered with nothing.
    static void release(const QUrl &anyPageOfTheRun);
    // Whether the run of `page` is still the one shown (not released, not replaced).
    static bool isOpen(const QUrl &page);
    // The page's picture once it is made; null before, and for a page that failed.
    static QImage pictureOf(const QUrl &page);
    // Why the page could not be made; empty otherwise.
    static QString failureOf(const QUrl &page);

    // Called by QML on its image loading thread; answered at once for a page already made.
    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;
};
