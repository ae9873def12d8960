// The proxy dialog: what it shows for the stored settings, which controls it enables, what it
// writes and what it refuses to write.

#include "support_ui/TTProxyServerParameters.h"

#include "common/TSecureFile.h"
#include "support/AppDirFixture.h"
#include "support/DialogScript.h"
#include "support_ui/TCharSetEdit.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ProxyDialogTest : public AppDirTest {
protected:
    TParamMap Stored() const {
        return TSecureFile::Load(TAppConfig::Instance().SecureIniPath).value_or(TParamMap{});
    }
    void Store(const TParamMap &params) {
        TSecureFile::Save(params, TAppConfig::Instance().SecureIniPath);
    }
    QByteArray StoredBytes() const {
        QFile file(QString::fromStdString(TAppConfig::Instance().SecureIniPath));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    DialogScript Script;
};

struct Enabled {
    bool host, port, auth, user, password;
};

void ExpectEnabled(const TTProxyServerParameters &d, Enabled e) {
    EXPECT_EQ(d.HostEdit->isEnabled(), e.host);
    EXPECT_EQ(d.PortEdit->isEnabled(), e.port);
    EXPECT_EQ(d.AuthCB->isEnabled(), e.auth);
    EXPECT_EQ(d.UserEdit->isEnabled(), e.user);
    EXPECT_EQ(d.PasswordEdit->isEnabled(), e.password);
}

TEST_F(ProxyDialogTest, WithNothingStoredItOpensOnTheDirectConnectionWithEverythingDisabled) {
    TTProxyServerParameters dialog(nullptr);
    EXPECT_EQ(dialog.objectName(), "TProxyServerParameters");
    EXPECT_EQ(dialog.windowTitle(), "Прокси сервер");
    EXPECT_EQ(dialog.TypeCB->count(), 2);
    EXPECT_EQ(dialog.TypeCB->currentText(), "Прямое подключение");
    EXPECT_EQ(dialog.PortEdit->text(), "0");
    EXPECT_EQ(dialog.HostEdit->text(), "");
    EXPECT_EQ(dialog.UserEdit->text(), "");
    EXPECT_EQ(dialog.PasswordEdit->text(), "");
    EXPECT_FALSE(dialog.AuthCB->isChecked());
    ExpectEnabled(dialog, {false, false, false, false, false});
}

TEST_F(ProxyDialogTest, TheConnectionTypeAndTheCheckBoxDecideWhatCanBeEdited) {
    TTProxyServerParameters dialog(nullptr);
    dialog.TypeCB->setCurrentIndex(1);
    ExpectEnabled(dialog, {true, true, true, false, false});
    QTest::mouseClick(dialog.AuthCB, Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_TRUE(dialog.AuthCB->isChecked());
    ExpectEnabled(dialog, {true, true, true, true, true});
    dialog.TypeCB->setCurrentIndex(0);
    // The credentials follow the check box alone, whatever the connection type.
    ExpectEnabled(dialog, {false, false, false, true, true});
}

TEST_F(ProxyDialogTest, StoredSettingsAreShownAndSavedBackUnchanged) {
    Store({{"ProxyEnabled", "true"},
           {"ProxyHost", "proxy.local"},
           {"ProxyPort", "3128"},
           {"ProxyUseAuth", "true"},
           {"ProxyUser", Cp("Иванов")},
           {"ProxyPassword", "p@ss word"}});
    const TParamMap before = Stored();
    TTProxyServerParameters dialog(nullptr);
    EXPECT_EQ(dialog.TypeCB->currentIndex(), 1);
    EXPECT_EQ(dialog.HostEdit->text(), "proxy.local");
    EXPECT_EQ(dialog.PortEdit->text(), "3128");
    EXPECT_TRUE(dialog.AuthCB->isChecked());
    EXPECT_EQ(dialog.UserEdit->text(), "Иванов");
    EXPECT_EQ(dialog.PasswordEdit->text(), "p@ss word");
    EXPECT_EQ(dialog.PasswordEdit->echoMode(), QLineEdit::Password) << "shown as dots";
    ExpectEnabled(dialog, {true, true, true, true, true});

    dialog.show();
    dialog.SaveButton->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Stored(), before);
}

