// SPDX-License-Identifier: MIT
#include "ui/platform/picker_host.h"

#include "base/constants/platform_family.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

PickerHost &PickerHost::instance()
{
    static PickerHost *host = new PickerHost;
    return *host;
}

QString PickerHost::imageFilter()
{
    return QStringLiteral("Images (*.jpg *.jpeg *.png *.bmp *.webp *.gif *.tif *.tiff *.apng *.heic *.heif *.avif)");
}

QString PickerHost::startDirectory() const
{
    if (!m_lastDirectory.isEmpty())
        return m_lastDirectory;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return QFileInfo(pictures).isDir() ? pictures : QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
}

void PickerHost::rememberDirectory(const QString &directory)
{
    if (QFileInfo(directory).isDir())
        m_lastDirectory = directory;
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

    auto *dialog = new QFileDialog(nullptr, QString(), startDirectory(), imageFilter());
    dialog->setObjectName(QStringLiteral("imageDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // With one place left the dialog offers a single selection rather than a multiple
    // selection limited to one image.
    dialog->setFileMode(limit > 1 ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    connect(dialog, &QFileDialog::finished, this,
        [this, dialog] { rememberDirectory(dialog->directory().absolutePath()); });
    connect(dialog, &QFileDialog::filesSelected, this, &PickerHost::imagesChosen);
    connect(dialog, &QFileDialog::rejected, this, [this] { imagesChosen({}); });
    // However the dialog goes, the pick gets an answer: a pick left without one would keep
    // every later pick refused as "already open".
    connect(dialog, &QObject::destroyed, this, [this] { imagesChosen({}); });
    dialog->open();
}

void PickerHost::pickFolder(std::function<void(const FolderOutcome &)> done)
{
    if (m_folderDone) {
        done({ std::nullopt, QStringLiteral("a folder picker is already open") });
        return;
    }
    m_folderDone = std::move(done);
    auto *dialog = new QFileDialog(nullptr, QString(), startDirectory());
    dialog->setObjectName(QStringLiteral("folderDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    connect(dialog, &QFileDialog::finished, this,
        [this, dialog] { rememberDirectory(dialog->directory().absolutePath()); });
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString &folder) { folderChosen(folder); });
    connect(dialog, &QFileDialog::rejected, this, [this] { folderChosen(std::nullopt); });
    // However the dialog goes, the save gets an answer: a save left without one would hold
    // its stamped photos, and the overlay, until cancelled.
    connect(dialog, &QObject::destroyed, this, [this] { folderChosen(std::nullopt); });
    dialog->open();
}

void PickerHost::imagesChosen(const QStringList &paths)
{
    auto done = std::exchange(m_imagesDone, nullptr);
    if (!done)
        return;
    PickOutcome outcome;
    for (const QString &path : paths) {
        // A phone's photo library stops at the limit; the desktop dialog does not.
        if (isMobile() && outcome.files.size() >= m_limit)
            break;
        outcome.files << PickedFile { path, QFileInfo(path).fileName() };
    }
    done(outcome);
}

void PickerHost::folderChosen(const std::optional<QString> &folder)
{
    if (auto done = std::exchange(m_folderDone, nullptr))
        done({ folder, QString() });
}
