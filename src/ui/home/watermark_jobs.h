// SPDX-License-Identifier: MIT
#pragma once

#include "core/models/file_wrapper.h"
#include "core/platform/platform_services.h"
#include "engine/batch/stamp_batch.h"
#include "ui/shell/loading_overlay.h"

#include <QObject>
#include <QUrl>

#include <memory>
#include <optional>

class HomePageState;

// The home screen's long-running operations: picking photos, previewing and saving the
// stamped results. State changes happen on the GUI thread; decoding, drawing, encoding and
// file I/O run on worker threads below the window's priority, so the screen keeps drawing
// while a batch runs, and the overlay counts the photos done.
class WatermarkJobs : public QObject {
    Q_OBJECT

public:
    explicit WatermarkJobs(HomePageState &state);

    void pickImages();
    void addFiles(const QList<QUrl> &urls);
    void preview();
    void save();

signals:
    // Emitted when a job has ended, whichever way (tests wait for them).
    void pickFinished();
    void previewFinished();
    void saveFinished();

private:
    std::optional<StampStyle> readForm();
    bool passPermissionGate();
    void gotoPickImages();
    void appendFiles(const QList<PickedFile> &files);
    // The encoded results of one save, stored one after the other; each is dropped once stored.
    struct StoreRun {
        QList<ReturnWrapper> results;
        std::optional<QString> folder;
        int next = 0;
        int saved = 0;
    };
    void storeNext(const std::shared_ptr<StoreRun> &run);
    void showSaveSummary(int total, int saved);
    void endSave(const QString &message, LoadingOverlay::State kind);
    // Every source a job could not stamp shows why on its tile.
    void markFailedSources(
        const QStringList &keys, const QList<FileWrapper> &images, const QList<PhotoOutcome> &outcomes);

    HomePageState &m_state;
};

// Stores one stamped image: into the chosen folder on desktops (never replacing an existing
// file), into the album on phones. Answers whether it was stored; throws when writing failed.
bool saveToDevice(const ReturnWrapper &result, const std::optional<QString> &folder);
