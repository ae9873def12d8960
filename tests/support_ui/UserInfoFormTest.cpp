// The user information form: what it shows, what it refuses, what it stores and under which keys.

#include "support_ui/TUserInfoForm.h"

#include "common/TSecureFile.h"
#include "support/AppDirFixture.h"
#include "support/DialogScript.h"
#include "support_ui/TCharSetEdit.h"

#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Types each character as a key that produces it, whatever the keyboard layout.
void Type(QWidget *widget, const QString &text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &release);
    }
}

// Drops text onto the edit's left end.
void Drop(QWidget *edit, const QString &text) {
    QMimeData data;
    data.setText(text);
    // The application delivers a drop only to the widget the drag entered.
    QDragEnterEvent enter(QPoint(2, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &enter);
    QDropEvent drop(QPointF(2, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &drop);
}

class UserInfoFormTest : public AppDirTest {
protected:
    TParamMap Stored() const {
        return TSecureFile::Load(TAppConfig::Instance().SecureIniPath).value_or(TParamMap{});
    }
    void Store(const TParamMap &params) {
        TSecureFile::Save(params, TAppConfig::Instance().SecureIniPath);
    }
    bool StoredBool(const char *key) { return TAppConfig::Instance().ReadBool(key, false, true); }
    // Every required field filled with something acceptable.
    static void FillRequired(TUserInfoForm &form) {
        form.LPUName->setText("ГКБ 1");
        form.Country->setText("Россия");
        form.Region->setText("Тверская обл.");
        form.City->setText("Тверь");
        form.Telephone->setText("8-4822-00-00-00");
        form.EMail->setText("nicu@example.org");
        form.FIOKontPer->setText("Петрова А. А.");
    }
    DialogScript Script;
};

TEST_F(UserInfoFormTest, FirstOpeningShowsEmptyEditsAndReadsNothing) {
    // Data of an earlier installation without the flag that says they were entered.
    Store({{"lpuName", "old"}, {"buildingNumber", "7"}});
    TUserInfoForm form(nullptr);
    EXPECT_EQ(form.objectName(), "UserInfoForm");
    EXPECT_EQ(form.windowTitle(), "Регистрационные данные");
    EXPECT_EQ(form.v->title(), "Адрес");
    for (TCharSetEdit *edit : form.findChildren<TCharSetEdit *>())
        EXPECT_EQ(edit->text(), edit == form.Building ? "0" : "")
            << edit->objectName().toStdString();
    EXPECT_EQ(form.findChildren<TCharSetEdit *>().size(), 12);
}

TEST_F(UserInfoFormTest, SavedDataComeBackWithHouseNumberAndBlockUnderTheirCrossedKeys) {
    {
        TUserInfoForm form(nullptr);
        FillRequired(form);
        form.LPUDepartnemt->setText("ОРИТН");
        form.Street->setText("Ленина");
        form.Building->setText("12");
        form.Korpus->setText("Б");
        form.Fax->setText("");
        form.show();
        form.ReadyButton->click();
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), TUserInfoForm::ModalResultYes);
    }
    const TParamMap stored = Stored();
    EXPECT_EQ(stored.at("buildingNumber"), "12");
    EXPECT_EQ(stored.at("building"), Cp("Б"));
    EXPECT_EQ(stored.at("lpuName"), Cp("ГКБ 1"));
    EXPECT_EQ(stored.at("pluDepartment"), Cp("ОРИТН"));
    EXPECT_EQ(stored.at("contactPerson"), Cp("Петрова А. А."));
    EXPECT_TRUE(StoredBool("UserInfoEntered"));
    EXPECT_FALSE(StoredBool("UserInfoSended"));

    TUserInfoForm again(nullptr);
    EXPECT_EQ(again.Building->text(), "12");
    EXPECT_EQ(again.Korpus->text(), "Б");
    EXPECT_EQ(again.LPUDepartnemt->text(), "ОРИТН");
    EXPECT_EQ(again.EMail->text(), "nicu@example.org");
    EXPECT_EQ(again.Fax->text(), "");
}

