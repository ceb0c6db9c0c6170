#include "TfmVersion.h"

#include "Fonts.h"
#include "QtText.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

namespace paydesk {

int fitVersionFontSize(const std::function<int(int)>& widthAt) {
    int size = 12;
    for (int step = 0; step < 100 && size > 1 && widthAt(size) > 96; ++step)
        --size;
    return size;
}

TfmVersion::TfmVersion(const std::string& versionText, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), versionText_(versionText) {
    setObjectName(QStringLiteral("TfmVersion"));
    setWindowTitle(QStringLiteral("バージョン情報"));
    setModal(true);
    setFixedSize(309, 219);
}

int TfmVersion::fittedPointSize() const {
    // The size is fitted to a fixed sample, so a long version text keeps
    // the size of a short one.
    return fitVersionFontSize([](int pointSize) {
        QFontMetrics metrics(japaneseFont(FontFace::PGothic, pointSize, true));
        return metrics.horizontalAdvance(QStringLiteral("Version 0.00"));
    });
}

void TfmVersion::paintPicture(QPainter& p) {
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    sky.setColorAt(0.55, QColor(0x9d, 0xc3, 0xe6));
    sky.setColorAt(1, QColor(0xf4, 0xf8, 0xfc));
    p.fillRect(rect(), sky);

    // A stack of coins beside the name: the program counts yen.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x8a, 0x6d, 0x1a), 1.5));
    for (int i = 0; i < 4; ++i) {
        p.setBrush(QColor(0xe8, 0xc1, 0x4a));
        p.drawEllipse(QRectF(22, 88 - i * 9, 52, 18));
    }
    p.setPen(Qt::white);
    p.setFont(japaneseFont(FontFace::PGothic, 20, true));
    p.drawText(QRect(86, 22, 215, 34), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Ordelia Paydesk3"));
    p.setFont(japaneseFont(FontFace::PGothic, 11, true));
    p.drawText(QRect(88, 56, 215, 22), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("給与・賞与計算"));
}

void TfmVersion::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintPicture(p);
    const int size = fittedPointSize();
    p.setPen(Qt::black);

    // pbVersion at (192, 100), 105 x 25
    p.setFont(japaneseFont(FontFace::PGothic, size, true));
    p.drawText(QRect(192, 100, 105, 25), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("Version ") + fromUtf8(versionText_));

    // pbLicense at (14, 144), 281 x 57: two lines, 25 pixels apart
    p.setFont(japaneseFont(FontFace::Gothic, size, true));
    p.drawText(QRect(14, 144, 281, 25), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("販売・サポート: Tesmar サポートセンター"));
    p.drawText(QRect(14, 169, 281, 25), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("開発: Paydesk3 開発チーム"));
}

} // namespace paydesk
