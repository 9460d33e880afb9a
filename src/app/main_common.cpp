#include "main_common.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>

int runMainApp(int argc, char **argv, Flavor flavor)
{
    QGuiApplication app(argc, argv);
    AppConfig::create(flavor);
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.load(QUrl(QStringLiteral("qrc:/Quillmar/qml/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}