TEST_F(UserInfoFormTest, OptionalFieldsSavedEmptyComeBackEmpty) {
    {
        TUserInfoForm form(nullptr);
        FillRequired(form);
        form.Building->clear();
        form.show();
        form.ReadyButton->click();
        ASSERT_FALSE(form.isVisible());
    }
    TUserInfoForm again(nullptr);
    for (TCharSetEdit *edit :
         {again.LPUDepartnemt, again.Street, again.Building, again.Korpus, again.Fax})
        EXPECT_EQ(edit->text(), "") << edit->objectName().toStdString();
    EXPECT_EQ(again.City->text(), "Тверь");
}

TEST_F(UserInfoFormTest, SavingUnchangedDataSendsThemAgain) {
    Store({{"UserInfoEntered", "1"},
           {"UserInfoSended", "1"},
           {"lpuName", "A"},
           {"country", "B"},
           {"region", "C"},
           {"city", "D"},
           {"telephone", "1"},
           {"eMail", "a@b"},
           {"contactPerson", "E"}});
    TUserInfoForm form(nullptr);
    form.show();
    form.ReadyButton->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(StoredBool("UserInfoSended"));
    EXPECT_TRUE(StoredBool("UserInfoEntered"));
}

TEST_F(UserInfoFormTest, MissingRequiredFieldsAreNamedAndTheCursorGoesToTheFirst) {
    using Member = TCharSetEdit *TUserInfoForm::*;
    struct Case {
        std::vector<Member> cleared;
        const char *named;
        Member focused;
    };
    const Case cases[] = {
        {{&TUserInfoForm::LPUName}, "«Наименование»", &TUserInfoForm::LPUName},
        {{&TUserInfoForm::Country}, "«Страна»", &TUserInfoForm::Country},
        {{&TUserInfoForm::Region}, "«Регион»", &TUserInfoForm::Region},
        {{&TUserInfoForm::City}, "«Город»", &TUserInfoForm::City},
        {{&TUserInfoForm::Telephone}, "«Телефон»", &TUserInfoForm::Telephone},
        {{&TUserInfoForm::EMail}, "«E-mail»", &TUserInfoForm::EMail},
        {{&TUserInfoForm::FIOKontPer}, "«ФИО контактного лица»", &TUserInfoForm::FIOKontPer},
        {{&TUserInfoForm::FIOKontPer, &TUserInfoForm::City, &TUserInfoForm::EMail},
         "«Город», «E-mail», «ФИО контактного лица»",
         &TUserInfoForm::City},
    };
    { TUserInfoForm opened(nullptr); } // reading the flag stores its default
    const TParamMap before = Stored();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.named);
        TUserInfoForm form(nullptr);
        FillRequired(form);
        for (Member member : c.cleared)
            (form.*member)->clear();
        form.show();
        form.ReadyButton->setFocus();
        form.ReadyButton->click();
        const QList<Dialogs::Shown> shown = Script.Shown();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].caption, "Ошибка");
        EXPECT_EQ(shown[0].text, QStringLiteral("Заполните поля, обозначенные звездочкой: ") +
                                     QString::fromUtf8(c.named) + '.');
        EXPECT_EQ(form.focusWidget(), form.*c.focused);
        EXPECT_TRUE(form.isVisible());
        Script.Press(Dialogs::Button::Yes); // closing asks: the fields were typed into
        form.reject();
        Script.Shown();
    }
    {
        TUserInfoForm form(nullptr);
        FillRequired(form);
        form.EMail->setText("nicu.example.org");
        form.show();
        form.ReadyButton->click();
        const QList<Dialogs::Shown> shown = Script.Shown();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].caption, "Ошибка");
        EXPECT_EQ(shown[0].text, "Значение поля E-mail указано неверно.");
        EXPECT_EQ(form.focusWidget(), form.EMail);
        EXPECT_TRUE(form.isVisible());
        Script.Press(Dialogs::Button::Yes);
        form.reject();
        Script.Shown();
    }
    EXPECT_EQ(Stored(), before) << "a refused form stores nothing";

    // A single blank is content; "@" alone makes an address.
    TUserInfoForm form(nullptr);
    FillRequired(form);
    form.Region->setText(" ");
    form.EMail->setText("@");
    form.show();
    form.ReadyButton->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(Stored().at("region"), " ");
}

