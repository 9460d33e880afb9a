// SPDX-License-Identifier: MIT
#pragma once

#include <QFuture>
#include <QSettings>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Process-wide access to the platform's preferences store (QSettings). The store is
// opened once; reads and writes afterwards go to its in-memory copy.
class SpUtil {
public:
    using StoreFactory = std::function<std::unique_ptr<QSettings>()>;

    // Opens the store on the first call; concurrent first calls open it exactly once.
    // Throws when the store cannot be opened, cannot be read or is malformed; nothing is
    // published, so the user's file is never written over. A later call retries a store
    // that could not be opened; one whose file could not be loaded stays refused for the
    // process.
    static SpUtil &getInstance();

    // Without an opened store: no answer / nothing stored. A key whose value cannot be
    // loaded is not held.
    static std::optional<bool> containsKey(const QString &key);
    // The in-memory value changes at once; the future tells whether it reached disk.
    static std::optional<QFuture<bool>> putBool(const QString &key, bool value);
    // Without an opened store, or without a text under the key: nothing.
    static std::optional<QString> readText(const QString &key);
    static std::optional<QFuture<bool>> putText(const QString &key, const QString &text);

    // Tests substitute the store (and may count or delay its opening).
    static void setStoreFactory(StoreFactory factory);
    static void resetForTesting();

private:
    SpUtil() = default;
    void init();
    static std::optional<QFuture<bool>> put(const QString &key, const QVariant &value);

    std::unique_ptr<QSettings> m_store;
};

inline const QString kLicenseBoolKey = QStringLiteral("LICENSE_BOOL_KEY");
