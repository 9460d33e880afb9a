// SPDX-License-Identifier: MIT
#pragma once

#include <QQuickAsyncImageProvider>
#include <QUrl>

// Serves the selected photos to QML, upright and decoded only as far as they are shown,
// on worker threads:
//   image://thumbnail/<key>/region/<x>,<y>,<w>,<h>   a part at one image pixel per pixel
//   image://thumbnail/<key>/fit                       the whole photo within the requested size
// A photo that cannot be decoded fails the request and is reported to SourceImages with
// the decoder's reason.
class ThumbnailProvider : public QQuickAsyncImageProvider {
public:
    static constexpr const char *kProviderId = "thumbnail";

    // "image://thumbnail/<key>/": views add "region/..." or "fit" to it.
    static QString urlRoot(const QString &key);
    static QUrl fitUrl(const QString &key);

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;
};
