// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QSize>
#include <QString>

// The paper a PDF's pages take: A4, or US Letter where that is the paper in the shops.
enum class PaperSize { A4, Letter };

// Letter for the countries whose printers and offices use it (the Americas from Canada to
// Chile and Colombia, and the Philippines), A4 everywhere else. The measurement system
// alone would give A4 to Canada and Mexico, which use metric units but Letter paper.
PaperSize paperSizeFor(const QLocale &locale);
// The paper of the system's settings: where the environment names a locale for paper
// (LC_ALL, then LC_PAPER, as the C library reads them), that one's; otherwise the system
// locale's. Someone who reads English in Germany has LANG=en_US and LC_PAPER=de_DE.
PaperSize systemPaperSize();

// A page's width and height in points (1/72 inch), upright (portrait).
QSizeF paperPoints(PaperSize paper);

// One page: a JPEG (baseline, three components, as encodeJpeg() writes) and its size.
struct PdfPage {
    QByteArray jpeg;
    QSize pixels;
};

// A PDF with a page per picture, in order. Each page is `paper` turned to the picture's
// orientation (landscape for a picture wider than high), with the picture scaled to fit
// inside 10 mm margins and centred. The JPEG bytes go in as they are, decoded by the
// reader (DCTDecode): no second loss; the colour profile they carry, if any, becomes the
// picture's colour space. The document information holds the title and the
// producer ("Quillmar" and the version) and nothing else; the file ID is derived from the
// content, so the same pages and title always give the same bytes.
// Throws WatermarkError when there are no pages, a page is not a JPEG of a valid size, or
// the document cannot be made.
QByteArray pdfDocument(const QList<PdfPage> &pages, const QString &title, PaperSize paper);
