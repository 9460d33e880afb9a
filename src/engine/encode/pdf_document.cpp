// SPDX-License-Identifier: MIT
#include "engine/encode/pdf_document.h"

#include "base/runtime/app_manager.h"
#include "engine/memory/memory_budget.h"
#include "engine/watermark_error.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QMap>

#include <algorithm>
#include <exception>
#include <memory>
#include <string>

namespace {
constexpr double kPointsPerMillimetre = 72.0 / 25.4;
constexpr double kMarginPoints = 10 * kPointsPerMillimetre;
// The pictures' bytes are held three times while the document is made: in the pages,
// in qpdf's streams and in the written document; the document's own structure is small.
constexpr qint64 kAssemblyCopies = 3;
// Enough for a thousandth of a point, far below anything a printer or screen shows.
constexpr int kDecimals = 3;

QPDFObjectHandle real(double value) { return QPDFObjectHandle::newReal(value, kDecimals); }

std::string number(double value) { return QString::number(value, 'f', kDecimals).toStdString(); }

// The colour profile a JPEG carries in its APP2 "ICC_PROFILE" segments, put together in
// their numbered order; empty when it has none, or when a part is missing.
QByteArray jpegIccProfile(const QByteArray &jpeg)
{
    const QByteArrayView signature("ICC_PROFILE\0", 12);
    const auto *data = reinterpret_cast<const uchar *>(jpeg.constData());
    QMap<int, QByteArray> parts;
    int count = 0;
    qsizetype pos = 2; // past the start-of-image marker
    while (pos + 4 <= jpeg.size() && data[pos] == 0xFF && data[pos + 1] != 0xDA) { // up to the first scan
        const qsizetype length = (qsizetype(data[pos + 2]) << 8) | data[pos + 3];
        if (length < 2)
            break;
        const QByteArrayView segment
            = QByteArrayView(jpeg).sliced(pos + 4, std::min(length - 2, jpeg.size() - pos - 4));
        if (data[pos + 1] == 0xE2 && segment.size() > signature.size() + 2 && segment.startsWith(signature)) {
            count = uchar(segment.at(signature.size() + 1));
            parts.insert(uchar(segment.at(signature.size())), segment.sliced(signature.size() + 2).toByteArray());
        }
        pos += 2 + length;
    }
    if (count == 0 || parts.size() != count || parts.firstKey() != 1 || parts.lastKey() != count)
        return {};
    QByteArray profile;
    for (const QByteArray &part : std::as_const(parts))
        profile += part;
    return profile;
}

// The colour space of a page's picture: its JPEG's profile, as an image in any other
// format keeps it, or plain RGB when it has none.
QPDFObjectHandle colorSpace(QPDF &pdf, const QByteArray &jpeg)
{
    const QByteArray profile = jpegIccProfile(jpeg);
    if (profile.isEmpty())
        return QPDFObjectHandle::newName("/DeviceRGB");
    QPDFObjectHandle stream = pdf.newStream(std::string(profile.constData(), size_t(profile.size())));
    stream.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(3));
    return QPDFObjectHandle::newArray({ QPDFObjectHandle::newName("/ICCBased"), stream });
}

// The picture's stream: the JPEG as it is, with the dictionary a reader needs to decode it.
QPDFObjectHandle imageStream(QPDF &pdf, const PdfPage &page)
{
    QPDFObjectHandle image = pdf.newStream();
    QPDFObjectHandle dictionary = image.getDict();
    dictionary.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dictionary.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    dictionary.replaceKey("/Width", QPDFObjectHandle::newInteger(page.pixels.width()));
    dictionary.replaceKey("/Height", QPDFObjectHandle::newInteger(page.pixels.height()));
    dictionary.replaceKey("/ColorSpace", colorSpace(pdf, page.jpeg));
    dictionary.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    image.replaceStreamData(std::string(page.jpeg.constData(), size_t(page.jpeg.size())),
        QPDFObjectHandle::newName("/DCTDecode"), QPDFObjectHandle::newNull());
    return image;
}

