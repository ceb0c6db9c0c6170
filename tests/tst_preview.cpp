#include "Codec.h"
#include "TfmInji.h"
#include "TfmPreView.h"
#include "support/ModalDriver.h"
#include "support/PrintDialogFixture.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace paydesk;
using namespace paydesk::test;

namespace {

struct PreviewFixture : PrintDialogFixture {
    TfmPreView preview;

    PreviewFixture() {
        dialog.setTag(299);
        dialog.printToFile(QString::fromStdString((dir.path() / "preview.pdf").string()));
        dialog.setPreviewAction([this](TfmInji& job) { return preview.preview(job); });
        preview.resize(1000, 700);
    }

    // Opens the preview from the dialog and runs the action inside it.
    bool run(std::function<void(TfmPreView&)> action) {
        dialog.show();
        bool acted = false;
        onModal(QStringLiteral("TfmPreView"), [&, action](QDialog*) {
            action(preview);
            acted = true;
            if (preview.isVisible())
                preview.reject();
        });
        dialog.btPreView->click();
        dialog.hide();
        return acted;
    }

    QImage pageImage() {
        QImage image(preview.pbImage->size(), QImage::Format_RGB32);
        QPainter painter(&image);
        preview.paintPage(painter);
        return image;
    }
};

} // namespace

TEST(TfmPreView, PagesAndKeys) {
    PreviewFixture f;
    f.dialog.show();
    f.dialog.cbFormType->setCurrentIndex(2); // one per sheet: 3 sheets
    f.dialog.cbFormTypeChange();
    ASSERT_TRUE(f.run([](TfmPreView& p) {
        EXPECT_TRUE(p.isMaximized());
        EXPECT_EQ(p.page(), 1);
        EXPECT_FALSE(p.sbBackPage->isEnabled());
        EXPECT_TRUE(p.sbNextPage->isEnabled());
        QTest::keyClick(&p, Qt::Key_PageDown);
        EXPECT_EQ(p.page(), 2);
        QTest::keyClick(&p, Qt::Key_PageDown);
        EXPECT_EQ(p.page(), 3);
        EXPECT_FALSE(p.sbNextPage->isEnabled());
        QTest::keyClick(&p, Qt::Key_PageDown);
        EXPECT_EQ(p.page(), 3);
        QTest::keyClick(&p, Qt::Key_PageUp);
        EXPECT_EQ(p.page(), 2);
        p.sbBackPage->click();
        EXPECT_EQ(p.page(), 1);
        QTest::keyClick(&p, Qt::Key_Escape);
        EXPECT_FALSE(p.isVisible());
    }));
    EXPECT_EQ(f.dialog.result(), QDialog::Rejected);
}

TEST(TfmPreView, AOneSheetJobHasNoPageButtons) {
    PreviewFixture f;
    f.selection = {2};
    ASSERT_TRUE(f.run([](TfmPreView& p) {
        EXPECT_FALSE(p.sbBackPage->isEnabled());
        EXPECT_FALSE(p.sbNextPage->isEnabled());
    }));
}

TEST(TfmPreView, EnlargedDoublesThePaperKeepingItsShape) {
    PreviewFixture f;
    ASSERT_TRUE(f.run([](TfmPreView& p) {
        const QSize whole = p.pnPaper->size();
        const int zoom = p.zoomPercent();
        p.sbWDisp->click();
        EXPECT_EQ(p.zoomMode(), 2);
        EXPECT_EQ(p.sbWDisp->text(), QStringLiteral("全体表示"));
        const QSize big = p.pnPaper->size();
        EXPECT_EQ(big.height() + 1, 2 * (whole.height() + 1));
        EXPECT_NEAR(static_cast<double>(big.width()) / big.height(), static_cast<double>(whole.width()) / whole.height(),
                    0.01);
        EXPECT_NEAR(p.zoomPercent(), 2 * zoom, 1);
        QApplication::processEvents();
        EXPECT_TRUE(p.ScrollBox->verticalScrollBar()->maximum() > 0);
        p.sbWDisp->click();
        EXPECT_EQ(p.sbWDisp->text(), QStringLiteral("拡大表示"));
        EXPECT_EQ(p.pnPaper->size(), whole);
    }));
}

