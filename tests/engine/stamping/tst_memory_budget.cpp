// SPDX-License-Identifier: MIT
#include "engine/decode/image_loader.h"
#include "engine/memory/memory_budget.h"
#include "engine/watermark_error.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

#include <atomic>
#include <cstdio>

namespace {
// Checks how much memory image work may take: how a budget is shared out and given back, how its
// size follows from the limits on the process, and how those limits are read from cgroup files.
// The arithmetic is tested on made-up figures and the reading on a made-up directory tree, so
// neither depends on the machine. The last two tests need real limits, so they start this same
// executable again through a shell that sets one. An environment variable tells that child to
// print a short report instead of running tests, and the parent searches the text.
constexpr qint64 kMiB = 1024 * 1024;
constexpr qint64 kGiB = 1024 * kMiB;

// QVERIFY returns from this helper, not from the calling test. The file is closed on return, so
// the content is on disk before anything reads it.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// When run as a child under a limit set by the shell, the child prints what it found:
// its budget, and how a photo needing more than that is refused.
constexpr char kChildVariable[] = "QUILLMAR_BUDGET_CHILD";

// The parent judges the printed words and not the exit code, so a refusal also returns 0. Changing
// a message here means changing the searches in the two tests that call childReport().
int runAsChild()
{
    // Printed before the picture is made, so the parent can read the budget even when the later
    // steps are refused.
    std::printf("budget %lld\n", static_cast<long long>(MemoryBudget::global().capacity()));
    // Grey, so that making it takes a quarter of what decoding it reserves.
    QImage white(10000, 8000, QImage::Format_Grayscale8);
    // A QImage whose pixels cannot be allocated is null. Here that takes 10000 x 8000 = 80,000,000
    // bytes.
    if (white.isNull()) {
        std::printf("refused: cannot even make the test picture\n");
        return 0;
    }
    // New pixels are uninitialised. One flat colour also compresses to a small JPEG, which leaves
    // the limit to the decoding.
    white.fill(Qt::white);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    white.save(&buffer, "jpeg");
    // Frees the 80,000,000 bytes before decoding, so the source picture does not use up memory
    // under the limit.
    white = QImage();
    try {
        const QImage image = loadImage(jpeg);
        std::printf("decoded %d x %d\n", image.width(), image.height());
    } catch (const WatermarkError &error) {
        std::printf("refused: %s\n", error.what());
    }
    return 0;
}

// The child's report, run under `shellLimit` (a ulimit command).
QString childReport(const QString &shellLimit)
{
    // The words after the script in sh -c become $0, so the path needs no quoting of its own. With
    // exec the program replaces the shell and keeps its process id, its limits and its cgroup.
    // Because of && a limit that cannot be set stops the program from starting, and the report
    // then holds the shell's complaint without a budget line.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral("/bin/sh"),
        { QStringLiteral("-c"), shellLimit + QStringLiteral(" && exec \"$0\""),
            QCoreApplication::applicationFilePath() });
    child.waitForFinished(60'000);
    return QString::fromUtf8(child.readAllStandardOutput() + child.readAllStandardError());
}
} // namespace

// Lets MemoryLimits be a column of test data. The macro has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(MemoryLimits)

class TestMemoryBudget : public QObject {
    Q_OBJECT

private slots:
    // A request that does not fit waits for memory given back, then proceeds.
    void aRequestThatDoesNotFitWaitsForMemoryGivenBack()
    {
        MemoryBudget budget(100);
        // Held in an optional so that it can be given back in the middle of the test by reset().
        auto first = std::make_optional(budget.reserve(60, QStringLiteral("first")));
        std::atomic<bool> secondReserved = false;
        // Runs on another thread because reserve() blocks its caller, and this thread has to give
        // the memory back.
        QFuture<void> second = QtConcurrent::run([&] {
            const MemoryReservation reservation = budget.reserve(60, QStringLiteral("second"));
            secondReserved = true;
        });
        // Time for the second request to reach its wait. A slow start cannot fail the next check,
        // since the flag is then still false.
        QTest::qWait(50);
        QVERIFY(!secondReserved);
        QCOMPARE(budget.available(), 40);
        first.reset();
        second.waitForFinished();
        QVERIFY(secondReserved);
        // The second reservation ended with the lambda, so both lots of 60 are back.
        QCOMPARE(budget.available(), 100);
    }