TEST_F(UserInfoFormTest, ClosingAsksFirstWhenSomethingWasTypedAndStoresNothing) {
    enum class Close { Escape, TitleBar };
    struct Case {
        const char *name;
        bool stored; // data of an earlier save shown
        bool typed;
        Close how;
        std::vector<Dialogs::Button> answers;
        bool closed;
    };
    const Case cases[] = {
        {"nothing typed", false, false, Close::Escape, {}, true},
        {"stored data unchanged", true, false, Close::TitleBar, {}, true},
        {"typed, keep editing", false, true, Close::Escape, {Dialogs::Button::No}, false},
        {"typed, discard", false, true, Close::Escape, {Dialogs::Button::Yes}, true},
        {"changed, keep editing", true, true, Close::TitleBar, {Dialogs::Button::No}, false},
        {"changed, discard", true, true, Close::TitleBar, {Dialogs::Button::Yes}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored)
            Store({{"UserInfoEntered", "1"}, {"lpuName", "A"}, {"city", "D"}});
        else
            Store({});
        TUserInfoForm form(nullptr);
        const TParamMap before = Stored();
        if (c.typed) {
            form.City->clear();
            form.City->setFocus();
            Type(form.City, "Тверь");
        }
        form.show();
        for (Dialogs::Button answer : c.answers)
            Script.Press(answer);
        if (c.how == Close::Escape)
            QTest::keyClick(&form, Qt::Key_Escape);
        else
            form.close(); // as the title bar's close button does
        const QList<Dialogs::Shown> shown = Script.Shown();
        ASSERT_EQ(shown.size(), c.answers.size());
        if (!shown.isEmpty()) {
            EXPECT_EQ(shown[0].kind, Dialogs::Kind::Question);
            EXPECT_EQ(shown[0].text, TUserInfoForm::DiscardText());
            EXPECT_EQ(shown[0].defaultButton, Dialogs::Button::No) << "Enter keeps the data";
        }
        EXPECT_EQ(form.isVisible(), !c.closed);
        if (!c.closed) {
            EXPECT_EQ(form.City->text(), "Тверь") << "the typed text stays";
        }
        EXPECT_EQ(Stored(), before);
        if (form.isVisible()) {
            Script.Press(Dialogs::Button::Yes);
            form.reject();
            Script.Shown();
        }
    }
}

