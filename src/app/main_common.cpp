// SPDX-License-Identifier: MIT
#include "main_common.h"

#include "app_command_line.h"
#include "app_identity.h"
#include "app/app_manager.h"
#include "app/error_reporting.h"
#include "concurrency/background_work.h"
#include "constants/qm_env.h"
#include "controllers/settings_controller.h"
#include "home/home_page_state.h"
#include "i18n/locale_settings.h"
#include "logger/logger.h"
#include "overlay/loading_overlay.h"
#include "platform/crash_reporter.h"
#include "platform/platform_services.h"
#include "qt_translations.h"
#include "quillmar_application.h"
#include "root_bindings.h"
#include "settings/theme_mode.h"
#include "settings/theme_storage.h"
#include "utils/sp_util.h"

#include <QQuickStyle>
#include <QStandardPaths>

// Brings the application up through a fixed list of named steps, then enters Qt's event loop.
// runMainApp() answers command lines that need no window first, builds the application object, and
// only then runs the sequence, whose first step checks for that object. Later steps lean on
// earlier ones: the theme container reads the configuration, and loading the window needs the
// engine made by the step before it. A step that throws ends the sequence, and the exception
// reaches the caller of run().
StartupSequence::StartupSequence(Options options)
    : m_options(std::move(options))
{
}

void StartupSequence::step(const QString &name, const std::function<void()> &body)
{
    // The name is added only after the body returns, so a step that throws is missing from
    // m_completedSteps and the last name there is the last step that finished.
    body();
    m_completedSteps << name;
}

void StartupSequence::run()
{
    step(QStringLiteral("platformBinding"), [] {
        if (!QGuiApplication::instance())
            throw std::logic_error("start-up needs the application object");
    });
    step(QStringLiteral("appConfig"), [this] { AppConfig::create(m_options.flavor); });
    step(QStringLiteral("appManager"), [] { initApp(); });
    step(QStringLiteral("preferences"), [] {
        // Nothing in a store may stop the app. Without an open store the consent answer
        // reads as not given, so the dialog asks again, and nothing is written.
        try {
            SpUtil::getInstance();
        } catch (const std::exception &error) {
            printWarningLog(
                QStringLiteral("preferences not available, using defaults: ") + QString::fromUtf8(error.what()));
        }
    });
    step(QStringLiteral("logging"), [] {
        // No record reaches a threshold of Off, so the listener added below receives nothing until
        // the threshold is lowered.
        Logger::setThreshold(LogLevel::Off);
        Logger::subscribe([](const LogRecord &record) {
            // Without noquote(), QDebug would put the line in quotation marks and escape its
            // special characters.
            QMessageLogger(nullptr, 0, nullptr, Logger::developerLogCategory()).debug().noquote()
                << Logger::formatDeveloperLine(record);
        });
    });
    step(QStringLiteral("crashReporting"), [] {
        if (QmEnv::sentryEnabled())
            PlatformServices::crashReporter().init(crashReporterOptions(QmEnv::sentryDsn()));
        else
            printWarningLog(QStringLiteral("sentry is not enabled, please check the .env file"));
    });
    step(QStringLiteral("toolkitErrorHook"), [] { installToolkitErrorHook(); });
    step(QStringLiteral("platformErrorHook"), [] { installPlatformErrorHook(); });
    step(QStringLiteral("loadingOverlay"), [] { LoadingOverlay::instance().configure(true, true); });
    step(QStringLiteral("locale"), [] { useDeviceLocaleAtStartup(); });
    step(QStringLiteral("themeContainer"), [this] {
        const QString directory = m_options.documentsDirectory.isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
            : m_options.documentsDirectory;
        // The container's name depends on the flavor, which AppConfig::shared() supplies; the
        // appConfig step must therefore have run.
        ThemeStorage::open(themeContainerName(AppConfig::shared().flavor == Flavor::pro), directory);
    });
    step(QStringLiteral("settingsController"), [] { SettingsController::registerLazily(); });
    // With loadRoot false no engine is made, and the translationProvider step then returns early
    // as well. Both names still count as completed.
    step(QStringLiteral("root"), [this] {
        if (!m_options.loadRoot)
            return;
        configureAllocatorForLargeImages();
        // The views are written for Material. Without a style set, Qt picks Fusion on
        // Linux desktops, whose busy indicator is repainted with QPainter on every frame.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        // The style has to be chosen before the engine loads any QML that imports Qt Quick
        // Controls; setting it later has no effect.
        m_engine = std::make_unique<QQmlApplicationEngine>();
        installUiPlatformServices(*m_engine);
    });
    step(QStringLiteral("translationProvider"), [this] {
        if (!m_engine)
            return;
        // Connected before the load, so the link to the locale is in place while the root window
        // is being created.
        connectRootToLocale(*m_engine);
        // load() does not throw when the document fails; an empty list of root objects is the
        // sign, which the check below turns into an exception.
        m_engine->load(QUrl(QStringLiteral("qrc:/Quillmar/qml/Main.qml")));
        if (m_engine->rootObjects().isEmpty())
            throw std::runtime_error("the root window could not be loaded");
    });
}

int runMainApp(int argc, char **argv, Flavor flavor)
{
    // --help, --version and usage errors are answered before anything is opened or shown.
    const AppCommandLine commandLine = parseAppCommandLine(argumentsOf(argc, argv));
    if (commandLine.action != AppCommandLine::Action::Run)
        return answerWithoutWindow(commandLine);

    // Declared before the translations and the start-up sequence, so it is destroyed after them:
    // Qt objects such as the QML engine must not outlive the application object.
    QuillmarApplication app(argc, argv);
    // Qt derives per-application paths and the default QSettings location from these two names, so
    // they are set before start-up opens any store, and the two flavors get different names.
    QCoreApplication::setOrganizationName(QStringLiteral("Quillmar"));
    QCoreApplication::setApplicationName(flavor == Flavor::pro ? QStringLiteral("QuillmarPro") : QStringLiteral("Quillmar"));
    applyAppIdentity();
    // Before start-up selects the language, so that Qt's texts are translated in the first frame.
    const QtTranslations qtTexts(LocaleSettings::instance());
    // The empty directory selects the user's Documents folder, and loadRoot is true, so the engine
    // dereferenced below exists once run() has returned.
    StartupSequence startup({ flavor, {}, true });
    startup.run();
    // A missing home page is reported only when the command line named files; without files there
    // is nothing to lose and the app carries on.
    if (HomePageState *home = findHomePageState(*startup.engine()))
        addCommandLineFiles(*home, commandLine.files, printOnStandardError);
    else if (!commandLine.files.isEmpty())
        reportUncaughtError(QStringLiteral("no home screen to add the command line's files to"), QString());
    return app.exec();
}
