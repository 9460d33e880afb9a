#include "picker_host.h"

#include "constants/platform_family.h"

#include <QFileInfo>
#include <QJSEngine>
#include <QStandardPaths>

PickerHost &PickerHost::instance()
{
    static PickerHost *host = new PickerHost;
    return *host;
}

PickerHost *PickerHost::create(QQmlEngine *, QJSEngine *)
{
    PickerHost *host = &instance();
    QJSEngine::setObjectOwnership(host, QJSEngine::CppOwnership);
    return host;
}

void PickerHost::pickImages(int limit, std::function<void(const PickOutcome &)> done)
{
    if (m_imagesDone) {
        // A dialog is already up; a second request would be lost, so refuse it plainly.
        done({ {}, QStringLiteral("an image picker is already open") });
        return;
    }
    m_limit = limit;
    m_imagesDone = std::move(done);
    emit imagePickRequested(limit > 1, isMobile());
}

void PickerHost::pickFolder(std::function<void(const FolderOutcome &)> done)
{
    if (m_folderDone) {
        done({ std::nullopt, QStringLiteral("a folder picker is already open") });
        return;
    }
    m_folderDone = std::move(done);
    emit folderPickRequested();
}

void PickerHost::imagesChosen(const QList<QUrl> &urls)
{
    auto done = std::exchange(m_imagesDone, nullptr);
    if (!done)
        return;
    PickOutcome outcome;
    for (const QUrl &url : urls) {
        // A phone's photo library stops at the limit; the desktop dialog does not.
        if (isMobile() && outcome.files.size() >= m_limit)
            break;
        const QString path = url.toLocalFile();
        outcome.files << PickedFile { path, QFileInfo(path).fileName() };
    }
    done(outcome);
}

void PickerHost::folderChosen(const QUrl &folder)
{
    if (auto done = std::exchange(m_folderDone, nullptr))
        done({ folder.toLocalFile(), QString() });
}

void PickerHost::folderCancelled()
{
    if (auto done = std::exchange(m_folderDone, nullptr))
        done({ std::nullopt, QString() });
}

QUrl PickerHost::picturesFolder() const
{
    return QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
}
