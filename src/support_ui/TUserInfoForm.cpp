#include "support_ui/TUserInfoForm.h"

#include "common/Cp1251.h"
#include "common/TAppConfig.h"
#include "support_ui/SupportFont.h"
#include "support_ui/TCharSetEdit.h"
#include "widgets/Dialogs.h"
#include "widgets/WindowSetup.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr bool Secure = true;

// Both alphabets in both cases, "ё" and "Ё" included: names are stored as they are spelt.
const char *const Letters = "qwertyuiopasdfghjklzxcvbnmёйцукенгшщзхъфывапролджэячсмитьбю"
                            "QWERTYUIOPASDFGHJKLZXCVBNMЁЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮ";

QFont GroupFont() {
    return SupportFont(15);
}

QGroupBox *MakeGroup(QWidget *parent, const char *name, const char *caption, QRect geometry) {
    auto *group = new QGroupBox(QString::fromUtf8(caption), parent);
    group->setObjectName(QString::fromLatin1(name));
    group->setGeometry(geometry);
    group->setFont(GroupFont());
    return group;
}

enum class CaptionAt { Left, Above };

// An edit with its caption beside or above it.
TCharSetEdit *MakeEdit(QGroupBox *group, const char *name, const char *caption,
                       const QString &accepted, QRect geometry, CaptionAt at = CaptionAt::Above) {
    auto *label = new QLabel(QString::fromUtf8(caption), group);
    label->adjustSize();
    if (at == CaptionAt::Left)
        label->move(8, geometry.top() + (geometry.height() - label->height()) / 2);
    else
        label->move(geometry.left(), geometry.top() - label->height() - 2);
    auto *edit = new TCharSetEdit(accepted, group);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(geometry);
    label->setBuddy(edit);
    return edit;
}

} // namespace

QString TUserInfoForm::InstitutionCharacters() {
    return AddressCharacters() + QStringLiteral("!@#*№");
}

QString TUserInfoForm::AddressCharacters() {
    return QStringLiteral("1234567890-") + QString::fromUtf8(Letters) + QStringLiteral(",. ");
}

QString TUserInfoForm::PhoneCharacters() {
    return AddressCharacters() + QStringLiteral("+()");
}

QString TUserInfoForm::EMailCharacters() {
    // Capitals too: an address is often written with them, and they are part of what the user
    // typed.
    return QStringLiteral("1234567890-qwertyuiopasdfghjklzxcvbnmQWERTYUIOPASDFGHJKLZXCVBNM,. "
                          "@#$%^&*()_+");
}

QString TUserInfoForm::DigitCharacters() {
    return QStringLiteral("0123456789");
}

QString TUserInfoForm::RequiredFieldsText() {
    return QStringLiteral("Заполните поля, обозначенные звездочкой");
}

QString TUserInfoForm::EMailText() {
    return QStringLiteral("Значение поля E-mail указано неверно.");
}

QString TUserInfoForm::DiscardText() {
    return QStringLiteral("Введенные данные не сохранены. Закрыть форму без сохранения?");
}