TEST_F(ProxyDialogTest, DirectConnectionSavesTheOtherValuesAsShown) {
    Store({{"ProxyEnabled", "true"}, {"ProxyUseAuth", "true"}, {"ProxyUser", "u"}});
    TTProxyServerParameters dialog(nullptr);
    dialog.TypeCB->setCurrentIndex(0);
    // Host and port are disabled now; what they show is saved all the same.
    dialog.HostEdit->setText("10.0.0.1");
    dialog.PortEdit->setText("8080");
    dialog.PasswordEdit->setText("secret");
    dialog.show();
    dialog.SaveButton->click();
    const TParamMap expected = {{"ProxyEnabled", "0"}, {"ProxyHost", "10.0.0.1"},
                                {"ProxyPort", "8080"}, {"ProxyUseAuth", "1"},
                                {"ProxyUser", "u"},    {"ProxyPassword", "secret"}};
    TParamMap stored = Stored();
    // How a boolean is spelt is the settings' business; what it says is checked here.
    for (const char *key : {"ProxyEnabled", "ProxyUseAuth"})
        stored[key] = TAppConfig::Instance().ReadBool(key, false, true) ? "1" : "0";
    EXPECT_EQ(stored, expected);
}

TEST_F(ProxyDialogTest, PortMustReachAProxyOrIsRefusedWithoutWritingAnything) {
    Store({{"ProxyHost", "old"}, {"ProxyPort", "80"}});
    // Opening the dialog reads every key, which stores the defaults of missing ones.
    { TTProxyServerParameters opened(nullptr); }
    const QByteArray before = StoredBytes();
    struct Case {
        int type; // 0 direct, 1 HTTP
        const char *port;
        bool saved;
    };
    const Case cases[] = {
        {1, "", false}, {1, "0", false},    {1, "65536", false}, {1, "99999999999", false},
        {0, "", false}, {0, "0", true}, // the direct connection does not use the port
        {1, "1", true}, {1, "65535", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.port);
        Store({{"ProxyHost", "old"}, {"ProxyPort", "80"}});
        { TTProxyServerParameters opened(nullptr); }
        TTProxyServerParameters dialog(nullptr);
        dialog.TypeCB->setCurrentIndex(c.type);
        dialog.HostEdit->setText("new");
        dialog.PortEdit->setText(c.port);
        dialog.show();
        dialog.SaveButton->click();
        if (c.saved) {
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(Stored().at("ProxyPort"), c.port);
            EXPECT_EQ(Stored().at("ProxyHost"), "new");
            continue;
        }
        const QList<Dialogs::Shown> shown = Script.Shown();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].caption, "Ошибка");
        EXPECT_TRUE(shown[0].text.contains("от 1 до 65535")) << shown[0].text.toStdString();
        EXPECT_TRUE(dialog.isVisible()) << "the user can mend the port";
        EXPECT_EQ(StoredBytes(), before);
        dialog.CancelButton->click();
    }
}

TEST_F(ProxyDialogTest, CaptionsNeverTouchTheirEditsAndAHospitalHostNameFitsWhole) {
    TTProxyServerParameters dialog(nullptr);
    dialog.show();
    const std::pair<QLabel *, QLineEdit *> rows[] = {{dialog.Label1, dialog.HostEdit},
                                                     {dialog.Label2, dialog.PortEdit},
                                                     {dialog.Label3, dialog.UserEdit},
                                                     {dialog.Label4, dialog.PasswordEdit}};
    for (const auto &[label, edit] : rows) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_EQ(label->font(), dialog.font()) << "laid out with the font it is shown in";
        EXPECT_GE(label->width(), label->sizeHint().width()) << "the caption is not cut";
        EXPECT_GE(edit->x() - label->geometry().right(), 4) << "the caption keeps off its edit";
        EXPECT_NEAR(label->geometry().center().y(), edit->geometry().center().y(), 1);
        EXPECT_TRUE(label->parentWidget()->rect().contains(edit->geometry()));
    }
    for (const char *host : {"proxy.gdkb1.local", "192.168.100.200"}) {
        dialog.HostEdit->setText(host);
        const int room = dialog.HostEdit->contentsRect().width() - 2 * 2 -
                         dialog.HostEdit->textMargins().left() -
                         dialog.HostEdit->textMargins().right();
        EXPECT_LE(dialog.HostEdit->fontMetrics().horizontalAdvance(host), room) << host;
    }
    for (QWidget *child : dialog.findChildren<QWidget *>()) {
        if (child->isVisibleTo(&dialog) && !child->isWindow()) {
            EXPECT_TRUE(child->parentWidget()->rect().contains(child->geometry()))
                << child->objectName().toStdString();
        }
    }
    EXPECT_EQ(dialog.height(), 263);
}

