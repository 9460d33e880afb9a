// SPDX-License-Identifier: MIT
#include "ui/dialogs/stamped_detail_provider.h"

#include "base/logger/logger.h"
#include "engine/decode/display_image.h"
#include "engine/decode/image_loader.h"
#include "engine/stamp/watermark_renderer.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

namespace {
// Keeps one published set of photos, with their style and output size, and renders parts of their
// stamped results on request. publish() swaps the set and raises its number; url() writes that
// number, a photo's index and a region into an image URL, and requestImage() has the id parsed
// back and only that region stamped. The store is one static object, so each access holds its
// mutex, while the work on the photo bytes runs on copies after the lock is released. A set number
// that no longer matches yields an empty result.
struct ShownSet {
    QMutex mutex;
    int set = 0;
    QList<QByteArray> photos;
    StampStyle style;
    int longEdge = 0;
};

ShownSet &shown()
{
    static ShownSet store;
    return store;
}

struct DetailRequest {
    int set = 0;
    int index = 0;
    QRect region;
};

// "<set>/<index>/<x>,<y>,<w>,<h>" as url() makes it.
std::optional<DetailRequest> parseDetailId(const QString &id)
{
    const QStringList parts = id.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return std::nullopt;
    const QStringList numbers = parts[2].split(QLatin1Char(','));
    if (numbers.size() != 4)
        return std::nullopt;
    bool ok = true;
    // Clears `ok` for good once one text is no number, so the six conversions below need a single
    // check.
    const auto number = [&ok](const QString &text) {
        bool parsed = false;
        const int value = text.toInt(&parsed);
        ok = ok && parsed;
        return value;
    };
    DetailRequest request { number(parts[0]), number(parts[1]),
        QRect(number(numbers[0]), number(numbers[1]), number(numbers[2]), number(numbers[3])) };
    if (!ok || request.region.isEmpty())
        return std::nullopt;
    return request;
}

// The part `id` names, stamped; a null image for a part of another set, or one that
// cannot be made: the preview itself still shows the photo, only less sharp.
QImage stampedPart(const QString &id)
{
    const std::optional<DetailRequest> request = parseDetailId(id);
    WatermarkParams params;
    {
        // The lock covers only the copying. QByteArray shares its data, so the copy is cheap and
        // keeps the bytes alive if publish() replaces the set while the stamping runs.
        auto &store = shown();
        QMutexLocker lock(&store.mutex);
        if (!request || request->set != store.set || request->index < 0 || request->index >= store.photos.size())
            return {};
        // Assigns just the StampStyle base of the parameters; the photo's bytes and the long edge
        // follow separately.
        static_cast<StampStyle &>(params) = store.style;
        params.bytes = store.photos[request->index];
        params.longEdge = store.longEdge;
    }
    // An exception must not escape into Qt's image loading, so a failure ends as a log line and a
    // null image.
    try {
        return stampWatermarkRegion(params, request->region);
    } catch (const std::exception &error) {
        printDebugLog(QStringLiteral("detail not made: %1").arg(QString::fromUtf8(error.what())));
        return {};
    }
}
} // namespace

StampedDetailProvider::StampedDetailProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

int StampedDetailProvider::publish(const QList<QByteArray> &photos, const StampStyle &style, int longEdge)
{
    auto &store = shown();
    QMutexLocker lock(&store.mutex);
    store.photos = photos;
    store.style = style;
    store.longEdge = longEdge;
    // Published sets count from 1; 0 is the state before the first one, when there are no photos
    // to find.
    return ++store.set;
}

QSize StampedDetailProvider::resultSize(int set, int index)
{
    QByteArray bytes;
    int longEdge = 0;
    {
        auto &store = shown();
        QMutexLocker lock(&store.mutex);
        if (set != store.set || index < 0 || index >= store.photos.size())
            return {};
        bytes = store.photos[index];
        longEdge = store.longEdge;
    }
    return sizeForLongEdge(uprightImageSize(bytes), longEdge);
}

QRect resultRegionShown(const QSize &result, const QRectF &visible, const QSizeF &drawn)
{
    if (result.isEmpty() || drawn.isEmpty())
        return {};
    // A result 4000 wide drawn 1000 wide gives a scale of 4. A visible part from 10.3, 100 wide,
    // then spans 41.2 to 441.2, which is widened to 41 and 442: a width of 401.
    const double sx = result.width() / drawn.width();
    const double sy = result.height() / drawn.height();
    const int left = std::max(0, int(std::floor(visible.left() * sx)));
    const int top = std::max(0, int(std::floor(visible.top() * sy)));
    const int right = std::min(result.width(), int(std::ceil((visible.left() + visible.width()) * sx)));
    const int bottom = std::min(result.height(), int(std::ceil((visible.top() + visible.height()) * sy)));
    // When the visible part lies beside the picture, clamping makes the edges meet or cross: in a
    // result 4000 wide, a left edge of 4800 stands against a right edge of 4000.
    if (right <= left || bottom <= top)
        return {};
    return { left, top, right - left, bottom - top };
}

QUrl StampedDetailProvider::url(int set, int index, const QRect &region)
{
    // Each arg() fills the lowest marker left, so the order of the calls is the order
    // parseDetailId() reads. The provider's name is the URL's host and not part of the id that
    // requestImage() gets.
    return QUrl(QStringLiteral("image://%1/%2/%3/%4,%5,%6,%7")
                    .arg(QLatin1String(kProviderId))
                    .arg(set)
                    .arg(index)
                    .arg(region.x())
                    .arg(region.y())
                    .arg(region.width())
                    .arg(region.height()));
}

QImage StampedDetailProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    Q_UNUSED(requestedSize) // the part is drawn pixel for pixel
    QImage image = stampedPart(id);
    if (size)
        *size = image.size();
    return image;
}
