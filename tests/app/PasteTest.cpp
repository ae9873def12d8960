// Text reaches a numeric field only as typing the same characters would put it there: pasted
// (context menu, Ctrl+V, Shift+Insert, middle button) or dropped, it passes the key filter whole
// or is refused whole. The edit commands the field's menu offers work from the keyboard.

#include "GuiFixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>

namespace {

// Opens the field's context menu the way a right click does and chooses its paste entry; what
// the entry looked like, for the caller to check.
struct MenuEntry {
    bool found = false;
    bool enabled = false;
    QString text;
};

MenuEntry PasteThroughMenu(QLineEdit *edit) {
    MenuEntry entry;
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu == nullptr)
            return;
        for (QAction *action : menu->actions()) {
            if (action->text().startsWith(QLineEdit::tr("&Paste"))) {
                entry = {true, action->isEnabled(), action->text()};
                menu->close();
                if (action->isEnabled())
                    action->trigger();
                return;
            }
        }
        menu->close();
    });
    const QPoint at = edit->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, edit->mapToGlobal(at));
    QApplication::sendEvent(edit, &event);
    return entry;
}

void Drop(QLineEdit *edit, const QString &text) {
    QMimeData data;
    data.setText(text);
    const QPointF at(edit->width() - 2, edit->height() / 2);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &drop);
}

