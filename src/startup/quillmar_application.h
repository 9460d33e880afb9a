// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>

// The application object: a widgets application, for the system file dialogs. An exception
// escaping an event handler ends in the platform error hook instead of ending the process.
class QuillmarApplication : public QApplication {
public:
    QuillmarApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

private:
    // A session that ends (SIGTERM, SIGINT) closes the app the way closing its window does.
    void quitOnTerminationSignals();
};
