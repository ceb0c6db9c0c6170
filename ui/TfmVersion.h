#pragma once

#include <QDialog>
#include <functional>
#include <string>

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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintPicture(class QPainter& painter);
    const std::string& versionText_;
};

} // namespace paydesk
