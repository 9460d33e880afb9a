#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes the HEIF fixtures beside this script: sideways_rot90.heic and sideways_rot90.avif
# (a 20 x 40 picture, red above blue, stored sideways as 40 x 20 with a rotation box, as
# phones store portrait photos) and truncated.heic (the HEIC cut short). Needs a C compiler
# and libheif-dev with its x265 and aom encoders.
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

cat >"$WORK/make.c" <<'C'
#include <libheif/heif.h>
#include <stdio.h>
#include <string.h>

static int check(struct heif_error error)
{
    if (error.code != heif_error_Ok) {
        fprintf(stderr, "%s\n", error.message);
        return 1;
    }
    return 0;
}

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    enum heif_compression_format format = strcmp(argv[1], "avif") == 0 ? heif_compression_AV1 : heif_compression_HEVC;
    struct heif_image *image;
    if (check(heif_image_create(40, 20, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image))
        || check(heif_image_add_plane(image, heif_channel_interleaved, 40, 20, 8)))
        return 1;
    int stride;
    uint8_t *pixels = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) {
            uint8_t *p = pixels + y * stride + x * 3;
            p[0] = x < 20 ? 220 : 20; /* stored left half red: the top once turned clockwise */
            p[1] = 20;
            p[2] = x < 20 ? 20 : 220;
        }
    }
    struct heif_context *context = heif_context_alloc();
    struct heif_encoder *encoder;
    if (check(heif_context_get_encoder_for_format(context, format, &encoder)))
        return 1;
    heif_encoder_set_lossy_quality(encoder, 90);
    struct heif_encoding_options *options = heif_encoding_options_alloc();
    options->image_orientation = heif_orientation_rotate_90_cw;
    if (check(heif_context_encode_image(context, image, encoder, options, NULL))
        || check(heif_context_write_to_file(context, argv[2])))
        return 1;
    return 0;
}
C
cc -o "$WORK/make" "$WORK/make.c" $(pkg-config --cflags --libs libheif)
"$WORK/make" heic "$HERE/sideways_rot90.heic"
"$WORK/make" avif "$HERE/sideways_rot90.avif"
# The coded picture comes last in the file; losing the end of it is a broken download.
size=$(stat -c %s "$HERE/sideways_rot90.heic")
head -c $((size - 60)) "$HERE/sideways_rot90.heic" >"$HERE/truncated.heic"
