// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/platform_services.h"

#include <QObject>
#include <QStringList>

// The image and folder pickers behind the platform interfaces. They use the system's file
// dialogs through QFileDialog (native where the desktop offers one), because the Qt Quick
// fallback dialog of Qt 6.4 cannot select several files.
class PickerHost : public QObject {
    Q_OBJECT

public:
    static PickerHost &instance();

    void pickImages(int limit, std::function<void(const PickOutcome &)> done);
    void pickFolder(std::function<void(const FolderOutcome &)> done);

    // The answers of the dialogs; an empty list means the user cancelled.
    void imagesChosen(const QStringList &paths);
    void folderChosen(const std::optional<QString> &folder);

    // "Images (*.jpg ...)": the one filter of the image dialog.
    static QString imageFilter();
    // Where the next dialog opens: the user's pictures at first, then the folder the
    // user was in when a dialog last closed.
    QString startDirectory() const;

private:
    PickerHost() = default;
    void rememberDirectory(const QString &directory);

    QString m_lastDirectory;

    int m_limit = 0;
    std::function<void(const PickOutcome &)> m_imagesDone;
    std::function<void(const FolderOutcome &)> m_folderDone;
};

// The platform interfaces, served by the one PickerHost.
class HostedImagePicker final : public ImagePicker {
public:
    void pickImages(int limit, std::function<void(const PickOutcome &)> done) override
    {
        PickerHost::instance().pickImages(limit, std::move(done));
    }
};

class HostedFolderPicker final : public FolderPicker {
public:
    void pickFolder(std::function<void(const FolderOutcome &)> done) override
    {
        PickerHost::instance().pickFolder(std::move(done));
    }
};
