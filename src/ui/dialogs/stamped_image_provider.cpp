// SPDX-License-Identifier: MIT
#include "ui/dialogs/stamped_image_provider.h"

#include "engine/decode/display_image.h"

#include <QMutex>
#include <QMutexLocker>

#include <optional>

namespace {
// Holds the pages of one preview run in a static store and brings them together with QML's
// requests, whichever comes first. open() starts a run and hands out its URLs, fill() enters a
// page's picture or failure, and release() drops the pages. A request for a page not made yet
// waits in the store as a PageResponse until fill(), release() or a newer open() answers it; other
// requests are answered on the spot. The store is used under its mutex, and the run number in each
// URL keeps an older preview from touching a newer one.
class PageResponse;

// One page of the run: nothing yet, its picture, or why it could not be made.
struct Page {
    // Also set for a page that failed; a request waits only while this is false.
    bool made = false;
    QImage picture;
    QString failure;
};

struct Published {
    QMutex mutex;
    int run = 0;
    QList<Page> pages;
    // The pointers are not owned: a response takes itself out in its destructor, so none is left
    // dangling.
    QList<PageResponse *> waiting; // requests for pages not made yet
};

Published &published()
{
    static Published store;
    return store;
}

// The page `index` of `run` while that run is the one published, else none. The caller holds
// the store's mutex.
const Page *publishedPage(const Published &store, int run, int index)
{
    if (run != store.run || index < 0 || index >= store.pages.size())
        return nullptr;
    // Points into the list, which open(), fill() and release() change, so it must not be used once
    // the lock is gone.
    return &store.pages[index];
}

// "<run>/<index>" as published; -1 for anything else.
std::pair<int, int> parsePageId(const QString &id)
{
    const QStringList parts = id.split(QLatin1Char('/'));
    bool runOk = false;
    bool indexOk = false;
    // value() gives an empty string for a missing part, which fails to convert instead of reading
    // past the end.
    const int run = parts.value(0).toInt(&runOk);
    const int index = parts.value(1).toInt(&indexOk);
    if (parts.size() != 2 || !runOk || !indexOk)
        return { -1, -1 };
    return { run, index };
}

// The path of a page's URL is "/<run>/<index>"; without its leading slash, "/3/0" becomes the id
// "3/0".
std::pair<int, int> parseUrl(const QUrl &page) { return parsePageId(page.path().mid(1)); }

class PageResponse : public QQuickImageResponse {
public:
    PageResponse(int run, int index, const QSize &requestedSize)
        : m_run(run)
        , m_index(index)
        , m_requestedSize(requestedSize)
    {
    }
    ~PageResponse() override
    {
        // A response can be deleted while it still waits. Taking the lock keeps answerWaiting()
        // from reaching it half destroyed, and also means that no response may be deleted by code
        // that holds the lock, as the mutex is not recursive.
        auto &store = published();
        const QMutexLocker lock(&store.mutex);
        store.waiting.removeOne(this);
    }

    int run() const { return m_run; }
    int index() const { return m_index; }

    // Called with the store locked, once. The answer goes out from the response's own
    // thread's event loop: the engine listens for it only once the request has returned.
    void answer(const Page &page)
    {
        m_picture = fitWithin(page.picture, m_requestedSize);
        // A page that is not made arrives here only from open() and release(), which end the run
        // the request was waiting for.
        m_failure = page.made ? page.failure : QStringLiteral("the preview was closed");
        if (m_failure.isEmpty() && m_picture.isNull())
            m_failure = QStringLiteral("no picture");
        // With `this` as the context, the queued call is dropped if the response is deleted first.
        QMetaObject::invokeMethod(
            this, [this] { emit finished(); }, Qt::QueuedConnection);
    }

    QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_picture);
    }
    QString errorString() const override { return m_failure; }

private:
    const int m_run;
    const int m_index;
    const QSize m_requestedSize;
    QImage m_picture;
    QString m_failure;
};

