#include "home/home_page_state.h"
#include "i18n/locale_settings.h"
#include "navigation/app_navigator.h"
#include "ui_test_support.h"

class TestHomePage : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<UiHarness> m_ui;

    HomePageState *state() const
    {
        return m_ui->find(QStringLiteral("homePage"))->property("homeState").value<HomePageState *>();
    }

private slots:
    void initTestCase()
    {
        m_ui = std::make_unique<UiHarness>();
        m_ui->window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_ui->window()));
    }

    void screenshot()
    {
        QTest::qWait(300);
        m_ui->grab().save(QStringLiteral("/tmp/shots/home.png"));
        QVERIFY(state());
    }
};

QTEST_MAIN(TestHomePage)
#include "tst_home_page.moc"
