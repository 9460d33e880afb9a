// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QSizeF>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <exception>

// Each page's size in points as its media box gives it, read by libqpdf; nothing when the
// PDF cannot be read.
inline QList<QSizeF> pdfPageSizes(const QByteArray &pdf)
{
    QList<QSizeF> sizes;
    try {
        QPDF document;
        document.setSuppressWarnings(true);
        document.processMemoryFile("attachment", pdf.constData(), size_t(pdf.size()));
        for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(document).getAllPages()) {
            QPDFObjectHandle box = page.getMediaBox();
            sizes << QSizeF(box.getArrayItem(2).getNumericValue() - box.getArrayItem(0).getNumericValue(),
                box.getArrayItem(3).getNumericValue() - box.getArrayItem(1).getNumericValue());
        }
    } catch (const std::exception &) {
        return {};
    }
    return sizes;
}

// How many pages a PDF holds; 0 when it cannot be read.
inline int pdfPageCount(const QByteArray &pdf) { return int(pdfPageSizes(pdf).size()); }
