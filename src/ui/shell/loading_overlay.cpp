// SPDX-License-Identifier: MIT
#include "ui/shell/loading_overlay.h"

#include "core/i18n/locale_settings.h"

#include <QJSEngine>

// Runs the overlay as a small state machine: hidden, busy, or showing a message that a single-shot
// timer takes away. Every transition goes through setState(), which also clears the progress text,
// and one changed() signal covers all updates. Cancelling is only a request; the overlay stays
// busy until someone calls dismiss() or shows a result.
LoadingOverlay::LoadingOverlay()
{
    m_messageTimer.setSingleShot(true);
    m_messageTimer.setInterval(kMessageMilliseconds);
    connect(&m_messageTimer, &QTimer::timeout, this, &LoadingOverlay::dismiss);
}

LoadingOverlay &LoadingOverlay::instance()
{
    static LoadingOverlay *overlay = new LoadingOverlay;
    return *overlay;
}

LoadingOverlay *LoadingOverlay::create(QQmlEngine *, QJSEngine *)
{
    LoadingOverlay *overlay = &instance();
    QJSEngine::setObjectOwnership(overlay, QJSEngine::CppOwnership);
    return overlay;
}

void LoadingOverlay::configure(bool transparentMask, bool blocksInput)
{
    m_transparentMask = transparentMask;
    m_blocksInput = blocksInput;
    emit changed();
}

void LoadingOverlay::show()
{
    // The timer of an earlier message may still be running, and its timeout would hide the busy
    // overlay.
    m_messageTimer.stop();
    setState(Busy, {});
}

void LoadingOverlay::setProgress(int done, int total)
{
    if (m_state != Busy)
        return;
    // Progress shows only for several items: 2 of 5 gives "2 / 5", while a total of 1 gives an
    // empty text.
    const QString progress = total > 1 ? QStringLiteral("%1 / %2").arg(done).arg(total) : QString();
    if (progress == m_progress)
        return;
    m_progress = progress;
    emit changed();
}

void LoadingOverlay::dismiss()
{
    m_messageTimer.stop();
    setState(Hidden, {});
}

void LoadingOverlay::requestCancel()
{
    if (m_state == Busy)
        emit cancelRequested();
}

void LoadingOverlay::showSuccess(const QString &message)
{
    setState(Success, message);
    // Starting a running timer restarts it, so a message that replaces another gets its full time.
    m_messageTimer.start();
}

void LoadingOverlay::showError(const QString &message)
{
    setState(Error, message);
    m_messageTimer.start();
}

void LoadingOverlay::showInfo(const QString &message)
{
    setState(Info, message);
    m_messageTimer.start();
}

void LoadingOverlay::showSaveSummary(int saved, int total, bool oneDocument)
{
    const auto &texts = LocaleSettings::instance().translations().homePage();
    // Tested first, so 0 of 0 counts as a failure, not a success. With 3 of 5 saved, the last
    // branch reports 3 saved and 2 failed.
    if (saved <= 0)
        showError(texts.savedFailure());
    else if (saved >= total)
        showSuccess(oneDocument ? texts.savedPdf().arg(saved) : texts.savedSuccess());
    else
        showInfo(
            oneDocument ? texts.savedPdfPartly().arg(saved).arg(total - saved) : texts.saveInfo(saved, total - saved));
}

void LoadingOverlay::setState(State state, const QString &message)
{
    // Leftover progress counts as a difference, so show() while already busy still clears an old
    // "2 / 5".
    if (state == m_state && message == m_message && m_progress.isEmpty())
        return;
    m_state = state;
    m_message = message;
    m_progress.clear();
    emit changed();
}
