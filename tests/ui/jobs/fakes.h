// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/platform_services.h"
#include "ui/home/job_services.h"

#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

#include <utility>

// Platform services the job tests drive by hand.

class FakeImagePicker final : public ImagePicker {
public:
    QList<int> askedLimits;
    PickOutcome answer;
    void pickImages(int limit, std::function<void(const PickOutcome &)> done) override
    {
        askedLimits << limit;
        done(answer);
    }
};

class FakeFolderPicker final : public FolderPicker {
public:
    FolderOutcome answer;
    int calls = 0;
    // Keeps the chooser open until answerNow(), as a user still looking for the folder.
    bool holdOpen = false;
    void pickFolder(std::function<void(const FolderOutcome &)> done) override
    {
        ++calls;
        if (holdOpen)
            m_open = std::move(done);
        else
            done(answer);
    }
    void answerNow(const FolderOutcome &outcome) { std::exchange(m_open, {})(outcome); }

private:
    std::function<void(const FolderOutcome &)> m_open;
};

class FakeAlbumSaver final : public AlbumSaver {
public:
    // Answers in call order; calls beyond the list succeed.
    QList<QVariant> answers;
    QStringList savedNames;
    QVariant saveImage(const QByteArray &, int quality, const QString &name) override
    {
        if (quality != 100)
            return QVariant();
        const int call = int(savedNames.size());
        savedNames << name;
        return call < answers.size() ? answers[call] : QVariant(QVariantMap { { "isSuccess", true } });
    }
};

class FakePermissionChecker final : public PermissionChecker {
public:
    Permissions answer = Permissions::none;
    Permissions check() override { return answer; }
};

class FakeAppSettingsOpener final : public AppSettingsOpener {
public:
    int opened = 0;
    bool openAppSettings() override
    {
        ++opened;
        return true;
    }
};

// Records what a mail would have been composed with; the attachments' contents are read
// when it is asked for, as a mail program would.
class FakeEmailComposer final : public EmailComposer {
public:
    int calls = 0;
    QStringList attachments;
    QList<QByteArray> contents;
    QString subject;
    ComposeOutcome answer { ComposeOutcome::Status::opened, {} };
    void compose(const QStringList &paths, const QString &mailSubject, const QString &,
        std::function<void(const ComposeOutcome &)> done) override
    {
        ++calls;
        attachments = paths;
        subject = mailSubject;
        contents.clear();
        for (const QString &path : paths) {
            QFile file(path);
            contents << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        }
        done(answer);
    }
};

// One test's set of fakes, handed to the screen's state in place of the platform's.
struct FakeJobServices {
    FakeImagePicker picker;
    FakeFolderPicker folders;
    FakeAlbumSaver album;
    FakePermissionChecker permissions;
    FakeAppSettingsOpener settingsOpener;
    FakeEmailComposer mail;
    QTemporaryDir handOutBase;
    std::unique_ptr<HandOutFolder> handOut = std::make_unique<HandOutFolder>(handOutBase.path());
    OutputFormat format;
    bool phone = false;

    JobServices services()
    {
        return JobServices {
            .imagePicker = [this]() -> ImagePicker & { return picker; },
            .folderPicker = [this]() -> FolderPicker & { return folders; },
            .albumSaver = [this]() -> AlbumSaver & { return album; },
            .permissionChecker = [this]() -> PermissionChecker & { return permissions; },
            .appSettingsOpener = [this]() -> AppSettingsOpener & { return settingsOpener; },
            .emailComposer = [this]() -> EmailComposer & { return mail; },
            .handOutFolder = [this]() -> HandOutFolder & { return *handOut; },
            .outputFormat = [this] { return format; },
            .storesInAlbum = phone,
        };
    }
};
