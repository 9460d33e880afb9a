// SPDX-License-Identifier: MIT
#include "core/utils/sp_util.h"

#include "base/constants/byte_sizes.h"
#include "engine/io/bounded_file_reader.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QPromise>
#include <QStandardPaths>

#include <atomic>
#include <stdexcept>

namespace {
QMutex g_lock; // held only while the store opens
std::atomic<SpUtil *> g_instance { nullptr };
// Why the store's file could not be loaded, once it could not (guarded by g_lock). Qt keeps
// a file it has parsed for the rest of the process, also one it failed to load, and gives
// a later QSettings on it that copy with no error: a retry would publish a store holding
// none of the user's values, whose first write would replace their file.
QString g_loadFailure;

std::runtime_error loadFailure(const QString &reason)
{
    g_loadFailure = reason;
    return std::runtime_error(reason.toStdString());
}

// A preferences file holds a handful of keys.
constexpr qint64 kMaxPreferencesFileBytes = kMebibyte;

// QSettings reads its file in the constructor and would wait forever on a named pipe or
// read a device without end, so the file is checked first where the store is a file.
std::unique_ptr<QSettings> openPlatformStore()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // Where QSettings' default constructor puts it on these systems.
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')
        + QCoreApplication::organizationName() + QLatin1Char('/') + QCoreApplication::applicationName()
        + QStringLiteral(".conf");
    const FileReadResult checked = checkBoundedFile(path, kMaxPreferencesFileBytes);
    if (!checked.ok() && checked.status != FileReadStatus::Missing)
        throw std::runtime_error(("the preferences file is unusable (" + checked.error + "): " + path).toStdString());
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
#else
    return std::make_unique<QSettings>();
#endif
}

SpUtil::StoreFactory &storeFactory()
{
    static SpUtil::StoreFactory factory = openPlatformStore;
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
    if (!g_loadFailure.isEmpty())
        throw std::runtime_error(g_loadFailure.toStdString());
    auto created = std::unique_ptr<SpUtil>(new SpUtil);
    created->init();
    g_instance.store(created.release(), std::memory_order_release);
    return *g_instance.load();
}

void SpUtil::init()
{
    m_store = storeFactory()();
    if (!m_store)
        throw std::runtime_error("the preferences store could not be opened");
    // A store that failed to load must not be published: the first write would replace
    // the user's file with the few values written in this run.
    switch (m_store->status()) {
    case QSettings::NoError:
        return;
    case QSettings::AccessError:
        throw loadFailure(QStringLiteral("the preferences file cannot be read: ") + m_store->fileName());
    case QSettings::FormatError:
        throw loadFailure(QStringLiteral("the preferences file is malformed: ") + m_store->fileName());
    }
    throw std::runtime_error("the preferences store could not be opened");
}

std::optional<bool> SpUtil::containsKey(const QString &key)
{
    SpUtil *instance = g_instance.load(std::memory_order_acquire);
    if (!instance)
        return std::nullopt;
    // A value the store cannot load (a damaged serialised variant) is no answer at all.
    return instance->m_store->contains(key) && instance->m_store->value(key).isValid();
}

std::optional<QFuture<bool>> SpUtil::putBool(const QString &key, bool value) { return put(key, value); }

std::optional<QString> SpUtil::readText(const QString &key)
{
    SpUtil *instance = g_instance.load(std::memory_order_acquire);
    if (!instance)
        return std::nullopt;
    const QVariant value = instance->m_store->value(key);
    // A list or a damaged serialised variant under the key is not a text of ours.
    if (!value.isValid() || value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<QFuture<bool>> SpUtil::putText(const QString &key, const QString &text) { return put(key, text); }

std::optional<QFuture<bool>> SpUtil::put(const QString &key, const QVariant &value)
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
    g_loadFailure.clear();
}