    void aRequestAboveTheCapacityIsRefusedAtOnce()
    {
        MemoryBudget budget(100);
        const MemoryReservation held = budget.reserve(90, QStringLiteral("held"));
        // 101 can never fit into 100. Waiting would hang the test, as the 90 are held until it
        // ends.
        QVERIFY_THROWS_EXCEPTION(WatermarkError, budget.reserve(101, QStringLiteral("huge")));
        // The refused request took nothing: 100 - 90 = 10.
        QCOMPARE(budget.available(), 10);
    }

    // Moving a reservation moves the duty to give it back; it is never given back twice.
    void aMovedReservationIsGivenBackOnce()
    {
        MemoryBudget budget(100);
        {
            MemoryReservation outer;
            {
                MemoryReservation inner = budget.reserve(30, QStringLiteral("inner"));
                outer = std::move(inner);
            }
            // The moved-from reservation has been destroyed by now, and the 30 are still held by
            // the outer one.
            QCOMPARE(budget.available(), 70);
            // The 20 are reserved while the 30 are still held, and the assignment then gives the
            // 30 back. 100 - 20 leaves 80; losing the old reservation would leave 50.
            outer = budget.reserve(20, QStringLiteral("replacement"));
            QCOMPARE(budget.available(), 80);
        }
        QCOMPARE(budget.available(), 100);
    }

    // The budget is half of what the tightest limit leaves, never below a floor.
    void budgetFollowsTheTightestLimit_data()
    {
        // The figures in a row are, in order: physical memory, the ulimit -v and ulimit -d limits,
        // what the process already uses of those, then the cgroup's limit, use and reclaimable
        // cache. Zero stands for no limit, and rows leave off the last figure when it is zero.
        QTest::addColumn<MemoryLimits>("limits");
        QTest::addColumn<qint64>("budget");
        // The process's own 200 MiB are not taken off physical memory: half of 16 GiB is 8 GiB.
        QTest::newRow("physical memory only") << MemoryLimits { 16 * kGiB, 0, 0, 200 * kMiB, 0, 0 } << 8 * kGiB;
        // Own use does count against a ulimit: (2048 - 512) / 2 = 768 MiB.
        QTest::newRow("ulimit -v") << MemoryLimits { 16 * kGiB, 2 * kGiB, 0, 512 * kMiB, 0, 0 }
                                   << (2 * kGiB - 512 * kMiB) / 2;
        QTest::newRow("ulimit -d") << MemoryLimits { 16 * kGiB, 0, 1 * kGiB, 200 * kMiB, 0, 0 }
                                   << (1 * kGiB - 200 * kMiB) / 2;
        QTest::newRow("cgroup memory.max") << MemoryLimits { 16 * kGiB, 0, 0, 0, 3 * kGiB, 1 * kGiB } << (2 * kGiB) / 2;
        // The ulimit leaves 4 GiB and the cgroup 1 GiB, so the cgroup decides.
        QTest::newRow("cgroup tighter than ulimit")
            << MemoryLimits { 16 * kGiB, 4 * kGiB, 0, 0, 1 * kGiB, 0 } << 512 * kMiB;
        // 300 - 400 MiB is below zero, so the floor of 64 MiB applies.
        QTest::newRow("limit already used up")
            << MemoryLimits { 16 * kGiB, 300 * kMiB, 0, 400 * kMiB, 0, 0 } << 64 * kMiB;
        QTest::newRow("nothing known") << MemoryLimits {} << 1 * kGiB;
        // Of the 3686 MiB in use 3174 are cache, so 512 really count: (4096 - 512) / 2 = 1792 MiB.
        QTest::newRow("cgroup holding file cache")
            << MemoryLimits { 16 * kGiB, 0, 0, 0, 4 * kGiB, 3686 * kMiB, 3174 * kMiB } << (4096 - 512) * kMiB / 2;
        QTest::newRow("cgroup whose cache is all it holds")
            << MemoryLimits { 16 * kGiB, 0, 0, 0, 4 * kGiB, 3 * kGiB, 3 * kGiB } << 2 * kGiB;
        // Use less cache stops at zero, so the whole 1 GiB is left. Without that stop 100 - 900
        // would add 800 MiB to the limit and give a budget of 912 MiB.
        QTest::newRow("cache figure above what the cgroup holds")
            << MemoryLimits { 16 * kGiB, 0, 0, 0, 1 * kGiB, 100 * kMiB, 900 * kMiB } << 512 * kMiB;
        // Cache makes up all the cgroup's use, so it leaves 4 GiB and the ulimit's 2 GiB are
        // tighter.
        QTest::newRow("ulimit tighter than a cgroup of file cache")
            << MemoryLimits { 16 * kGiB, 2 * kGiB, 0, 0, 4 * kGiB, 3 * kGiB, 3 * kGiB } << 1 * kGiB;
    }
    void budgetFollowsTheTightestLimit()
    {
        QFETCH(MemoryLimits, limits);
        QFETCH(qint64, budget);
        QCOMPARE(memoryBudgetFor(limits), budget);
    }

