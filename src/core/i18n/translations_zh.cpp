// SPDX-License-Identifier: MIT
#include "translations_zh.h"

// Kept exactly as the product has always shipped them: the two permission descriptions use a
// full-width comma where every other text uses ", ", and the user-agreement key reads
// 《隐私政策》 while the privacy-agreement key reads 《用户服务协议》 (the consent dialog's
// links follow the keys, not the wording).
namespace {

// Supplies the Chinese wording of the string tree. Leaf sections override their base section with
// literals, and a text that needs a value either takes it as an argument or carries numbered
// markers. Groups hold no wording: their constructors hand makeSection instances for the sections
// below them to the base class, and TranslationsZh does the same at the top. The unnamed namespace
// hides the section classes, so other files reach them only through their base types. A section
// has to be defined above the group that names it.
class TranslationsHomePageZh final : public TranslationsHomePage {
public:
    QString imageDescription() const override { return QStringLiteral("请上传图片"); }
    QString description() const override
    {
        return QStringLiteral("本app不会上传任何图片到服务器, 所有操作均在本地完成");
    }
    QString textLabel() const override { return QStringLiteral("文本"); }
    QString textLabelDescription() const override { return QStringLiteral("文本会以水印添加到图片上"); }
    QString textValidator() const override { return QStringLiteral("请输入文本."); }
    // A sample watermark: this document is only for handling xx business and is invalid for other
    // uses. The xx is literal text, not a marker that arg could fill.
    QString textInput() const override { return QStringLiteral("此证件仅用于办理xx业务, 其他用途无效"); }
    QString colorLabel() const override { return QStringLiteral("颜色"); }
    QString colorValidator() const override { return QStringLiteral("请选择颜色."); }
    QString opacityLabel() const override { return QStringLiteral("不透明度"); }
    QString fontLabel() const override { return QStringLiteral("字体"); }
    QString fontValidator() const override { return QStringLiteral("请选择字体."); }
    QString fontSizeLabel() const override { return QStringLiteral("字体大小"); }
    QString textGapLabel() const override { return QStringLiteral("文本间距"); }
    // Spacing between repeats along one line; rowGapDescription covers the spacing between lines,
    // so the two wordings must stay distinct.
    QString textGapDescription() const override { return QStringLiteral("每行文本中, 文本与文本之间的间距"); }
    QString rowGapLabel() const override { return QStringLiteral("行间距"); }
    QString rowGapDescription() const override { return QStringLiteral("每行文本与每行文本之间的间距"); }
    QString preview() const override { return QStringLiteral("预览"); }
    QString save() const override { return QStringLiteral("保存"); }
    QString savedSuccess() const override { return QStringLiteral("保存成功"); }
    QString savedFailure() const override { return QStringLiteral("保存失败"); }
    // Both counts are written even when zero: 3 saved and 0 failed gives 已保存3张, 保存失败0张.
    // QString::number adds no digit grouping, so 1200 stays 1200.
    QString saveInfo(int succeedNum, int failedNum) const override
    {
        return QStringLiteral("已保存") + QString::number(succeedNum) + QStringLiteral("张, 保存失败")
            + QString::number(failedNum) + QStringLiteral("张");
    }
    QString settings() const override { return QStringLiteral("设置"); }
    QString languages() const override { return QStringLiteral("语言"); }
    QString saveAs() const override { return QStringLiteral("保存格式"); }
    QString saveAsPng() const override { return QStringLiteral("PNG (无损)"); }
    QString saveAsJpeg() const override { return QStringLiteral("JPEG (更小)"); }
};

class TranslationsButtonsZh final : public TranslationsButtons {
public:
    QString agree() const override { return QStringLiteral("同意"); }
    // Reads "let me think again", softer than the plain 取消 of the exit dialog, which has a cancel
    // text of its own.
    QString cancel() const override { return QStringLiteral("再想想"); }
    QString ignore() const override { return QStringLiteral("忽略"); }
    QString turnOn() const override { return QStringLiteral("打开"); }
};

class TranslationsDialogsExitConfirmZh final : public TranslationsDialogsExitConfirm {
public:
    QString exit() const override { return QStringLiteral("退出"); }
    QString cancel() const override { return QStringLiteral("取消"); }
    QString title() const override { return QStringLiteral("关闭确认"); }
    QString description() const override { return QStringLiteral("您确定要关闭此窗口吗?"); }
};

class TranslationsDialogsPermissionsPhotosZh final : public TranslationsPermission {
public:
    QString title() const override { return QStringLiteral("允许访问您的相册"); }
    // The name goes in bare, without spaces or quotes: "App" gives 授予App访问您相册的权限. An empty name
    // still leaves a readable sentence.
    QString description(const QString &appName) const override
    {
        return QStringLiteral("请前往您的手机设置，授予") + appName + QStringLiteral("访问您相册的权限.");
    }
};

class TranslationsDialogsPermissionsStorageZh final : public TranslationsPermission {
public:
    QString title() const override { return QStringLiteral("允许访问您的存储"); }
    QString description(const QString &appName) const override
    {
        return QStringLiteral("请前往您的手机设置，授予") + appName + QStringLiteral("访问您存储的权限.");
    }
};

class TranslationsDialogsPermissionsZh final : public TranslationsDialogsPermissions {
public:
    // The arguments are positional, photos before storage. Both sections share the base
    // TranslationsPermission, so the compiler would not notice a swap and each prompt would show
    // the other's text.
    TranslationsDialogsPermissionsZh()
        : TranslationsDialogsPermissions(&makeSection<TranslationsDialogsPermissionsPhotosZh, TranslationsPermission>,
            &makeSection<TranslationsDialogsPermissionsStorageZh, TranslationsPermission>)
    {
    }
};

class TranslationsDialogsLicenseDialogZh final : public TranslationsDialogsLicenseDialog {
public:
    QString licenseDialogTitle() const override { return QStringLiteral("隐私条款"); }
    QString licenseDialogContentContent(const QString &appName) const override
    {
        return appName + QStringLiteral("非常重视你的隐私保护和个人信息保护.");
    }
    QString licenseDialogContentTip() const override { return QStringLiteral("以下是该APP所需的权限列表:"); }
    // First piece of one sentence, followed by the user agreement, 和, the privacy agreement and
    // the suffix. The trailing space here and the leading comma of the suffix are its only
    // separators, so trimming a piece alters the joined sentence.
    QString licenseDialogContentPrefix() const override { return QStringLiteral("在使用APP服务前, 请认真阅读 "); }
    QString licenseDialogContentUserAgreement() const override { return QStringLiteral("《隐私政策》"); }
    QString licenseDialogContentAnd() const override { return QStringLiteral("和"); }
    QString licenseDialogContentPrivacyAgreement() const override { return QStringLiteral("《用户服务协议》"); }
    QString licenseDialogContentSuffix() const override
    {
        return QStringLiteral(", 你同意并接受全部条款后开始使用我们的服务.");
    }
    // Entries are functions rather than finished strings, because the app name is known only when
    // an entry is called.
    QList<AppNameText> iosPermissions() const override
    {
        return {
            [](const QString &appName) {
                return QStringLiteral("为了给您的图像添加水印, ") + appName
                    + QStringLiteral("需要访问您的照片. (NSPhotoLibraryUsageDescription)");
            },
        };
    }
    // Four entries: internet, reading storage, writing storage and reading images. The name in
    // brackets is the Android permission constant and stays untranslated. READ_MEDIA_IMAGES stands
    // beside READ_EXTERNAL_STORAGE because newer Android versions ask for it instead when reading
    // photos.
    QList<AppNameText> androidPermissions() const override
    {
        return {
            [](const QString &appName) {
                return QStringLiteral("为了使用 Sentry 服务, ") + appName
                    + QStringLiteral("需要访问您的互联网. (android.permission.INTERNET)");
            },
            [](const QString &appName) {
                return QStringLiteral("为了给您的图像添加水印, ") + appName
                    + QStringLiteral("需要访问您的存储. (android.permission.READ_EXTERNAL_STORAGE)");
            },
            [](const QString &appName) {
                return QStringLiteral("为了让您保存图片, ") + appName
                    + QStringLiteral("需要访问您的存储. (android.permission.WRITE_EXTERNAL_STORAGE)");
            },
            [](const QString &appName) {
                return QStringLiteral("为了给您的图像添加水印, ") + appName
                    + QStringLiteral("需要访问您的照片. (android.permission.READ_MEDIA_IMAGES)");
            },
        };
    }
};

class TranslationsDialogsZh final : public TranslationsDialogs {
public:
    // Positional as well: exit confirmation, permissions, licence dialog. The permissions entry is
    // itself a group, which makes this the deepest branch of the tree.
    TranslationsDialogsZh()
        : TranslationsDialogs(&makeSection<TranslationsDialogsExitConfirmZh, TranslationsDialogsExitConfirm>,
            &makeSection<TranslationsDialogsPermissionsZh, TranslationsDialogsPermissions>,
            &makeSection<TranslationsDialogsLicenseDialogZh, TranslationsDialogsLicenseDialog>)
    {
    }
};

class TranslationsThemesZh final : public TranslationsThemes {
public:
    QString manual() const override { return QStringLiteral("手动模式"); }
    QString system() const override { return QStringLiteral("跟随系统"); }
    QString dark() const override { return QStringLiteral("深色模式"); }
    QString light() const override { return QStringLiteral("浅色模式"); }
    // Explains the follow-the-system choice: once on, dark mode is switched on and off with the
    // system.
    QString description() const override { return QStringLiteral("开启后, 将跟随系统打开或关闭深色模式"); }
};

class TranslationsAccessibilityZh final : public TranslationsAccessibility {
public:
    // Returned with its markers unfilled, unlike saveInfo, which builds the finished text. %1 is
    // the position, %2 the total and %3 the text after the colon; a translation may move the
    // markers but must keep their numbers.
    QString photoTile() const override { return QStringLiteral("第 %1 张照片, 共 %2 张: %3"); }
    QString removePhoto() const override { return QStringLiteral("移除 %1"); }
    QString addPhotos() const override { return QStringLiteral("添加图片"); }
    QString textTips() const override { return QStringLiteral("关于水印文字"); }
    QString selectColor() const override { return QStringLiteral("选择颜色"); }
    QString close() const override { return QStringLiteral("关闭"); }
    // The photoTile wording without its third marker: position 2 of 5 reads 第 2 张照片, 共 5 张.
    QString galleryPage() const override { return QStringLiteral("第 %1 张照片, 共 %2 张"); }
    QString pageScrollBar() const override { return QStringLiteral("滚动页面"); }
    QString busy() const override { return QStringLiteral("处理中"); }
};

} // namespace

// The entries fill Translations::Sections by position, so they must follow the order of its
// members. A new section needs its class above and its entry at the matching place here.
TranslationsZh::TranslationsZh()
    : Translations(AppLocale::zh,
        Translations::Sections {
            &makeSection<TranslationsHomePageZh, TranslationsHomePage>,
            &makeSection<TranslationsButtonsZh, TranslationsButtons>,
            &makeSection<TranslationsDialogsZh, TranslationsDialogs>,
            &makeSection<TranslationsThemesZh, TranslationsThemes>,
            &makeSection<TranslationsAccessibilityZh, TranslationsAccessibility>,
        })
{
}