TEST_F(UserInfoFormTest, WhatTheUserTypesOrPastesIsKeptAsItIsOrVisiblyRefused) {
    TUserInfoForm form(nullptr);
    form.show();
    enum class How { Typed, Pasted, Dropped };
    struct Case {
        TCharSetEdit *edit;
        How how;
        const char *input;
        const char *kept;
        int refusals; // each one flashes the field and says why
    };
    const Case cases[] = {
        {form.FIOKontPer, How::Typed, "Семёнова Алёна", "Семёнова Алёна", 0},
        {form.Telephone, How::Typed, "+7 (383) 222-33-44", "+7 (383) 222-33-44", 0},
        {form.Fax, How::Typed, "+7 (383) 222-33-45", "+7 (383) 222-33-45", 0},
        {form.EMail, How::Typed, "Orit.GDKB1@Mail.ru", "Orit.GDKB1@Mail.ru", 0},
        {form.LPUName, How::Typed, "ГКБ №1 «Ёлка»!", "ГКБ №1 Ёлка!", 2},
        {form.City, How::Typed, "Санкт-Петербург!", "Санкт-Петербург", 1},
        {form.Building, How::Typed, "12а/3", "123", 2},
        // A copy brings blanks and line breaks around the text along; they are left out.
        {form.Telephone, How::Pasted, " +7 (383) 222-33-44\r\n", "+7 (383) 222-33-44", 0},
        {form.EMail, How::Pasted, "\tOrit.GDKB1@Mail.ru \n", "Orit.GDKB1@Mail.ru", 0},
        {form.City, How::Pasted, "Тверь (Тверская обл.)", "", 1}, // refused whole
        {form.City, How::Pasted, "Тверь\nМосква", "", 1},
        {form.Street, How::Dropped, " ул. Ленина, 5\n", "ул. Ленина, 5", 0},
        {form.Street, How::Dropped, "пр-т Мира (5)", "", 0}, // the drag shows it is not taken
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.edit->objectName().toStdString() + " <- " + c.input);
        c.edit->clear();
        c.edit->setFocus();
        QSignalSpy refused(c.edit, &TCharSetEdit::Refused);
        switch (c.how) {
        case How::Typed:
            Type(c.edit, QString::fromUtf8(c.input));
            break;
        case How::Pasted:
            QGuiApplication::clipboard()->setText(QString::fromUtf8(c.input));
            QTest::keySequence(c.edit, QKeySequence::Paste);
            break;
        case How::Dropped:
            Drop(c.edit, QString::fromUtf8(c.input));
            break;
        }
        EXPECT_EQ(c.edit->text(), QString::fromUtf8(c.kept));
        EXPECT_EQ(refused.size(), c.refusals);
        EXPECT_EQ(c.edit->IsFlashing(), c.refusals > 0);
        if (c.refusals > 0) {
            // The tooltip names what the field takes.
            const QString message = refused.back().at(0).toString();
            EXPECT_TRUE(message.contains(c.edit->Description())) << message.toStdString();
            EXPECT_TRUE(QToolTip::text().contains(c.edit->Description().toHtmlEscaped()))
                << QToolTip::text().toStdString();
        }
    }
    EXPECT_EQ(form.Building->Description(), "только цифры");
    EXPECT_EQ(form.Telephone->Description(),
              "русские и латинские буквы, цифры, пробел и знаки - , . + ( )");

    // A paste replaces the selection; a refused one leaves the selection and the text as they
    // were, also from the middle button's Shift+Insert.
    form.City->setText("Тверь");
    form.City->selectAll();
    QGuiApplication::clipboard()->setText("Ёбург!");
    QTest::keyClick(form.City, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(form.City->text(), "Тверь");
    EXPECT_EQ(form.City->selectedText(), "Тверь");
    QGuiApplication::clipboard()->setText("Екатеринбург");
    QTest::keyClick(form.City, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(form.City->text(), "Екатеринбург");

    // What was typed is stored as it was typed.
    FillRequired(form);
    form.FIOKontPer->setText("");
    Type(form.FIOKontPer, "Семёнова Алёна");
    form.Telephone->clear();
    Type(form.Telephone, "+7 (383) 222-33-44");
    form.EMail->clear();
    Type(form.EMail, "Orit.GDKB1@Mail.ru");
    form.ReadyButton->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(Stored().at("contactPerson"), Cp("Семёнова Алёна"));
    EXPECT_EQ(Stored().at("telephone"), "+7 (383) 222-33-44");
    EXPECT_EQ(Stored().at("eMail"), "Orit.GDKB1@Mail.ru");
}

TEST_F(UserInfoFormTest, CursorStartsInTheFirstFieldAndTabFollowsTheForm) {
    TUserInfoForm form(nullptr);
    form.show();
    EXPECT_EQ(form.focusWidget(), form.LPUName);
    const std::vector<QWidget *> order = {
        form.LPUName, form.LPUDepartnemt, form.Country,    form.Region,    form.City,
        form.Street,  form.Building,      form.Korpus,     form.Telephone, form.Fax,
        form.EMail,   form.FIOKontPer,    form.ReadyButton};
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        // Labels and group boxes sit in the chain too but take no focus.
        QWidget *next = order[i]->nextInFocusChain();
        while (!(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        EXPECT_EQ(next, order[i + 1]) << order[i]->objectName().toStdString();
    }
}

} // namespace
