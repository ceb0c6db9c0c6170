#pragma once

#include <QAbstractButton>
#include <QFrame>
#include <QPixmap>
#include <array>
#include <vector>

class QPushButton;

namespace paydesk {

// The widths of the seven picture buttons, left to right.
inline constexpr std::array<int, 7> kButtonWidths{70, 110, 70, 70, 110, 130, 89};

// The 14 toolbar pictures, 130 x 44 each: for every button its normal
// picture and, next to it, its pressed (or, for the two menu buttons, open)
// picture, each drawn within its button's width.
std::vector<QPixmap> toolbarPictures();

// Which of the two drop-down menus is open; at most one is.
class ToolbarMenus {
public:
    enum class Menu { None, Setup, Print };

    bool setupOpen() const { return setup_; }
    bool printOpen() const { return print_; }
    // Closes the menus, except the one whose button was pressed.
    void closeMenus(Menu pressed = Menu::None);
    // A menu button: closes the other menu and flips its own.
    void toggle(Menu menu);

private:
    bool setup_ = false;
    bool print_ = false;
};

// A picture button of the tool tray.
class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    PictureButton(const QString& name, int x, int width, QWidget* parent);
    void setPictures(const QPixmap& normal, const QPixmap& pressed);
    // Shows the pressed (open) picture while set.
    void setShownPressed(bool pressed);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap normal_;
    QPixmap pressed_;
    bool shownPressed_ = false;
};

// The tool tray above the grid with its seven picture buttons, and the two
// menu panels of flat buttons that drop from it.
class ToolTray : public QFrame {
    Q_OBJECT
public:
    explicit ToolTray(QWidget* window);

    PictureButton* imFileSave;
    PictureButton* imSyainEdit;
    PictureButton* imSetup;
    PictureButton* imPrint;
    PictureButton* imDataEdit;
    PictureButton* imReturn;
    PictureButton* imVersion;

    QFrame* pnSetup;
    QFrame* pnPrint;
    QPushButton* sbConfig;
    QPushButton* sbPrnFormK;
    QPushButton* sbPrnFormS;
    QPushButton* sbNencho;
    std::array<QPushButton*, 5> printButtons{}; // in menu order, payslips first

    const ToolbarMenus& menus() const { return menus_; }
    void closeMenus(ToolbarMenus::Menu pressed = ToolbarMenus::Menu::None);
    void toggleMenu(ToolbarMenus::Menu menu);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showMenus();
    QFrame* panel(const char* name, const std::vector<std::pair<const char*, const char*>>& buttons);

    QWidget* window_;
    ToolbarMenus menus_;
    std::vector<QPixmap> pictures_;
};

} // namespace paydesk
