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

namespace {

// The font at the largest point size from `from` down at which the text fits
// the box.
QFont fitted(FontFace face, int from, const QString& text, const QRect& box) {
    int size = from;
    for (; size > 1; --size) {
        const QFontMetrics m(japaneseFont(face, size, true));
        if (m.horizontalAdvance(text) <= box.width() && m.height() <= box.height())
            break;
    }
    return japaneseFont(face, size, true);
}

} // namespace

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
}

std::vector<TfmVersion::PaintedText> TfmVersion::paintedTexts() const {
    std::vector<PaintedText> texts;
    const auto add = [&texts](const char* name, QRect box, QFont font, QString text) {
        texts.push_back({QString::fromLatin1(name), box, std::move(font), std::move(text)});
    };
    const QString title = QStringLiteral("Ordelia Paydesk3");
    const QRect titleBox(86, 22, 215, 34);
    add("title", titleBox, fitted(FontFace::PGothic, 20, title, titleBox), title);
    const QString subtitle = QStringLiteral("給与・賞与計算");
    const QRect subtitleBox(88, 56, 215, 22);
    add("subtitle", subtitleBox, fitted(FontFace::PGothic, 11, subtitle, subtitleBox), subtitle);

    const int size = fittedPointSize();
    // pbVersion at (192, 100), 105 x 25
    add("pbVersion", QRect(192, 100, 105, 25), japaneseFont(FontFace::PGothic, size, true),
        QStringLiteral("Version ") + fromUtf8(versionText_));
    // pbLicense at (14, 144), 281 x 57: two lines, 25 pixels apart, in the
    // fitted size or smaller where a line would not fit
    const QString lines[] = {QStringLiteral("販売・サポート: Tesmar サポートセンター"),
                             QStringLiteral("開発: Paydesk3 開発チーム")};
    for (int i = 0; i < 2; ++i) {
        const QRect box(14, 144 + 25 * i, 281, 25);
        add(i == 0 ? "pbLicense1" : "pbLicense2", box, fitted(FontFace::Gothic, size, lines[i], box), lines[i]);
    }
    return texts;
}

void TfmVersion::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintPicture(p);
    for (const PaintedText& t : paintedTexts()) {
        const bool onSky = t.name == QLatin1String("title") || t.name == QLatin1String("subtitle");
        p.setPen(onSky ? Qt::white : Qt::black);
        p.setFont(t.font);
        p.drawText(t.box, Qt::AlignLeft | (onSky ? Qt::AlignVCenter : Qt::AlignTop), t.text);
    }
}

} // namespace paydesk
