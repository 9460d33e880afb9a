// SPDX-License-Identifier: MIT
#include "core/crash/fatal_signal_report.h"

#include "base/constants/byte_sizes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstring>

#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

namespace {
// Turns a fatal signal into a small text file, and that file into a report when it is next
// collected. Installing fills g_state with the file path and a table of the modules loaded at that
// moment; the handler only reads it, writing one "signal" line and then one "frame" line per
// return address with plain write() calls. takeFatalSignalReports() looks for the same two
// prefixes, so writer and reader have to change together.
constexpr int kFatalSignals[] = { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP };
constexpr int kMaxFrames = 64;
constexpr int kMaxModules = 256;
constexpr size_t kNameLength = 64;
const QString kFatalPrefix = QStringLiteral("fatal-");
const QString kFatalSuffix = QStringLiteral(".crash");

// Everything the handler reads is prepared at install time in fixed storage: the
// handler may not allocate, lock or call into Qt.
struct Module {
    uintptr_t start;
    uintptr_t end;
    uintptr_t loadBias; // what the offsets are relative to, as symbolisers expect
    char name[kNameLength];
};

struct HandlerState {
    char path[4096];
    Module modules[kMaxModules];
    int moduleCount;
    struct sigaction previous[sizeof(kFatalSignals) / sizeof(int)];
    bool installed;
};
HandlerState g_state {};
char g_alternateStack[64 * 1024];

// Keeps the text after the last slash, cut to 63 bytes. strncpy() writes no terminator when it
// cuts, hence the explicit one.
void copyName(char *target, const char *source)
{
    const char *base = std::strrchr(source, '/');
    base = base ? base + 1 : source;
    std::strncpy(target, base, kNameLength - 1);
    target[kNameLength - 1] = '\0';
}

int collectModule(struct dl_phdr_info *info, size_t, void *data)
{
    auto *state = static_cast<HandlerState *>(data);
    // A non-zero return ends the walk over the modules; returning 0 goes on to the next.
    if (state->moduleCount >= kMaxModules)
        return 1;
    // The range runs from the lowest to the highest loaded byte, gaps included, with the end
    // exclusive. At load address 0x7000, segments at 0x0 (size 0x1000) and 0x2000 (size 0x500)
    // give 0x7000 to 0x9500.
    uintptr_t low = UINTPTR_MAX;
    uintptr_t high = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD)
            continue;
        low = std::min<uintptr_t>(low, info->dlpi_addr + header.p_vaddr);
        high = std::max<uintptr_t>(high, info->dlpi_addr + header.p_vaddr + header.p_memsz);
    }
    if (low >= high)
        return 0;
    Module &module = state->modules[state->moduleCount++];
    module.start = low;
    module.end = high;
    module.loadBias = info->dlpi_addr;
    // The executable has no name here; the application's own name stands in.
    const bool executable = info->dlpi_name == nullptr || info->dlpi_name[0] == '\0';
    const QByteArray appName = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8();
    copyName(module.name, executable ? (appName.isEmpty() ? "main" : appName.constData()) : info->dlpi_name);
    return 0;
}

void writeText(int fd, const char *text)
{
    [[maybe_unused]] const ssize_t written = ::write(fd, text, std::strlen(text));
}

void writeHex(int fd, uintptr_t value)
{
    // Room for "0x", two digits per byte and the terminator: 19 characters with 8-byte addresses.
    char digits[2 + 2 * sizeof(uintptr_t) + 1];
    char *end = digits + sizeof(digits) - 1;
    *end = '\0';
    char *cursor = end;
    // Digits are filled in from the right, lowest first: 0x1f stores 'f', then '1', then the
    // prefix. Testing after the first pass makes zero print as "0x0".
    do {
        *--cursor = "0123456789abcdef"[value & 0xf];
        value >>= 4;
    } while (value != 0);
    *--cursor = 'x';
    *--cursor = '0';
    writeText(fd, cursor);
}

