#pragma once

#include <QGuiApplication>

// The application object; an exception escaping an event handler ends in the platform
// error hook instead of taking the process down.
class QuillmarApplication : public QGuiApplication {
public:
    QuillmarApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