    // cgroup v2 and v1 hierarchies as the kernel shows them: the limit of our own group
    // or of any group above it, whichever leaves less, and "max" for none. The file cache a
    // group holds is reclaimable, so it counts as left.
    void readsTheCgroupLimitAboveUs_data()
    {
        QTest::addColumn<QString>("procCgroup");
        QTest::addColumn<QStringList>("files"); // path=content
        // Values streamed into a row must have exactly the column's type, hence qint64(0) in the
        // rows and not a plain 0.
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<qint64>("inUse");
        QTest::addColumn<qint64>("reclaimable");
        // The v2 rows put this file at the root of the hierarchy; the v1 rows go without it.
        const QString controllers = QStringLiteral("cgroup.controllers=memory");
        QTest::newRow("v2, own limit, no memory.stat")
            << QStringLiteral("0::/user.slice/app.scope\n")
            << QStringList { controllers, QStringLiteral("user.slice/app.scope/memory.max=1073741824"),
                   QStringLiteral("user.slice/app.scope/memory.current=104857600"),
                   QStringLiteral("user.slice/memory.max=max") }
            << 1 * kGiB << 100 * kMiB << qint64(0);
        QTest::newRow("v2, parent's limit")
            << QStringLiteral("0::/user.slice/app.scope\n")
            << QStringList { controllers, QStringLiteral("user.slice/app.scope/memory.max=max"),
                   QStringLiteral("user.slice/memory.max=536870912"), QStringLiteral("user.slice/memory.current=0") }
            << 512 * kMiB << qint64(0) << qint64(0);
        // With no limit the use and the cache are reported as zero too, although memory.stat lists
        // a gigabyte of cache.
        QTest::newRow("v2, no limit") << QStringLiteral("0::/a\n")
                                      << QStringList { controllers, QStringLiteral("a/memory.max=max"),
                                             QStringLiteral("a/memory.stat=inactive_file 1073741824\n") }
                                      << qint64(0) << qint64(0) << qint64(0);
        // Inactive and active file cache are added: 2254438400 + 1073741824 = 3328180224 bytes,
        // which is 3174 MiB.
        QTest::newRow("v2, limit full of file cache")
            << QStringLiteral("0::/box\n")
            << QStringList { controllers, QStringLiteral("box/memory.max=4294967296"),
                   QStringLiteral("box/memory.current=3865051136"),
                   QStringLiteral("box/memory.stat=anon 314572800\nfile 3328180224\nkernel 25165824\n"
                                  "inactive_anon 314572800\nactive_anon 0\ninactive_file 2254438400\n"
                                  "active_file 1073741824\nunevictable 0\nfile_dirty 0\n") }
            << 4 * kGiB << 3686 * kMiB << 3174 * kMiB;
        // Without the cache the child would look fuller than its parent.
        QTest::newRow("v2, the parent leaves less once the child's cache counts")
            << QStringLiteral("0::/user.slice/app.scope\n")
            << QStringList { controllers, QStringLiteral("user.slice/app.scope/memory.max=2147483648"),
                   QStringLiteral("user.slice/app.scope/memory.current=2040109465"),
                   QStringLiteral("user.slice/app.scope/memory.stat=inactive_file 1610612736\nactive_file 0\n"),
                   QStringLiteral("user.slice/memory.max=3221225472"),
                   QStringLiteral("user.slice/memory.current=2040109465") }
            << 3 * kGiB << qint64(2040109465) << qint64(0);
        // Just the last line counts, even without a newline: 2097152 bytes are 2 MiB. The others
        // have a value that is no number, negative or too large for 64 bits, no value at all, a
        // word too many, a leading space or another key.
        QTest::newRow("v2, malformed memory.stat")
            << QStringLiteral("0::/box\n")
            << QStringList { controllers, QStringLiteral("box/memory.max=1073741824"),
                   QStringLiteral("box/memory.current=536870912"),
                   QStringLiteral("box/memory.stat=inactive_file lots\nactive_file -5\ninactive_filex 7\n"
                                  "active_file\n inactive_file 9\nfile 536870912\nactive_file 1048576 extra\n"
                                  "inactive_file 99999999999999999999\ninactive_file 2097152") }
            << 1 * kGiB << 512 * kMiB << 2 * kMiB;
        // An unreadable limit counts as no limit, so the valid use and cache beside it are dropped
        // as well.
        QTest::newRow("v2, malformed limit and use")
            << QStringLiteral("0::/box\n")
            << QStringList { controllers, QStringLiteral("box/memory.max=lots"),
                   QStringLiteral("box/memory.current=536870912"),
                   QStringLiteral("box/memory.stat=inactive_file 2097152\n") }
            << qint64(0) << qint64(0) << qint64(0);
        // The path comes from the memory line, not from cpu or the 0:: entry. The root's limit is
        // so large that the group's own 256 MiB leave less.
        QTest::newRow("v1 memory controller")
            << QStringLiteral("5:cpu:/x\n4:memory:/docker/abc\n0::/\n")
            << QStringList { QStringLiteral("memory/docker/abc/memory.limit_in_bytes=268435456"),
                   QStringLiteral("memory/docker/abc/memory.usage_in_bytes=16777216"),
                   QStringLiteral("memory/memory.limit_in_bytes=9223372036854771712") }
            << 256 * kMiB << 16 * kMiB << qint64(0);
        // v1 gives the subtree's figures as total_*; the others are the group's own.
        QTest::newRow("v1 file cache") << QStringLiteral("4:memory:/docker/abc\n")
                                       << QStringList { QStringLiteral(
                                                            "memory/docker/abc/memory.limit_in_bytes=268435456"),
                                              QStringLiteral("memory/docker/abc/memory.usage_in_bytes=201326592"),
                                              QStringLiteral(
                                                  "memory/docker/abc/memory.stat=cache 150994944\nrss 50331648\n"
                                                  "inactive_file 1048576\nactive_file 1048576\n"
                                                  "total_cache 150994944\ntotal_rss 50331648\n"
                                                  "total_inactive_file 100663296\ntotal_active_file 50331648\n") }
                                       << 256 * kMiB << 192 * kMiB << 144 * kMiB;
    }
    void readsTheCgroupLimitAboveUs()
    {
        QFETCH(QString, procCgroup);
        QFETCH(QStringList, files);
        QFETCH(qint64, limit);
        QFETCH(qint64, inUse);
        QFETCH(qint64, reclaimable);
        // Stands in for /proc and /sys/fs/cgroup; readMemoryLimits() takes both roots as
        // arguments.
        QTemporaryDir root;
        writeFile(root.filePath(QStringLiteral("proc/self/cgroup")), procCgroup.toUtf8());
        for (const QString &file : files) {
            // Splits at the first equals sign, so a path must not contain one.
            const qsizetype equals = file.indexOf(QLatin1Char('='));
            writeFile(root.filePath(QStringLiteral("cgroup/") + file.left(equals)), file.mid(equals + 1).toUtf8());
        }
        const MemoryLimits limits
            = readMemoryLimits(root.filePath(QStringLiteral("proc")), root.filePath(QStringLiteral("cgroup")));
        // All three figures belong to the one group that leaves least. In the row where the parent
        // wins, the child leaves 2147483648 - 2040109465 + 1610612736 = 1717986919 bytes and the
        // parent 3221225472 - 2040109465 = 1181116007.
        QCOMPARE(limits.cgroup, limit);
        QCOMPARE(limits.cgroupInUse, inUse);
        QCOMPARE(limits.cgroupReclaimable, reclaimable);
        // The temporary tree says nothing about physical memory, so this figure has to come from
        // the machine itself.
        QVERIFY(limits.physical > 0);
    }

