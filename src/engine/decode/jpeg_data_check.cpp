// SPDX-License-Identifier: MIT
#include "engine/decode/jpeg_data_check.h"

#include "engine/concurrency/work_cancellation.h"

#include <QColorSpace>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>
// After jpeglib.h, which it needs; the message codes.
#include <jerror.h>

namespace {
// libjpeg's callbacks are C: nothing may be thrown through them, errors jump back.
struct Checker {
    jpeg_error_mgr errors {};
    jpeg_source_mgr source {};
    jpeg_progress_mgr progress {};
    std::jmp_buf jump {};
    bool cancelled = false;
    CheckedJpeg result;
};

Checker &checkerOf(j_common_ptr info) { return *static_cast<Checker *>(info->client_data); }

QString messageOf(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX] {};
    info->err->format_message(info, text);
    return QString::fromLatin1(text);
}

[[noreturn]] void onError(j_common_ptr info)
{
    Checker &checker = checkerOf(info);
    if (!checker.result.damage)
        checker.result.damage = messageOf(info);
    std::longjmp(checker.jump, 1);
}

// The warnings after which the picture is not what the file declares: missing data,
// garbled entropy codes, or scans that do not fit together. Others (extra bytes before a
// marker, an unknown JFIF revision, a bad ICC chunk) leave every pixel in place.
bool losesPixels(int code)
{
    switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
        return true;
    default:
        return false;
    }
}

void onMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return; // trace messages
    ++info->err->num_warnings;
    if (!losesPixels(info->err->msg_code))
        return;
    // The verdict is in; the rest of the data (a scan repeated a thousand times, say)
    // need not be read.
    Checker &checker = checkerOf(info);
    if (!checker.result.damage)
        checker.result.damage = messageOf(info);
    std::longjmp(checker.jump, 1);
}

void onProgress(j_common_ptr info)
{
    Checker &checker = checkerOf(info);
    const auto *decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaxJpegScans) {
        checker.result.damage = QStringLiteral("more than %1 progressive scans").arg(kMaxJpegScans);
        std::longjmp(checker.jump, 1);
    }
    if (workCancelled()) {
        checker.cancelled = true;
        std::longjmp(checker.jump, 1);
    }
}

void initSource(j_decompress_ptr) { }

// The whole file is handed over at once; being asked for more means the data ended
// before the picture did. libjpeg's own end-of-image marker lets it finish cleanly.
boolean fillInput(j_decompress_ptr info)
{
    static const JOCTET kEndOfImage[2] = { 0xFF, JPEG_EOI };
    Checker &checker = checkerOf(reinterpret_cast<j_common_ptr>(info));
    if (!checker.result.damage)
        checker.result.damage = QStringLiteral("the data ends before the picture does");
    info->src->next_input_byte = kEndOfImage;
    info->src->bytes_in_buffer = 2;
    return TRUE;
}

void skipInput(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr *source = info->src;
    while (size_t(count) > source->bytes_in_buffer) {
        count -= long(source->bytes_in_buffer);
        fillInput(info);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= size_t(count);
}

void termSource(j_decompress_ptr) { }

// In a progressive file every coefficient of every component ends fully refined (its
// last successive-approximation bit 0); -1 means it never arrived, more means a
// refinement is missing.
bool everyCoefficientRefined(j_decompress_ptr info)
{
    if (!info->progressive_mode || !info->coef_bits)
        return true;
    for (int component = 0; component < info->num_components; ++component) {
        for (int k = 0; k < DCTSIZE2; ++k) {
            if (info->coef_bits[component][k] != 0)
                return false;
        }
    }
    return true;
}

constexpr int kIccMarker = JPEG_APP0 + 2;
constexpr unsigned kIccHeaderBytes = 14; // "ICC_PROFILE\0", sequence number, count

// As Qt's reader puts the profile together: every APP2 chunk that is an ICC profile's,
// long enough to hold one, in file order.
QColorSpace colourSpaceOf(const jpeg_decompress_struct &info)
{
    QByteArray profile;
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
        if (marker->marker == kIccMarker && marker->data_length > 128 + 4 + kIccHeaderBytes
            && std::memcmp(marker->data, "ICC_PROFILE", 12) == 0)
            profile.append(reinterpret_cast<const char *>(marker->data) + kIccHeaderBytes,
                qsizetype(marker->data_length - kIccHeaderBytes));
    }
    return profile.isEmpty() ? QColorSpace() : QColorSpace::fromIccProfile(profile);
}

