#include "ToolTray.h"

#include "Fonts.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace paydesk {
namespace {

const QColor kTray(255, 214, 99);
const QColor kPanel(236, 233, 216);

// One drawn symbol per button, in a 28 x 28 box.
void drawSymbol(QPainter& p, int index, const QRectF& box) {
    p.save();
    p.translate(box.topLeft());
    p.setPen(QPen(QColor(40, 40, 40), 1.6));
    switch (index) {
    case 0: // save: a floppy disk
        p.setBrush(QColor(70, 110, 190));
        p.drawRoundedRect(QRectF(3, 3, 22, 22), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, 3, 12, 8));
        p.drawRect(QRectF(7, 15, 14, 10));
        break;
    case 1: // employees: two people
        p.setBrush(QColor(240, 170, 120));
        p.drawEllipse(QRectF(4, 4, 9, 9));
        p.drawEllipse(QRectF(15, 4, 9, 9));
        p.setBrush(QColor(80, 140, 80));
        p.drawRoundedRect(QRectF(2, 14, 12, 12), 4, 4);
        p.drawRoundedRect(QRectF(14, 14, 12, 12), 4, 4);
        break;
    case 2: { // setup: a gear
        p.setBrush(QColor(150, 150, 160));
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(14, 14);
            p.rotate(45.0 * i);
            p.drawRect(QRectF(-2.5, -13, 5, 6));
            p.restore();
        }
        p.drawEllipse(QRectF(5, 5, 18, 18));
        p.setBrush(kTray);
        p.drawEllipse(QRectF(10, 10, 8, 8));
        break;
    }
    case 3: // print: a printer
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, 3, 12, 9));
        p.setBrush(QColor(110, 110, 120));
        p.drawRoundedRect(QRectF(3, 11, 22, 10), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, 18, 12, 8));
        break;
    case 4: // detail entry: a sheet with lines and a pencil
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 3, 16, 22));
        for (int y = 8; y <= 20; y += 4)
            p.drawLine(QPointF(7, y), QPointF(17, y));
        p.setBrush(QColor(230, 160, 40));
        p.drawPolygon(QPolygonF({QPointF(16, 24), QPointF(26, 10), QPointF(28, 12), QPointF(18, 26)}));
        break;
    case 5: { // back: an arrow turning left
        p.setBrush(QColor(60, 150, 200));
        QPainterPath arrow;
        arrow.moveTo(2, 14);
        arrow.lineTo(12, 5);
        arrow.lineTo(12, 10);
        arrow.lineTo(26, 10);
        arrow.lineTo(26, 18);
        arrow.lineTo(12, 18);
        arrow.lineTo(12, 23);
        arrow.closeSubpath();
        p.drawPath(arrow);
        break;
    }
    default: // version: an "i" in a circle
        p.setBrush(QColor(60, 120, 200));
        p.drawEllipse(QRectF(3, 3, 22, 22));
        p.setPen(QPen(Qt::white, 3));
        p.drawPoint(QPointF(14, 9));
        p.drawLine(QPointF(14, 13), QPointF(14, 20));
        break;
    }
    p.restore();
}

// The picture of a button `width` pixels wide: drawn in the picture's left
// `width` pixels, so that the button shows all of it.
QPixmap picture(int index, const QString& caption, bool pressed, int width) {
    QPixmap pixmap(130, 44);
    pixmap.fill(kTray);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal faceWidth = width - 4; // room for the shadow
    const QRectF face = pressed ? QRectF(2, 2, faceWidth, 40) : QRectF(1, 1, faceWidth, 40);
    QLinearGradient fill(0, 0, 0, 44);
    fill.setColorAt(0, pressed ? QColor(235, 200, 90) : QColor(255, 248, 225));
    fill.setColorAt(1, pressed ? QColor(250, 225, 140) : QColor(250, 222, 140));
    if (!pressed) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 50));
        p.drawRoundedRect(face.translated(1.5, 1.5), 7, 7);
    }
    p.setPen(QPen(QColor(150, 110, 30), 1));
    p.setBrush(fill);
    p.drawRoundedRect(face, 7, 7);
    drawSymbol(p, index, QRectF(face.left() + 6, face.top() + 6, 28, 28));
    p.setPen(QColor(40, 30, 10));
    const QRectF text = face.adjusted(36, 0, -3, 0);
    int size = 11;
    while (size > 6 && QFontMetrics(japaneseFont(FontFace::PGothic, size, true)).horizontalAdvance(caption) > text.width())
        --size;
    p.setFont(japaneseFont(FontFace::PGothic, size, true));
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, caption);
    return pixmap;
}

} // namespace

