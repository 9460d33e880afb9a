#pragma once

#include "platform/platform_services.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The image and folder pickers behind the platform interfaces: C++ asks, the QML host on
// the root window shows the toolkit's file dialogs, and the answer comes back here.
class PickerHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static PickerHost &instance();
    static PickerHost *create(QQmlEngine *, QJSEngine *);

    void pickImages(int limit, std::function<void(const PickOutcome &)> done);
    void pickFolder(std::function<void(const FolderOutcome &)> done);

    // Answers from the dialogs; an empty list means the user cancelled.
    Q_INVOKABLE void imagesChosen(const QList<QUrl> &urls);
    Q_INVOKABLE void folderChosen(const QUrl &folder);
    Q_INVOKABLE void folderCancelled();

    // Where a phone's photo library starts.
    Q_INVOKABLE QUrl picturesFolder() const;

signals:
    // When only one place is left, the dialog offers a single selection instead of a
    // multiple selection limited to one image.
    void imagePickRequested(bool multiple, bool startInPictures);
    void folderPickRequested();

private:
    PickerHost() = default;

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
