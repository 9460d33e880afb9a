// SPDX-License-Identifier: MIT
#include "ui/home/home_page_state.h"

#include "base/constants/platform_family.h"
#include "base/constants/qm_env.h"
#include "base/logger/logger.h"
#include "base/runtime/app_manager.h"
#include "base/utils/string_util.h"
#include "core/i18n/locale_settings.h"
#include "core/runtime/app_config.h"
#include "engine/stamp/qm_color.h"
#include "engine/stamp/stamp_style.h"
#include "ui/home/thumbnail_provider.h"
#include "ui/home/watermark_jobs.h"

#include <QUrl>

#include <utility>

namespace {
const TranslationsHomePage &homeTexts() { return LocaleSettings::instance().translations().homePage(); }
} // namespace

HomePageState::HomePageState(QObject *parent)
    : HomePageState(JobServices::platform(), parent)
{
}

HomePageState::HomePageState(JobServices services, QObject *parent)
    : QObject(parent)
    , m_jobs(std::make_unique<WatermarkJobs>(*this, std::move(services)))
{
    m_text = m_form.addField(QStringLiteral("text"), QString(), [](const QVariant &value) -> std::optional<QString> {
        const QString text = value.toString();
        if (StringUtil::isBlank(text))
            return homeTexts().textValidator();
        StampStyle style;
        style.text = text;
        // The stamp would refuse it too, but only once a batch ran, photo by photo.
        if (!style.textShows())
            return homeTexts().textInvisible();
        return std::nullopt;
    });
    m_color = m_form.addField(QStringLiteral("color"), QVariant::fromValue<quint32>(kDefaultColor),
        [](const QVariant &value) -> std::optional<QString> {
            if (!value.isValid() || value.isNull())
                return homeTexts().colorValidator();
            return std::nullopt;
        });
    m_opacity = m_form.addField(QStringLiteral("opacity"), 1.0);

    connect(&m_form, &FormState::focusRequested, this, [this](const QString &name) {
        if (name == m_text->name())
            emit textFocusRequested();
    });
    connect(&m_images, &ImageListModel::countChanged, this, &HomePageState::canRunChanged);
    connect(m_color, &FormField::valueChanged, this, &HomePageState::colorNameChanged);

    auto &locales = LocaleSettings::instance();
    connect(&locales, &LocaleSettings::localeChanged, this, [this](AppLocale locale) {
        printDebugLog(QStringLiteral("locale changed: ") + appLocaleText(locale));
        emit colorNameChanged();
        emit versionTextChanged();
    });
}

HomePageState::~HomePageState() = default;

QString HomePageState::colorName() const
{
    const QString languageCode = appLocaleLanguageCode(LocaleSettings::instance().currentLocale());
    printDebugLog(QStringLiteral("languageCode: ") + languageCode);
    const auto color = paletteColorByValue(m_color->value().toUInt());
    return color ? color->displayName(languageCode) : QString();
}

bool HomePageState::isMobile() const { return ::isMobile(); }

QString HomePageState::versionText() const
{
    QString text = Translations::appName(AppConfig::shared().flavor) + QLatin1Char(' ') + appVersion();
    if (QmEnv::gitCommitShown())
        text += QLatin1Char('\n') + QmEnv::gitCommitShort();
    return text;
}

void HomePageState::preview() { m_jobs->preview(); }

void HomePageState::save() { m_jobs->save(); }

void HomePageState::pickImages() { m_jobs->pickImages(); }

void HomePageState::removeImage(int index) { m_images.remove(index); }

void HomePageState::reorderImages(int oldIndex, int newIndex) { m_images.exchange(oldIndex, newIndex); }

void HomePageState::openImage(int index)
{
    // The photos as selected, upright and decoded at the size the gallery shows.
    QList<QUrl> sources;
    for (const QString &key : m_images.keys())
        sources << ThumbnailProvider::fitUrl(key);
    emit galleryRequested(sources, index);
}

void HomePageState::addDroppedFiles(const QList<QUrl> &urls) { m_jobs->addFiles(urls); }

void HomePageState::onColorTap() { emit colorSheetRequested(m_color->value().toUInt()); }

void HomePageState::chooseColor(quint32 value) { m_color->didChange(QVariant::fromValue<quint32>(value)); }

void HomePageState::showTextTips() { emit textSheetRequested(homeTexts().textLabelDescription()); }

void HomePageState::firstFrameShown()
{
    // The page lets go of the window's frame signal from inside its own handler, which Qt
    // only completes once control is back in the event loop; a frame drawn before that
    // reports in again and would stack a second consent dialog under the first.
    if (std::exchange(m_firstFrameSeen, true))
        return;
    if (::isMobile())
        emit consentRequested();
}

int HomePageState::tileSizeFor(double windowWidth)
{
    // 10 + 10 of page margin and two gaps of 8 between three tiles.
    return std::max(0, int(std::floor((windowWidth - 20 - 16) / 3)));
}

void HomePageState::logThumbnail(const QString &path) { printDebugLog(path); }

QString HomePageState::opacityValueText(double value) { return QString::number(value, 'f', 1); }

QString HomePageState::opacityTooltipText(double value)
{
    // Two decimals at most, without trailing zeros: 1.0 reads "1", 0.70 reads "0.7".
    return QString::number(std::round(value * 100.0) / 100.0, 'g', 15);
}
