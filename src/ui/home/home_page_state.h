// SPDX-License-Identifier: MIT
#pragma once

#include "engine/stamp/stamp_style.h"
#include "ui/form/form_state.h"
#include "ui/home/image_list_model.h"
#include "ui/home/watermark_jobs.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The state of the home screen: the selected images, the watermark form and the
// operations its controls start. Made once with the screen, which lives as long as the app.
class HomePageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(FormState *form READ form CONSTANT)
    Q_PROPERTY(FormField *textField READ textField CONSTANT)
    Q_PROPERTY(FormField *colorField READ colorField CONSTANT)
    Q_PROPERTY(FormField *opacityField READ opacityField CONSTANT)
    Q_PROPERTY(ImageListModel *images READ images CONSTANT)
    Q_PROPERTY(WatermarkJobs *jobs READ jobsObject CONSTANT)
    Q_PROPERTY(bool canRun READ canRun NOTIFY canRunChanged)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY canRunChanged)
    Q_PROPERTY(QString colorName READ colorName NOTIFY colorNameChanged)
    Q_PROPERTY(bool isMobile READ isMobile CONSTANT)
    // The longest text the field takes: the longest the stamp accepts.
    Q_PROPERTY(int maxTextLength READ maxTextLength CONSTANT)
    Q_PROPERTY(QString versionText READ versionText NOTIFY versionTextChanged)

public:
    explicit HomePageState(QObject *parent = nullptr);
    explicit HomePageState(JobServices services, QObject *parent = nullptr);
    ~HomePageState() override;

    FormState *form() { return &m_form; }
    FormField *textField() const { return m_text; }
    FormField *colorField() const { return m_color; }
    FormField *opacityField() const { return m_opacity; }
    ImageListModel *images() { return &m_images; }
    WatermarkJobs &jobs() { return *m_jobs; }
    WatermarkJobs *jobsObject() { return m_jobs.get(); }

    bool canRun() const { return m_images.count() > 0; }
    bool canAdd() const { return m_images.count() < ImageListModel::kMaxImages; }
    QString colorName() const;
    bool isMobile() const;
    static int maxTextLength() { return int(kMaxTextLength); }
    QString versionText() const;

    Q_INVOKABLE void preview();
    Q_INVOKABLE void save();
    Q_INVOKABLE void pickImages();
    Q_INVOKABLE void removeImage(int index);
    Q_INVOKABLE void reorderImages(int oldIndex, int newIndex);
    Q_INVOKABLE void openImage(int index);
    // Adds dropped files through the same path as a pick, within the same limit.
    Q_INVOKABLE void addDroppedFiles(const QList<QUrl> &urls);
    Q_INVOKABLE void onColorTap();
    // The colour the user took in the palette sheet.
    Q_INVOKABLE void chooseColor(quint32 value);
    Q_INVOKABLE void showTextTips();
    // Runs the first-frame work once, however often the window reports a first frame.
    Q_INVOKABLE void firstFrameShown();

    // Edge of every square tile: three per row within the page margins.
    Q_INVOKABLE static int tileSizeFor(double windowWidth);
    Q_INVOKABLE static void logThumbnail(const QString &path);

    // "0.7" beside the slider, "0.7" / "1" in its tooltip.
    Q_INVOKABLE static QString opacityValueText(double value);
    Q_INVOKABLE static QString opacityTooltipText(double value);

signals:
    void canRunChanged();
    void colorNameChanged();
    void versionTextChanged();
    // The text field should take the keyboard focus (the form found it invalid).
    void textFocusRequested();
    // The screen should show the palette sheet with `value` chosen, the text sheet, the
    // gallery of the photos as selected, or ask for the terms-and-privacy consent if it
    // still needs asking.
    void colorSheetRequested(quint32 value);
    void textSheetRequested(const QString &text);
    void galleryRequested(const QList<QUrl> &sources, int initialPage);
    void consentRequested();

private:
    FormState m_form;
    FormField *m_text = nullptr;
    FormField *m_color = nullptr;
    FormField *m_opacity = nullptr;
    ImageListModel m_images;
    std::unique_ptr<WatermarkJobs> m_jobs;
    bool m_firstFrameSeen = false;
};
