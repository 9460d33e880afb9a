// SPDX-License-Identifier: MIT
#include "startup/scene_graph_backend.h"

#include "base/logger/logger.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>

#include <array>

bool isSoftwareRasterizer(QByteArrayView glRenderer)
{
    // Mesa's CPU drivers, Google's SwiftShader, and the names drivers report when they
    // fell back to one of them.
    static constexpr std::array<QByteArrayView, 6> kSoftwareNames { "llvmpipe", "softpipe", "swrast", "SwiftShader",
        "Software Rasterizer", "Basic Render Driver" };
    const QByteArray renderer = glRenderer.toByteArray().toLower();
    for (QByteArrayView name : kSoftwareNames) {
        if (renderer.contains(name.toByteArray().toLower()))
            return true;
    }
    return false;
}

void chooseSceneGraphBackend()
{
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QSG_RHI_BACKEND"))
        return;
    // Elsewhere Qt Quick draws through Direct3D or Metal, and phones always have a GPU.
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && !platform.startsWith(QLatin1String("wayland")))
        return;

    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    QByteArray renderer;
    if (context.create() && context.makeCurrent(&surface)) {
        renderer = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
        context.doneCurrent();
    }
    if (!renderer.isEmpty() && !isSoftwareRasterizer(renderer))
        return;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    printDebugLog(QStringLiteral("drawing with Qt Quick's software renderer: OpenGL is %1")
                      .arg(renderer.isEmpty() ? QStringLiteral("unavailable") : QString::fromUtf8(renderer)));
}