TEST_F(GuiTest, PastingThroughTheMenuPassesTheKeyFilterWholeOrNotAtAll) {
    // The fault as found: "5,25" copied from a calculated field into the number of feeds.
    Type("e_FeedNumber", QStringLiteral("7"));
    Edit("e_FeedNumber")->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("5,25"));
    const MenuEntry entry = PasteThroughMenu(Edit("e_FeedNumber"));
    ASSERT_TRUE(entry.found);
    EXPECT_TRUE(entry.enabled);
    EXPECT_EQ(Text("e_FeedNumber"), QStringLiteral("7"));
    EXPECT_FLOAT_EQ(Window().Model().EnteralFeeding.feedCount.Value(), 7.0f);

    QApplication::clipboard()->setText(QStringLiteral("8"));
    Edit("e_FeedNumber")->selectAll();
    ASSERT_TRUE(PasteThroughMenu(Edit("e_FeedNumber")).found);
    EXPECT_EQ(Text("e_FeedNumber"), QStringLiteral("8"));
    EXPECT_FLOAT_EQ(Window().Model().EnteralFeeding.feedCount.Value(), 8.0f);
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(GuiTest, PastingFromTheKeyboardInsertsWhatTypingWould) {
    struct Case {
        const char *field;
        const char *before;
        bool selectAll;
        const char *pasted;
        const char *after;
    };
    const Case cases[] = {
        {"e_MT", "", false, "1.5", "1,5"}, // a full stop types the user's comma
        {"e_MT", "1,", false, "25", "1,25"},
        {"e_MT", "1,5", false, ",5", "1,5"},   // a second separator is refused
        {"e_MT", "1,5", true, "2,25", "2,25"}, // the selection goes, as the first key does
        {"e_MT", "1,5", true, "", "1,5"},      // an empty clipboard deletes nothing
        {"e_MT", "", false, "1,5 ", ""},       // a blank would be dropped by typing
        {"e_MT", "", false, "-1", ""},
        {"e_MT", "", false, "1\n", ""},
        {"e_MT", "", false, "1e3", ""},
        {"e_FeedNumber", "", false, "5,25", ""},
        {"e_FeedNumber", "", false, "12", "12"},
        {"e_ParProtein_kg", "", false, "3,5", "3,5"},
    };
    for (const Case &c : cases) {
        for (QKeyCombination paste :
             {QKeyCombination(Qt::CTRL, Qt::Key_V), QKeyCombination(Qt::SHIFT, Qt::Key_Insert)}) {
            SCOPED_TRACE(std::string(c.field) + ": '" + c.before + "' + '" + c.pasted + "'" +
                         (paste.key() == Qt::Key_V ? " by Ctrl+V" : " by Shift+Insert"));
            Edit(c.field)->setText(QString::fromUtf8(c.before)); // as typed before
            Messages();
            Edit(c.field)->setFocus(Qt::MouseFocusReason);
            Edit(c.field)->end(false);
            if (c.selectAll)
                Edit(c.field)->selectAll();
            QApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
            QTest::keyClick(Edit(c.field), paste.key(), paste.keyboardModifiers());
            EXPECT_EQ(Text(c.field).toStdString(), std::string(c.after));
        }
    }
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(GuiTest, DroppedTextPassesTheKeyFilterWholeOrNotAtAll) {
    Type("e_FeedNumber", QStringLiteral("7"));
    Drop(Edit("e_FeedNumber"), QStringLiteral("5,25"));
    EXPECT_EQ(Text("e_FeedNumber"), QStringLiteral("7"));
    EXPECT_FLOAT_EQ(Window().Model().EnteralFeeding.feedCount.Value(), 7.0f);

    Drop(Edit("e_MT"), QStringLiteral("1.5"));
    EXPECT_EQ(Text("e_MT"), QStringLiteral("1,5"));
    EXPECT_FLOAT_EQ(Window().Model().BodyWeight.Value(), 1.5f);
    Drop(Edit("e_MT"), QStringLiteral("5"));
    EXPECT_EQ(Text("e_MT"), QStringLiteral("1,55"));
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(GuiTest, MiddleButtonPastesTheSelectionThroughTheKeyFilter) {
    if (!QApplication::clipboard()->supportsSelection())
        GTEST_SKIP() << "this platform has no selection clipboard";
    Type("e_FeedNumber", QStringLiteral("7"));
    QApplication::clipboard()->setText(QStringLiteral("5,25"), QClipboard::Selection);
    QTest::mouseClick(Edit("e_FeedNumber"), Qt::MiddleButton);
    EXPECT_EQ(Text("e_FeedNumber"), QStringLiteral("7"));
    QApplication::clipboard()->setText(QStringLiteral("2"), QClipboard::Selection);
    QTest::mouseClick(Edit("e_FeedNumber"), Qt::MiddleButton);
    EXPECT_EQ(Text("e_FeedNumber"), QStringLiteral("72"));
    Messages(); // 72 feeds are too many
}

TEST_F(GuiTest, EditShortcutsDoWhatTheFieldsMenuSays) {
    // The fault as found: Ctrl+A did not select, so "2" made 1,5 into 1,52.
    Type("e_MT", QStringLiteral("1,5"));
    QTest::keyClick(Edit("e_MT"), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Edit("e_MT")->selectedText(), QStringLiteral("1,5"));
    QTest::keyClicks(Edit("e_MT"), QStringLiteral("2"));
    EXPECT_EQ(Text("e_MT"), QStringLiteral("2"));
    EXPECT_FLOAT_EQ(Window().Model().BodyWeight.Value(), 2.0f);

    QTest::keyClick(Edit("e_MT"), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text("e_MT"), QStringLiteral("1,5"));
    EXPECT_FLOAT_EQ(Window().Model().BodyWeight.Value(), 1.5f);

    QTest::keyClick(Edit("e_MT"), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Edit("e_MT"), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1,5"));
    EXPECT_EQ(Text("e_MT"), QStringLiteral("1,5"));

    Type("e_ParProtein_kg", QStringLiteral("3"));
    QTest::keyClick(Edit("e_ParProtein_kg"), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Edit("e_ParProtein_kg"), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Text("e_ParProtein_kg"), QString());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("3"));
    EXPECT_FALSE(Window().Model().AminoAcidSolution.dose.amount.perKg.IsValid());

    // A value copied from a calculated field goes into another decimal field unchanged.
    QTest::keyClick(Edit("e_ParProtein_kg"), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Text("e_ParProtein_kg"), QStringLiteral("3"));
    EXPECT_EQ(Text("e_ParProtein_day"), QStringLiteral("4,50"));
    EXPECT_TRUE(Messages().isEmpty());
}

} // namespace
