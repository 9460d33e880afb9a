// SPDX-License-Identifier: MIT
#pragma once

#include "engine/encode/pdf_document.h"
#include "engine/encode/stamped_encoder.h"
#include "engine/write/new_file_writer.h"

#include <QList>
#include <QMutex>
#include <QString>

// The pages of one PDF as a stored batch makes them (encodeStamped() in
// OutputFormat::Kind::Pdf gives each photo's page), then the document written once the set
// is complete.
// Thread-safe: pages may come from any worker, one at a time or several at once; they are
// kept in the order they come, which a batch's deliveries already give in list order.
class PdfSet {
public:
    explicit PdfSet(PaperSize paper);

    // Keeps one page; answers the name the document is to have, the first page's
    // ("passport_2026-12-15_10-00-00.pdf").
    QString add(ReturnWrapper &&page);
    int pageCount() const;

    // Writes the PDF as a new file in `folder` under the first page's name, never replacing a
    // file already there (writeNewFile()), its title that name without ".pdf". Fails,
    // saying why, when no page came or the document cannot be made or written.
    NewFileResult store(const QString &folder) const;

private:
    PaperSize m_paper;
    mutable QMutex m_lock;
    QList<PdfPage> m_pages;
    QString m_name;
};
