// SPDX-License-Identifier: MIT
#include "thumbnail_provider.h"

#include "concurrency/background_work.h"
#include "engine/display_image.h"
#include "source_images.h"

#include <QRunnable>
#include <QThreadPool>

#include <exception>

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

class ThumbnailResponse : public QQuickImageResponse, public QRunnable {
public:
    ThumbnailResponse(const QString &id, const QSize &requestedSize)
        : m_id(id)
        , m_requestedSize(requestedSize)
    {
        setAutoDelete(false);
    }

    QQuickTextureFactory *textureFactory() const override { return QQuickTextureFactory::textureFactoryForImage(m_image); }
    QString errorString() const override { return m_error; }

    void run() override
    {
        lowerCurrentThreadForBackgroundWork();
        const QStringList parts = m_id.split(QLatin1Char('/'));
        const QString key = parts.value(0);
        const auto bytes = SourceImages::instance().bytes(key);
        if (!bytes) {
            m_error = QStringLiteral("the photo was removed");
        } else {
            try {
                if (parts.value(1) == QLatin1String("region")) {
                    const QRect region = parseRegion(parts.value(2));
                    if (region.isEmpty())
                        m_error = QStringLiteral("no region asked for");
                    else
                        m_image = decodeRegion(*bytes, region);
                } else {
                    const QSize bound = m_requestedSize.isEmpty() ? QSize(kDefaultFitEdge, kDefaultFitEdge) : m_requestedSize;
                    m_image = decodeFitted(*bytes, bound);
                }
            } catch (const std::exception &e) {
                m_error = QString::fromUtf8(e.what());
                SourceImages::instance().reportUndecodable(key, m_error);
            }
        }
        emit finished();
    }

private:
    QString m_id;
    QSize m_requestedSize;
    QImage m_image;
    QString m_error;
};
} // namespace

QQuickImageResponse *ThumbnailProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    auto *response = new ThumbnailResponse(id, requestedSize);
    QThreadPool::globalInstance()->start(response);
    return response;
}