    // Under `ulimit -v` the budget shrinks to fit, and a photo needing more is refused
    // with words about memory, not about its text or its encoder.
    void aProcessUnderUlimitKnowsItsBudget()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer's shadow memory does not fit under ulimit -v");
#endif
        // ulimit -v counts in KiB, so this is 819,200,000 bytes of address space.
        const QString report = childReport(QStringLiteral("ulimit -v 800000"));
        const qsizetype at = report.indexOf(QLatin1String("budget "));
        QVERIFY2(at >= 0, qPrintable(report));
        // Takes the digits between "budget " (7 characters) and the end of the line. For "budget
        // 300000000" at position 0 the newline is at 16, and 16 - 0 - 7 = 9 digits are read.
        const qint64 budget = report.mid(at + 7, report.indexOf(QLatin1Char('\n'), at) - at - 7).toLongLong();
        // Text that is no number converts to 0 and fails the first half. The upper bound is half
        // the limit, 409,600,000 bytes, before anything already in use is taken off.
        QVERIFY2(budget > 0 && budget <= 800'000 * qint64(1024) / 2, qPrintable(report));
        QVERIFY2(report.contains(QLatin1String("refused: Not enough memory for this photo (")), qPrintable(report));
        QVERIFY2(report.contains(QLatin1String(" MB needed)")), qPrintable(report));
        // The limit must leave room for the grey test picture, or the child would stop before it
        // tried to decode.
        QVERIFY2(!report.contains(QLatin1String("cannot even make")), qPrintable(report));
    }

