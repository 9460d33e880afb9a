// SPDX-License-Identifier: MIT
// Any bytes as the theme-mode file and its backup (split at the first NUL byte): the
// container opens, answers with a theme mode and a save format, leaves a damaged file as it was, and the
// next write leaves a whole JSON object behind.
#include "core/settings/json_container.h"
#include "core/settings/stored_choice.h"
#include "fuzz_target.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {
QTemporaryDir *g_folder = nullptr;

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        fuzzFinding("cannot prepare the input files");
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool isJsonObject(const QByteArray &bytes)
{
    QJsonParseError error;
    return QJsonDocument::fromJson(bytes, &error).isObject() && error.error == QJsonParseError::NoError;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static int applicationArgc = *argc;
    keepFuzzApplication(new QCoreApplication(applicationArgc, *argv));
    g_folder = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\0');
    const QByteArray main = split < 0 ? input : input.left(split);
    const QDir folder(g_folder->path());
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden))
        QFile::remove(folder.filePath(name));
    writeFile(folder.filePath(QStringLiteral("Quillmar.gs")), main);
    if (split >= 0)
        writeFile(folder.filePath(QStringLiteral("Quillmar.bak")), input.mid(split + 1));

    JsonContainer container(QStringLiteral("Quillmar"), folder.path());
    // Whatever the file holds, each choice reads as one of its values.
    const ThemeMode::Value mode = choiceFromStored(container.read(QStringLiteral("themeMode")), ThemeMode::System);
    const SaveFormat::Value format = choiceFromStored(container.read(QStringLiteral("saveFormat")), SaveFormat::Png);
    if (storedChoiceText(mode).isEmpty() || storedChoiceText(format).isEmpty())
        fuzzFinding("a stored choice read as no value at all");
    if (!main.isEmpty() && !isJsonObject(main) && readFile(container.mainFilePath()) != main)
        fuzzFinding("a damaged theme file was changed on opening");

    container.write(QStringLiteral("themeMode"), QStringLiteral("dark"));
    container.waitForWrites();
    const QByteArray written = readFile(container.mainFilePath());
    if (!isJsonObject(written)
        || QJsonDocument::fromJson(written).object().value(QStringLiteral("themeMode")) != QStringLiteral("dark"))
        fuzzFinding("the written theme file is not the object in memory");
    return 0;
}
