// SPDX-License-Identifier: MIT
#pragma once

#include "engine/watermark_renderer.h"
#include "models/file_wrapper.h"
#include "platform/platform_services.h"

#include <QObject>
#include <QUrl>

#include <optional>

class HomePageState;

// The home screen's long-running operations: picking photos, previewing and saving the
// stamped results. State changes happen on the GUI thread; decoding, drawing, encoding and
// file I/O run on worker threads, so the screen never stalls on a large photo.
class WatermarkJobs : public QObject {
    Q_OBJECT

public:
    explicit WatermarkJobs(HomePageState &state);

    void pickImages();
    void addFiles(const QList<QUrl> &urls);
    void preview();
    void save();

    // One stamped result per image, in list order; absent when the encoder gave nothing.
    struct RenderOutcome {
        QList<std::optional<ReturnWrapper>> results;
        QString error; // the first failure, when any image failed
    };

signals:
    // Emitted when a job has ended, whichever way (tests wait for them).
    void pickFinished();
    void previewFinished();
    void saveFinished();

private:
    std::optional<WatermarkParams> readForm();
    bool passPermissionGate();
    void gotoPickImages();
    void appendFiles(const QList<PickedFile> &files);
    void renderAll(const WatermarkParams &form, std::function<void(const RenderOutcome &)> done);
    void storeAll(const QList<std::optional<ReturnWrapper>> &results, const std::optional<QString> &folder);
    void showSaveSummary(int total, int saved);

    HomePageState &m_state;
};

// Stores one stamped image: into the chosen folder on desktops (never replacing an existing
// file), into the album on phones. Answers whether it was stored; throws when writing failed.
bool saveToDevice(const ReturnWrapper &result, const std::optional<QString> &folder);
