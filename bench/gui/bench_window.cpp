// SPDX-License-Identifier: MIT
// The app as a user meets it, in its real window: nine photos added, then Preview and Save
// clicked with the mouse. Prints how soon the overlay is on screen after each click, the
// longest gap between two frames while each job runs, the time from the Save click to the
// final message (the folder picker answers at once), and the resident memory at each
// stage. Run it on a real platform (xcb under Xvfb), not offscreen: bench/gui/run.sh.
// Usage: bench_window PHOTO... (nine 12-megapixel photos for the published figures).

#include "core/platform/platform_services.h"
#include "engine/concurrency/background_work.h"
#include "startup/main_common.h"
#include "startup/quillmar_application.h"
#include "test_harness.h"
#include "ui/home/home_page_state.h"
#include "ui/home/watermark_jobs.h"
#include "ui/shell/app_navigator.h"
#include "ui/shell/loading_overlay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {
class FixedFolderPicker final : public FolderPicker {
public:
    explicit FixedFolderPicker(QString folder)
        : m_folder(std::move(folder))
    {
    }
    void pickFolder(std::function<void(const FolderOutcome &)> done) override { done({ m_folder, QString() }); }

private:
    QString m_folder;
};

// Frame swaps, stamped on the render thread as they happen.
class FrameClock {
public:
    explicit FrameClock(QQuickWindow *window)
    {
        m_clock.start();
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [this] {
                QMutexLocker lock(&m_mutex);
                m_frames << m_clock.nsecsElapsed();
            },
            Qt::DirectConnection);
    }
    qint64 now() const { return m_clock.nsecsElapsed(); }
    // The first frame swapped at or after `from`, in ns; -1 if none.
    qint64 firstFrameAfter(qint64 from)
    {
        QMutexLocker lock(&m_mutex);
        for (qint64 frame : std::as_const(m_frames)) {
            if (frame >= from)
                return frame;
        }
        return -1;
    }
    int countBetween(qint64 from, qint64 to)
    {
        QMutexLocker lock(&m_mutex);
        return int(std::count_if(
            m_frames.cbegin(), m_frames.cend(), [&](qint64 frame) { return frame >= from && frame <= to; }));
    }
    // The widest gap between frames (or the interval's ends) in [from, to], in ns.
    qint64 longestGap(qint64 from, qint64 to)
    {
        QMutexLocker lock(&m_mutex);
        qint64 previous = from;
        qint64 longest = 0;
        for (qint64 frame : std::as_const(m_frames)) {
            if (frame < from || frame > to)
                continue;
            longest = std::max(longest, frame - previous);
            previous = frame;
        }
        return std::max(longest, to - previous);
    }

private:
    QElapsedTimer m_clock;
    QMutex m_mutex;
    QList<qint64> m_frames;
};

long residentMegabytes(const char *field = "VmRSS:")
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong() / 1024;
    }
    return -1;
}

// Lets the peak resident size start again from the current one.
void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void settle(int milliseconds) { QTest::qWait(milliseconds); }

// Waits until no pool thread has worked for a second (thumbnails decoded).
void settleUntilPoolIdle()
{
    QElapsedTimer idleFor;
    idleFor.start();
    while (idleFor.elapsed() < 1000) {
        settle(100);
        if (workPool().activeThreadCount() > 0)
            idleFor.restart();
    }
}

double ms(qint64 ns) { return double(ns) / 1e6; }