void writeDecimal(int fd, int value)
{
    // The longest int takes ten digits, a sign and the terminator, 12 of these 16 characters.
    char digits[16];
    char *cursor = digits + sizeof(digits) - 1;
    *cursor = '\0';
    unsigned magnitude = value < 0 ? unsigned(-value) : unsigned(value);
    do {
        *--cursor = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--cursor = '-';
    writeText(fd, cursor);
}

// A signal is blocked while its own handler runs, so the raise() at the end takes effect once this
// function returns. A failed open loses the report but still reaches that raise().
void onFatalSignal(int signal)
{
    const int fd = ::open(g_state.path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        writeText(fd, "signal ");
        writeDecimal(fd, signal);
        writeText(fd, "\n");
        void *frames[kMaxFrames];
        const int count = backtrace(frames, kMaxFrames);
        // Frame 0 is this handler.
        for (int i = 1; i < count; ++i) {
            const auto address = reinterpret_cast<uintptr_t>(frames[i]);
            writeText(fd, "frame ");
            const Module *found = nullptr;
            for (int m = 0; m < g_state.moduleCount && !found; ++m) {
                if (address >= g_state.modules[m].start && address < g_state.modules[m].end)
                    found = &g_state.modules[m];
            }
            if (found) {
                writeText(fd, found->name);
                writeText(fd, "+");
                // The offset does not depend on where the module was loaded: address 0x7f10001234
                // with load bias 0x7f10000000 gives "+0x1234".
                writeHex(fd, address - found->loadBias);
            } else {
                writeText(fd, "?");
            }
            writeText(fd, "\n");
        }
        ::close(fd);
    }
    // SA_RESETHAND put the default action back: the signal ends the process as it would have.
    ::raise(signal);
}

const char *signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    case SIGTRAP:
        return "SIGTRAP";
    // Also reached when the number in the file cannot be read, as toInt() then gives 0.
    default:
        return "signal";
    }
}
} // namespace

void installFatalSignalHandler(const QString &reportDirectory)
{
    if (!QDir().mkpath(reportDirectory))
        return;
    const QByteArray path = QFile::encodeName(
        QDir(reportDirectory)
            .filePath(kFatalPrefix + QString::number(QCoreApplication::applicationPid()) + kFatalSuffix));
    // An equal size is refused as well, because the copy below includes the terminator: 4095 bytes
    // is the longest path.
    if (size_t(path.size()) >= sizeof(g_state.path))
        return;
    // Undo an earlier installation first; otherwise previous[] would record onFatalSignal itself,
    // and uninstalling would put it back.
    uninstallFatalSignalHandler();
    std::memcpy(g_state.path, path.constData(), size_t(path.size()) + 1);
    // Starting from zero rebuilds the table on a repeated install instead of appending to it.
    g_state.moduleCount = 0;
    dl_iterate_phdr(collectModule, &g_state);
    // The first backtrace() loads the unwinder, which allocates: do it now, not in the handler.
    void *warmUp[2];
    backtrace(warmUp, 2);

    stack_t stack {};
    stack.ss_sp = g_alternateStack;
    stack.ss_size = sizeof(g_alternateStack);
    sigaltstack(&stack, nullptr); // a stack overflow still gets its report

    struct sigaction action { };
    action.sa_handler = onFatalSignal;
    // SA_ONSTACK runs the handler on the alternate stack set above; an overflowed stack has no
    // room left for it.
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kFatalSignals); ++i)
        sigaction(kFatalSignals[i], &action, &g_state.previous[i]);
    g_state.installed = true;
}

void uninstallFatalSignalHandler()
{
    // previous[] is filled only by an install; before that its zeroes would reset handlers set by
    // others to the default action.
    if (!g_state.installed)
        return;
    for (size_t i = 0; i < std::size(kFatalSignals); ++i)
        sigaction(kFatalSignals[i], &g_state.previous[i], nullptr);
    g_state.installed = false;
}

QList<CrashEventInput> takeFatalSignalReports(const QString &reportDirectory)
{
    QList<CrashEventInput> reports;
    const QDir directory(reportDirectory);
    // QDir::Time lists the newest first, so Reversed gives oldest first.
    const QFileInfoList files = directory.entryInfoList(
        { kFatalPrefix + QLatin1Char('*') + kFatalSuffix }, QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo &info : files) {
        QFile file(info.filePath());
        // A minimal report is a few kilobytes; more than that was not written by the handler.
        if (info.size() <= 64 * kKibibyte && file.open(QIODevice::ReadOnly)) {
            CrashEventInput report;
            report.level = QStringLiteral("fatal");
            // The file holds no time of its own; its last write stands for the moment of the
            // crash.
            report.time = info.lastModified();
            for (const QByteArray &line : file.readAll().split('\n')) {
                if (line.startsWith("signal ")) {
                    // "signal 11" leaves "11" after the seven-character prefix, which on Linux
                    // becomes type SIGSEGV and the value "fatal signal 11 (SIGSEGV)".
                    const int signal = line.mid(7).toInt();
                    report.exceptionType = QString::fromLatin1(signalName(signal));
                    report.exceptionValue
                        = QStringLiteral("fatal signal %1 (%2)").arg(signal).arg(report.exceptionType);
                } else if (line.startsWith("frame ")) {
                    // Frames stay innermost first, the order CrashEventInput asks for.
                    report.frames << QString::fromUtf8(line.mid(6));
                }
            }
            // A file without a signal line, such as one left empty, gives no report.
            if (!report.exceptionType.isEmpty())
                reports << report;
        }
        file.close();
        // Deleted whether or not it gave a report, so an oversized or unreadable file is not met
        // again at each start. The returned list is then the only copy, and the caller has to
        // store it.
        QFile::remove(info.filePath());
    }
    return reports;
}
