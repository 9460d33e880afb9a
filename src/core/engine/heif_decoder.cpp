// SPDX-License-Identifier: MIT
#include "core/engine/heif_decoder.h"

#include "core/engine/watermark_error.h"

#include <QColorSpace>

#include <libheif/heif.h>

#include <cstring>
#include <memory>

namespace {
// Reads HEIF files through libheif's C interface, with each libheif object held by a unique_ptr so
// that an exception at any step still frees it. Both the decoder and the size query start by
// opening the primary image, and failed libheif calls there become a WatermarkError. The decoder
// lets that error out, while the size query turns it into an invalid size. The opened image refers
// to the caller's bytes, which must outlive it.
struct ContextDeleter {
    void operator()(heif_context *context) const { heif_context_free(context); }
};
struct HandleDeleter {
    void operator()(const heif_image_handle *handle) const { heif_image_handle_release(handle); }
};
struct ImageDeleter {
    void operator()(const heif_image *image) const { heif_image_release(image); }
};
struct OptionsDeleter {
    void operator()(heif_decoding_options *options) const { heif_decoding_options_free(options); }
};
struct NclxDeleter {
    void operator()(heif_color_profile_nclx *nclx) const { heif_nclx_color_profile_free(nclx); }
};

// Call this before touching what a libheif call returned through a pointer. Both values go into
// one arg() call, so a "%1" inside libheif's message is not taken for a placeholder.
void check(const heif_error &error, const char *what)
{
    if (error.code != heif_error_Ok) {
        throw WatermarkError(QStringLiteral("Cannot decode the HEIF image (%1): %2")
                                 .arg(QLatin1String(what), QString::fromUtf8(error.message)));
    }
}

// The colour space the file declares: an embedded ICC profile, or the two nclx codes
// that phones and AVIF encoders use for sRGB and Display P3.
QColorSpace colorSpaceOf(const heif_image_handle *handle)
{
    switch (heif_image_handle_get_color_profile_type(handle)) {
    case heif_color_profile_type_prof:
    case heif_color_profile_type_rICC: {
        QByteArray profile(qsizetype(heif_image_handle_get_raw_color_profile_size(handle)), Qt::Uninitialized);
        // An invalid colour space means "none known" here, and the pixels are still used.
        if (profile.isEmpty() || heif_image_handle_get_raw_color_profile(handle, profile.data()).code != heif_error_Ok)
            return {};
        return QColorSpace::fromIccProfile(profile);
    }
    case heif_color_profile_type_nclx: {
        heif_color_profile_nclx *raw = nullptr;
        if (heif_image_handle_get_nclx_color_profile(handle, &raw).code != heif_error_Ok)
            return {};
        // libheif allocates the profile and leaves freeing it to the caller.
        const std::unique_ptr<heif_color_profile_nclx, NclxDeleter> nclx(raw);
        // Both spaces recognised below share the sRGB transfer curve and differ only in primaries,
        // so any other curve is left untagged.
        if (nclx->transfer_characteristics != heif_transfer_characteristic_IEC_61966_2_1)
            return {};
        if (nclx->color_primaries == heif_color_primaries_ITU_R_BT_709_5)
            return QColorSpace(QColorSpace::SRgb);
        if (nclx->color_primaries == heif_color_primaries_SMPTE_EG_432_1)
            return QColorSpace(QColorSpace::DisplayP3);
        return {};
    }
    default:
        return {};
    }
}
// The file's primary image, with the context that owns it.
struct PrimaryImage {
    // Must stay declared before the handle: members are destroyed in reverse order, so the handle
    // is released before its context is freed.
    std::unique_ptr<heif_context, ContextDeleter> context;
    std::unique_ptr<const heif_image_handle, HandleDeleter> handle;
    // libheif reports the handle's size with rotation already applied, so nothing is swapped here.
    QSize uprightSize() const
    {
        return QSize(heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get()));
    }
};