// Answers and forgets the waiting requests that `answered` picks.
template <typename Pick> void answerWaiting(Published &store, Pick answered)
{
    for (auto it = store.waiting.begin(); it != store.waiting.end();) {
        // The pick returns the page to answer with, or nothing to leave the request waiting.
        if (const std::optional<Page> page = answered(**it)) {
            (*it)->answer(*page);
            // erase() already gives the next request, so the iterator is advanced by hand only
            // when nothing was removed.
            it = store.waiting.erase(it);
        } else {
            ++it;
        }
    }
}
} // namespace

QList<QUrl> StampedImageProvider::open(int count)
{
    auto &store = published();
    const QMutexLocker lock(&store.mutex);
    // A new run number keeps QML's image cache from showing an older preview's picture.
    ++store.run;
    store.pages = QList<Page>(count);
    // Whatever still waits was asked of an earlier run: the lock is held throughout, so no request
    // for the new run can be queued yet.
    answerWaiting(store, [](const PageResponse &) { return std::optional<Page>(Page {}); });
    QList<QUrl> urls;
    for (int index = 0; index < count; ++index)
        urls << QUrl(QStringLiteral("image://%1/%2/%3").arg(QLatin1String(kProviderId)).arg(store.run).arg(index));
    return urls;
}

void StampedImageProvider::fill(const QUrl &page, const QImage &picture, const QString &failure)
{
    const auto [run, index] = parseUrl(page);
    auto &store = published();
    const QMutexLocker lock(&store.mutex);
    // A picture that comes late, for a run replaced or released meanwhile, is dropped here; after
    // release() the list is empty and no index fits.
    if (run != store.run || index < 0 || index >= store.pages.size())
        return;
    store.pages[index] = Page { true, picture, failure };
    // The same page may have several requests waiting, and all of them are answered. `run` and
    // `index` are captured as copies because C++17 lambdas cannot capture structured bindings
    // directly.
    answerWaiting(store, [&store, run = run, index = index](const PageResponse &response) -> std::optional<Page> {
        if (response.run() == run && response.index() == index)
            return store.pages[index];
        return std::nullopt;
    });
}

void StampedImageProvider::release(const QUrl &anyPageOfTheRun)
{
    const int run = parseUrl(anyPageOfTheRun).first;
    auto &store = published();
    const QMutexLocker lock(&store.mutex);
    if (run != store.run)
        return;
    // The run number stays as it is; the empty list is what makes isOpen() answer false from now
    // on.
    store.pages.clear();
    answerWaiting(store, [](const PageResponse &) { return std::optional<Page>(Page {}); });
}

bool StampedImageProvider::isOpen(const QUrl &page)
{
    const int run = parseUrl(page).first;
    auto &store = published();
    const QMutexLocker lock(&store.mutex);
    return run == store.run && !store.pages.isEmpty();
}

QImage StampedImageProvider::pictureOf(const QUrl &page)
{
    const auto [run, index] = parseUrl(page);
    auto &store = published();
    const QMutexLocker lock(&store.mutex);
    const Page *shown = publishedPage(store, run, index);
    return shown ? shown->picture : QImage();
}

QString StampedImageProvider::failureOf(const QUrl &page)
{
    const auto [run, index] = parseUrl(page);
    auto &store = published();
    const QMutexLocker lock(&store.mutex);
    const Page *shown = publishedPage(store, run, index);
    return shown ? shown->failure : QString();
}

QQuickImageResponse *StampedImageProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    const auto [run, index] = parsePageId(id);
    auto *response = new PageResponse(run, index, requestedSize);
    auto &store = published();
    // Looking up the page and queueing the response happen under one lock. Otherwise fill() could
    // make the page in between, and the request would wait for an answer that had already gone
    // out.
    const QMutexLocker lock(&store.mutex);
    const Page *shown = publishedPage(store, run, index);
    if (!shown)
        response->answer(Page { true, {}, QStringLiteral("no such picture") });
    else if (!shown->made)
        store.waiting << response;
    else
        response->answer(*shown);
    return response;
}