TUserInfoForm::TUserInfoForm(QWidget *owner) : QDialog(owner) {
    setObjectName(QStringLiteral("UserInfoForm"));
    setWindowTitle(QStringLiteral("Регистрационные данные"));
    SetUpFixedWindow(*this,
                     {Qt::Dialog, TitleButtons::MinimiseAndClose, SupportFont(11), {654, 486}});
    setModal(true);
    CentreOnScreen(*this, owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen());

    Label12 =
        new QLabel(QStringLiteral("Заполните данную форму для получения доступа к обновлениям "
                                  "расчетных алгоритмов. Поля, \r\nобозначенные звездочкой, "
                                  "обязательны для заполнения."),
                   this);
    Label12->setObjectName(QStringLiteral("Label12"));
    Label12->setGeometry(5, 5, 647, 47);
    Label12->setWordWrap(true);
    Label12->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The two lines of the invitation must fit above the first group; a font wider than the
    // one the form was laid out for is made smaller rather than cut off.
    QFont font = GroupFont();
    while (font.pixelSize() > 9 &&
           QFontMetrics(font)
                   .boundingRect(Label12->contentsRect(), Qt::TextWordWrap, Label12->text())
                   .height() > Label12->height())
        font.setPixelSize(font.pixelSize() - 1);
    Label12->setFont(font);

    const QString institution = InstitutionCharacters();
    const QString address = AddressCharacters();

    GroupBox1 = MakeGroup(this, "GroupBox1", "ЛПУ", {3, 45, 649, 96});
    LPUName = MakeEdit(GroupBox1, "LPUName", "Наименование* :", institution, {128, 24, 513, 24},
                       CaptionAt::Left);
    LPUDepartnemt = MakeEdit(GroupBox1, "LPUDepartnemt", "Подразделение:", institution,
                             {128, 59, 513, 24}, CaptionAt::Left);

    v = MakeGroup(this, "v", "Адрес", {3, 155, 649, 136});
    Country = MakeEdit(v, "Country", "Страна* :", address, {8, 44, 216, 24});
    Region = MakeEdit(v, "Region", "Регион* :", address, {238, 44, 182, 24});
    City = MakeEdit(v, "City", "Город* :", address, {432, 45, 209, 24});
    Street = MakeEdit(v, "Street", "Улица :", address, {10, 98, 148, 24});
    Building = MakeEdit(v, "Building", "Дом :", DigitCharacters(), {172, 98, 73, 24});
    Building->setText(QStringLiteral("0"));
    Korpus = MakeEdit(v, "Korpus", "Корпус :", address, {260, 98, 71, 24});

    GroupBox3 = MakeGroup(this, "GroupBox3", "Контактная информация", {3, 304, 649, 141});
    Telephone = MakeEdit(GroupBox3, "Telephone", "Телефон* :", PhoneCharacters(), {7, 43, 178, 24});
    Fax = MakeEdit(GroupBox3, "Fax", "Факс :", PhoneCharacters(), {199, 43, 169, 24});
    EMail = MakeEdit(GroupBox3, "EMail", "E-mail* :", EMailCharacters(), {381, 43, 259, 24});
    FIOKontPer =
        MakeEdit(GroupBox3, "FIOKontPer", "ФИО контактного лица* :", address, {7, 105, 632, 24});

    ReadyButton = new QPushButton(QStringLiteral("Готово"), this);
    ReadyButton->setObjectName(QStringLiteral("ReadyButton"));
    ReadyButton->setGeometry(576, 456, 75, 25);
    ReadyButton->setAutoDefault(false);
    connect(ReadyButton, &QPushButton::clicked, this, &TUserInfoForm::ReadyButtonClick);

    // The cursor starts in the first field and Tab follows the form from top to bottom.
    const std::vector<QWidget *> tabOrder = {LPUName, LPUDepartnemt, Country,    Region,    City,
                                             Street,  Building,      Korpus,     Telephone, Fax,
                                             EMail,   FIOKontPer,    ReadyButton};
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    LPUName->setFocus(Qt::OtherFocusReason);

    TAppConfig &config = TAppConfig::Instance();
    if (config.ReadBool("UserInfoEntered", false, Secure)) {
        // An optional field saved empty comes back empty: the settings hand out a non-empty
        // default for an empty value as well, and a "0" would then show up in the field and be
        // sent to the server as the user's fax or street at the next save.
        for (const auto &[key, edit] : StoredFields())
            edit->setText(FromCp1251(config.ReadString(key, "", Secure)));
    }
    for (const auto &[key, edit] : StoredFields())
        opened_.push_back(edit->text());
}

std::vector<std::pair<TCharSetEdit *, QString>> TUserInfoForm::RequiredFields() const {
    return {{LPUName, QStringLiteral("Наименование")},
            {Country, QStringLiteral("Страна")},
            {Region, QStringLiteral("Регион")},
            {City, QStringLiteral("Город")},
            {Telephone, QStringLiteral("Телефон")},
            {EMail, QStringLiteral("E-mail")},
            {FIOKontPer, QStringLiteral("ФИО контактного лица")}};
}

bool TUserInfoForm::HasUnsavedInput() const {
    const auto fields = StoredFields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].second->text() != opened_[i])
            return true;
    return false;
}

void TUserInfoForm::reject() {
    // Enter keeps the data: throwing them away takes a deliberate "Да".
    if (HasUnsavedInput() &&
        !Dialogs::Question(this, windowTitle(), DiscardText(), Dialogs::Button::No))
        return;
    QDialog::reject();
}

std::vector<std::pair<const char *, TCharSetEdit *>> TUserInfoForm::StoredFields() const {
    return {{"lpuName", LPUName},     {"pluDepartment", LPUDepartnemt},
            {"country", Country},     {"region", Region},
            {"city", City},           {"street", Street},
            {"building", Korpus},     {"buildingNumber", Building},
            {"telephone", Telephone}, {"fax", Fax},
            {"eMail", EMail},         {"contactPerson", FIOKontPer}};
}

void TUserInfoForm::ReadyButtonClick() {
    // Exactly empty fails; a field holding only blanks counts as filled.
    QStringList missing;
    TCharSetEdit *firstMissing = nullptr;
    for (const auto &[edit, name] : RequiredFields())
        if (edit->text().isEmpty()) {
            missing << QStringLiteral("«") + name + QStringLiteral("»");
            if (firstMissing == nullptr)
                firstMissing = edit;
        }
    if (firstMissing != nullptr) {
        Dialogs::Error(this,
                       RequiredFieldsText() + QStringLiteral(": ") + missing.join(", ") + '.');
        firstMissing->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!EMail->text().contains(QLatin1Char('@'))) {
        Dialogs::Error(this, EMailText());
        EMail->setFocus(Qt::OtherFocusReason);
        return;
    }

    TAppConfig &config = TAppConfig::Instance();
    for (const auto &[key, edit] : StoredFields())
        config.WriteString(key, ToCp1251(edit->text()), Secure);
    config.WriteBool("UserInfoEntered", true, Secure);
    // Also when nothing changed: the data go to the server again with the next exchange.
    config.WriteBool("UserInfoSended", false, Secure);
    done(ModalResultYes);
}