PrimaryImage openPrimaryImage(const QByteArray &bytes)
{
    PrimaryImage primary { std::unique_ptr<heif_context, ContextDeleter>(heif_context_alloc()), {} };
    if (!primary.context)
        throw std::bad_alloc();
    // Nothing is copied, so the bytes must stay alive and unchanged as long as the context is in
    // use.
    check(heif_context_read_from_memory_without_copy(
              primary.context.get(), bytes.constData(), size_t(bytes.size()), nullptr),
        "reading the file");
    heif_image_handle *rawHandle = nullptr;
    check(heif_context_get_primary_image_handle(primary.context.get(), &rawHandle), "finding the photo");
    primary.handle.reset(rawHandle);
    return primary;
}
} // namespace

bool isHeif(const QByteArray &bytes)
{
    // The brands sit at the start of the file, so 64 bytes are enough, and the cap keeps a huge
    // size from overflowing int.
    const int length = int(std::min<qsizetype>(bytes.size(), 64));
    const heif_filetype_result type = heif_check_filetype(reinterpret_cast<const uint8_t *>(bytes.constData()), length);
    // Recognised but unsupported files count too, so they fail with libheif's reason instead of
    // going to Qt.
    return type == heif_filetype_yes_supported || type == heif_filetype_yes_unsupported;
}

QImage decodeHeif(const QByteArray &bytes, const std::function<void(const QSize &)> &beforeDecoding)
{
    const PrimaryImage primary = openPrimaryImage(bytes);
    const auto &handle = primary.handle;

    // The size after rotation, known from the boxes before any pixel is decoded.
    const int width = primary.uprightSize().width();
    const int height = primary.uprightSize().height();
    if (width <= 0 || height <= 0)
        throw WatermarkError(QStringLiteral("Cannot decode the HEIF image: it declares no size"));
    // The callback may throw to refuse the image; loadImageForWork checks the size and reserves
    // memory in it, which only helps before the decode below.
    beforeDecoding(QSize(width, height));

    const bool withAlpha = heif_image_handle_has_alpha_channel(handle.get());
    const std::unique_ptr<heif_decoding_options, OptionsDeleter> options(heif_decoding_options_alloc());
    // Deeper samples are reduced to 8 bits, to match the 3 or 4 bytes per pixel copied below.
    options->convert_hdr_to_8bit = 1;
    options->strict_decoding = 1; // a truncated photo is an error, not a grey half
    heif_image *rawImage = nullptr;
    check(heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
              withAlpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get()),
        "decoding the photo");
    const std::unique_ptr<const heif_image, ImageDeleter> decoded(rawImage);

    int stride = 0;
    const uint8_t *pixels = heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    // The copy below trusts the declared size, so a decoded plane of another size would be read
    // out of bounds.
    if (!pixels || heif_image_get_width(decoded.get(), heif_channel_interleaved) != width
        || heif_image_get_height(decoded.get(), heif_channel_interleaved) != height)
        throw WatermarkError(QStringLiteral("Cannot decode the HEIF image: the decoder returned no pixels"));
    QImage image(width, height, withAlpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (image.isNull())
        throw std::bad_alloc();
    const size_t rowBytes = size_t(width) * (withAlpha ? 4 : 3);
    // Row starts differ between the two buffers: 5 RGB pixels take 15 bytes, but QImage pads the
    // row to 16 and libheif uses its own stride.
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), pixels + qsizetype(y) * stride, rowBytes);
    // This only tags the image; the pixel values are not converted.
    image.setColorSpace(colorSpaceOf(handle.get()));
    return image;
}

QSize heifUprightSize(const QByteArray &bytes)
{
    // Only WatermarkError is absorbed; running out of memory still reaches the caller.
    try {
        const QSize size = openPrimaryImage(bytes).uprightSize();
        return size.isEmpty() ? QSize() : size;
    } catch (const WatermarkError &) {
        return {};
    }
}
