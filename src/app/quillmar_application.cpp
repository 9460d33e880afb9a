/*
 * Catches exceptions at the point where Qt delivers an event, so they do not unwind through the
 * event loop. The answer of reportUncaughtError() becomes the event's result.
 */
#include "quillmar_application.h"

#include "app/error_reporting.h"

#include <exception>

QuillmarApplication::QuillmarApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool QuillmarApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        return reportUncaughtError(QString::fromUtf8(e.what()), QString());
    } catch (...) {
        return reportUncaughtError(QStringLiteral("unknown exception"), QString());
    }
}