// CPU time used so far by this process and by the X server, in ms: what drawing costs the
// machine, which wall time under load cannot show.
double processCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double xServerCpuMs()
{
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &pid : pids) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (!comm.open(QIODevice::ReadOnly) || !comm.readAll().startsWith("Xvfb"))
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // utime and stime are the 14th and 15th fields, counted after the command's closing parenthesis.
        const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
        const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
        return ticks * 1e3 / double(sysconf(_SC_CLK_TCK));
    }
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    QuillmarApplication app(argc, argv);
    const QStringList paths = app.arguments().mid(1);
    if (paths.isEmpty()) {
        std::fprintf(stderr, "usage: bench_window PHOTO...\n");
        return 2;
    }
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    QCoreApplication::setOrganizationName(QStringLiteral("Quillmar"));
    QCoreApplication::setApplicationName(QStringLiteral("QuillmarBench"));
    StartupSequence startup({ Flavor::free, home.filePath(QStringLiteral("Documents")), true });
    startup.run();
    QTemporaryDir out;
    PlatformServices::setFolderPicker(std::make_unique<FixedFolderPicker>(out.path()));

    auto *window = qobject_cast<QQuickWindow *>(startup.engine()->rootObjects().value(0));
    window->resize(1280, 1000);
    window->show();
    if (!QTest::qWaitForWindowExposed(window)) {
        std::fprintf(stderr, "the window did not appear\n");
        return 1;
    }
    const auto find
        = [window](const char *name) { return UiHarness::findIn(window->contentItem(), QLatin1String(name)); };
    auto *state = find("homePage")->property("homeState").value<HomePageState *>();
    FrameClock frames(window);
    settle(1000);
    const long emptyWindow = residentMegabytes();

    // What one frame of the busy overlay costs with nothing else running: CPU time, which
    // wall time under load cannot show.
    const auto busyOverlayCost = [&] {
        const double appBefore = processCpuMs(), xBefore = xServerCpuMs();
        const qint64 from = frames.now();
        LoadingOverlay::instance().show();
        settle(5000);
        const qint64 to = frames.now();
        LoadingOverlay::instance().dismiss();
        settle(500);
        const int count = std::max(1, frames.countBetween(from, to));
        struct Cost {
            double framesPerSecond, appMs, xServerMs;
        };
        return Cost { count / (ms(to - from) / 1000), (processCpuMs() - appBefore) / count,
            (xServerCpuMs() - xBefore) / count };
    };
    const auto emptyCost = busyOverlayCost();

    QList<FileWrapper> photos;
    for (const QString &path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 2;
        }
        photos << FileWrapper { path, file.readAll(), QFileInfo(path).fileName() };
    }
    state->images()->append(photos);
    state->textField()->didChange(QStringLiteral("Only for the rental agreement with ACME"));
    settleUntilPoolIdle();
    const long withPhotos = residentMegabytes();
    const auto photosCost = busyOverlayCost();

    // Clicks the button the way a mouse does, then waits for the job's end signal.
    const auto clickAndWait = [&](const char *button, auto finished) {
        QQuickItem *item = find(button);
        QQuickItem *scroller = find("homeScroller");
        scroller->setProperty(
            "contentY", std::max(0.0, scroller->property("contentHeight").toDouble() - scroller->height()));
        settle(300);
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QEventLoop untilFinished;
        auto connection = QObject::connect(&state->jobs(), finished, &untilFinished, &QEventLoop::quit);
        const qint64 clicked = frames.now();
        qint64 overlayUp = -1;
        qint64 storingFrom = -1; // the count starts again at 0 when storing begins
        int countStarts = 0;
        auto overlayWatch = QObject::connect(&LoadingOverlay::instance(), &LoadingOverlay::changed, [&] {
            if (overlayUp < 0 && LoadingOverlay::instance().state() == LoadingOverlay::Busy)
                overlayUp = frames.now();
            if (LoadingOverlay::instance().progress().startsWith(QLatin1String("0 /")) && ++countStarts == 2)
                storingFrom = frames.now();
        });
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre);
        QTimer::singleShot(600000, &untilFinished, &QEventLoop::quit);
        untilFinished.exec();
        const qint64 ended = frames.now();
        QObject::disconnect(connection);
        QObject::disconnect(overlayWatch);
        const qint64 overlayFrame = overlayUp < 0 ? -1 : frames.firstFrameAfter(overlayUp);
        struct Result {
            double overlayVisible, longestGap, total, storing;
            qint64 clicked;
        };
        return Result { overlayFrame < 0 ? -1 : ms(overlayFrame - clicked), ms(frames.longestGap(clicked, ended)),
            ms(ended - clicked), storingFrom < 0 ? 0 : ms(ended - storingFrom), clicked };
    };

    // The first stamped photo on screen: polled from the gallery's opening, since its page
    // only exists from then on.
    qint64 firstPhotoShown = -1;
    QTimer firstPhotoPoll;
    firstPhotoPoll.setInterval(2);
    QObject::connect(&firstPhotoPoll, &QTimer::timeout, [&] {
        QQuickItem *pages = find("galleryPages");
        auto *page = pages ? pages->property("currentItem").value<QQuickItem *>() : nullptr;
        QObject *image = page ? UiHarness::findIn(page, QStringLiteral("galleryImage")) : nullptr;
        if (image && image->property("status").toInt() == 1) {
            firstPhotoShown = frames.now();
            firstPhotoPoll.stop();
        }
    });
    auto previewOpened
        = QObject::connect(&state->jobs(), &WatermarkJobs::previewReady, [&] { firstPhotoPoll.start(); });
    const auto preview = clickAndWait("previewBtn", &WatermarkJobs::previewFinished);
    QObject::disconnect(previewOpened);
    while (firstPhotoPoll.isActive() && ms(frames.now() - preview.clicked) < 60000)
        QTest::qWait(5);
    settle(300);
    const qint64 firstPhotoFrame = firstPhotoShown < 0 ? -1 : frames.firstFrameAfter(firstPhotoShown);
    settle(1500);
    const long galleryOpen = residentMegabytes();

    // The shown page zoomed to two screen pixels per preview pixel: from the zoom settling
    // (the page asks for the visible part once it has not moved for 150 ms) to the first
    // frame with the saved details over it.
    const auto zoomDetail = [&] {
        QQuickItem *page = find("galleryPages")->property("currentItem").value<QQuickItem *>();
        QObject *detail = UiHarness::findIn(page, QStringLiteral("galleryDetail"));
        qint64 asked = -1;
        qint64 ready = -1;
        QEventLoop untilReady;
        auto askedWatch = QObject::connect(detail, SIGNAL(sourceChanged(QUrl)), &untilReady, SLOT(quit()));
        const qint64 zoomed = frames.now();
        QMetaObject::invokeMethod(page, "zoomAt", Q_ARG(QVariant, 2.0 / page->property("fitScale").toDouble()),
            Q_ARG(QVariant, QPointF(page->width() / 2, page->height() / 2)));
        QTimer::singleShot(60000, &untilReady, &QEventLoop::quit);
        untilReady.exec();
        asked = frames.now();
        QObject::disconnect(askedWatch);
        while (detail->property("status").toInt() != 1 && ms(frames.now() - asked) < 60000)
            QTest::qWait(1);
        ready = frames.now();
        settle(300);
        const qint64 shown = frames.firstFrameAfter(ready);
        struct Result {
            double asked, shown;
        };
        return Result { ms(asked - zoomed), shown < 0 ? -1 : ms(shown - asked) };
    };
    const auto detail = zoomDetail();
    NavigatorUtil::pop();
    settle(1500);
    const long galleryClosed = residentMegabytes();

    resetPeakMemory();
    const long beforeSave = residentMegabytes();
    const auto save = clickAndWait("saveBtn", &WatermarkJobs::saveFinished);
    const long peakSave = residentMegabytes("VmHWM:");
    const long afterSave = residentMegabytes();
    const QString message = LoadingOverlay::instance().message();

    const bool softwareRenderer = window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    std::printf("platform: %s, renderer: %s, photos: %lld\n", qPrintable(QGuiApplication::platformName()),
        softwareRenderer ? "Qt Quick software" : "OpenGL", static_cast<long long>(photos.size()));
    for (const auto &[label, cost] :
        { std::pair { "empty window", emptyCost }, std::pair { "nine photos", photosCost } })
        std::printf("busy overlay, %s: %.1f frames/s, CPU per frame %.1f ms in the app, %.1f ms in the X server\n",
            label, cost.framesPerSecond, cost.appMs, cost.xServerMs);
    std::printf(
        "preview: overlay on screen %.0f ms after the click, longest frame gap %.0f ms, first photo on screen after "
        "%.0f ms, all nine stamped after %.0f ms\n",
        preview.overlayVisible, preview.longestGap, firstPhotoFrame < 0 ? -1 : ms(firstPhotoFrame - preview.clicked),
        preview.total);
    std::printf(
        "zoom: details asked for %.0f ms after the zoom, on screen %.0f ms after that\n", detail.asked, detail.shown);
    std::printf("save: overlay on screen %.0f ms after the click, longest frame gap %.0f ms, message after %.0f ms "
                "(storing the last %.0f ms) (%s)\n",
        save.overlayVisible, save.longestGap, save.total, save.storing, qPrintable(message));
    std::printf("memory (MB): empty window %ld, nine photos added %ld, gallery open %ld, gallery closed %ld, "
                "before save %ld, peak during save %ld, after the message %ld\n",
        emptyWindow, withPhotos, galleryOpen, galleryClosed, beforeSave, peakSave, afterSave);
    return message == QStringLiteral("Saved successfully") ? 0 : 1;
}
