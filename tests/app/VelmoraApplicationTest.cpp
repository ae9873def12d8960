#include "app/VelmoraApplication.h"
#include "support/DialogScript.h"
#include "widgets/Dialogs.h"

#include <QCoreApplication>
#include <QEvent>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class FailingHandler : public QObject {
public:
    bool event(QEvent *event) override {
        if (event->type() == QEvent::User)
            throw std::runtime_error("\xCD\xE5\xF2 \xF4\xE0\xE9\xEB\xE0"); // "Нет файла" in 1251
        return QObject::event(event);
    }
};

TEST(VelmoraApplication, AFailureInAnEventHandlerIsShownAndTheLoopGoesOn) {
    ASSERT_NE(qobject_cast<VelmoraApplication *>(QCoreApplication::instance()), nullptr);
    DialogScript dialogs;
    FailingHandler handler;
    QEvent event(QEvent::User);
    EXPECT_NO_THROW(QCoreApplication::sendEvent(&handler, &event));

    const QList<Dialogs::Shown> shown = dialogs.Shown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(shown[0].text, QStringLiteral("Нет файла"));
}

} // namespace

namespace {

// Qt's own texts speak Russian too: the fields' edit menu, file and printer dialogs, the buttons
// of message boxes.
TEST(VelmoraApplication, QtsOwnTextsAreRussian) {
    for (const auto &[context, source] :
         {std::pair{"QLineEdit", "&Paste"}, std::pair{"QLineEdit", "Select All"},
          std::pair{"QFileDialog", "&Save"}, std::pair{"QPrintDialog", "Print"},
          std::pair{"QPlatformTheme", "Cancel"}}) {
        const QString text = QCoreApplication::translate(context, source);
        EXPECT_TRUE(text.contains(QRegularExpression("[А-Яа-я]")))
            << context << " " << source << ": " << text.toStdString();
    }
}

} // namespace
