// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <exception>

// How many pages a PDF holds, read by libqpdf; -1 when it cannot be read.
inline int pdfPageCount(const QByteArray &pdf)
{
    try {
        QPDF document;
        document.setSuppressWarnings(true);
        document.processMemoryFile("attachment", pdf.constData(), size_t(pdf.size()));
        return int(QPDFPageDocumentHelper(document).getAllPages().size());
    } catch (const std::exception &) {
        return -1;
    }
}
