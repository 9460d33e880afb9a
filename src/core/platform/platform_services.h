// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

// The small interfaces through which the app reaches platform services. Each has a
// desktop implementation (and an own one for phone-only services); tests swap in fakes.

struct PickedFile {
    QString path;
    QString name;
};

struct PickOutcome {
    QList<PickedFile> files; // empty when the user cancelled
    QString error; // non-empty when the picker itself failed
};

class ImagePicker {
public:
    virtual ~ImagePicker() = default;
    // Asks for at most `limit` images; `done` runs once on the GUI thread.
    virtual void pickImages(int limit, std::function<void(const PickOutcome &)> done) = 0;
};

struct FolderOutcome {
    std::optional<QString> folder; // absent when the user cancelled
    QString error;
};

class FolderPicker {
public:
    virtual ~FolderPicker() = default;
    virtual void pickFolder(std::function<void(const FolderOutcome &)> done) = 0;
};

class AlbumSaver {
public:
    virtual ~AlbumSaver() = default;
    // Answers a map with "isSuccess" (bool) when the platform answers as expected. May be
    // called from a worker thread.
    virtual QVariant saveImage(const QByteArray &bytes, int quality, const QString &name) = 0;
};

enum class Permissions { none, photos, storage };

class PermissionChecker {
public:
    virtual ~PermissionChecker() = default;
    virtual Permissions check() = 0;
};

class AppSettingsOpener {
public:
    virtual ~AppSettingsOpener() = default;
    virtual bool openAppSettings() = 0;
};

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool canLaunch(const QUrl &url) = 0;
    virtual bool launch(const QUrl &url) = 0;
};

// Whether the system currently prefers a dark appearance, with change notification.
class SystemAppearance : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isDark() const = 0;
signals:
    void changed();
};

class CrashReporter;
class EmailComposer;

// The process-wide set of services. Getters create the default implementation on first
// use; setters replace it (the UI layer installs its dialog-based pickers, tests install fakes).
class PlatformServices {
public:
    static ImagePicker &imagePicker();
    static FolderPicker &folderPicker();
    static AlbumSaver &albumSaver();
    static PermissionChecker &permissionChecker();
    static AppSettingsOpener &appSettingsOpener();
    static UrlOpener &urlOpener();
    static SystemAppearance &systemAppearance();
    static CrashReporter &crashReporter();
    static EmailComposer &emailComposer();

    static void setImagePicker(std::unique_ptr<ImagePicker> service);
    static void setFolderPicker(std::unique_ptr<FolderPicker> service);
    static void setPermissionChecker(std::unique_ptr<PermissionChecker> service);
    static void setAppSettingsOpener(std::unique_ptr<AppSettingsOpener> service);
    static void setUrlOpener(std::unique_ptr<UrlOpener> service);
    static void setSystemAppearance(std::unique_ptr<SystemAppearance> service);
    static void setCrashReporter(std::unique_ptr<CrashReporter> service);
    static void setEmailComposer(std::unique_ptr<EmailComposer> service);
};
