// SPDX-License-Identifier: MIT
#pragma once

#include "core/models/file_wrapper.h"
#include "engine/stamp/stamp_style.h"
#include "ui/home/job_services.h"

#include <QHash>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <QWindow>

// What the preview's gallery does with the photos it shows, so that they reach where the
// person sends them: one photo copied to the clipboard or dragged out as a file, the whole
// set attached to a new e-mail. Each action works on the set as it was previewed, stamped
// at the size and in the format chosen when the action starts; files handed to other
// applications are written to the private hand-out folder first.
class GalleryActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the home screen's jobs make the gallery's actions")
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit GalleryActions(JobServices services, QObject *parent = nullptr);

    // The photos and the style of the preview the gallery shows.
    void showSet(const QList<FileWrapper> &photos, const StampStyle &style);
    // The gallery closed: its photos are no longer held here.
    Q_INVOKABLE void forgetSet() { showSet({}, {}); }

    // The saved size of photo `index`; the part of a saved result of `result` size that
    // `visible` shows of its picture drawn at `drawn` size, in whole saved pixels
    // (resultRegionShown()); and the URL of that part stamped as it is saved
    // (stamped_detail_provider.h): the details of a zoomed page.
    Q_INVOKABLE QSize resultSize(int index) const;
    Q_INVOKABLE QRect detailRegion(const QSize &result, const QRectF &visible, const QSizeF &drawn) const;
    Q_INVOKABLE QUrl detailSource(int index, const QRect &region) const;

    // Whether a copy or a mail is being prepared; the gallery takes no other until it ends.
    bool busy() const { return m_busy; }

    // Puts the photo, stamped at the chosen size, on the clipboard as a PNG image.
    Q_INVOKABLE void copy(int index);
    // Makes the photo's file for a drag; dragReady() tells where it is. A photo already
    // made in the same format and size is not made again.
    Q_INVOKABLE void prepareDrag(int index);
    // Makes the set's files (or its one PDF) and asks the desktop for a new mail with them
    // attached, above `window`.
    Q_INVOKABLE void send(QWindow *window);

signals:
    void busyChanged();
    // `done` of `total` photos are ready for the mail.
    void progress(int done, int total);
    void copyEnded(bool copied);
    // `fileUrl`: the file's "file://" URL, as a drag's URI list holds it.
    void dragReady(int index, const QString &fileUrl);
    void dragFailed(int index, const QString &reason);
    // The mail's compose window was asked for (an empty `error`), or why it was not.
    void sendEnded(const QString &error);

private:
    void setBusy(bool busy);
    // The format and size files are made in now: the chosen ones, but a single photo of a
    // PDF set goes out as the JPEG its page holds.
    OutputFormat fileFormat(bool wholeSet) const;

    const JobServices m_services;
    QList<FileWrapper> m_photos;
    StampStyle m_style;
    int m_set = 0; // counts the sets shown
    int m_detailSet = 0; // the set's number for its details
    bool m_busy = false;
    // Files already made for drags, by photo, with the format they were made in.
    struct MadeFile {
        OutputFormat format;
        QUrl url;
    };
    QHash<int, MadeFile> m_dragFiles;
};

// The parent-window handle a desktop portal expects for `window`: "x11:<hex id>" on X11,
// empty where the platform has none to give.
QString portalParentWindow(const QWindow *window);
