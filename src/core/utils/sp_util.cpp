// SPDX-License-Identifier: MIT
#include "sp_util.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPromise>

#include <atomic>
#include <stdexcept>

namespace {
QMutex g_lock; // held only while the store opens
std::atomic<SpUtil *> g_instance { nullptr };

SpUtil::StoreFactory &storeFactory()
{
    static SpUtil::StoreFactory factory = [] { return std::make_unique<QSettings>(); };
    return factory;
}
} // namespace

SpUtil &SpUtil::getInstance()
{
    if (SpUtil *existing = g_instance.load(std::memory_order_acquire))
        return *existing;
    QMutexLocker lock(&g_lock);
    if (SpUtil *existing = g_instance.load(std::memory_order_acquire))
        return *existing;
    auto created = std::unique_ptr<SpUtil>(new SpUtil);
    created->init();
    g_instance.store(created.release(), std::memory_order_release);
    return *g_instance.load();
}

void SpUtil::init()
{
    m_store = storeFactory()();
    if (!m_store || m_store->status() != QSettings::NoError)
        throw std::runtime_error("the preferences store could not be opened");
}

std::optional<bool> SpUtil::containsKey(const QString &key)
{
    SpUtil *instance = g_instance.load(std::memory_order_acquire);
    if (!instance)
        return std::nullopt;
    return instance->m_store->contains(key);
}

std::optional<QFuture<bool>> SpUtil::putBool(const QString &key, bool value)
{
    SpUtil *instance = g_instance.load(std::memory_order_acquire);
    if (!instance)
        return std::nullopt;
    instance->m_store->setValue(key, value);
    // The store is a small file: flushing it here is cheaper than a thread hop, and the
    // caller still gets the pending-result shape it may want to observe.
    instance->m_store->sync();
    QPromise<bool> promise;
    promise.start();
    promise.addResult(instance->m_store->status() == QSettings::NoError);
    promise.finish();
    return promise.future();
}

void SpUtil::setStoreFactory(StoreFactory factory) { storeFactory() = std::move(factory); }

void SpUtil::resetForTesting()
{
    QMutexLocker lock(&g_lock);
    delete g_instance.exchange(nullptr);
}
