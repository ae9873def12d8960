// The offline wizard: its steps, cancelling at each of them, the request file and the shortcut
// beside it, and what happens when they cannot be written.

#include "support_ui/TOfflineUpdateMaster.h"

#include "SupportSystemFixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class OfflineWizardTest : public SupportSystemTest {
protected:
    OfflineWizardTest() { Support().SetState(1); }

    QString Stick(const QString &name) const { return QDir(stick_.path()).filePath(name); }
    QString Shortcut() const { return Stick(TOfflineUpdateMaster::ShortcutName()); }
    static QByteArray Bytes(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList StickEntries() const {
        return QDir(stick_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }
    // Runs the wizard from step 0 to step 2, saving the request at path.
    void SaveAt(TOfflineUpdateMaster &wizard, const QString &path) {
        wizard.NextButton->click();
        Script.ChooseFile(path);
        wizard.NextButton->click();
    }

    QTemporaryDir stick_; // the memory stick the request goes to
};

TEST_F(OfflineWizardTest, StepsLeadFromTheExplanationToTheRequestFileAndTheAnswerHint) {
    TOfflineUpdateMaster wizard(Support(), nullptr);
    wizard.show();
    EXPECT_EQ(wizard.windowTitle(), "Мастер обновления приложения");
    EXPECT_EQ(wizard.Step(), 0);
    EXPECT_EQ(wizard.NextButton->text(), "Далее");
    EXPECT_EQ(wizard.CancelButton->text(), "Отмена");
    // The explanation names both ways on.
    EXPECT_TRUE(wizard.MessageLabel->text().contains("'Отмена'"));
    EXPECT_TRUE(wizard.MessageLabel->text().contains("'Далее'"));

    wizard.NextButton->click();
    EXPECT_EQ(wizard.Step(), 1);
    EXPECT_EQ(wizard.NextButton->text(), "Сохранить");
    EXPECT_EQ(wizard.MessageLabel->text(),
              "При отсутствии подключения к сети Интернет, вам необходимо создать исходящий файл. "
              "На компьютере, обладающем подключением к сети, отправить данный файл вручную на "
              "странице ...");

    // A cancelled save dialog changes nothing.
    Script.CancelFile();
    wizard.NextButton->click();
    EXPECT_EQ(wizard.Step(), 1);
    EXPECT_TRUE(StickEntries().isEmpty());
    EXPECT_EQ(Support().GetState(), 1);

    Script.ChooseFile(Stick("request.out"));
    wizard.NextButton->click();
    EXPECT_EQ(wizard.Step(), 2);
    EXPECT_EQ(wizard.NextButton->text(), "Готово");
    EXPECT_EQ(wizard.MessageLabel->text(),
              "После отправки файла сервер в ответ выдаст вам входящий файл. Вам необходимо "
              "будет указать данный файл в системе при помощи кнопки 'Принять файл'");
    EXPECT_EQ(Support().GetState(), 2);
    EXPECT_GT(QFile(Stick("request.out")).size(), 0);
    EXPECT_TRUE(QFile::exists(Shortcut()));

    wizard.NextButton->click();
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
}

TEST_F(OfflineWizardTest, CancelClosesAtEveryStepAndKeepsWhatWasWritten) {
    for (int step : {0, 1, 2}) {
        SCOPED_TRACE(step);
        TOfflineUpdateMaster wizard(Support(), nullptr);
        wizard.show();
        if (step >= 1)
            wizard.NextButton->click();
        if (step == 2) {
            Script.ChooseFile(Stick("request.out"));
            wizard.NextButton->click();
        }
        ASSERT_EQ(wizard.Step(), step);
        wizard.CancelButton->click();
        EXPECT_FALSE(wizard.isVisible());
        EXPECT_EQ(wizard.result(), QDialog::Rejected);
        EXPECT_EQ(Support().GetState(), step == 2 ? 2 : 1);
        EXPECT_EQ(StickEntries().size(), step == 2 ? 2 : 0);
    }
    // Escape and the close box cancel too.
    TOfflineUpdateMaster wizard(Support(), nullptr);
    wizard.show();
    wizard.NextButton->click();
    wizard.close();
    EXPECT_EQ(wizard.result(), QDialog::Rejected);
}

TEST_F(OfflineWizardTest, ShortcutHoldsExactlyTheSectionAndTheWebFormAddress) {
    struct Case {
        const char *stored; // "WebFormURL" in conf.ini, nullptr when missing
        QByteArray expected;
    };
    const Case cases[] = {
        {nullptr, QByteArray("[InternetShortcut]\r\nURL=0")},
        {"https://support.example/форма?a=1", QByteArray("[InternetShortcut]\r\nURL=https://"
                                                         "support.example/\xF4\xEE\xF0\xEC\xE0"
                                                         "?a=1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        if (c.stored != nullptr)
            TAppConfig::Instance().WriteString("WebFormURL", synctest::Cp(c.stored), false);
        // An older shortcut of that name is replaced.
        QFile old(Shortcut());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("[InternetShortcut]\r\nURL=old address that is longer\r\n");
        old.close();

        TOfflineUpdateMaster wizard(Support(), nullptr);
        wizard.show();
        SaveAt(wizard, Stick("request.out"));
        ASSERT_EQ(wizard.Step(), 2);
        EXPECT_EQ(Bytes(Shortcut()), c.expected);
    }
}

TEST_F(OfflineWizardTest, MissingWebFormAddressIsStoredAsZero) {
    TOfflineUpdateMaster wizard(Support(), nullptr);
    wizard.show();
    SaveAt(wizard, Stick("request.out"));
    EXPECT_EQ(TAppConfig::Instance().ReadString("WebFormURL", "", false), "0");
}

TEST_F(OfflineWizardTest, ShortcutGoesBesideTheRequestAlsoAtTheRoot) {
    EXPECT_EQ(TOfflineUpdateMaster::ShortcutPathFor("/media/stick/sync/x.out"),
              "/media/stick/sync/Форма синхронизации.url");
    EXPECT_EQ(TOfflineUpdateMaster::ShortcutPathFor("/x.out"), "/Форма синхронизации.url");
}

TEST_F(OfflineWizardTest, RequestThatCannotBeWrittenLeavesNoTraceAndNoWaitingExchange) {
    // A folder that is not there stands for a stick pulled out, a read-only or a full one.
    for (const QString &path : {Stick("gone/request.out"), Stick("")}) {
        SCOPED_TRACE(path.toStdString());
        TOfflineUpdateMaster wizard(Support(), nullptr);
        wizard.show();
        wizard.NextButton->click();
        Script.ChooseFile(path);
        wizard.NextButton->click();
        const QList<Dialogs::Shown> shown = Script.Shown();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].caption, "Ошибка");
        EXPECT_TRUE(shown[0].text.startsWith("Не удалось сохранить исходящий файл"))
            << shown[0].text.toStdString();
        EXPECT_EQ(wizard.Step(), 1);
        EXPECT_EQ(wizard.NextButton->text(), "Сохранить");
        EXPECT_TRUE(wizard.isVisible());
        EXPECT_EQ(Support().GetState(), 1);
        EXPECT_TRUE(StickEntries().isEmpty());
    }
}

TEST_F(OfflineWizardTest, ShortcutThatCannotBeWrittenIsReportedAndTheWizardStaysAtTheSave) {
    // Something that is no file already holds the shortcut's name.
    ASSERT_TRUE(QDir(stick_.path()).mkdir(TOfflineUpdateMaster::ShortcutName()));
    TOfflineUpdateMaster wizard(Support(), nullptr);
    wizard.show();
    SaveAt(wizard, Stick("request.out"));
    const QList<Dialogs::Shown> shown = Script.Shown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].caption, "Ошибка");
    EXPECT_TRUE(shown[0].text.contains("ярлык")) << shown[0].text.toStdString();
    EXPECT_EQ(wizard.Step(), 1);
    // The request itself is written and awaits its answer.
    EXPECT_TRUE(QFile::exists(Stick("request.out")));
    EXPECT_EQ(Support().GetState(), 2);
}

} // namespace
