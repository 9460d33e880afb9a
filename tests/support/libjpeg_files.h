// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>

// The JPEG libjpeg writes of `pixels` (Format_RGB888 or Format_Grayscale8) with its
// default settings, changed by `configure` before compressing starts, and `afterStart`
// (markers) once it has.
inline QByteArray libjpegFile(const QImage &pixels, const std::function<void(jpeg_compress_struct &)> &configure,
    const std::function<void(jpeg_compress_struct &)> &afterStart = {})
{
    const bool grey = pixels.format() == QImage::Format_Grayscale8;
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(pixels.width());
    info.image_height = JDIMENSION(pixels.height());
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    configure(info);
    jpeg_start_compress(&info, TRUE);
    if (afterStart)
        afterStart(info);
    while (info.next_scanline < info.image_height) {
        auto *row = const_cast<JSAMPROW>(pixels.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray bytes(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

// How a colour JPEG is coded by colourJpeg().
struct ColourJpegCoding {
    // The luma's sampling factors: 2 x 2 is 4:2:0, 2 x 1 is 4:2:2, 1 x 1 is 4:4:4.
    int lumaWidth = 2;
    int lumaHeight = 2;
    int restartRows = 0; // rows of blocks between restart markers; 0 for none
    bool progressive = false;
    QByteArray iccProfile; // written in APP2 chunks when not empty
};

// A colour JPEG of `image` in the ways Qt's writer does not offer.
inline QByteArray colourJpeg(const QImage &image, const ColourJpegCoding &coding)
{
    return libjpegFile(
        image.convertToFormat(QImage::Format_RGB888),
        [&](jpeg_compress_struct &info) {
            jpeg_set_quality(&info, 85, TRUE);
            info.comp_info[0].h_samp_factor = coding.lumaWidth;
            info.comp_info[0].v_samp_factor = coding.lumaHeight;
            info.restart_in_rows = coding.restartRows;
            if (coding.progressive)
                jpeg_simple_progression(&info);
        },
        [&](jpeg_compress_struct &info) {
            if (!coding.iccProfile.isEmpty())
                jpeg_write_icc_profile(&info, reinterpret_cast<const JOCTET *>(coding.iccProfile.constData()),
                    unsigned(coding.iccProfile.size()));
        });
}

// A grey JPEG of `image` coded with the given progressive scan script, for the hostile
// and damaged files the loader's tests and bench/hostile build. libjpeg's encoder checks
// the script, so whatever it writes is a legal file.
inline QByteArray progressiveGreyJpeg(const QImage &image, const std::vector<jpeg_scan_info> &scans)
{
    return libjpegFile(image.convertToFormat(QImage::Format_Grayscale8), [&](jpeg_compress_struct &info) {
        info.scan_info = scans.data();
        info.num_scans = int(scans.size());
    });
}
