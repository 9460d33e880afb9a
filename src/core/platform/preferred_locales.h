// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QStringList>

// The device's preferred locales as tags "language[-Script][-REGION]", most preferred first.
class PreferredLocales : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QStringList tags() const = 0;

signals:
    // The user changed the device's language settings while the application runs.
    void changed();
};

// The desktop's locales, as the toolkit reads them from the system.
class SystemPreferredLocales final : public PreferredLocales {
    Q_OBJECT
public:
    explicit SystemPreferredLocales(QObject *parent = nullptr);

    QStringList tags() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// A device whose locales are whatever the caller says; tests play the user with it.
class FakePreferredLocales final : public PreferredLocales {
    Q_OBJECT
public:
    explicit FakePreferredLocales(const QStringList &tags = {}, QObject *parent = nullptr);

    QStringList tags() const override { return m_tags; }

    // Reports the new list the way a device does: always, as a change.
    void setTags(const QStringList &tags);

private:
    QStringList m_tags;
};