// Every value is checked before the first write: a refused host or credential leaves the proxy
// as it was, not half saved.
TEST_F(ProxyDialogTest, AValueTheSettingsCannotKeepIsRefusedWithoutWritingAnything) {
    Store({{"ProxyHost", "old"}, {"ProxyPort", "80"}});
    { TTProxyServerParameters opened(nullptr); }
    const QByteArray before = StoredBytes();
    struct Case {
        const char *Field;
        QLineEdit *TTProxyServerParameters::*Edit;
        QString Text;
    };
    const Case cases[] = {
        {"Адрес", &TTProxyServerParameters::HostEdit, QStringLiteral("proxy\nProxyPort=1")},
        {"Пользователь", &TTProxyServerParameters::UserEdit, QString::fromUtf8("J\xC3\xBCrgen")},
        {"Пароль", &TTProxyServerParameters::PasswordEdit, QString::fromUtf8("\xF0\x9F\x94\x91")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Field);
        TTProxyServerParameters dialog(nullptr);
        dialog.TypeCB->setCurrentIndex(1);
        dialog.AuthCB->setChecked(true);
        dialog.HostEdit->setText("new");
        dialog.PortEdit->setText("3128");
        (dialog.*c.Edit)->setText(c.Text);
        dialog.show();
        dialog.SaveButton->click();
        const QList<Dialogs::Shown> shown = Script.Shown();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].caption, "Ошибка");
        EXPECT_TRUE(shown[0].text.contains(QString::fromUtf8(c.Field)))
            << shown[0].text.toStdString();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(StoredBytes(), before);
        dialog.CancelButton->click();
    }
}

TEST_F(ProxyDialogTest, DamagedStoredPortIsShownToBeMended) {
    Store({{"ProxyPort", "80a"}});
    TTProxyServerParameters dialog(nullptr);
    EXPECT_EQ(dialog.PortEdit->text(), "80a");
    dialog.show();
    dialog.SaveButton->click();
    EXPECT_EQ(Script.Shown().size(), 1);
    EXPECT_EQ(Stored().at("ProxyPort"), "80a");
    dialog.PortEdit->setText("81");
    dialog.SaveButton->click();
    EXPECT_EQ(Stored().at("ProxyPort"), "81");
}

TEST_F(ProxyDialogTest, PortTakesDigitsOnlyTypedOrPasted) {
    TTProxyServerParameters dialog(nullptr);
    dialog.TypeCB->setCurrentIndex(1);
    dialog.show();
    dialog.PortEdit->setFocus();
    dialog.PortEdit->selectAll();
    QTest::keyClicks(dialog.PortEdit, "8a0-8 0");
    EXPECT_EQ(dialog.PortEdit->text(), "8080");
    QGuiApplication::clipboard()->setText("12x");
    QTest::keySequence(dialog.PortEdit, QKeySequence::Paste);
    EXPECT_EQ(dialog.PortEdit->text(), "8080") << "a paste with a letter is refused whole";
    QGuiApplication::clipboard()->setText("12");
    QTest::keySequence(dialog.PortEdit, QKeySequence::Paste);
    EXPECT_EQ(dialog.PortEdit->text(), "808012");
}

TEST_F(ProxyDialogTest, CancelWritesNothing) {
    TTProxyServerParameters dialog(nullptr);
    const QByteArray before = StoredBytes();
    dialog.TypeCB->setCurrentIndex(1);
    dialog.HostEdit->setText("h");
    dialog.PortEdit->setText("8080");
    dialog.show();
    dialog.CancelButton->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(StoredBytes(), before);
}

} // namespace
