// SPDX-License-Identifier: MIT
// Every work pool thread that drew text ends while the application object still exists
// (the app and the command line keep it on main's stack): a thread's font caches are
// freed only when it ends, and only while the application exists. Exit code 0 when every
// thread ended in time, 1 otherwise.
#include "engine/concurrency/background_work.h"

#include <QFuture>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>
#include <QThreadStorage>
#include <QtConcurrent>

#include <atomic>
#include <cstdio>

namespace {
std::atomic<int> g_threadsThatDrew { 0 };
std::atomic<int> g_endedWithTheApplication { 0 };
std::atomic<int> g_endedWithoutIt { 0 };

// Destroyed when its thread ends, telling whether the application was still there. Held
// the way Qt holds a thread's font cache, so it goes exactly when that would.
struct ThreadEndWitness {
    ~ThreadEndWitness() { (QCoreApplication::instance() ? g_endedWithTheApplication : g_endedWithoutIt).fetch_add(1); }
};
QThreadStorage<ThreadEndWitness *> g_witnesses;

// Text drawn on every pool thread at once, so that each has font caches of its own.
void drawTextOnEveryPoolThread()
{
    QThreadPool &pool = workPool();
    const int threads = pool.maxThreadCount();
    QSemaphore allStarted;
    QList<QFuture<void>> tasks;
    for (int t = 0; t < threads; ++t) {
        tasks << QtConcurrent::run(&pool, [&allStarted, threads] {
            allStarted.release();
            allStarted.acquire(threads); // no task ends before all have a thread of their own
            allStarted.release(threads);
            QImage canvas(200, 60, QImage::Format_ARGB32_Premultiplied);
            canvas.fill(Qt::white);
            QPainter painter(&canvas);
            painter.drawText(canvas.rect(), QStringLiteral("Only for ACME"));
            painter.end();
            g_witnesses.setLocalData(new ThreadEndWitness);
            g_threadsThatDrew.fetch_add(1);
        });
    }
    for (QFuture<void> &task : tasks)
        task.waitForFinished();
}

bool report()
{
    const int drew = g_threadsThatDrew.load();
    const int inTime = g_endedWithTheApplication.load();
    const int late = g_endedWithoutIt.load();
    std::fprintf(
        stderr, "threads that drew text: %d; ended with the application: %d; ended after it: %d\n", drew, inTime, late);
    return drew > 0 && inTime == drew && late == 0;
}

int argcForQt = 1;
char programName[] = "work_pool_lifetime";
char *argvForQt[] = { programName, nullptr };
} // namespace

int main()
{
    {
        QGuiApplication application(argcForQt, argvForQt);
        drawTextOnEveryPoolThread();
    }
    return report() ? 0 : 1;
}
