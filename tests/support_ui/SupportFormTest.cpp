// The support dialog: the version it shows, its synchronise command in each state, and the forms
// its menu opens.

#include "support_ui/TAppSupportForm.h"

#include "SupportSystemFixture.h"
#include "support/ModalWatchdog.h"
#include "support/TestUpdateKey.h"

#include <QAction>
#include <QDate>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

using SupportFormTest = SupportSystemTest;

TEST_F(SupportFormTest, VersionComesFromTheConfigurationOrIsZero) {
    {
        TAppSupportForm form(Support(), nullptr);
        EXPECT_EQ(form.windowTitle(), "Параметры работы приложения");
        EXPECT_EQ(form.VersionLabel->text(), "0");
    }
    // A fresh installation now holds the key, with the value shown.
    EXPECT_EQ(TAppConfig::Instance().ReadString("ApplicationVersion", "", false), "0");
    TAppConfig::Instance().WriteString("ApplicationVersion", "1.1.23", false);
    TAppSupportForm form(Support(), nullptr);
    EXPECT_EQ(form.VersionLabel->text(), "1.1.23");
    EXPECT_EQ(form.width(), 481);
}

// A build without the vendor's key says below the version that updates are not verified; the
// notices keep their room.
TEST_F(SupportFormTest, SaysWhenUpdatesAreNotVerified) {
    int verifiedHeight = 0;
    {
        TAppSupportForm form(Support(), nullptr);
        EXPECT_EQ(form.UnverifiedLabel, nullptr);
        EXPECT_EQ(form.findChildren<QLabel *>().size(), 2);
        verifiedHeight = form.height();
    }
    const ScopedUpdateKey none(std::nullopt);
    TAppSupportForm form(Support(), nullptr);
    ASSERT_NE(form.UnverifiedLabel, nullptr);
    EXPECT_EQ(form.UnverifiedLabel->text(),
              "Обновления устанавливаются без проверки подписи поставщика");
    EXPECT_EQ(form.UnverifiedLabel->parentWidget(), form.GroupBox2);
    // Whole inside its group, below the version, and the dialog grew by its line.
    form.layout()->activate();
    EXPECT_TRUE(form.GroupBox2->rect().contains(form.UnverifiedLabel->geometry()));
    EXPECT_GE(form.UnverifiedLabel->y(), form.VersionLabel->geometry().bottom());
    EXPECT_EQ(form.height() - verifiedHeight, 20);
    EXPECT_EQ(form.NoticesBox->height(), 150);
}

TEST_F(SupportFormTest, ListsTheLastNotificationsNewestFirst) {
    {
        TAppSupportForm form(Support(), nullptr);
        EXPECT_TRUE(form.NoticesList->toPlainText().isEmpty());
        EXPECT_FALSE(form.NoticesList->placeholderText().isEmpty());
    }
    for (int i = 1; i <= static_cast<int>(TAppSupportSystem::KeptNotices) + 2; ++i)
        Support().DispatchEvent(new TModuleNotifyEvent(
            evNotify, synctest::Cp(("Сообщение " + std::to_string(i) + " <b>").c_str())));
    TAppSupportForm form(Support(), nullptr);
    EXPECT_TRUE(form.NoticesList->isReadOnly());
    const QStringList lines = form.NoticesList->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(TAppSupportSystem::KeptNotices));
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    EXPECT_TRUE(lines.front().startsWith(today)) << lines.front().toStdString();
    EXPECT_TRUE(lines.front().endsWith(QStringLiteral("  Сообщение 22 <b>")));
    EXPECT_TRUE(lines.back().endsWith(QStringLiteral("  Сообщение 3 <b>")));

    // One that comes while the dialog is open joins the list at once.
    Support().DispatchEvent(new TModuleNotifyEvent(evNotify, synctest::Cp("Свежее")));
    EXPECT_TRUE(form.NoticesList->toPlainText().split('\n').front().endsWith("  Свежее"));
}

TEST_F(SupportFormTest, SynchronizeIsGreyedOnlyWhileAnOfflineAnswerIsAwaited) {
    for (int state : {0, 1, 2, 3}) {
        SCOPED_TRACE(state);
        Support().SetState(state);
        TAppSupportForm form(Support(), nullptr);
        EXPECT_EQ(form.Synchronize->isEnabled(), state != 2);
        EXPECT_TRUE(form.ContactData->isEnabled());
        EXPECT_TRUE(form.N2->isEnabled());
    }
}

TEST_F(SupportFormTest, MenuHoldsTheThreeCommandsUnderTheirMenus) {
    TAppSupportForm form(Support(), nullptr);
    const QList<QAction *> menus = form.MainMenu1->actions();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->text(), "Операции");
    EXPECT_EQ(menus[1]->text(), "Параметры");
    EXPECT_EQ(menus[0]->menu()->actions(), (QList<QAction *>{form.Synchronize, form.ContactData}));
    EXPECT_EQ(menus[1]->menu()->actions(), QList<QAction *>{form.N2});
    EXPECT_EQ(form.Synchronize->text(), "Синхронизироваться...");
    EXPECT_EQ(form.ContactData->text(), "Изменить контактные данные");
    EXPECT_EQ(form.N2->text(), "Параметры подключения");
}

TEST_F(SupportFormTest, SynchronizeStartsAnExchangeAsTheUser) {
    // No contact data yet: the exchange asks for them first and, still without them, stops.
    TAppSupportForm form(Support(), nullptr);
    form.Synchronize->trigger();
    EXPECT_EQ(Ui.Calls, std::vector<std::string>{"user info form"});
    EXPECT_TRUE(Support().IsInteractive());
    EXPECT_EQ(Support().GetState(), 0);
}

TEST_F(SupportFormTest, ContactDataAndConnectionOpenTheirFormsModally) {
    QWidget owner;
    TAppSupportForm form(Support(), &owner);
    ModalWatchdog watchdog;
    // The forms are gone once their command returns; their owner is noted while they are open.
    QWidget *opened = nullptr;
    auto close = [&opened](QWidget *window) {
        opened = window->parentWidget();
        EXPECT_TRUE(window->isEnabled());
        static_cast<QDialog *>(window)->reject();
    };
    watchdog.Expect("UserInfoForm", close);
    watchdog.Expect("TProxyServerParameters", close);
    watchdog.Run([&] {
        form.ContactData->trigger();
        EXPECT_EQ(opened, &owner) << "owned by the main window";
        opened = nullptr;
        form.N2->trigger();
        EXPECT_EQ(opened, &owner);
    });
}

} // namespace