    // Under a cgroup's memory limit, where this machine lets one be made: the same.
    void aProcessInALimitedCgroupKnowsItsBudget()
    {
        QFile own(QStringLiteral("/proc/self/cgroup"));
        QVERIFY(own.open(QIODevice::ReadOnly));
        QByteArray line;
        // The entry starting with 0:: is the v2 one. Without it the line stays empty and the test
        // is skipped.
        for (const QByteArray &entry : own.readAll().split('\n')) {
            if (entry.startsWith("0::"))
                line = entry;
        }
        const QString group = QStringLiteral("/sys/fs/cgroup") + QString::fromUtf8(line.mid(3)).trimmed();
        const QString child
            = group + QStringLiteral("/quillmar-budget-test-%1").arg(QCoreApplication::applicationPid());
        // mkdir comes last, so a skip for any of these reasons leaves no directory behind.
        if (line.isEmpty() || !QFile::exists(group + QStringLiteral("/memory.max")) || !QDir().mkdir(child))
            QSKIP("no delegated cgroup v2 with a memory controller here");
        // Set up once the group exists, so every later return removes it, failed checks included.
        // The kernel removes a cgroup only when no process is left in it.
        const auto removeGroup = qScopeGuard([child] { QDir().rmdir(child); });
        QFile max(child + QStringLiteral("/memory.max"));
        if (!max.open(QIODevice::WriteOnly) || max.write("600000000") < 0)
            QSKIP("the cgroup's memory limit cannot be set here");
        // Flushes the value to the kernel. The file object lives on until the test ends, so
        // without this the child could start with no limit set.
        max.close();
        // $$ is the shell's own process id. The shell moves itself into the group, and exec then
        // runs the program under the same id.
        const QString report = childReport(QStringLiteral("echo $$ > %1/cgroup.procs").arg(child));
        QVERIFY2(!report.contains(QLatin1String("cannot even make")), qPrintable(report));
        QVERIFY2(report.contains(QLatin1String("budget ")), qPrintable(report));
        const qsizetype at = report.indexOf(QLatin1String("budget "));
        const qint64 budget = report.mid(at + 7, report.indexOf(QLatin1Char('\n'), at) - at - 7).toLongLong();
        // Half of the 600,000,000 bytes allowed. The photo at four bytes a pixel takes
        // 320,000,000, so it cannot fit.
        QVERIFY2(budget <= 300'000'000, qPrintable(report));
        QVERIFY2(report.contains(QLatin1String("refused: Not enough memory for this photo (")), qPrintable(report));
    }
};

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    // Checked before the tests start, or the child would run them all and start children of its
    // own. It is enough that the variable is set; its value is not read.
    if (qEnvironmentVariableIsSet(kChildVariable))
        return runAsChild();
    TestMemoryBudget test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_memory_budget.moc"
