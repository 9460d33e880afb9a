// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// How a request for a compose window ended. The app never sends mail itself: it only asks the
// user's mail client for a new message with the files attached.
struct ComposeOutcome {
    enum class Status {
        opened, // the mail client was asked for a compose window
        cancelled, // the user declined (a chooser of mail apps closed): not a failure
        noMailClient, // neither the desktop portal nor xdg-email can open a mail client
        failed, // something else went wrong; see error
    };
    Status status = Status::failed;
    QString error; // why, in English (for the log and a dialog's detail); empty unless it failed

    bool isFailure() const { return status == Status::noMailClient || status == Status::failed; }
};

class EmailComposer {
public:
    virtual ~EmailComposer() = default;
    // Opens the user's mail client on a new message with these files attached and this
    // subject. `parentWindow` identifies the window asking, for dialogs the desktop shows
    // on its behalf ("x11:<hex id>", or empty). Never blocks; `done` runs once, on the
    // thread that called, unless the composer is destroyed first.
    virtual void compose(const QStringList &attachmentPaths, const QString &subject, const QString &parentWindow,
        std::function<void(const ComposeOutcome &)> done)
        = 0;
};
