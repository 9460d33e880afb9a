// SPDX-License-Identifier: MIT
#pragma once

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QRegularExpression>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

// What the engine tests check of a PDF, read back with libqpdf.
namespace PdfReader {

struct Image {
    QByteArray data; // the stream's bytes as stored, before any filter is undone
    QString filter;
    QString colorSpace; // its name, or the family of one given as an array ("/ICCBased")
    QByteArray iccProfile; // for /ICCBased
    int bitsPerComponent = 0;
    QSize pixels;
};

struct Page {
    QSizeF media; // the media box's width and height, in points
    QList<Image> images;
    // Where the image is drawn, in points from the bottom left: the page's content is one
    // matrix that stretches the image's unit square, then the image.
    QRectF placed;
};

struct Document {
    QList<Page> pages;
    QStringList infoKeys;
    QString title;
    QString producer;
    bool hasMetadataStream = false;
};

inline QString string(QPDFObjectHandle object)
{
    return object.isString() ? QString::fromStdString(object.getUTF8Value()) : QString();
}

inline QByteArray bufferBytes(const std::shared_ptr<Buffer> &buffer)
{
    return { reinterpret_cast<const char *>(buffer->getBuffer()), qsizetype(buffer->getSize()) };
}

inline QRectF placement(QPDFObjectHandle contents)
{
    const std::shared_ptr<Buffer> data = contents.getStreamData();
    const QString text
        = QString::fromLatin1(reinterpret_cast<const char *>(data->getBuffer()), qsizetype(data->getSize()));
    const QRegularExpressionMatch matrix
        = QRegularExpression(QStringLiteral(R"(^q ([-\d.]+) 0 0 ([-\d.]+) ([-\d.]+) ([-\d.]+) cm /\w+ Do Q\s*$)"))
              .match(text);
    if (!matrix.hasMatch())
        return {};
    return { matrix.captured(3).toDouble(), matrix.captured(4).toDouble(), matrix.captured(1).toDouble(),
        matrix.captured(2).toDouble() };
}

inline QString name(QPDFObjectHandle object)
{
    return object.isName() ? QString::fromStdString(object.getName()) : QString();
}

// Throws what libqpdf throws when the bytes are no PDF.
inline Document read(const QByteArray &bytes)
{
    QPDF pdf;
    pdf.processMemoryFile("read back", bytes.constData(), size_t(bytes.size()));
    Document document;
    for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        const QPDFObjectHandle::Rectangle box = page.getAttribute("/MediaBox", false).getArrayAsRectangle();
        Page read { QSizeF(box.urx - box.llx, box.ury - box.lly), {},
            placement(page.getObjectHandle().getKey("/Contents")) };
        for (auto &[key, stream] : page.getImages()) {
            QPDFObjectHandle dictionary = stream.getDict();
            const std::shared_ptr<Buffer> data = stream.getRawStreamData();
            QPDFObjectHandle colorSpace = dictionary.getKey("/ColorSpace");
            QByteArray profile;
            if (colorSpace.isArray() && colorSpace.getArrayNItems() == 2 && colorSpace.getArrayItem(1).isStream())
                profile = bufferBytes(colorSpace.getArrayItem(1).getStreamData());
            read.images.append({ bufferBytes(data), name(dictionary.getKey("/Filter")),
                name(colorSpace.isArray() ? colorSpace.getArrayItem(0) : colorSpace), profile,
                dictionary.getKey("/BitsPerComponent").getIntValueAsInt(),
                QSize(
                    dictionary.getKey("/Width").getIntValueAsInt(), dictionary.getKey("/Height").getIntValueAsInt()) });
        }
        document.pages.append(read);
    }
    QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
    if (info.isDictionary()) {
        for (const std::string &key : info.getKeys())
            document.infoKeys.append(QString::fromStdString(key));
        document.title = string(info.getKey("/Title"));
        document.producer = string(info.getKey("/Producer"));
    }
    document.hasMetadataStream = pdf.getRoot().hasKey("/Metadata");
    return document;
}

} // namespace PdfReader
