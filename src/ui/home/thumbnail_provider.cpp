// SPDX-License-Identifier: MIT
#include "ui/home/thumbnail_provider.h"

#include "engine/concurrency/background_work.h"
#include "engine/concurrency/work_cancellation.h"
#include "engine/decode/display_image.h"
#include "ui/home/source_images.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>

#include <exception>
#include <memory>

namespace {
// Without a size from QML, a fitted photo is at most this large on its longer side.
constexpr int kDefaultFitEdge = 2048;

QRect parseRegion(const QString &text)
{
    const QStringList numbers = text.split(QLatin1Char(','));
    if (numbers.size() != 4)
        return {};
    return QRect(numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(), numbers[3].toInt());
}

// Decodes on the pool and hands the picture to its response through a queued call. QML
// may drop a response (its Image changed source or went away) while the decode runs, so
// the task never touches the response itself: it reaches it only through the exchange,
// which the response empties when it is destroyed, and a queued call to a destroyed
// object is never delivered.
class ThumbnailResponse;
struct Exchange {
    QMutex mutex;
    ThumbnailResponse *response = nullptr;
};

class ThumbnailResponse : public QQuickImageResponse {
public:
    ThumbnailResponse(const QString &id, const QSize &requestedSize)
        : m_exchange(std::make_shared<Exchange>())
    {
        m_exchange->response = this;
        workPool().start([exchange = m_exchange, id, requestedSize] {
            QString error;
            const QImage image = decode(id, requestedSize, error);
            QMutexLocker lock(&exchange->mutex);
            if (ThumbnailResponse *response = exchange->response) {
                QMetaObject::invokeMethod(
                    response, [response, image, error] { response->deliver(image, error); }, Qt::QueuedConnection);
            }
        });
    }
    ~ThumbnailResponse() override
    {
        QMutexLocker lock(&m_exchange->mutex);
        m_exchange->response = nullptr;
    }

    QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    QString errorString() const override { return m_error; }

private:
    void deliver(const QImage &image, const QString &error)
    {
        m_image = image;
        m_error = error;
        emit finished();
    }

    static QImage decode(const QString &id, const QSize &requestedSize, QString &error)
    {
        const QStringList parts = id.split(QLatin1Char('/'));
        const QString key = parts.value(0);
        const auto bytes = SourceImages::instance().bytes(key);
        if (!bytes) {
            error = QStringLiteral("the photo was removed");
            return {};
        }
        const CancellationScope scope(SourceImages::instance().stopToken(key));
        try {
            if (parts.value(1) == QLatin1String("region")) {
                const QRect region = parseRegion(parts.value(2));
                if (region.isEmpty()) {
                    error = QStringLiteral("no region asked for");
                    return {};
                }
                // The first part of a photo goes through all of the loader's checks;
                // the parts shown as the view scrolls decode only the rows they need.
                if (SourceImages::instance().wasAccepted(key))
                    return decodeCheckedRegion(*bytes, region);
                QImage part = decodeRegion(*bytes, region);
                SourceImages::instance().markAccepted(key);
                return part;
            }
            const QSize bound = requestedSize.isEmpty() ? QSize(kDefaultFitEdge, kDefaultFitEdge) : requestedSize;
            QImage fitted = decodeFitted(*bytes, bound);
            SourceImages::instance().markAccepted(key);
            return fitted;
        } catch (const WorkCancelled &) {
            error = QStringLiteral("the photo was removed");
            return {};
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
            SourceImages::instance().reportUndecodable(key, error);
            return {};
        }
    }

    std::shared_ptr<Exchange> m_exchange;
    QImage m_image;
    QString m_error;
};
} // namespace

QString ThumbnailProvider::urlRoot(const QString &key)
{
    return QStringLiteral("image://%1/%2/").arg(QLatin1String(kProviderId), key);
}

QUrl ThumbnailProvider::fitUrl(const QString &key) { return QUrl(urlRoot(key) + QLatin1String("fit")); }

QQuickImageResponse *ThumbnailProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    return new ThumbnailResponse(id, requestedSize);
}
