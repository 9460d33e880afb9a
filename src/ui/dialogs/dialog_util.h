// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QQmlEngine;
class QJSEngine;

// The one place that opens dialogs and sheets: each call pushes a route on the root
// navigator and returns at once; close controls use NavigatorUtil::pop().
class DialogUtil : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static DialogUtil *create(QQmlEngine *, QJSEngine *);

    // The explanatory text sheet: drag handle, closes on an outside tap or a drag down.
    Q_INVOKABLE static void showBottomSheetDialog(const QString &text);
    // The zoomable gallery; sources are file URLs or in-memory image URLs.
    static void showImagePreviewDialog(const QList<QUrl> &images, int initialPage = 0);
    // The gallery closed: the preview's pictures it showed are no longer kept.
    Q_INVOKABLE static void releaseGalleryImages(const QUrl &firstPage);
    // The palette sheet; the choice arrives through onSelected with the colour's value.
    static void showQMColorModal(quint32 value, std::function<void(quint32)> onSelected);
    // A two-button message dialog; onConfirm closes it when it should.
    static void showCustomDialog(const QString &title, const QString &content, const QString &cancelText,
        const QString &confirmText, std::function<void()> onConfirm);
    Q_INVOKABLE static void showSettingsModal();
    Q_INVOKABLE static void showLicenseDialog();

private:
    DialogUtil() = default;
};
