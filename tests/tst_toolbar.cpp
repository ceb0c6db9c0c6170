// The tool tray: its pictures and its two drop-down menus.
#include "ToolTray.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace paydesk;
using Menu = ToolbarMenus::Menu;

TEST(Toolbar, FourteenPicturesOfOneSize) {
    const std::vector<QPixmap> pictures = toolbarPictures();
    ASSERT_EQ(pictures.size(), 14u);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        EXPECT_EQ(pictures[i].size(), QSize(130, 44)) << i;
        if (i % 2 == 1) {
            EXPECT_NE(pictures[i].toImage(), pictures[i - 1].toImage()) << "pressed differs from normal: " << i;
        }
    }
}

TEST(Toolbar, EachPictureFitsItsButton) {
    const std::vector<QPixmap> pictures = toolbarPictures();
    ASSERT_EQ(pictures.size(), 14u);
    const QColor tray(255, 214, 99);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const int width = kButtonWidths[i / 2];
        const QImage image = pictures[i].toImage();
        // Nothing is drawn where the button no longer shows the picture...
        int cut = 0;
        for (int x = width; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                cut += image.pixelColor(x, y) != tray;
        EXPECT_EQ(cut, 0) << "picture " << i;
        // ...and the face's right edge is inside it.
        EXPECT_NE(image.pixelColor(width - 4, 22), tray) << "picture " << i;
    }
}

TEST(Toolbar, AtMostOneMenuIsOpen) {
    struct Step {
        Menu pressed;
        bool setup;
        bool print;
    };
    const Step steps[] = {
        {Menu::Setup, true, false},
        {Menu::Print, false, true}, // opening print closes setup
        {Menu::Print, false, false}, // its own button closes it
        {Menu::Setup, true, false},
        {Menu::Setup, false, false},
    };
    ToolbarMenus menus;
    for (const Step& s : steps) {
        menus.toggle(s.pressed);
        EXPECT_EQ(menus.setupOpen(), s.setup);
        EXPECT_EQ(menus.printOpen(), s.print);
    }
    menus.toggle(Menu::Print);
    menus.closeMenus(Menu::Print);
    EXPECT_TRUE(menus.printOpen()) << "a press on the open menu's own button leaves the toggling to it";
    menus.closeMenus();
    EXPECT_FALSE(menus.printOpen());
}

TEST(Toolbar, PanelsFollowTheirButtons) {
    QWidget window;
    window.resize(900, 500);
    ToolTray tray(&window);
    tray.resize(900, 47);
    window.show();
    QTest::mouseClick(tray.imSetup, Qt::LeftButton);
    EXPECT_TRUE(tray.pnSetup->isVisible());
    EXPECT_EQ(tray.pnSetup->pos(), tray.imSetup->mapTo(&window, QPoint(0, 40)));
    QTest::mouseClick(tray.imPrint, Qt::LeftButton);
    EXPECT_FALSE(tray.pnSetup->isVisible());
    EXPECT_TRUE(tray.pnPrint->isVisible());
    QTest::mouseClick(tray.imPrint, Qt::LeftButton);
    EXPECT_FALSE(tray.pnPrint->isVisible());

    QTest::mouseClick(tray.imSetup, Qt::LeftButton);
    QTest::mousePress(tray.imFileSave, Qt::LeftButton);
    EXPECT_FALSE(tray.pnSetup->isVisible()) << "another picture button closes the menus";
    QTest::mouseRelease(tray.imFileSave, Qt::LeftButton);

    // Every report of the menu prints, in menu order.
    const char* names[] = {"sbMeisaihyo", "sbKyuyoDaicho", "sbKyuyoIchiran", "sbFuriList", "sbKinsyuList"};
    for (std::size_t i = 0; i < tray.printButtons.size(); ++i) {
        EXPECT_TRUE(tray.printButtons[i]->isEnabled()) << names[i];
        EXPECT_EQ(tray.printButtons[i]->objectName(), QString::fromLatin1(names[i]));
    }
    EXPECT_EQ(tray.height(), 47);
    EXPECT_EQ(tray.imVersion->x(), 900 - 89 - 31);
}
