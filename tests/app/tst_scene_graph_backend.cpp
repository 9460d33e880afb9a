// SPDX-License-Identifier: MIT
#include "startup/scene_graph_backend.h"

#include <QTest>

// Which OpenGL renderers are drawn by the CPU, by the strings real drivers report.
class TestSceneGraphBackend : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a renderer string and the answer expected of isSoftwareRasterizer(). Qt Test
    // runs the function of the same name without _data once per row.
    void recognisesRasterizersThatRunOnTheCpu_data()
    {
        QTest::addColumn<QByteArray>("renderer");
        QTest::addColumn<bool>("software");
        QTest::newRow("Mesa llvmpipe") << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)") << true;
        QTest::newRow("Mesa softpipe") << QByteArray("softpipe") << true;
        QTest::newRow("classic swrast") << QByteArray("Mesa X11 swrast") << true;
        QTest::newRow("SwiftShader through ANGLE") << QByteArray(
            "ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)")
                                                   << true;
        QTest::newRow("Windows without a driver") << QByteArray("Microsoft Basic Render Driver") << true;
        QTest::newRow("generic software") << QByteArray("GDI Generic Software Rasterizer") << true;
        // This string starts with "Mesa", as the swrast row does, yet the answer is the opposite,
        // so the vendor's name cannot decide.
        QTest::newRow("Intel") << QByteArray("Mesa Intel(R) UHD Graphics 620 (KBL GT2)") << false;
        // "LLVM 15.0.6" also stands in the llvmpipe row: a check for "LLVM" alone would call this
        // hardware a software renderer.
        QTest::newRow("AMD") << QByteArray("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)")
                             << false;
        QTest::newRow("NVIDIA") << QByteArray("NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2") << false;
        QTest::newRow("virtual GPU of a virtual machine") << QByteArray("virgl (Intel(R) UHD Graphics 620)") << false;
        // Another accelerated renderer that mentions LLVM and must stay false.
        QTest::newRow("VMware's accelerated adapter") << QByteArray("SVGA3D; build: RELEASE;  LLVM;") << false;
    }
    void recognisesRasterizersThatRunOnTheCpu()
    {
        QFETCH(QByteArray, renderer);
        QFETCH(bool, software);
        QCOMPARE(isSoftwareRasterizer(renderer), software);
    }
};

// The tests only compare byte strings, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestSceneGraphBackend)
#include "tst_scene_graph_backend.moc"
