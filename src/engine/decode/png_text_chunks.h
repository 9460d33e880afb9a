// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

// A PNG's bytes without its text chunks (tEXt, zTXt, iTXt), before or after the image
// data; anything else, and a PNG without text, comes back as it is, shared rather than
// copied. Qt's PNG reader inflates every compressed text chunk into the image's text,
// libpng allowing up to 8 MB for each and a thousand of them, so a file of 4 MB took
// gigabytes before a single pixel was decoded. Quillmar never uses a photo's text: every
// reader of a photo's bytes is handed these instead. The chunks kept need no change, each
// carrying its own checksum. Where a chunk's length runs past the end of the file, the
// rest is kept as it is, for the damage check and the decoder to judge.
QByteArray withoutPngTextChunks(const QByteArray &bytes);
