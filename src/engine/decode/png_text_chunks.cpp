// SPDX-License-Identifier: MIT
#include "engine/decode/png_text_chunks.h"

#include <QByteArrayView>
#include <QtEndian>

namespace {
// Walks a PNG chunk by chunk and joins the stretches between text chunks into a new array, which
// is filled only once a text chunk turns up.
constexpr QByteArrayView kSignature("\x89PNG\r\n\x1a\n", 8);
// A chunk's length, type and checksum around its data.
constexpr qint64 kChunkFraming = 12;

bool isTextChunk(QByteArrayView type) { return type == "tEXt" || type == "zTXt" || type == "iTXt"; }
} // namespace

QByteArray withoutPngTextChunks(const QByteArray &bytes)
{
    if (!bytes.startsWith(kSignature))
        return bytes;
    const qint64 size = bytes.size();
    QByteArray kept;
    qint64 pending = 0; // where the bytes not yet kept or dropped start
    qint64 pos = kSignature.size();
    while (pos + 8 <= size) {
        // Summed in 64 bits, so a length near 4 GB cannot wrap round; a chunk at 8 with 13 data
        // bytes ends at 33.
        const qint64 end = pos + kChunkFraming + qFromBigEndian<quint32>(bytes.constData() + pos);
        if (end > size)
            break;
        if (isTextChunk(QByteArrayView(bytes).sliced(pos + 4, 4))) {
            if (kept.isEmpty())
                kept.reserve(size);
            kept.append(bytes.constData() + pending, pos - pending);
            pending = end;
        }
        pos = end;
    }
    // A dropped chunk leaves `pending` past the signature, so 0 means none was found.
    if (pending == 0)
        return bytes;
    kept.append(bytes.constData() + pending, size - pending);
    return kept;
}
