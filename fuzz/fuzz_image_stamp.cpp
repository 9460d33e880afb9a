// SPDX-License-Identifier: MIT
// Any bytes through the decoder and the renderer: refused with a WatermarkError or
// stamped at the decoded size, never a crash, a hang or memory beyond the budget.
#include "engine/memory/memory_budget.h"
#include "engine/stamp/watermark_renderer.h"
#include "engine/watermark_error.h"
#include "fuzz_target.h"

#include <QGuiApplication>
#include <QImage>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int applicationArgc = *argc;
    keepFuzzApplication(new QGuiApplication(applicationArgc, *argv)); // fonts for the renderer
    // A budget the fuzzer's memory limit can hold: large declared sizes are refused fast.
    MemoryBudget::global().setCapacity(qint64(64) * 1024 * 1024);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    WatermarkParams params;
    params.bytes = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
    params.name = QStringLiteral("fuzz.jpg");
    params.text = QStringLiteral("Only for the rental agreement");
    params.color = 0xFFFF0000;
    params.opacity = 0.5;
    try {
        const QImage stamped = stampWatermark(params);
        if (stamped.isNull() || stamped.width() < 1 || stamped.height() < 1)
            fuzzFinding("a stamped image without pixels");
    } catch (const WatermarkError &) {
        // A refusal is a correct answer to bad bytes.
    }
    if (MemoryBudget::global().available() != MemoryBudget::global().capacity())
        fuzzFinding("memory reserved and never given back");
    return 0;
}
