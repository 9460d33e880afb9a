// SPDX-License-Identifier: MIT
#include "startup/main_common.h"

#include "base/constants/platform_family.h"
#include "base/constants/qm_env.h"
#include "base/logger/logger.h"
#include "base/runtime/app_manager.h"
#include "core/crash/envelope_crash_reporter.h"
#include "core/i18n/locale_settings.h"
#include "core/platform/crash_reporter.h"
#include "core/platform/platform_services.h"
#include "core/runtime/error_reporting.h"
#include "core/settings/theme_storage.h"
#include "core/utils/sp_util.h"
#include "engine/concurrency/background_work.h"
#include "startup/app_command_line.h"
#include "startup/app_identity.h"
#include "startup/qt_translations.h"
#include "startup/quillmar_application.h"
#include "startup/root_bindings.h"
#include "startup/scene_graph_backend.h"
#include "startup/single_instance.h"
#include "startup/window_start_failure.h"
#include "texts/message_locale.h"
#include "ui/home/home_page_state.h"
#include "ui/settings/settings_controller.h"
#include "ui/shell/loading_overlay.h"
#include "ui/shell/route_breadcrumbs.h"

#include <QQuickStyle>
#include <QStandardPaths>
#include <QWindow>

#include <optional>

namespace {
const QSize kPhoneWindowSize(390, 844);
} // namespace

StartupSequence::StartupSequence(Options options)
    : m_options(std::move(options))
{
}

void StartupSequence::step(const QString &name, const std::function<void()> &body)
{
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
        Logger::setThreshold(LogLevel::Off);
        Logger::subscribe([](const LogRecord &record) {
            QMessageLogger(nullptr, 0, nullptr, Logger::developerLogCategory()).debug().noquote()
                << Logger::formatDeveloperLine(record);
        });
    });
    step(QStringLiteral("crashReporting"), [] {
        if (QmEnv::sentryEnabled()) {
            PlatformServices::setCrashReporter(std::make_unique<EnvelopeCrashReporter>());
            PlatformServices::crashReporter().init(crashReporterOptions(QmEnv::sentryDsn()));
        } else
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
        ThemeStorage::open(themeContainerName(AppConfig::shared().flavor == Flavor::pro), directory);
    });
    step(QStringLiteral("settingsController"), [] { SettingsController::registerLazily(); });
    step(QStringLiteral("root"), [this] {
        if (!m_options.loadRoot)
            return;
        configureAllocatorForLargeImages();
        chooseSceneGraphBackend();
        // The views are written for Material. Without a style set, Qt picks Fusion on
        // Linux desktops, whose busy indicator is repainted with QPainter on every frame.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        if (QmEnv::sentryEnabled())
            recordRouteChangesAsBreadcrumbs();
        m_engine = std::make_unique<QQmlApplicationEngine>();
        installUiPlatformServices(*m_engine);
    });
    step(QStringLiteral("translationProvider"), [this] {
        if (!m_engine)
            return;
        connectRootToLocale(*m_engine);
        m_engine->load(QUrl(QStringLiteral("qrc:/Quillmar/qml/Main.qml")));
        if (m_engine->rootObjects().isEmpty())
            throw std::runtime_error("the root window could not be loaded");
        // A phone shows the app on its whole screen; on a desktop (the phone family build)
        // the window takes a common phone's size instead, so the screens look as they would.
        if (auto *window = qobject_cast<QWindow *>(m_engine->rootObjects().constFirst()); window && isMobile())
            window->resize(kPhoneWindowSize);
    });
}

int runMainApp(int argc, char **argv, Flavor flavor)
{
    // --help, --version and usage errors are answered before anything is opened or shown, in
    // the environment's language like any tool's in the shell: the app's own choice of
    // language is a setting, and no setting is read yet.
    const CommandLineTexts &texts = commandLineTexts(messageLocaleFromEnvironment());
    const AppCommandLine commandLine = parseAppCommandLine(argumentsOf(argc, argv), texts);
    if (commandLine.action != AppCommandLine::Action::Run)
        return answerWithoutWindow(commandLine, texts);

    std::optional<WindowStartFailureExit> noWindowExit(std::in_place, texts);
    QuillmarApplication app(argc, argv);
    noWindowExit.reset();
    QCoreApplication::setOrganizationName(QStringLiteral("Quillmar"));
    QCoreApplication::setApplicationName(
        flavor == Flavor::pro ? QStringLiteral("QuillmarPro") : QStringLiteral("Quillmar"));
    applyAppIdentity();
    // A second start gives its files to the window that is already open, before loading
    // anything of its own.
    SingleInstance instance(QDBusConnection::sessionBus(), QStringLiteral(QUILLMAR_APP_ID));
    if (instance.claim(commandLine.files) == SingleInstance::Role::HandedOver)
        return 0;
    // Before start-up selects the language, so that Qt's texts are translated in the first frame.
    const QtTranslations qtTexts(LocaleSettings::instance());
    StartupSequence startup({ flavor, {}, true });
    startup.run();
    if (HomePageState *home = findHomePageState(*startup.engine())) {
        addCommandLineFiles(*home, commandLine.files, texts, printOnStandardError);
        QObject::connect(
            &instance, &SingleInstance::filesReceived, home, [home, printed = &texts](const QStringList &files) {
                addCommandLineFiles(*home, files, *printed, printOnStandardError);
            });
    } else if (!commandLine.files.isEmpty())
        reportUncaughtError(QStringLiteral("no home screen to add the command line's files to"), QString());
    if (auto *window = qobject_cast<QWindow *>(startup.engine()->rootObjects().value(0)))
        QObject::connect(&instance, &SingleInstance::activationRequested, window, [window] { raiseWindow(*window); });
    return app.exec();
}
