// SPDX-License-Identifier: MIT
#include "engine/encode/jpeg_writer.h"

#include <QColorSpace>
#include <QPainter>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {
// libjpeg reports errors through a callback that must not return; it jumps back here.
struct ErrorManager {
    // Must stay the first member: libjpeg only knows the address of this part, and leaveEncoder()
    // casts it back to the whole struct to find `jump`.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void leaveEncoder(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager *>(info->err)->jump, 1);
}

void silent(j_common_ptr, int) { }

// The pixels as 32-bit BGRX in memory (QImage::Format_RGB32), opaque.
QImage opaqueRgb32(const QImage &image)
{
    if (image.format() == QImage::Format_RGB32)
        return image;
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage flat(image.size(), QImage::Format_RGB32);
    if (flat.isNull())
        return flat;
    // A new QImage holds uninitialised pixels, and the painter blends over what is there: black at
    // half opacity comes out mid-grey on this white.
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}
} // namespace

QByteArray encodeJpeg(const QImage &source, int quality)
{
    if (source.isNull())
        return {};
    const QImage image = opaqueRgb32(source);
    if (image.isNull())
        return {};
    // Taken from `source`, since the flattened copy is a new image without a colour space.
    const QByteArray profile = source.colorSpace().isValid() ? source.colorSpace().iccProfile() : QByteArray();

    jpeg_compress_struct info {};
    ErrorManager errors {};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = leaveEncoder;
    errors.base.emit_message = silent;
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // Set before the first libjpeg call that can fail. An error in a later call lands here with 1,
    // and the half-made encoder and its output are released.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(image.width());
    info.image_height = JDIMENSION(image.height());
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX; // QImage::Format_RGB32 on a little-endian machine
#if Q_BYTE_ORDER == Q_BIG_ENDIAN
    info.in_color_space = JCS_EXT_XRGB;
#endif
    // Picks defaults from in_color_space, so that has to be set already; quality comes after, or
    // the defaults would replace it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
    info.write_JFIF_header = TRUE;
    jpeg_start_compress(&info, TRUE);
    // The profile's markers belong between the start of compression and the first row.
    if (!profile.isEmpty())
        jpeg_write_icc_profile(&info, reinterpret_cast<const JOCTET *>(profile.constData()), unsigned(profile.size()));
    // libjpeg advances next_scanline as it accepts rows.
    while (info.next_scanline < info.image_height) {
        auto *row = const_cast<JSAMPROW>(image.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // `buffer` and `size` are final only after jpeg_finish_compress(); the bytes are copied
    // because libjpeg allocated them with malloc.
    QByteArray jpeg(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return jpeg;
}