QPDFObjectHandle pageObject(QPDF &pdf, const PdfPage &page, PaperSize paper)
{
    const QSizeF upright = paperPoints(paper);
    const QSizeF sheet = page.pixels.width() > page.pixels.height() ? upright.transposed() : upright;
    const double scale = std::min((sheet.width() - 2 * kMarginPoints) / page.pixels.width(),
        (sheet.height() - 2 * kMarginPoints) / page.pixels.height());
    const double width = page.pixels.width() * scale;
    const double height = page.pixels.height() * scale;
    const double left = (sheet.width() - width) / 2;
    const double bottom = (sheet.height() - height) / 2;
    // The image space is the unit square: the matrix stretches it over the picture's place.
    const std::string drawing = "q " + number(width) + " 0 0 " + number(height) + " " + number(left) + " "
        + number(bottom) + " cm /Im0 Do Q\n";

    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    QPDFObjectHandle xObjects = QPDFObjectHandle::newDictionary();
    xObjects.replaceKey("/Im0", imageStream(pdf, page));
    resources.replaceKey("/XObject", xObjects);

    QPDFObjectHandle object = QPDFObjectHandle::newDictionary();
    object.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    object.replaceKey(
        "/MediaBox", QPDFObjectHandle::newArray({ real(0), real(0), real(sheet.width()), real(sheet.height()) }));
    object.replaceKey("/Resources", resources);
    object.replaceKey("/Contents", pdf.newStream(drawing));
    return pdf.makeIndirectObject(object);
}

void checkPage(const PdfPage &page, qsizetype index)
{
    if (page.pixels.isEmpty())
        throw WatermarkError(QStringLiteral("Page %1 of the PDF has no size").arg(index + 1));
    if (!page.jpeg.startsWith(QByteArrayView("\xFF\xD8\xFF", 3)))
        throw WatermarkError(QStringLiteral("Page %1 of the PDF is not a JPEG").arg(index + 1));
}
} // namespace

PaperSize paperSizeFor(const QLocale &locale)
{
    static const QList<QLocale::Territory> letter { QLocale::UnitedStates, QLocale::Canada, QLocale::Mexico,
        QLocale::Belize, QLocale::Guatemala, QLocale::ElSalvador, QLocale::Nicaragua, QLocale::CostaRica,
        QLocale::Panama, QLocale::PuertoRico, QLocale::Colombia, QLocale::Venezuela, QLocale::Chile,
        QLocale::Philippines };
    // The "C" locale names no country: the international size, whatever Qt takes it for.
    if (locale.language() == QLocale::C)
        return PaperSize::A4;
    return letter.contains(locale.territory()) ? PaperSize::Letter : PaperSize::A4;
}

PaperSize systemPaperSize()
{
    for (const char *variable : { "LC_ALL", "LC_PAPER" }) {
        // "de_DE.UTF-8" or "sr_RS@latin": the language and country come first.
        const QString name
            = QString::fromLocal8Bit(qgetenv(variable)).section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
        if (!name.isEmpty())
            return paperSizeFor(QLocale(name));
    }
    return paperSizeFor(QLocale::system());
}

QSizeF paperPoints(PaperSize paper)
{
    switch (paper) {
    case PaperSize::Letter:
        return { 612, 792 };
    case PaperSize::A4:
        break;
    }
    return { 210 * kPointsPerMillimetre, 297 * kPointsPerMillimetre };
}

QByteArray pdfDocument(const QList<PdfPage> &pages, const QString &title, PaperSize paper)
{
    if (pages.isEmpty())
        throw WatermarkError(QStringLiteral("A PDF needs at least one page"));
    qint64 pictureBytes = 0;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        checkPage(pages.at(i), i);
        pictureBytes += pages.at(i).jpeg.size();
    }
    const MemoryReservation reservation = MemoryBudget::global().reserve(
        pictureBytes * kAssemblyCopies, QStringLiteral("A PDF of %1 pages").arg(pages.size()));
    try {
        QPDF pdf;
        pdf.emptyPDF();
        QPDFPageDocumentHelper document(pdf);
        for (const PdfPage &page : pages)
            document.addPage(QPDFPageObjectHelper(pageObject(pdf, page, paper)), false);

        QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
        info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(title.toStdString()));
        info.replaceKey("/Producer",
            QPDFObjectHandle::newUnicodeString((QStringLiteral("Quillmar ") + appVersion()).toStdString()));
        pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(info));

        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        writer.setDeterministicID(true);
        writer.write();
        const std::shared_ptr<Buffer> written = writer.getBufferSharedPointer();
        return { reinterpret_cast<const char *>(written->getBuffer()), qsizetype(written->getSize()) };
    } catch (const std::bad_alloc &) {
        throw WatermarkError(notEnoughMemoryMessage(reservation.bytes()));
    } catch (const std::exception &error) {
        throw WatermarkError(QStringLiteral("Cannot make the PDF: %1").arg(QString::fromUtf8(error.what())));
    }
}