TEST(TfmPreView, TheCorrectionMovesThePreviewToo) {
    PreviewFixture f;
    QImage plain, moved;
    ASSERT_TRUE(f.run([&](TfmPreView&) { plain = f.pageImage(); }));
    f.dialog.show();
    f.dialog.edPrAdjustH->setText(QStringLiteral("5.0"));
    ASSERT_TRUE(f.run([&](TfmPreView&) { moved = f.pageImage(); }));
    ASSERT_EQ(plain.size(), moved.size());
    EXPECT_NE(plain, moved);
    // The leftmost dark pixel moves right by about 5 mm.
    auto leftmost = [](const QImage& img) {
        for (int x = 0; x < img.width(); ++x)
            for (int y = 0; y < img.height(); ++y)
                if (qGray(img.pixel(x, y)) < 128)
                    return x;
        return -1;
    };
    const double pixelsPerMm = f.preview.logicalDpiY() * f.preview.zoomPercent() / 100.0 / 25.4;
    EXPECT_NEAR(leftmost(moved) - leftmost(plain), 5 * pixelsPerMm, 1.5);
}

TEST(TfmPreView, PreprintedFormTypesShowTheFormPicture) {
    PreviewFixture f;
    f.dialog.show();
    f.dialog.cbFormType->setCurrentIndex(0);
    f.dialog.cbFormTypeChange();
    QImage img;
    ASSERT_TRUE(f.run([&](TfmPreView&) { img = f.pageImage(); }));
    // Pale ink of the form somewhere on the page.
    bool pale = false;
    for (int y = 0; y < img.height() && !pale; y += 2)
        for (int x = 0; x < img.width() && !pale; x += 2)
            pale = QColor(img.pixel(x, y)).red() > 200 && QColor(img.pixel(x, y)).green() < 200;
    EXPECT_TRUE(pale);
    EXPECT_EQ(TfmPreView::formPicture(false).size(), QSize(593, 839));
}

TEST(TfmPreView, PrintFromThePreviewPrintsTheWholeJob) {
    PreviewFixture f;
    f.dialog.show();
    onModal(QStringLiteral("TfmPreView"), [&](QDialog*) { f.preview.sbPrint->click(); });
    f.dialog.btPreView->click();
    EXPECT_EQ(f.dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(f.dialog.isVisible());
    EXPECT_TRUE(std::filesystem::exists(f.dir.path() / "preview.pdf"));
    EXPECT_EQ(f.store.formType(), 3);
}

TEST(TfmPreView, AYearlyFileThatCannotBeReadClosesThePreviewWithItsError) {
    PreviewFixture f;
    f.data.settings.prnRuikei = true; // the yearly file does not exist
    f.dialog.show();
    f.dialog.btPreView->click(); // returns once the preview has closed itself
    EXPECT_FALSE(f.preview.isVisible());
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_EQ(f.messages.shown[0].kind, MessageKind::Error);
    EXPECT_NE(f.messages.shown[0].text.find("プレビューできませんでした。"), std::string::npos);
    EXPECT_EQ(f.dialog.result(), QDialog::Rejected);
    f.dialog.hide();
}

TEST(TfmInji, AYearlyFileThatCannotBeReadStopsPrintingWithItsError) {
    PreviewFixture f;
    f.data.settings.prnRuikei = true;
    f.dialog.show();
    f.dialog.btPrint->click();
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_NE(f.messages.shown[0].text.find("印刷できませんでした。"), std::string::npos);
    EXPECT_NE(f.dialog.result(), QDialog::Accepted);
    f.dialog.hide();
}
