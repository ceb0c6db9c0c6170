#pragma once

#include <QDialog>
#include <QFont>
#include <QRect>
#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace paydesk {

// The largest point size from 12 down at which the sample text is at most
// 96 pixels wide, by the given measure (pixels at a point size); at most 100
// steps, never below 1.
int fitVersionFontSize(const std::function<int(int pointSize)>& widthAt);

// The about box: the program's picture with the version and two contact
// lines painted over it.
class TfmVersion : public QDialog {
    Q_OBJECT
public:
    // The version text is read when painting; it is built at the first
    // activation of the main window.
    TfmVersion(const std::string& versionText, QWidget* parent = nullptr);

    // The point size the version and contact lines are painted in.
    int fittedPointSize() const;

    // A text painted over the picture, in its box.
    struct PaintedText {
        QString name; // title, subtitle, pbVersion, pbLicense1, pbLicense2
        QRect box;
        QFont font;
        QString text;
    };
    // The texts as painted: each in a font whose text fits its box, so the
    // title and the contact lines are shown whole (the version keeps the
    // fitted size whatever its length).
    std::vector<PaintedText> paintedTexts() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintPicture(class QPainter& painter);
    const std::string& versionText_;
};

} // namespace paydesk
