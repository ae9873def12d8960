#pragma once

#include <QDialog>
#include <QString>

#include <utility>
#include <vector>

class QGroupBox;
class QLabel;
class QPushButton;
class TCharSetEdit;

// Collects the contact data of the user's institution and keeps them in "sini.dat", from where
// the user information module sends them to the support server. A fresh form is made for every
// showing; only "Готово" stores anything.
class TUserInfoForm : public QDialog {
    Q_OBJECT
public:
    // What exec() returns after a save.
    static constexpr int ModalResultYes = 6;

    explicit TUserInfoForm(QWidget *owner);

    // What each kind of edit admits.
    static QString InstitutionCharacters(); // names: letters, digits, ",. -!@#*№"
    static QString AddressCharacters();     // addresses, persons: letters, digits, ",. -"
    static QString PhoneCharacters();       // telephone and fax: as addresses, and "+()"
    static QString EMailCharacters();       // Latin letters, digits, ",. -@#$%^&*()_+"
    static QString DigitCharacters();       // the house number

    // The texts of the form's two refusals.
    static QString RequiredFieldsText(); // "Заполните поля, обозначенные звездочкой"
    static QString EMailText(); // "Значение поля E-mail указано неверно."
    // The question before typed data are thrown away.
    static QString DiscardText();

    // Whether any field differs from what the form showed when it opened.
    bool HasUnsavedInput() const;

    QLabel *Label12 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    TCharSetEdit *LPUName = nullptr;
    TCharSetEdit *LPUDepartnemt = nullptr;
    QGroupBox *v = nullptr;
    TCharSetEdit *Country = nullptr;
    TCharSetEdit *Region = nullptr;
    TCharSetEdit *City = nullptr;
    TCharSetEdit *Street = nullptr;
    TCharSetEdit *Building = nullptr;
    TCharSetEdit *Korpus = nullptr;
    QGroupBox *GroupBox3 = nullptr;
    TCharSetEdit *Telephone = nullptr;
    TCharSetEdit *Fax = nullptr;
    TCharSetEdit *EMail = nullptr;
    TCharSetEdit *FIOKontPer = nullptr;
    QPushButton *ReadyButton = nullptr;

public slots:
    // Checks the required fields and the e-mail address, stores everything and closes with
    // "yes"; a refused check names what is missing, puts the cursor there, keeps the form open
    // and stores nothing.
    void ReadyButtonClick();
    // Escape and the title bar's close button: asks first when something was typed.
    void reject() override;

private:
    // The required edits with the names their captions give them, in the order of the form.
    std::vector<std::pair<TCharSetEdit *, QString>> RequiredFields() const;

    // Each contact key of "sini.dat" with the edit that shows it, in the order they are stored.
    // The house number is stored as "buildingNumber" and the block as "building".
    std::vector<std::pair<const char *, TCharSetEdit *>> StoredFields() const;

    // What each edit showed when the form opened, in the order of StoredFields().
    std::vector<QString> opened_;
};
