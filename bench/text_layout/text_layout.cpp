// SPDX-License-Identifier: MIT
// Times the layout of one row of the watermark (WatermarkLine) for texts of growing length,
// on a canvas of the renderer's density: what a long text costs before any pixel is drawn.
// Usage: text_layout FONT_PX WORDS...
//   Each text is WORDS words on one line, with a "\n" typed into a shell's double quotes
//   (a backslash and an n, not a line break) every ten words. Two diagonals per text: the
//   4000 x 3000 photo's (5000 px), and two and a half copies' worth, so that a row holds
//   several copies and every copy is walked.
#include "engine/stamp/stamp_style.h"
#include "engine/stamp/watermark_line.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

namespace {
QString wordsOnOneLine(int count)
{
    static const QStringList vocabulary = QStringLiteral(
        "only for the rental agreement with ACME copy of an identity document valid until December signed Rossi")
                                              .split(QLatin1Char(' '));
    QString text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += i % 10 == 0 ? QStringLiteral("\\n") : QStringLiteral(" ");
        text += vocabulary.at((i * 7) % vocabulary.size());
    }
    return text;
}

double secondsToLayOut(const QString &text, const QFont &font, const QImage &canvas, double diagonal)
{
    QElapsedTimer timer;
    timer.start();
    const WatermarkLine line(text, font, &canvas, diagonal, 60);
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("    diagonal %8.0f px: %3lld copies, %8.3f s\n", diagonal, line.copyCount(), seconds);
    return seconds;
}
} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: text_layout FONT_PX WORDS...\n");
        return 2;
    }
    QImage canvas(1, 1, QImage::Format_RGB32);
    canvas.setDotsPerMeterX(3780);
    canvas.setDotsPerMeterY(3780);
    StampStyle style;
    style.fontSize = QString::fromLocal8Bit(argv[1]).toDouble();
    const QFont font = style.textFont(canvas.logicalDpiY());
    for (int i = 2; i < argc; ++i) {
        const int words = QString::fromLocal8Bit(argv[i]).toInt();
        const QString text = wordsOnOneLine(words);
        std::printf("%d words, %lld characters, %s px:\n", words, qint64(text.size()), argv[1]);
        secondsToLayOut(text, font, canvas, 5000);
        const double advance = WatermarkLine(text, font, &canvas, 1e9, 60).singleCopyWidth();
        secondsToLayOut(text, font, canvas, 2.5 * (advance + 60));
    }
    return 0;
}
