// SPDX-License-Identifier: MIT
#include "engine/batch/pdf_set.h"

#include "engine/watermark_error.h"
#include "engine/write/file_name_parts.h"

// Collects finished pages under a lock and writes them as one document. The first add() fixes the
// name that each later add() returns and store() uses.
PdfSet::PdfSet(PaperSize paper)
    : m_paper(paper)
{
}

QString PdfSet::add(ReturnWrapper &&page)
{
    const QMutexLocker lock(&m_lock);
    if (m_pages.isEmpty())
        m_name = page.name;
    m_pages.append({ std::move(page.bytes), page.pixels });
    return m_name;
}

int PdfSet::pageCount() const
{
    const QMutexLocker lock(&m_lock);
    return int(m_pages.size());
}

NewFileResult PdfSet::store(const QString &folder) const
{
    // Held until the file is written, so an add() from another worker waits and the page list
    // cannot change meanwhile.
    const QMutexLocker lock(&m_lock);
    if (m_pages.isEmpty())
        return { {}, QStringLiteral("No photo made it into the PDF") };
    try {
        return writeNewFile(folder, m_name, pdfDocument(m_pages, splitFileName(m_name).stem, m_paper));
    } catch (const WatermarkError &error) {
        return { {}, error.message() };
    }
}
