// SPDX-License-Identifier: MIT
#pragma once

#include <QQuickAsyncImageProvider>

// Serves the selected photos to QML, upright and decoded only as far as they are shown,
// on worker threads:
//   image://thumbnail/<key>/region/<x>,<y>,<w>,<h>   a part at one image pixel per pixel
//   image://thumbnail/<key>/fit                       the whole photo within the requested size
// A photo that cannot be decoded fails the request and is reported to SourceImages with
// the decoder's reason.
class ThumbnailProvider : public QQuickAsyncImageProvider {
public:
    static constexpr const char *kProviderId = "thumbnail";

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;
};
