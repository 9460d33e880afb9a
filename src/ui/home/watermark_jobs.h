// SPDX-License-Identifier: MIT
#pragma once

#include "core/models/file_wrapper.h"
#include "engine/batch/save_destination.h"
#include "engine/batch/stamp_batch.h"
#include "ui/dialogs/gallery_actions.h"
#include "ui/home/job_services.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class HomePageState;

// The home screen's long-running operations: picking photos, previewing and saving the
// stamped results. State changes happen on the GUI thread; decoding, drawing, encoding and
// file I/O run on worker threads below the window's priority, so the screen keeps drawing
// while a batch runs. What the user sees of a job (the overlay, the gallery, a dialog) is
// the screen's answer to the signals below.
class WatermarkJobs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the home screen's state makes its jobs")
    Q_PROPERTY(GalleryActions *gallery READ gallery CONSTANT)

public:
    // What the platform must allow before photos can be picked or stored.
    enum Permission { Photos, Storage };
    Q_ENUM(Permission)

    WatermarkJobs(HomePageState &state, JobServices services);
    ~WatermarkJobs() override;

    void pickImages();
    void addFiles(const QList<QUrl> &urls);
    // How many more photos the list takes: the photos being read count as in it already,
    // so that hand-overs in quick succession never add more than the list holds.
    int roomLeft() const;
    void preview();
    void save();
    // What the gallery of the latest preview does with its photos.
    GalleryActions *gallery() { return &m_gallery; }
    // The user agreed to grant a missing permission.
    Q_INVOKABLE void openAppSettings();
    // The user stopped the preview or save under way from its overlay: it stops as closing
    // the gallery or the folder chooser stops it, and says so with cancelled().
    Q_INVOKABLE void cancel();

signals:
    // A preview or save began working on the photos.
    void started();
    // `done` of `total` photos have been stamped, or, while saving, stored.
    void progress(int done, int total);
    // The gallery's pages, in list order, as soon as the first photo that could be stamped
    // is: the page to open on. Pages not stamped yet are answered when they are.
    void previewReady(const QList<QUrl> &pictures, int initialPage);
    // No photo could be stamped, so there is no gallery; the tiles say why.
    void previewFailed();
    // A save went as far as it could: `saved` of `total` results reached the device, as
    // files or as the pages of one document (`oneDocument`, a PDF); `failures` says why the
    // others did not, one line per failure known.
    void saveEnded(int saved, int total, const QStringList &failures, bool oneDocument);
    // The user closed the folder chooser: nothing was written and nothing failed.
    void saveCancelled();
    // The user stopped the job from its overlay: results already stored stay.
    void cancelled();
    // Nothing was picked or saved: the platform needs the user's permission first.
    void permissionNeeded(WatermarkJobs::Permission kind);

    // Emitted when a job has ended, whichever way (tests wait for them).
    void pickFinished();
    void previewFinished();
    void saveFinished();

private:
    std::optional<StampStyle> readForm();
    std::function<void(int, int)> progressReporter();
    // One preview under way: its gallery's pages, and which photos have ended and how.
    struct PreviewRun {
        enum class Photo { Waiting, Stamped, Failed };
        QList<QUrl> pages;
        QList<Photo> photos;
        bool opened = false;
        bool cancelled = false;
    };
    void openOnceTheFirstPageIsThere(PreviewRun &run);
    bool passPermissionGate();
    void gotoPickImages();
    void appendFiles(const QList<PickedFile> &files);
    // One save under way. It ends, once, when every photo has ended and the user has
    // chosen where they go; or at once when the chooser was closed or failed.
    struct SaveRun {
        std::shared_ptr<SaveDestination> destination = std::make_shared<SaveDestination>();
        int total = 0;
        bool batchEnded = false;
        bool folderDecided = false;
        bool told = false; // the screen has been told how it ended
        int saved = 0;
        QStringList failures;
        bool oneDocument = false; // the results are the pages of one PDF
    };
    void endSaveOnceDecided(const std::shared_ptr<SaveRun> &run);
    void endSave(SaveRun &run, int saved, const QStringList &failures);
    // Every source a job could not stamp shows why on its tile.
    void markFailedSources(
        const QStringList &keys, const QList<FileWrapper> &images, const QList<PhotoOutcome> &outcomes);

    HomePageState &m_state;
    const JobServices m_services;
    std::weak_ptr<SaveRun> m_openSave;
    std::weak_ptr<PreviewRun> m_openPreview;
    int m_arriving = 0; // photos accepted and still being read
    GalleryActions m_gallery;
};

// Stores one stamped image: into the chosen folder on desktops (never replacing an existing
// file), into the album on phones. Answers whether it was stored; throws when writing failed.
bool saveToDevice(const JobServices &services, const ReturnWrapper &result, const std::optional<QString> &folder);