std::vector<QPixmap> toolbarPictures() {
    static const char* const captions[] = {"保存", "社員一覧", "設定", "印刷", "詳細入力", "期間の選択", "情報"};
    std::vector<QPixmap> pictures;
    for (int i = 0; i < 7; ++i) {
        const int width = kButtonWidths[static_cast<std::size_t>(i)];
        pictures.push_back(picture(i, QString::fromUtf8(captions[i]), false, width));
        pictures.push_back(picture(i, QString::fromUtf8(captions[i]), true, width));
    }
    return pictures;
}

void ToolbarMenus::closeMenus(Menu pressed) {
    if (setup_ && pressed != Menu::Setup)
        setup_ = false;
    if (print_ && pressed != Menu::Print)
        print_ = false;
}

void ToolbarMenus::toggle(Menu menu) {
    closeMenus(menu);
    if (menu == Menu::Setup)
        setup_ = !setup_;
    else if (menu == Menu::Print)
        print_ = !print_;
}

PictureButton::PictureButton(const QString& name, int x, int width, QWidget* parent) : QAbstractButton(parent) {
    setObjectName(name);
    setGeometry(x, 1, width, 44);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::pressed, this, [this] { update(); });
    connect(this, &QAbstractButton::released, this, [this] { update(); });
}

void PictureButton::setPictures(const QPixmap& normal, const QPixmap& pressed) {
    normal_ = normal;
    pressed_ = pressed;
    update();
}

void PictureButton::setShownPressed(bool pressed) {
    shownPressed_ = pressed;
    update();
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPixmap& shown = (isDown() || shownPressed_) ? pressed_ : normal_;
    p.drawPixmap(0, 0, shown, 0, 0, width(), height());
    if (!isEnabled())
        p.fillRect(rect(), QColor(255, 214, 99, 150));
}

QFrame* ToolTray::panel(const char* name, const std::vector<std::pair<const char*, const char*>>& buttons) {
    auto* frame = new QFrame(window_);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setAutoFillBackground(true);
    frame->setFrameShape(QFrame::Box);
    QPalette pal = frame->palette();
    pal.setColor(QPalette::Window, kPanel);
    frame->setPalette(pal);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    QFont font = japaneseFont(FontFace::PGothic, 11);
    font.setPixelSize(15);
    for (const auto& [buttonName, caption] : buttons) {
        auto* b = new QPushButton(QString::fromUtf8(caption), frame);
        b->setObjectName(QString::fromLatin1(buttonName));
        b->setFlat(true);
        b->setFixedHeight(22);
        b->setFont(font);
        b->setStyleSheet(QStringLiteral("text-align: left; padding-left: 6px;"));
        layout->addWidget(b);
    }
    frame->adjustSize();
    frame->resize(std::max(frame->width(), 170), frame->height());
    frame->hide();
    return frame;
}

