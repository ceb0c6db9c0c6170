#include "AppContext.h"
#include "AppForms.h"
#include "QtMessageBox.h"
#include "QtText.h"
#include "TfmMain.h"
#include "TfmNotice.h"
#include "TfmSelData.h"
#include "TfmVersion.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QListWidget>
#include <QMessageBox>
#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>

using namespace paydesk;
using namespace paydesk::test;

TEST(AppForms, EveryFormIsCreatedOnceInTheStartupOrderWithTheSettingsLoaded) {
    TempDir dir;
    ScopedDataHome home(dir.path());
    AppContext ctx(SettingsStore::forCurrentUser());
    ctx.tableDirs = {};
    std::filesystem::create_directories(ctx.settings.folder());
    std::ofstream(ctx.settings.file(), std::ios::binary)
        << "[Option]\r\nTokuSyoyo=\"" << toCp932("決算賞与") << "\"\r\n";
    ScriptedMessages messages;
    AppForms forms(ctx, messages);

    std::vector<std::string> names;
    for (QWidget* w : forms.inCreationOrder())
        names.push_back(w->objectName().toStdString());
    EXPECT_EQ(names, (std::vector<std::string>{
                         "TfmMain", "TfmSelData", "TfmMembList", "TfmInji", "TfmConfig",
                         "TfmPreView", "TfmPrnFormK", "TfmMembEdit", "TfmNotice", "TfmPrnFormS",
                         "TfmDataEdit", "TfmFolder", "TfmKenhoHyo", "TfmInpPass", "TfmSetPass",
                         "TfmVersion", "TfmRefData", "TfmKenRitu", "TfmNencho"}));
    for (QWidget* w : forms.inCreationOrder()) {
        if (w != static_cast<QWidget*>(forms.fmMain.get())) {
            EXPECT_EQ(w->parentWidget(), static_cast<QWidget*>(forms.fmMain.get())) << w->objectName().toStdString();
            EXPECT_TRUE(w->isModal()) << w->objectName().toStdString();
        }
    }
    EXPECT_EQ(fromCp932(ctx.record.tokuSyoyo), "決算賞与");

    // The period list names the third bonus from the loaded settings.
    QDialog* selData = forms.fmSelData;
    messages.answer(MessageAnswer::Yes); // end the first setup
    QTimer::singleShot(0, selData, &QDialog::reject);
    selData->exec();
    auto* list = selData->findChild<QListWidget*>(QStringLiteral("ListBox"));
    ASSERT_EQ(list->count(), 15);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("１月分給与"));
    EXPECT_EQ(list->item(14)->text(), QStringLiteral("決算賞与"));
    EXPECT_EQ(list->currentRow(), ctx.today().month - 1);
}

TEST(TfmNotice, IsCentredOnItsOwner) {
    struct Case {
        QRect owner;
        QPoint at;
    };
    for (Case c : {Case{{0, 0, 800, 600}, {272, 286}}, Case{{100, 50, 256, 28}, {100, 50}},
                   Case{{10, 10, 101, 31}, {-67, 11}}}) {
        EXPECT_EQ(noticePosition(c.owner, {256, 28}), c.at);
    }
}

TEST(TfmNotice, ClosesByItselfAfterItsTime) {
    QWidget owner;
    owner.setGeometry(100, 100, 800, 600);
    owner.show();
    TfmNotice notice(&owner);
    QElapsedTimer timer;
    timer.start();
    notice.showMessage(&owner, QStringLiteral("データファイルに保存しました。"));
    EXPECT_GE(timer.elapsed(), TfmNotice::kShowMilliseconds - 100);
    EXPECT_FALSE(notice.isVisible());
    EXPECT_EQ(notice.pos(), noticePosition(owner.frameGeometry(), notice.size()));
}

TEST(TfmVersion, FontSizeIsFittedToTheSampleWidth) {
    struct Case {
        int pixelsPerPoint;
        int size;
    };
    // 12 points fit at 8 px/pt (96); 10 px/pt needs 9 points (90).
    for (Case c : {Case{8, 12}, {10, 9}, {1, 12}, {48, 2}, {97, 1}}) {
        EXPECT_EQ(fitVersionFontSize([&](int pt) { return pt * c.pixelsPerPoint; }), c.size)
            << c.pixelsPerPoint;
    }
}

TEST(TfmVersion, ALongVersionTextKeepsTheFittedSize) {
    std::string shortText = "3.01";
    std::string longText = "3.01 build 20261212";
    TfmVersion a(shortText), b(longText);
    EXPECT_EQ(a.fittedPointSize(), b.fittedPointSize());
    EXPECT_EQ(a.windowTitle(), QStringLiteral("バージョン情報"));
    EXPECT_EQ(a.size(), QSize(309, 219));
}

TEST(TfmVersion, TheTitleAndTheContactLinesAreShownWhole) {
    std::string version = "3.01";
    TfmVersion about(version);
    const auto texts = about.paintedTexts();
    ASSERT_EQ(texts.size(), 5u);
    for (const TfmVersion::PaintedText& t : texts) {
        if (t.name == QStringLiteral("pbVersion")) {
            EXPECT_EQ(t.font.pointSize(), about.fittedPointSize());
            continue;
        }
        const QFontMetrics m(t.font);
        EXPECT_LE(m.horizontalAdvance(t.text), t.box.width()) << t.name.toStdString();
        EXPECT_LE(m.height(), t.box.height()) << t.name.toStdString();
        if (t.name.startsWith(QStringLiteral("pbLicense"))) {
            EXPECT_LE(t.font.pointSize(), about.fittedPointSize()) << "never larger than the version";
        }
    }
}

TEST(QtMessageBox, ShowsLineBreaksAndMapsTheButtons) {
    struct Case {
        MessageButtons buttons;
        const char* click; // text of the button to press
        MessageAnswer answer;
    };
    const Case cases[] = {
        {MessageButtons::Ok, "OK", MessageAnswer::Ok},
        {MessageButtons::YesNo, "はい(&Y)", MessageAnswer::Yes},
        {MessageButtons::YesNo, "いいえ(&N)", MessageAnswer::No},
        {MessageButtons::YesNoCancel, "キャンセル", MessageAnswer::Cancel},
        {MessageButtons::YesNoCancel, "いいえ(&N)", MessageAnswer::No},
    };
    for (const Case& c : cases) {
        QString seenText;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seenText = box->text();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == QString::fromUtf8(c.click))
                    b->click();
        });
        QtMessageBox messages;
        EXPECT_EQ(messages.show(MessageKind::Confirmation, "一行目\r二行目", c.buttons), c.answer)
            << c.click;
        EXPECT_EQ(seenText, QStringLiteral("一行目\n二行目"));
    }
}
