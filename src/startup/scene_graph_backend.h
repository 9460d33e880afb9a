// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayView>

// True when an OpenGL renderer string names a rasterizer that runs on the CPU.
bool isSoftwareRasterizer(QByteArrayView glRenderer);

// Where OpenGL is drawn by the CPU (a computer or virtual machine without a usable GPU, a
// remote session), Qt Quick's own software renderer draws the app instead: it repaints
// only what changed, so a step of the busy sign costs a few milliseconds rather than the
// whole window passed through the GL rasterizer, whose threads then compete with the
// photos being stamped. Without any OpenGL the window could not draw at all, so the
// software renderer is chosen then too. A backend asked for through Qt's environment
// variables is left alone. Call once, after the application object exists and before the
// first window is created.
void chooseSceneGraphBackend();
