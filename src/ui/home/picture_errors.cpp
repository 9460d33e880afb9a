// SPDX-License-Identifier: MIT
#include "ui/home/picture_errors.h"

#include "ui/dialogs/stamped_image_provider.h"
#include "ui/home/thumbnail_provider.h"

#include <QJSEngine>

// Keeps one process-wide table of failure reasons by photo key and answers lookups by image
// address. C++ and QML share the same object, which is created on first use and never deleted. A
// new or changed reason raises the revision, which makes QML bindings ask again.
PictureErrors &PictureErrors::instance()
{
    static PictureErrors *errors = new PictureErrors;
    return *errors;
}

PictureErrors *PictureErrors::create(QQmlEngine *, QJSEngine *)
{
    // Without this the QML engine would take ownership of the object and delete it along with
    // itself, while C++ code still uses it.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void PictureErrors::record(const QString &key, const QString &reason)
{
    if (reason.isEmpty() || m_reasons.value(key) == reason)
        return;
    m_reasons.insert(key, reason);
    ++m_revision;
    emit changed();
}

void PictureErrors::forget(const QString &key) { m_reasons.remove(key); }

QString PictureErrors::reasonFor(const QUrl &source) const
{
    // A preview's page knows why it could not be stamped.
    if (source.scheme() == QLatin1String("image") && source.host() == QLatin1String(StampedImageProvider::kProviderId))
        return StampedImageProvider::failureOf(source);
    const QString address = source.toString();
    // The table is keyed by photo, not by address, so each key's URL root is tried as a prefix of
    // the address.
    for (auto it = m_reasons.cbegin(); it != m_reasons.cend(); ++it) {
        if (address.startsWith(ThumbnailProvider::urlRoot(it.key())))
            return it.value();
    }
    return {};
}