ToolTray::ToolTray(QWidget* window) : QFrame(window), window_(window), pictures_(toolbarPictures()) {
    setObjectName(QStringLiteral("pnToolTray"));
    setFixedHeight(47);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kTray);
    setPalette(pal);

    imFileSave = new PictureButton(QStringLiteral("imFileSave"), 16, kButtonWidths[0], this);
    imSyainEdit = new PictureButton(QStringLiteral("imSyainEdit"), 112, kButtonWidths[1], this);
    imSetup = new PictureButton(QStringLiteral("imSetup"), 237, kButtonWidths[2], this);
    imPrint = new PictureButton(QStringLiteral("imPrint"), 320, kButtonWidths[3], this);
    imDataEdit = new PictureButton(QStringLiteral("imDataEdit"), 402, kButtonWidths[4], this);
    imReturn = new PictureButton(QStringLiteral("imReturn"), 532, kButtonWidths[5], this);
    imVersion = new PictureButton(QStringLiteral("imVersion"), 680, kButtonWidths[6], this);
    PictureButton* order[] = {imFileSave, imSyainEdit, imSetup, imPrint, imDataEdit, imReturn, imVersion};
    for (std::size_t i = 0; i < 7; ++i)
        order[i]->setPictures(pictures_[2 * i], pictures_[2 * i + 1]);

    pnSetup = panel("pnSetup", {{"sbConfig", "共通設定"}, {"sbPrnFormK", "給与明細印刷項目"},
                                {"sbPrnFormS", "賞与明細印刷項目"}, {"sbNencho", "年末調整…"}});
    pnPrint = panel("pnPrint", {{"sbMeisaihyo", "給与/賞与明細書"}, {"sbKyuyoDaicho", "社員別給与台帳"},
                                {"sbKyuyoIchiran", "月別給与/賞与一覧"}, {"sbFuriList", "給与/賞与振込一覧"},
                                {"sbKinsyuList", "給与/賞与支払金種表"}});
    sbConfig = pnSetup->findChild<QPushButton*>(QStringLiteral("sbConfig"));
    sbPrnFormK = pnSetup->findChild<QPushButton*>(QStringLiteral("sbPrnFormK"));
    sbPrnFormS = pnSetup->findChild<QPushButton*>(QStringLiteral("sbPrnFormS"));
    sbNencho = pnSetup->findChild<QPushButton*>(QStringLiteral("sbNencho"));
    const char* printNames[] = {"sbMeisaihyo", "sbKyuyoDaicho", "sbKyuyoIchiran", "sbFuriList", "sbKinsyuList"};
    for (std::size_t i = 0; i < printButtons.size(); ++i) {
        printButtons[i] = pnPrint->findChild<QPushButton*>(QString::fromLatin1(printNames[i]));
    }

    // Pressing any other picture button closes the menus first.
    for (PictureButton* b : {imFileSave, imSyainEdit, imDataEdit, imReturn, imVersion})
        connect(b, &QAbstractButton::pressed, this, [this] { closeMenus(); });
    connect(imSetup, &QAbstractButton::clicked, this, [this] { toggleMenu(ToolbarMenus::Menu::Setup); });
    connect(imPrint, &QAbstractButton::clicked, this, [this] { toggleMenu(ToolbarMenus::Menu::Print); });
}

void ToolTray::closeMenus(ToolbarMenus::Menu pressed) {
    menus_.closeMenus(pressed);
    showMenus();
}

void ToolTray::toggleMenu(ToolbarMenus::Menu menu) {
    menus_.toggle(menu);
    showMenus();
}

void ToolTray::showMenus() {
    const QPoint below(0, 40);
    pnSetup->move(imSetup->mapTo(window_, QPoint(0, 0)) + below);
    pnPrint->move(imPrint->mapTo(window_, QPoint(0, 0)) + below);
    imSetup->setShownPressed(menus_.setupOpen());
    imPrint->setShownPressed(menus_.printOpen());
    pnSetup->setVisible(menus_.setupOpen());
    pnPrint->setVisible(menus_.printOpen());
    if (menus_.setupOpen())
        pnSetup->raise();
    if (menus_.printOpen())
        pnPrint->raise();
}

void ToolTray::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // The about button keeps to the right edge.
    imVersion->move(std::max(680, width() - 89 - 31), 1);
}

} // namespace paydesk
