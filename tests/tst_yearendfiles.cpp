#include "FileIo.h"
#include "YearEndFiles.h"

#include "support/CommandOutput.h"
#include "support/TempDir.h"
#include "support/YearEndFixture.h"
#include <QPrinter>

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace paydesk;
using namespace paydesk::test;
namespace fs = std::filesystem;

namespace {

std::string pdfText(const fs::path& path) {
    return withoutBlanks(run("pdftotext -enc UTF-8 '" + path.string() + "' -"));
}

std::string pdfInfo(const fs::path& path) {
    return run("pdfinfo '" + path.string() + "'");
}

fs::path u8(const std::string& s) {
    return fs::path(std::u8string(s.begin(), s.end()));
}

struct Written {
    TempDir dir;
    report::YearEndEmployee e = officialExample();
    fs::path write(YearEndPaper paper) {
        const fs::path path = dir.path() / u8(yearEndPdfFileName(paper, e));
        writeYearEndPdf(path, paper, e, report::slipFamily(e, fixtureIncome), employer());
        return path;
    }
};

} // namespace

TEST(YearEndFiles, EmployeeCopyHasNoIndividualNumberTheSheetHasThem) {
    Written w;
    const fs::path alone = w.write(YearEndPaper::EmployeeSlip);
    const fs::path sheet = w.write(YearEndPaper::SlipSheet);
    EXPECT_EQ(alone.filename(), u8("令和8年分 源泉徴収票（受給者交付用） 山田　太郎.pdf"));
    // A6 is 105 x 148 mm, A4 210 x 297 mm, in points.
    EXPECT_NE(pdfInfo(alone).find("Page size:       297 x 420 pts"), std::string::npos)
        << pdfInfo(alone);
    EXPECT_NE(pdfInfo(sheet).find("Page size:       595 x 842 pts"), std::string::npos)
        << pdfInfo(sheet);

    const std::string aloneText = pdfText(alone), sheetText = pdfText(sheet);
    for (const char* number : {"123456789018", "234567890124", "345678901235", "789012345679"}) {
        EXPECT_EQ(aloneText.find(number), std::string::npos) << number;
        EXPECT_NE(sheetText.find(number), std::string::npos) << number;
    }
    for (const char* value : {"8,970,000", "6,973,000", "4,826,102", "41,400", "受給者交付用"})
        EXPECT_NE(aloneText.find(value), std::string::npos) << value;
    for (const char* label :
         {"税務署提出用", "受給者交付用", "市区町村提出用", "給与支払報告書（個人別明細書）"})
        EXPECT_NE(sheetText.find(label), std::string::npos) << label;

    struct stat st {};
    ASSERT_EQ(::stat(alone.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(YearEndFiles, LedgerPdf) {
    Written w;
    w.e.declarations.previous = midYearJoiner(true).declarations.previous;
    const fs::path ledger = w.write(YearEndPaper::Ledger);
    const std::string text = pdfText(ledger);
    for (const char* value :
         {"給与所得に対する源泉徴収簿", "6,420,000", "2,550,000", "4,826,102", "115,270", "前職分"})
        EXPECT_NE(text.find(withoutBlanks(value)), std::string::npos) << value;
    EXPECT_NE(pdfInfo(ledger).find("令和8年分 源泉徴収簿 山田　太郎"), std::string::npos);
}

// The papers of the README: the slip sheet of the official example and the
// ledger of an employee with two bonuses, each one page. With
// PAYDESK_REGENERATE_DOCS=1 their pictures go into docs/.
TEST(YearEndFiles, PicturesOfTheReadme) {
    Written w;
    const fs::path sheet = w.write(YearEndPaper::SlipSheet);
    w.e = spouseWithBonuses();
    const fs::path ledger = w.write(YearEndPaper::Ledger);
    for (const fs::path& pdf : {sheet, ledger})
        EXPECT_NE(pdfInfo(pdf).find("Pages:           1\n"), std::string::npos) << pdf;
    EXPECT_NE(pdfText(ledger).find("4.084%"), std::string::npos);
    const char* regenerate = std::getenv("PAYDESK_REGENERATE_DOCS");
    if (!regenerate || *regenerate != '1')
        return;
    const fs::path docs = PAYDESK_DOCS_DIR;
    for (const auto& [pdf, name] :
         {std::pair{sheet, "yearend-slip"}, std::pair{ledger, "yearend-ledger"}})
        EXPECT_EQ(std::system(("pdftoppm -png -r 110 -singlefile '" + pdf.string() + "' '" +
                               (docs / name).string() + "'")
                                  .c_str()),
                  0);
}

TEST(YearEndFiles, MunicipalReportAndStatutoryTotals) {
    TempDir dir;
    std::vector<report::YearEndEmployee> people{officialExample(), midYearJoiner(true),
                                                spouseWithBonuses()};
    people[2].declarations.municipalityCode = "131016";
    people[2].declarations.individualNumber = "999988887777";
    const fs::path municipal = dir.path() / u8(municipalReportFileName("131016", 2026));
    EXPECT_EQ(municipal.filename(), u8("令和8年分 給与支払報告書 131016.pdf"));
    writeFileAtomically(municipal,
                        municipalReportPdf(people, "131016", employer(), fixtureIncome, 2026));
    EXPECT_NE(pdfInfo(municipal).find("Pages:           3\n"), std::string::npos);
    const std::string text = pdfText(municipal);
    for (const char* part : {"給与支払報告書（総括表）", "00012345", "個人別明細書", "123456789018",
                             "999988887777", "8,970,000", "4,700,000"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    // The joiner lives in another municipality.
    EXPECT_EQ(text.find("111122223333"), std::string::npos);

    const fs::path totals = dir.path() / "totals.pdf";
    writeFileAtomically(totals, statutoryTotalsPdf(people, employer(), 2026));
    const std::string totalsText = pdfText(totals);
    for (const char* part : {"法定調書合計表", "17,690,000円", "8,970,000"})
        EXPECT_NE(totalsText.find(part), std::string::npos) << part;
}

TEST(YearEndFiles, PrintedOnAPrinter) {
    TempDir dir;
    const fs::path path = dir.path() / "printed.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path.string()));
    const report::YearEndEmployee e = officialExample();
    ASSERT_TRUE(printYearEndPaper(printer, YearEndPaper::EmployeeSlip, e,
                                  report::slipFamily(e, fixtureIncome), employer()));
    EXPECT_NE(pdfInfo(path).find("Page size:       297 x 420 pts"), std::string::npos)
        << pdfInfo(path);
    const std::string text = pdfText(path);
    EXPECT_NE(text.find("受給者交付用"), std::string::npos);
    EXPECT_NE(text.find("4,826,102"), std::string::npos);
    EXPECT_EQ(text.find("123456789018"), std::string::npos);
}

TEST(YearEndFiles, FolderThatIsAFileIsAnIoError) {
    Written w;
    std::ofstream(w.dir.path() / "plain") << "not a folder";
    const report::YearEndEmployee e = officialExample();
    EXPECT_THROW(writeYearEndPdf(w.dir.path() / "plain" / "slip.pdf", YearEndPaper::EmployeeSlip, e,
                                 report::slipFamily(e, fixtureIncome), employer()),
                 IoError);
}
