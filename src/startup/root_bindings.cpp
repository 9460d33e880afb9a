// SPDX-License-Identifier: MIT
#include "startup/root_bindings.h"

#include "core/i18n/locale_settings.h"
#include "core/runtime/error_reporting.h"
#include "ui/dialogs/stamped_detail_provider.h"
#include "ui/dialogs/stamped_image_provider.h"
#include "ui/home/thumbnail_provider.h"
#include "ui/platform/picker_host.h"

#include <QLocale>
#include <QQmlEngine>
#include <QQmlError>
#include <QtQml/qqmlextensionplugin.h>

// Ties the QML engine to the process: module path, image providers, pickers, warnings and
// language. The providers are registered under ids that QML image addresses refer to, while locale
// changes reach the engine through a signal connection.
Q_IMPORT_QML_PLUGIN(QuillmarPlugin)

void useDeviceLocaleAtStartup() { LocaleSettings::instance().useDeviceLocale(); }

void installUiPlatformServices(QQmlEngine &engine)
{
    // Qt 6.4 does not search the resource root for modules by itself.
    engine.addImportPath(QStringLiteral("qrc:/"));
    // The engine takes ownership of the image providers, so nothing here deletes them.
    engine.addImageProvider(QLatin1String(StampedImageProvider::kProviderId), new StampedImageProvider);
    engine.addImageProvider(QLatin1String(StampedDetailProvider::kProviderId), new StampedDetailProvider);
    engine.addImageProvider(QLatin1String(ThumbnailProvider::kProviderId), new ThumbnailProvider);
    PlatformServices::setImagePicker(std::make_unique<HostedImagePicker>());
    PlatformServices::setFolderPicker(std::make_unique<HostedFolderPicker>());
    QObject::connect(&engine, &QQmlEngine::warnings, &engine, [](const QList<QQmlError> &warnings) {
        for (const QQmlError &warning : warnings)
            reportToolkitError({ warning.toString(), QString(), QStringLiteral("qml") });
    });
}

void connectRootToLocale(QQmlEngine &engine)
{
    // The default locale changes first, so that bindings re-evaluated by setUiLanguage() already
    // format with the new one.
    const auto apply = [&engine](AppLocale locale) {
        const QString code = appLocaleLanguageCode(locale);
        QLocale::setDefault(QLocale(code));
        engine.setUiLanguage(code);
    };
    apply(LocaleSettings::instance().currentLocale());
    // The engine is the context object: the connection ends with it, and the reference held by the
    // lambda is not used afterwards.
    QObject::connect(&LocaleSettings::instance(), &LocaleSettings::localeChanged, &engine, apply);
}