// The cheapest settings that still read every scan: nothing of the output is kept.
void setUpCheckOnly(jpeg_decompress_struct &info)
{
    info.scale_num = 1;
    info.scale_denom = 8;
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    info.do_block_smoothing = FALSE;
}

// Kept out of the function that calls setjmp, so that no local is live across the jump.
// Nothing here may own memory: a jump out skips destructors, so the rows come from the
// checker's image or libjpeg's own pool, which jpeg_destroy_decompress frees.
void runPass(
    jpeg_decompress_struct &info, Checker &checker, int eighths, const std::function<QImage(const QSize &)> &allocate)
{
    jpeg_save_markers(&info, kIccMarker, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    bool decode
        = eighths >= 1 && eighths <= 8 && allocate && info.num_components == 3 && info.out_color_space == JCS_RGB;
    if (decode) {
        // Qt's reader at its default quality leaves libjpeg's defaults but the size and
        // the pixel layout: blue, green, red, opaque alpha, a Format_RGB32 pixel in memory
        // on a little-endian machine.
        info.scale_num = unsigned(eighths);
        info.scale_denom = 8;
        info.out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;
        jpeg_calc_output_dimensions(&info);
        const QSize size(int(info.output_width), int(info.output_height));
        try {
            checker.result.image = allocate(size);
        } catch (const std::bad_alloc &) {
            checker.result.image = QImage();
        }
        // Without the memory the picture is only checked, and its decoding is left to the
        // caller's usual way, which says what memory was missing.
        decode = checker.result.image.size() == size && checker.result.image.format() == QImage::Format_RGB32;
        if (!decode) {
            checker.result.image = QImage();
            info.out_color_space = JCS_RGB;
        }
    }
    if (!decode)
        setUpCheckOnly(info);
    jpeg_start_decompress(&info);
    JSAMPARRAY scratch = decode ? nullptr
                                : (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                    info.output_width * JDIMENSION(info.output_components), 1);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = decode ? checker.result.image.scanLine(int(info.output_scanline)) : scratch[0];
        jpeg_read_scanlines(&info, &row, 1);
    }
    if (!checker.result.damage && !everyCoefficientRefined(&info))
        checker.result.damage = QStringLiteral("its progressive scans stop before the picture is complete");
    if (decode && !checker.result.damage)
        checker.result.image.setColorSpace(colourSpaceOf(info));
    jpeg_finish_decompress(&info);
}
} // namespace

CheckedJpeg checkJpegData(const QByteArray &bytes, int eighths, const std::function<QImage(const QSize &)> &allocate)
{
    Checker checker;
    jpeg_decompress_struct info {};
    info.err = jpeg_std_error(&checker.errors);
    checker.errors.error_exit = onError;
    checker.errors.emit_message = onMessage;
    info.client_data = &checker;
    if (setjmp(checker.jump)) {
        jpeg_destroy_decompress(&info);
        if (checker.cancelled)
            throw WorkCancelled();
        checker.result.image = QImage();
        return checker.result;
    }
    jpeg_create_decompress(&info);
    checker.source.init_source = initSource;
    checker.source.fill_input_buffer = fillInput;
    checker.source.skip_input_data = skipInput;
    checker.source.resync_to_restart = jpeg_resync_to_restart;
    checker.source.term_source = termSource;
    checker.source.next_input_byte = reinterpret_cast<const JOCTET *>(bytes.constData());
    checker.source.bytes_in_buffer = size_t(bytes.size());
    info.src = &checker.source;
    checker.progress.progress_monitor = onProgress;
    info.progress = &checker.progress;
    runPass(info, checker, eighths, allocate);
    jpeg_destroy_decompress(&info);
    if (checker.result.damage)
        checker.result.image = QImage();
    return checker.result;
}
