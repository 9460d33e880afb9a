// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The input-blocking overlay of the preview and save jobs: a busy indicator, or a
// success / error / information message that goes away by itself after two seconds.
class LoadingOverlay : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(State state READ state NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString progress READ progress NOTIFY changed)
    Q_PROPERTY(bool visible READ visible NOTIFY changed)
    Q_PROPERTY(bool blocksInput READ blocksInput NOTIFY changed)
    Q_PROPERTY(bool transparentMask READ transparentMask NOTIFY changed)

public:
    enum State { Hidden, Busy, Success, Error, Info };
    Q_ENUM(State)

    static constexpr int kMessageMilliseconds = 2000;

    static LoadingOverlay &instance();
    static LoadingOverlay *create(QQmlEngine *, QJSEngine *);

    // Start-up: the mask is transparent and swallows all input while shown.
    void configure(bool transparentMask, bool blocksInput);

    Q_INVOKABLE void show();
    // While busy: how far a batch is ("3 / 9"); a batch of one shows no count.
    Q_INVOKABLE void setProgress(int done, int total);
    Q_INVOKABLE void dismiss();
    // The user asked to stop the job under way (the overlay's Cancel, or Escape): the job
    // that showed the overlay stops and takes it away.
    Q_INVOKABLE void requestCancel();
    // How a save ended: success when every result was stored, failure when none was,
    // and the two counts in between. Into one document, `saved` counts its pages.
    Q_INVOKABLE void showSaveSummary(int saved, int total, bool oneDocument);
    Q_INVOKABLE void showSuccess(const QString &message);
    Q_INVOKABLE void showError(const QString &message);
    void showInfo(const QString &message);

    State state() const { return m_state; }
    QString message() const { return m_message; }
    QString progress() const { return m_progress; }
    bool visible() const { return m_state != Hidden; }
    bool blocksInput() const { return m_blocksInput; }
    bool transparentMask() const { return m_transparentMask; }

signals:
    void changed();
    void cancelRequested();

private:
    LoadingOverlay();
    void setState(State state, const QString &message);

    State m_state = Hidden;
    QString m_message;
    QString m_progress;
    bool m_blocksInput = true;
    bool m_transparentMask = true;
    QTimer m_messageTimer;
};
